// The wrappers of Object, GameObject and Component: each hands its arguments to its internal call.
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{
namespace
{
typedef System::Object* ManagedRef;

// Results come back as plain managed references; these give them their class again.
template <class T>
morlat::Ref<T> GameObjectResultAs(System::Object* result)
{
    return morlat::Ref<T>(reinterpret_cast<T*>(result));
}

WrapperSlot<System::String* (*)(ManagedRef)> gObjectGetNameSlot("VemroEngine.Object::get_name()");
WrapperSlot<void (*)(ManagedRef, System::String*)>
    gObjectSetNameSlot("VemroEngine.Object::set_name(System.String)");
WrapperSlot<void (*)(ManagedRef, float)>
    gObjectDestroySlot("VemroEngine.Object::Destroy(VemroEngine.Object,System.Single)");
WrapperSlot<void (*)(ManagedRef, bool)>
    gObjectDestroyImmediateSlot("VemroEngine.Object::DestroyImmediate(VemroEngine.Object,System.Boolean)");
WrapperSlot<ManagedRef (*)(ManagedRef)>
    gObjectCloneSingleSlot("VemroEngine.Object::Internal_CloneSingle(VemroEngine.Object)");

WrapperSlot<void (*)(ManagedRef, System::String*)> gCreateGameObjectSlot(
    "VemroEngine.GameObject::Internal_CreateGameObject(VemroEngine.GameObject,System.String)");
WrapperSlot<ManagedRef (*)(ManagedRef)> gGameObjectTransformSlot("VemroEngine.GameObject::get_transform()");
WrapperSlot<ManagedRef (*)(ManagedRef, ManagedRef)>
    gGameObjectGetComponentSlot("VemroEngine.GameObject::GetComponent(System.Type)");
WrapperSlot<ManagedRef (*)(ManagedRef, ManagedRef)>
    gAddComponentSlot("VemroEngine.GameObject::Internal_AddComponentWithType(System.Type)");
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

WrapperSlot<ManagedRef (*)(ManagedRef)> gComponentTransformSlot("VemroEngine.Component::get_transform()");
WrapperSlot<ManagedRef (*)(ManagedRef)> gComponentGameObjectSlot("VemroEngine.Component::get_gameObject()");
WrapperSlot<void (*)(ManagedRef, ManagedRef, intptr_t)>
    gComponentFastPathSlot("VemroEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
WrapperSlot<bool (*)(ManagedRef, System::String*)>
    gCompareTagSlot("VemroEngine.Component::CompareTag(System.String)");
WrapperSlot<void (*)(ManagedRef, System::String*, ManagedRef, int32_t)> gComponentSendMessageSlot(
    "VemroEngine.Component::SendMessage(System.String,System.Object,VemroEngine.SendMessageOptions)");
WrapperSlot<void (*)(ManagedRef, System::String*, ManagedRef, int32_t)> gComponentSendMessageUpwardsSlot(
    "VemroEngine.Component::SendMessageUpwards(System.String,System.Object,VemroEngine.SendMessageOptions)");
WrapperSlot<void (*)(ManagedRef, System::String*, ManagedRef, int32_t)> gComponentBroadcastMessageSlot(
    "VemroEngine.Component::BroadcastMessage(System.String,System.Object,VemroEngine.SendMessageOptions)");

// SendMessageOptions.RequireReceiver, the managed default; the engine hands it on unread.
constexpr int32_t kRequireReceiver = 0;
} // namespace

morlat::Ref<System::String> Object::get_name()
{
    return morlat::Ref<System::String>(gObjectGetNameSlot.Get()(this));
}

void Object::set_name(morlat::Ref<System::String> name)
{
    gObjectSetNameSlot.Get()(this, name.Get());
}

void Object::Destroy(morlat::Ref<Object> object, float delay)
{
    gObjectDestroySlot.Get()(object.Get(), delay);
}

void Object::DestroyImmediate(morlat::Ref<Object> object)
{
    gObjectDestroyImmediateSlot.Get()(object.Get(), false);
}

morlat::Ref<Object> Object::Instantiate(morlat::Ref<Object> original)
{
    return GameObjectResultAs<Object>(gObjectCloneSingleSlot.Get()(original.Get()));
}

GameObject::GameObject(morlat::Ref<System::String> name)
{
    gCreateGameObjectSlot.Get()(this, name.Get());
}

morlat::Ref<Transform> GameObject::get_transform()
{
    return GameObjectResultAs<Transform>(gGameObjectTransformSlot.Get()(this));
}

morlat::Ref<Component> GameObject::GetComponent(morlat::Ref<System::Type> type)
{
    return GameObjectResultAs<Component>(
        gGameObjectGetComponentSlot.Get()(this, reinterpret_cast<ManagedRef>(type.Get())));
}

morlat::Ref<Component> GameObject::AddComponent(morlat::Ref<System::Type> type)
{
    return GameObjectResultAs<Component>(
        gAddComponentSlot.Get()(this, reinterpret_cast<ManagedRef>(type.Get())));
}

bool GameObject::get_activeSelf()
{
    return gActiveSelfSlot.Get()(this);
}

bool GameObject::get_activeInHierarchy()
{
    return gActiveInHierarchySlot.Get()(this);
}

void GameObject::SetActive(bool active)
{
    gSetActiveSlot.Get()(this, active);
}

int32_t GameObject::get_layer()
{
    return gGetLayerSlot.Get()(this);
}

void GameObject::set_layer(int32_t layer)
{
    gSetLayerSlot.Get()(this, layer);
}

morlat::Ref<System::String> GameObject::get_tag()
{
    return morlat::Ref<System::String>(gGetTagSlot.Get()(this));
}

void GameObject::set_tag(morlat::Ref<System::String> tag)
{
    gSetTagSlot.Get()(this, tag.Get());
}

void GameObject::SendMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value)
{
    gGameObjectSendMessageSlot.Get()(this, methodName.Get(), value.Get(), kRequireReceiver);
}

void GameObject::BroadcastMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value)
{
    gGameObjectBroadcastMessageSlot.Get()(this, methodName.Get(), value.Get(), kRequireReceiver);
}

morlat::Ref<GameObject> GameObject::Find(morlat::Ref<System::String> name)
{
    return GameObjectResultAs<GameObject>(gFindSlot.Get()(name.Get()));
}

morlat::Ref<Transform> Component::get_transform()
{
    return GameObjectResultAs<Transform>(gComponentTransformSlot.Get()(this));
}

morlat::Ref<GameObject> Component::get_gameObject()
{
    return GameObjectResultAs<GameObject>(gComponentGameObjectSlot.Get()(this));
}

morlat::Ref<Component> Component::GetComponent(morlat::Ref<System::Type> type)
{
    // The call writes its result into the slot just before the address it is given.
    ManagedRef result[1] = {nullptr};
    gComponentFastPathSlot.Get()(this, reinterpret_cast<ManagedRef>(type.Get()),
                                 reinterpret_cast<intptr_t>(result + 1));
    return GameObjectResultAs<Component>(result[0]);
}

bool Component::CompareTag(morlat::Ref<System::String> tag)
{
    return gCompareTagSlot.Get()(this, tag.Get());
}

void Component::SendMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value)
{
    gComponentSendMessageSlot.Get()(this, methodName.Get(), value.Get(), kRequireReceiver);
}

void Component::SendMessageUpwards(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value)
{
    gComponentSendMessageUpwardsSlot.Get()(this, methodName.Get(), value.Get(), kRequireReceiver);
}

void Component::BroadcastMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value)
{
    gComponentBroadcastMessageSlot.Get()(this, methodName.Get(), value.Get(), kRequireReceiver);
}

} // namespace VemroEngine
