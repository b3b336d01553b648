#pragma once
// Every internal call of the engine, registered once before the managed runtime starts, so that
// no managed code can run before its native implementations are known. Main thread.
#include <cstddef>

namespace morlat
{
struct InternalCallEntry;
}

struct InternalCallTable
{
    const morlat::InternalCallEntry* entries;
    size_t count;
};

// One table per binding module.
InternalCallTable GetDebugBindingsTable() noexcept;
// Input, application quit and asynchronous operations.
InternalCallTable GetPlayerBindingsTable() noexcept;
InternalCallTable GetTimeBindingsTable() noexcept;
// Transform and rect-transform calls.
InternalCallTable GetTransformBindingsTable() noexcept;
// Object, GameObject and Component.
InternalCallTable GetObjectBindingsTable() noexcept;
// Scripted behaviours' coroutines, Behaviour's enabled switch and the coroutine handle.
InternalCallTable GetMonoBehaviourBindingsTable() noexcept;
// Playable-handle validity and the legacy network view identifier's text and equality.
InternalCallTable GetPlayableBindingsTable() noexcept;
InternalCallTable GetNetworkViewBindingsTable() noexcept;
// Camera settings, matrices, conversions and the camera lists.
InternalCallTable GetCameraBindingsTable() noexcept;

// Registers every table's calls.
void RegisterAllInternalCalls() noexcept;
