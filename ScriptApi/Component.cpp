// The wrappers of Component and Behaviour. Component queries go through the owning game object:
// one lookup logic, the game object's.
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{
namespace
{
typedef System::Object* ManagedRef;

WrapperSlot<ManagedRef (*)(ManagedRef)> gComponentTransformSlot("VemroEngine.Component::get_transform()");
WrapperSlot<ManagedRef (*)(ManagedRef)> gComponentGameObjectSlot("VemroEngine.Component::get_gameObject()");
WrapperSlot<void (*)(ManagedRef, ManagedRef, intptr_t)>
    gComponentFastPathSlot("VemroEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
WrapperSlot<ManagedRef (*)(ManagedRef, System::String*)>
    gComponentByNameSlot("VemroEngine.Component::GetComponent(System.String)");
WrapperSlot<void (*)(ManagedRef, ManagedRef, ManagedRef)>
    gComponentsForListSlot("VemroEngine.Component::GetComponentsForListInternal(System.Type,System.Object)");
WrapperSlot<bool (*)(ManagedRef, System::String*)>
    gCompareTagSlot("VemroEngine.Component::CompareTag(System.String)");
WrapperSlot<void (*)(ManagedRef, System::String*, ManagedRef, int32_t)> gComponentSendMessageSlot(
    "VemroEngine.Component::SendMessage(System.String,System.Object,VemroEngine.SendMessageOptions)");
WrapperSlot<void (*)(ManagedRef, System::String*, ManagedRef, int32_t)> gComponentSendMessageUpwardsSlot(
    "VemroEngine.Component::SendMessageUpwards(System.String,System.Object,VemroEngine.SendMessageOptions)");
WrapperSlot<void (*)(ManagedRef, System::String*, ManagedRef, int32_t)> gComponentBroadcastMessageSlot(
    "VemroEngine.Component::BroadcastMessage(System.String,System.Object,VemroEngine.SendMessageOptions)");

WrapperSlot<bool (*)(ManagedRef)> gBehaviourGetEnabledSlot("VemroEngine.Behaviour::get_enabled()");
WrapperSlot<void (*)(ManagedRef, bool)>
    gBehaviourSetEnabledSlot("VemroEngine.Behaviour::set_enabled(System.Boolean)");
WrapperSlot<bool (*)(ManagedRef)>
    gBehaviourActiveAndEnabledSlot("VemroEngine.Behaviour::get_isActiveAndEnabled()");
} // namespace

morlat::Ref<Transform> Component::get_transform()
{
    return morlat::Ref<Transform>(static_cast<Transform*>(gComponentTransformSlot.Get()(this)));
}

morlat::Ref<GameObject> Component::get_gameObject()
{
    return morlat::Ref<GameObject>(static_cast<GameObject*>(gComponentGameObjectSlot.Get()(this)));
}

// A plain reference test: the engine hands back null for a component that belongs to no game
// object, and dereferencing that is the managed null-reference failure.
morlat::Ref<GameObject> Component::OwnerOrRaise()
{
    morlat::Ref<GameObject> owner = get_gameObject();
    if (owner.IsNull())
        morlat::RaiseNullReference();
    return owner;
}

morlat::Ref<Component> Component::GetComponent(morlat::Ref<System::Type> type)
{
    return OwnerOrRaise()->GetComponent(type);
}

morlat::Ref<Component> Component::GetComponent(morlat::Ref<System::String> type)
{
    return morlat::Ref<Component>(static_cast<Component*>(gComponentByNameSlot.Get()(this, type.Get())));
}

void Component::GetComponentFastPath(morlat::Ref<System::Type> type, intptr_t oneAfterSlot)
{
    gComponentFastPathSlot.Get()(this, reinterpret_cast<ManagedRef>(type.Get()), oneAfterSlot);
}

morlat::Ref<Component> Component::GetComponentInChildren(morlat::Ref<System::Type> t, bool includeInactive)
{
    return OwnerOrRaise()->GetComponentInChildren(t, includeInactive);
}

morlat::Ref<System::Array> Component::GetComponentsInChildren(morlat::Ref<System::Type> t,
                                                              bool includeInactive)
{
    return OwnerOrRaise()->GetComponentsInChildren(t, includeInactive);
}

morlat::Ref<Component> Component::GetComponentInParent(morlat::Ref<System::Type> t)
{
    return OwnerOrRaise()->GetComponentInParent(t);
}

morlat::Ref<System::Array> Component::GetComponentsInParent(morlat::Ref<System::Type> t, bool includeInactive)
{
    return OwnerOrRaise()->GetComponentsInParent(t, includeInactive);
}

morlat::Ref<System::Array> Component::GetComponents(morlat::Ref<System::Type> type)
{
    return OwnerOrRaise()->GetComponents(type);
}

void Component::GetComponents(morlat::Ref<System::Type> type, morlat::Ref<System::Object> results)
{
    gComponentsForListSlot.Get()(this, reinterpret_cast<ManagedRef>(type.Get()), results.Get());
}

morlat::Ref<System::String> Component::get_tag()
{
    return OwnerOrRaise()->get_tag();
}

void Component::set_tag(morlat::Ref<System::String> value)
{
    OwnerOrRaise()->set_tag(value);
}

bool Component::CompareTag(morlat::Ref<System::String> tag)
{
    return gCompareTagSlot.Get()(this, tag.Get());
}

void Component::SendMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value,
                            SendMessageOptions options)
{
    gComponentSendMessageSlot.Get()(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void Component::SendMessage(morlat::Ref<System::String> methodName, SendMessageOptions options)
{
    SendMessage(methodName, nullptr, options);
}

void Component::SendMessageUpwards(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value,
                                   SendMessageOptions options)
{
    gComponentSendMessageUpwardsSlot.Get()(this, methodName.Get(), value.Get(),
                                           static_cast<int32_t>(options));
}

void Component::SendMessageUpwards(morlat::Ref<System::String> methodName, SendMessageOptions options)
{
    SendMessageUpwards(methodName, nullptr, options);
}

void Component::BroadcastMessage(morlat::Ref<System::String> methodName, morlat::Ref<System::Object> value,
                                 SendMessageOptions options)
{
    gComponentBroadcastMessageSlot.Get()(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void Component::BroadcastMessage(morlat::Ref<System::String> methodName, SendMessageOptions options)
{
    BroadcastMessage(methodName, nullptr, options);
}

bool Behaviour::get_enabled()
{
    return gBehaviourGetEnabledSlot.Get()(this);
}

void Behaviour::set_enabled(bool enabled)
{
    gBehaviourSetEnabledSlot.Get()(this, enabled);
}

bool Behaviour::get_isActiveAndEnabled()
{
    return gBehaviourActiveAndEnabledSlot.Get()(this);
}

} // namespace VemroEngine
