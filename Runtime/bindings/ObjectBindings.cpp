#include "Runtime/bindings/ObjectBindings.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/GameObjectCreation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/Mono/SendMessageToGameObject.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/ObjectCloning.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/objects/Transform.h"

namespace
{
// Where every native object keeps its instance identifier: managed code reads it there directly.
constexpr int32_t kInstanceIDOffsetInNativeObject = 8;

GameObject& SelfGameObject(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<GameObject>(self);
}

Vemro::Component& SelfComponent(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Vemro::Component>(self);
}

// The component's game object; a component that belongs to none raises instead of handing null on.
GameObject& SelfComponentGameObject(MorlatObject* self)
{
    GameObject* gameObject = SelfComponent(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseVemroException("The component is not attached to any game object!");
    return *gameObject;
}

MorlatObject* WrapperOf(Object* object)
{
    return ScriptingWrapperFor(object);
}

MorlatString* ManagedText(const char* text)
{
    return ScriptingStringNew(text != nullptr ? text : "");
}

// ---- VemroEngine.Object ----

MorlatObject* Object_Internal_CloneSingle(MorlatObject* source)
{
    return WrapperOf(CloneObject(*ObjectBindingsTwinToNative<Object>(source)));
}

MorlatObject* Object_Internal_CloneSingleWithParent(MorlatObject* source, MorlatObject* parent,
                                                    bool worldPositionStays)
{
    Object& native = *ObjectBindingsTwinToNative<Object>(source);
    Transform* parentTransform = ObjectBindingsTwinToNative<Transform>(parent);
    return WrapperOf(CloneObject(native, parentTransform, worldPositionStays));
}

MorlatObject* Object_INTERNAL_CALL_Internal_InstantiateSingle(MorlatObject* source, const Vector3f* position,
                                                              const Quaternionf* rotation)
{
    return WrapperOf(InstantiateObject(*ObjectBindingsTwinToNative<Object>(source), *position, *rotation));
}

MorlatObject* Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent(MorlatObject* source,
                                                                        MorlatObject* parent,
                                                                        const Vector3f* position,
                                                                        const Quaternionf* rotation)
{
    Object& native = *ObjectBindingsTwinToNative<Object>(source);
    Transform* parentTransform = ObjectBindingsTwinToNative<Transform>(parent);
    return WrapperOf(InstantiateObject(native, parentTransform, *position, *rotation));
}

int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return kInstanceIDOffsetInNativeObject;
}

void Object_EnsureRunningOnMainThread()
{
    if (!Thread::CurrentThreadIsMainThread())
        RaiseVemroException("EnsureRunningOnMainThread can only be called from the main thread");
}

void Object_Destroy(MorlatObject* object, float delay)
{
    DestroyObjectDelayed(ScriptingObjectGetInstanceID(object), delay);
}

void Object_DestroyImmediate(MorlatObject* object, bool)
{
    DestroyObjectImmediateChecked(static_cast<Object*>(ScriptingObjectGetCachedPtr(object)));
}

MorlatArray* Object_FindObjectsOfType(MorlatObject* type)
{
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

MorlatArray* Object_FindObjectsOfTypeIncludingAssets(MorlatObject* type)
{
    return FindAllObjectsOfType(type, kFindAssets);
}

MorlatString* Object_get_name(MorlatObject* self)
{
    return ManagedText(ObjectBindingsTwinToNative<Object>(self)->GetName());
}

void Object_set_name(MorlatObject* self, MorlatString* name)
{
    Object& native = *ObjectBindingsTwinToNative<Object>(self);
    native.SetName(ScriptingStringToCoreString(name).c_str());
}

void Object_DontDestroyOnLoad(MorlatObject* object)
{
    auto* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(object));
    if (native != nullptr)
        if (RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr())
            scenes->DontDestroyOnLoad(native);
}

int32_t Object_get_hideFlags(MorlatObject* self)
{
    return ObjectBindingsTwinToNative<Object>(self)->GetHideFlags();
}

void Object_set_hideFlags(MorlatObject* self, int32_t flags)
{
    ObjectBindingsTwinToNative<Object>(self)->SetHideFlags(flags);
}

MorlatString* Object_ToString(MorlatObject* object)
{
    const core::string text = ObjectToString(static_cast<Object*>(ScriptingObjectGetCachedPtr(object)));
    return ManagedText(text.c_str());
}

bool Object_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    // Another thread may be entering objects: the map is read under the registry's lock, which is
    // let go before the files are asked (their lock comes first in the lock order).
    LockObjectRegistry();
    const InstanceIDMap* map = Object::GetInstanceIDMap();
    bool live = false;
    if (map != nullptr)
    {
        auto found = map->find(instanceID);
        live = found != map->end() && found->second != nullptr;
    }
    UnlockObjectRegistry();
    return live || IsObjectLoadedOrAvailable(instanceID);
}

// ---- VemroEngine.GameObject ----

void GameObject_Internal_CreateGameObject(MorlatObject* self, MorlatString* name)
{
    const core::string text = ScriptingStringToCoreString(name);
    GameObject& gameObject = CreateGameObjectWithTransform(name != nullptr ? text.c_str() : nullptr);
    BindManagedTwin(self, &gameObject);
}

MorlatObject* GameObject_Internal_AddComponentWithType(MorlatObject* self, MorlatObject* type)
{
    return AddComponentWithType(SelfGameObject(self), type);
}

MorlatObject* GameObject_GetComponent(MorlatObject* self, MorlatObject* type)
{
    ScriptingGetComponentsArgs args{&SelfGameObject(self), type, nullptr, false, true, true, 0, true};
    return GetComponentsImplementation(args);
}

// `oneAfterSlot` is one pointer past the managed caller's result slot.
void StoreFastPathResult(GameObject* gameObject, MorlatObject* type, intptr_t oneAfterSlot)
{
    MorlatObject** slot = reinterpret_cast<MorlatObject**>(oneAfterSlot) - 1;
    if (gameObject == nullptr)
    {
        *slot = nullptr;
        RaiseNullReferenceExceptionEmpty();
    }
    *slot = GetComponentFastPath(*gameObject, type);
}

void GameObject_GetComponentFastPath(MorlatObject* self, MorlatObject* type, intptr_t oneAfterSlot)
{
    StoreFastPathResult(static_cast<GameObject*>(ScriptingObjectGetCachedPtr(self)), type, oneAfterSlot);
}

MorlatObject* GameObject_GetComponentByName(MorlatObject* self, MorlatString* name)
{
    GameObject& gameObject = SelfGameObject(self);
    return GetComponentByName(gameObject, ScriptingStringToCoreString(name).c_str());
}

MorlatObject* GameObject_GetComponentInChildren(MorlatObject* self, MorlatObject* type, bool includeInactive)
{
    ScriptingGetComponentsArgs args{&SelfGameObject(self), type, nullptr, true, true,
                                    includeInactive,       0,    false};
    return GetComponentsImplementation(args);
}

MorlatObject* GameObject_GetComponentInParent(MorlatObject* self, MorlatObject* type)
{
    ScriptingGetComponentsArgs args{&SelfGameObject(self), type, nullptr, true, true, false, 1, false};
    return GetComponentsImplementation(args);
}

MorlatObject* GameObject_GetComponentsInternal(MorlatObject* self, MorlatObject* type,
                                               bool useSearchTypeAsArrayReturnType, bool recursive,
                                               bool includeInactive, bool reverse, MorlatObject* resultList)
{
    ScriptingGetComponentsArgs args{
        &SelfGameObject(self),         type, resultList, recursive, false, includeInactive, reverse ? 1 : 0,
        useSearchTypeAsArrayReturnType};
    return GetComponentsImplementation(args);
}

MorlatObject* GameObject_get_transform(MorlatObject* self)
{
    return WrapperOf(SelfGameObject(self).QueryTransform());
}

int32_t GameObject_get_layer(MorlatObject* self)
{
    return int32_t(SelfGameObject(self).GetLayer());
}

void GameObject_set_layer(MorlatObject* self, int32_t layer)
{
    SelfGameObject(self).SetLayer(uint32_t(layer));
}

bool GameObject_get_active(MorlatObject* self)
{
    return SelfGameObject(self).IsActive();
}

void GameObject_SetActive(MorlatObject* self, bool active)
{
    SelfGameObject(self).SetActive(active);
}

bool GameObject_get_activeSelf(MorlatObject* self)
{
    return SelfGameObject(self).IsSelfActive();
}

MorlatString* GameObject_get_tag(MorlatObject* self)
{
    const core::string& name = GetTagManager().TagToString(SelfGameObject(self).GetTag());
    if (name.empty())
        RaiseVemroException("GameObject has undefined tag!");
    return ManagedText(name.c_str());
}

void GameObject_set_tag(MorlatObject* self, MorlatString* name)
{
    // The name is looked at before the object: a bad name only logs, even for a missing object.
    if (name == nullptr)
    {
        LogMessage("Tag: tag name is null.", 0, "", __LINE__, kError, ScriptingObjectGetInstanceID(self), 0,
                   nullptr);
        return;
    }
    const core::string text = ScriptingStringToCoreString(name);
    const int32_t tag = GetTagManager().StringToTag(text);
    if (tag < 0)
    {
        const core::string message = FormatString("Tag: %s is not defined.", text.c_str());
        LogMessage(message.c_str(), 0, "", __LINE__, kError, ScriptingObjectGetInstanceID(self), 0, nullptr);
        return;
    }
    SelfGameObject(self).SetTag(uint16_t(tag));
}

void GameObject_SendMessage(MorlatObject* self, MorlatString* methodName, MorlatObject* value, int32_t)
{
    GameObject& gameObject = SelfGameObject(self);
    SendMessageToGameObject(gameObject, ScriptingStringToCoreString(methodName).c_str(), value);
}

void GameObject_BroadcastMessage(MorlatObject* self, MorlatString* methodName, MorlatObject* value, int32_t)
{
    GameObject& gameObject = SelfGameObject(self);
    BroadcastMessage(gameObject, ScriptingStringToCoreString(methodName).c_str(), value);
}

MorlatObject* GameObject_Find(MorlatString* name)
{
    Transform* transform = FindGameObjectWithPath(ScriptingStringToCoreString(name).c_str());
    return transform != nullptr ? WrapperOf(transform->GetGameObjectPtr()) : nullptr;
}

// ---- VemroEngine.Component ----

MorlatObject* Component_get_transform(MorlatObject* self)
{
    return WrapperOf(SelfComponentGameObject(self).QueryTransform());
}

MorlatObject* Component_get_gameObject(MorlatObject* self)
{
    return WrapperOf(SelfComponent(self).GetGameObjectPtr());
}

void Component_GetComponentFastPath(MorlatObject* self, MorlatObject* type, intptr_t oneAfterSlot)
{
    auto* component = static_cast<Vemro::Component*>(ScriptingObjectGetCachedPtr(self));
    StoreFastPathResult(component != nullptr ? component->GetGameObjectPtr() : nullptr, type, oneAfterSlot);
}

MorlatObject* Component_GetComponent(MorlatObject* self, MorlatString* name)
{
    GameObject& gameObject = SelfComponentGameObject(self);
    return GetComponentByName(gameObject, ScriptingStringToCoreString(name).c_str());
}

void Component_GetComponentsForListInternal(MorlatObject* self, MorlatObject* type, MorlatObject* resultList)
{
    ScriptingGetComponentsArgs args{
        &SelfComponentGameObject(self), type, resultList, false, false, true, 0, false};
    GetComponentsImplementation(args);
}

bool Component_CompareTag(MorlatObject* self, MorlatString* name)
{
    const uint32_t tag = TagFromString(name);
    return SelfComponentGameObject(self).GetTag() == tag;
}

void Component_SendMessageUpwards(MorlatObject* self, MorlatString* methodName, MorlatObject* value, int32_t)
{
    GameObject& gameObject = SelfComponentGameObject(self);
    SendMessageUpwards(gameObject, ScriptingStringToCoreString(methodName).c_str(), value);
}

void Component_SendMessage(MorlatObject* self, MorlatString* methodName, MorlatObject* value, int32_t)
{
    GameObject& gameObject = SelfComponentGameObject(self);
    SendMessageToGameObject(gameObject, ScriptingStringToCoreString(methodName).c_str(), value);
}

void Component_BroadcastMessage(MorlatObject* self, MorlatString* methodName, MorlatObject* value, int32_t)
{
    GameObject& gameObject = SelfComponentGameObject(self);
    BroadcastMessage(gameObject, ScriptingStringToCoreString(methodName).c_str(), value);
}

// ---- VemroEngine.ScriptableObject ----

void ScriptableObject_Internal_CreateScriptableObject(MorlatObject* self)
{
    CreateScriptableObjectForManaged(self);
}

MorlatObject* ScriptableObject_CreateInstance(MorlatString* className)
{
    return CreateScriptableObjectByName(ScriptingStringToCoreString(className).c_str());
}

MorlatObject* ScriptableObject_CreateInstanceFromType(MorlatObject* type)
{
    return CreateScriptableObjectFromType(type, true);
}

const morlat::InternalCallEntry kObjectInternalCalls[] = {
    morlat::InternalCall("VemroEngine.Object::Internal_CloneSingle", &Object_Internal_CloneSingle),
    morlat::InternalCall("VemroEngine.Object::Internal_CloneSingleWithParent",
                         &Object_Internal_CloneSingleWithParent),
    morlat::InternalCall("VemroEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                         &Object_INTERNAL_CALL_Internal_InstantiateSingle),
    morlat::InternalCall("VemroEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent",
                         &Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent),
    morlat::InternalCall("VemroEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject",
                         &Object_GetOffsetOfInstanceIDInCPlusPlusObject),
    morlat::InternalCall("VemroEngine.Object::EnsureRunningOnMainThread", &Object_EnsureRunningOnMainThread),
    morlat::InternalCall("VemroEngine.Object::Destroy", &Object_Destroy),
    morlat::InternalCall("VemroEngine.Object::DestroyObject", &Object_Destroy),
    morlat::InternalCall("VemroEngine.Object::DestroyImmediate", &Object_DestroyImmediate),
    morlat::InternalCall("VemroEngine.Object::FindObjectsOfType", &Object_FindObjectsOfType),
    morlat::InternalCall("VemroEngine.Object::FindSceneObjectsOfType", &Object_FindObjectsOfType),
    morlat::InternalCall("VemroEngine.Object::FindObjectsOfTypeIncludingAssets",
                         &Object_FindObjectsOfTypeIncludingAssets),
    morlat::InternalCall("VemroEngine.Object::get_name", &Object_get_name),
    morlat::InternalCall("VemroEngine.Object::set_name", &Object_set_name),
    morlat::InternalCall("VemroEngine.Object::DontDestroyOnLoad", &Object_DontDestroyOnLoad),
    morlat::InternalCall("VemroEngine.Object::get_hideFlags", &Object_get_hideFlags),
    morlat::InternalCall("VemroEngine.Object::set_hideFlags", &Object_set_hideFlags),
    morlat::InternalCall("VemroEngine.Object::ToString", &Object_ToString),
    morlat::InternalCall("VemroEngine.Object::DoesObjectWithInstanceIDExist",
                         &Object_DoesObjectWithInstanceIDExist),

    morlat::InternalCall("VemroEngine.GameObject::Internal_CreateGameObject",
                         &GameObject_Internal_CreateGameObject),
    morlat::InternalCall("VemroEngine.GameObject::Internal_AddComponentWithType",
                         &GameObject_Internal_AddComponentWithType),
    morlat::InternalCall("VemroEngine.GameObject::GetComponent", &GameObject_GetComponent),
    morlat::InternalCall("VemroEngine.GameObject::GetComponentFastPath", &GameObject_GetComponentFastPath),
    morlat::InternalCall("VemroEngine.GameObject::GetComponentByName", &GameObject_GetComponentByName),
    morlat::InternalCall("VemroEngine.GameObject::GetComponentInChildren",
                         &GameObject_GetComponentInChildren),
    morlat::InternalCall("VemroEngine.GameObject::GetComponentInParent", &GameObject_GetComponentInParent),
    morlat::InternalCall("VemroEngine.GameObject::GetComponentsInternal", &GameObject_GetComponentsInternal),
    morlat::InternalCall("VemroEngine.GameObject::get_transform", &GameObject_get_transform),
    morlat::InternalCall("VemroEngine.GameObject::get_layer", &GameObject_get_layer),
    morlat::InternalCall("VemroEngine.GameObject::set_layer", &GameObject_set_layer),
    morlat::InternalCall("VemroEngine.GameObject::get_active", &GameObject_get_active),
    morlat::InternalCall("VemroEngine.GameObject::SetActive", &GameObject_SetActive),
    morlat::InternalCall("VemroEngine.GameObject::get_activeSelf", &GameObject_get_activeSelf),
    morlat::InternalCall("VemroEngine.GameObject::get_activeInHierarchy", &GameObject_get_active),
    morlat::InternalCall("VemroEngine.GameObject::get_tag", &GameObject_get_tag),
    morlat::InternalCall("VemroEngine.GameObject::set_tag", &GameObject_set_tag),
    morlat::InternalCall("VemroEngine.GameObject::SendMessage", &GameObject_SendMessage),
    morlat::InternalCall("VemroEngine.GameObject::BroadcastMessage", &GameObject_BroadcastMessage),
    morlat::InternalCall("VemroEngine.GameObject::Find", &GameObject_Find),

    morlat::InternalCall("VemroEngine.Component::get_transform", &Component_get_transform),
    morlat::InternalCall("VemroEngine.Component::get_gameObject", &Component_get_gameObject),
    morlat::InternalCall("VemroEngine.Component::GetComponentFastPath", &Component_GetComponentFastPath),
    morlat::InternalCall("VemroEngine.Component::GetComponent", &Component_GetComponent),
    morlat::InternalCall("VemroEngine.Component::GetComponentsForListInternal",
                         &Component_GetComponentsForListInternal),
    morlat::InternalCall("VemroEngine.Component::CompareTag", &Component_CompareTag),
    morlat::InternalCall("VemroEngine.Component::SendMessageUpwards", &Component_SendMessageUpwards),
    morlat::InternalCall("VemroEngine.Component::SendMessage", &Component_SendMessage),
    morlat::InternalCall("VemroEngine.Component::BroadcastMessage", &Component_BroadcastMessage),

    morlat::InternalCall("VemroEngine.ScriptableObject::Internal_CreateScriptableObject",
                         &ScriptableObject_Internal_CreateScriptableObject),
    morlat::InternalCall("VemroEngine.ScriptableObject::CreateInstance", &ScriptableObject_CreateInstance),
    morlat::InternalCall("VemroEngine.ScriptableObject::CreateInstanceFromType",
                         &ScriptableObject_CreateInstanceFromType),
};
} // namespace

core::string ObjectToString(Object* object) noexcept
{
    if (object == nullptr)
        return core::string("null");
    if (object->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
        return FormatString("%s (%s)", object->GetName(),
                            static_cast<MonoBehaviour*>(object)->GetScriptClassName().c_str());
    return FormatString("%s (VemroEngine.%s)", object->GetName(), object->GetClassName());
}

uint32_t TagFromString(MorlatString* name)
{
    if (name == nullptr)
        RaiseNullReferenceException("Tag: tag name is null.");
    const core::string text = ScriptingStringToCoreString(name);
    const int32_t tag = GetTagManager().StringToTag(text);
    if (tag < 0)
        RaiseVemroException("Tag: %s is not defined.", text.c_str());
    return uint32_t(tag);
}

InternalCallTable GetObjectBindingsTable() noexcept
{
    return InternalCallTable{kObjectInternalCalls, std::size(kObjectInternalCalls)};
}
