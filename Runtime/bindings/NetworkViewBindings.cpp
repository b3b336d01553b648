#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/networking/NetworkViewID.h"

namespace
{
System::String* NetworkViewID_INTERNAL_CALL_Internal_GetString(NetworkViewID* id)
{
    const core::string text = NetworkViewIDToString(*id);
    return System::String::FromUtf8(text.c_str(), text.size()).Get();
}

bool NetworkViewID_INTERNAL_CALL_Internal_Compare(NetworkViewID* a, NetworkViewID* b)
{
    return NetworkViewIDEquals(*a, *b);
}

const morlat::InternalCallEntry kNetworkViewCalls[] = {
    morlat::InternalCall("VemroEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString",
                         &NetworkViewID_INTERNAL_CALL_Internal_GetString),
    morlat::InternalCall("VemroEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare",
                         &NetworkViewID_INTERNAL_CALL_Internal_Compare),
};
} // namespace

InternalCallTable GetNetworkViewBindingsTable() noexcept
{
    return InternalCallTable{kNetworkViewCalls, std::size(kNetworkViewCalls)};
}
