// The wrappers of GameObject: the constructors, the component-array queries and the message
// defaults are its only logic of its own.
#include "Platform/morlat/Box.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{
namespace
{
typedef System::Object* ManagedRef;

template <class T>
morlat::Ref<T> GameObjectResultAs(System::Object* result)
{
    return morlat::Ref<T>(static_cast<T*>(result));
}

ManagedRef TypeArgument(const morlat::Ref<System::Type>& type)
{
    return reinterpret_cast<ManagedRef>(type.Get());
}

WrapperSlot<void (*)(ManagedRef, System::String*)> gCreateGameObjectSlot(
    "VemroEngine.GameObject::Internal_CreateGameObject(VemroEngine.GameObject,System.String)");
WrapperSlot<ManagedRef (*)(ManagedRef)> gGameObjectTransformSlot("VemroEngine.GameObject::get_transform()");
WrapperSlot<ManagedRef (*)(ManagedRef, ManagedRef)>
    gGameObjectGetComponentSlot("VemroEngine.GameObject::GetComponent(System.Type)");
WrapperSlot<void (*)(ManagedRef, ManagedRef, intptr_t)>
    gGameObjectFastPathSlot("VemroEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
WrapperSlot<ManagedRef (*)(ManagedRef, System::String*)>
    gGameObjectComponentByNameSlot("VemroEngine.GameObject::GetComponentByName(System.String)");
WrapperSlot<ManagedRef (*)(ManagedRef, ManagedRef, bool)>
    gGameObjectInChildrenSlot("VemroEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)");
WrapperSlot<ManagedRef (*)(ManagedRef, ManagedRef)>
    gGameObjectInParentSlot("VemroEngine.GameObject::GetComponentInParent(System.Type)");
WrapperSlot<ManagedRef (*)(ManagedRef, ManagedRef, bool, bool, bool, bool, ManagedRef)>
    gGameObjectComponentsSlot("VemroEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,"
                              "System.Boolean,System.Boolean,System.Boolean,System.Object)");
WrapperSlot<ManagedRef (*)(ManagedRef, ManagedRef)>
    gAddComponentSlot("VemroEngine.GameObject::Internal_AddComponentWithType(System.Type)");
WrapperSlot<bool (*)(ManagedRef)> gActiveSlot("VemroEngine.GameObject::get_active()");
WrapperSlot<bool (*)(ManagedRef)> gActiveSelfSlot("VemroEngine.GameObject::get_activeSelf()");
WrapperSlot<bool (*)(ManagedRef)> gActiveInHierarchySlot("VemroEngine.GameObject::get_activeInHierarchy()");
WrapperSlot<void (*)(ManagedRef, bool)> gSetActiveSlot("VemroEngine.GameObject::SetActive(System.Boolean)");
WrapperSlot<int32_t (*)(ManagedRef)> gGetLayerSlot("VemroEngine.GameObject::get_layer()");
WrapperSlot<void (*)(ManagedRef, int32_t)> gSetLayerSlot("VemroEngine.GameObject::set_layer(System.Int32)");
WrapperSlot<System::String* (*)(ManagedRef)> gGetTagSlot("VemroEngine.GameObject::get_tag()");
WrapperSlot<void (*)(ManagedRef, System::String*)>
    gSetTagSlot("VemroEngine.GameObject::set_tag(System.String)");
WrapperSlot<void (*)(ManagedRef, System::String*, ManagedRef, int32_t)> gGameObjectSendMessageSlot(
    "VemroEngine.GameObject::SendMessage(System.String,System.Object,VemroEngine.SendMessageOptions)");
WrapperSlot<void (*)(ManagedRef, System::String*, ManagedRef, int32_t)> gGameObjectBroadcastMessageSlot(
    "VemroEngine.GameObject::BroadcastMessage(System.String,System.Object,VemroEngine.SendMessageOptions)");
WrapperSlot<ManagedRef (*)(System::String*)> gFindSlot("VemroEngine.GameObject::Find(System.String)");

// The managed cast of an array query's result to Component[]: arrays are covariant, so any array
// of a component class passes; null stays null.
morlat::Ref<System::Array> AsComponentArray(ManagedRef result)
{
    if (result == nullptr)
        return nullptr;
    const morlat::Class* klass = result->GetClass();
    if (!klass->IsArray() || klass->elementClass == nullptr ||
        !morlat::ClassIsSubclassOf(klass->elementClass, Component::StaticClass()))
        morlat::RaiseInvalidCast();
    return morlat::Ref<System::Array>(static_cast<System::Array*>(result));
}
} // namespace

GameObject::GameObject(morlat::Ref<System::String> name)
{
    gCreateGameObjectSlot.Get()(this, name.Get());
}

GameObject::GameObject(morlat::Ref<System::String> name,
                       morlat::Ref<morlat::Array<morlat::Ref<System::Type>>> components)
    : GameObject(name)
{
    const int32_t count = components->get_Length();
    for (int32_t i = 0; i < count; ++i)
        AddComponent(components[i]);
}

morlat::Ref<Transform> GameObject::get_transform()
{
    return GameObjectResultAs<Transform>(gGameObjectTransformSlot.Get()(this));
}

morlat::Ref<Component> GameObject::GetComponent(morlat::Ref<System::Type> type)
{
    return GameObjectResultAs<Component>(gGameObjectGetComponentSlot.Get()(this, TypeArgument(type)));
}

morlat::Ref<Component> GameObject::GetComponent(morlat::Ref<System::String> type)
{
    return GameObjectResultAs<Component>(gGameObjectComponentByNameSlot.Get()(this, type.Get()));
}

void GameObject::GetComponentFastPath(morlat::Ref<System::Type> type, intptr_t oneAfterSlot)
{
    gGameObjectFastPathSlot.Get()(this, TypeArgument(type), oneAfterSlot);
}

morlat::Ref<Component> GameObject::GetComponentInChildren(morlat::Ref<System::Type> type,
                                                          bool includeInactive)
{
    return GameObjectResultAs<Component>(
        gGameObjectInChildrenSlot.Get()(this, TypeArgument(type), includeInactive));
}

morlat::Ref<Component> GameObject::GetComponentInParent(morlat::Ref<System::Type> type)
{
    return GameObjectResultAs<Component>(gGameObjectInParentSlot.Get()(this, TypeArgument(type)));
}

morlat::Ref<System::Array> GameObject::GetComponentsInternal(morlat::Ref<System::Type> type,
                                                             bool useSearchTypeAsArrayReturnType,
                                                             bool recursive, bool includeInactive,
                                                             bool reverse,
                                                             morlat::Ref<System::Object> resultList)
{
    return AsComponentArray(gGameObjectComponentsSlot.Get()(this, TypeArgument(type),
                                                            useSearchTypeAsArrayReturnType, recursive,
                                                            includeInactive, reverse, resultList.Get()));
}

morlat::Ref<System::Array> GameObject::GetComponents(morlat::Ref<System::Type> type)
{
    return GetComponentsInternal(type, false, false, true, false, nullptr);
}

morlat::Ref<System::Array> GameObject::GetComponentsInChildren(morlat::Ref<System::Type> type,
                                                               bool includeInactive)
{
    return GetComponentsInternal(type, false, true, includeInactive, false, nullptr);
}

morlat::Ref<System::Array> GameObject::GetComponentsInParent(morlat::Ref<System::Type> type,
                                                             bool includeInactive)
{
    return GetComponentsInternal(type, false, true, includeInactive, true, nullptr);
}

morlat::Ref<Component> GameObject::AddComponent(morlat::Ref<System::Type> componentType)
{
    return Internal_AddComponentWithType(componentType);
}

morlat::Ref<Component> GameObject::Internal_AddComponentWithType(morlat::Ref<System::Type> componentType)
{
    return GameObjectResultAs<Component>(gAddComponentSlot.Get()(this, TypeArgument(componentType)));
}

bool GameObject::get_active()
{
    return gActiveSlot.Get()(this);
}

bool GameObject::get_activeSelf()
{
    return gActiveSelfSlot.Get()(this);
}

bool GameObject::get_activeInHierarchy()
{
    return gActiveInHierarchySlot.Get()(this);
}

void GameObject::SetActive(bool value)
{
    gSetActiveSlot.Get()(this, value);
}

int32_t GameObject::get_layer()
{
    return gGetLayerSlot.Get()(this);
}

void GameObject::set_layer(int32_t value)
{
    gSetLayerSlot.Get()(this, value);
}

morlat::Ref<System::String> GameObject::get_tag()
{
    return morlat::Ref<System::String>(gGetTagSlot.Get()(this));
}

void GameObject::set_tag(morlat::Ref<System::String> value)
{
    gSetTagSlot.Get()(this, value.Get());
}

void GameObject::SendMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value,
                             SendMessageOptions options)
{
    gGameObjectSendMessageSlot.Get()(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void GameObject::SendMessage(morlat::Ref<System::String> methodName, SendMessageOptions options)
{
    SendMessage(methodName, nullptr, options);
}

void GameObject::BroadcastMessage(morlat::Ref<System::String> methodName,
                                  morlat::Ref<System::Object> parameter, SendMessageOptions options)
{
    gGameObjectBroadcastMessageSlot.Get()(this, methodName.Get(), parameter.Get(),
                                          static_cast<int32_t>(options));
}

morlat::Ref<GameObject> GameObject::Find(morlat::Ref<System::String> name)
{
    return GameObjectResultAs<GameObject>(gFindSlot.Get()(name.Get()));
}

} // namespace VemroEngine
