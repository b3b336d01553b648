#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/animation/PlayableHandle.h"

namespace
{
bool PlayableHandle_INTERNAL_CALL_IsValidInternal(PlayableHandle* handle)
{
    return PlayableHandleIsValid(*handle);
}

const morlat::InternalCallEntry kPlayableCalls[] = {
    morlat::InternalCall("VemroEngine.Experimental.Director.PlayableHandle::INTERNAL_CALL_IsValidInternal",
                         &PlayableHandle_INTERNAL_CALL_IsValidInternal),
};
} // namespace

InternalCallTable GetPlayableBindingsTable() noexcept
{
    return InternalCallTable{kPlayableCalls, std::size(kPlayableCalls)};
}
