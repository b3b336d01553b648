#include "ScriptApi/NetworkViewID.h"

#include "Platform/morlat/corlib/Number.h"
#include "Runtime/networking/NetworkViewID.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<System::String* (*)(::NetworkViewID*)> gViewIDCallGetString(
    "VemroEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString(VemroEngine.NetworkViewID&)");
WrapperSlot<bool (*)(::NetworkViewID*, ::NetworkViewID*)> gViewIDCallCompare(
    "VemroEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(VemroEngine.NetworkViewID&,VemroEngine."
    "NetworkViewID&)");
} // namespace

bool NetworkPlayer::Equals(morlat::Ref<System::Object> other) const noexcept
{
    System::Object* object = other.Get();
    if (object == nullptr || object->GetClass() != morlat::ValueClass<NetworkPlayer>::Get())
        return false;
    return morlat::Unbox<NetworkPlayer>(other).index == index;
}

morlat::Ref<System::String> NetworkPlayer::ToString() const
{
    return System::Int32::ToString(index);
}

bool NetworkViewID::Equals(morlat::Ref<System::Object> other) const
{
    System::Object* object = other.Get();
    if (object == nullptr || object->GetClass() != morlat::ValueClass<NetworkViewID>::Get())
        return false;
    return Internal_Compare(*this, morlat::Unbox<NetworkViewID>(other));
}

morlat::Ref<System::String> NetworkViewID::ToString() const
{
    return Internal_GetString(*this);
}

morlat::Ref<System::String> NetworkViewID::Internal_GetString(NetworkViewID value)
{
    ::NetworkViewID copy = SameLayout<::NetworkViewID>(value);
    return morlat::Ref<System::String>(gViewIDCallGetString.Get()(&copy));
}

bool NetworkViewID::Internal_Compare(NetworkViewID lhs, NetworkViewID rhs)
{
    ::NetworkViewID first = SameLayout<::NetworkViewID>(lhs);
    ::NetworkViewID second = SameLayout<::NetworkViewID>(rhs);
    return gViewIDCallCompare.Get()(&first, &second);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::NetworkPlayer, r)
{
    r.field("index", &NetworkPlayer::index);
    r.method("GetHashCode", &NetworkPlayer::GetHashCode);
    r.method("Equals", &NetworkPlayer::Equals);
    r.method("ToString", &NetworkPlayer::ToString);
}
MORLAT_DESCRIBE(VemroEngine::NetworkViewID, r)
{
    r.field("a", &NetworkViewID::a);
    r.field("b", &NetworkViewID::b);
    r.field("c", &NetworkViewID::c);
    r.method("GetHashCode", &NetworkViewID::GetHashCode);
    r.method("Equals", &NetworkViewID::Equals);
    r.method("ToString", &NetworkViewID::ToString);
    r.method("Internal_GetString", &NetworkViewID::Internal_GetString);
    r.method("Internal_Compare", &NetworkViewID::Internal_Compare);
}
