#pragma once
// Batches of visibility changes that native culling reports for a script's bounding spheres,
// delivered one event at a time to the group's handler. Main thread; the finalizer runs on the
// runtime's finalizer thread.
#include <cstdint>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"

namespace VemroEngine
{

// One change of one sphere, as native culling writes it: 8 bytes per event.
struct CullingGroupEvent
{
    int32_t m_Index;     // 4 bytes, the sphere
    uint8_t m_PrevState; // 1 byte
    uint8_t m_ThisState; // 1 byte
    uint8_t m_Padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8);

class CullingGroup final : public System::Object
{
    MORLAT_CLASS(CullingGroup, System::Object, "VemroEngine.dll", "VemroEngine", "CullingGroup")
    MORLAT_MEMBERS(CullingGroup);
    CullingGroup() = default;

    class StateChanged;

    // Releases the native group.
    void Dispose();
    // A group still holding its native group reports it; the base finalizer runs in any case and
    // an exception still goes on.
    void Finalize() override;

    // Entry point of native culling: the handler, if any, once per event in array order. A
    // handler's exception ends the batch. Raises NullReferenceException for a null group.
    static void SendEvents(morlat::Ref<CullingGroup> cullingGroup, intptr_t eventsPtr, int32_t count);

    intptr_t m_Ptr;                             // 8 bytes: the native group
    morlat::Ref<StateChanged> m_OnStateChanged; // crosses to native code as a function pointer

private:
    void FinalizerFailure();
};

// (the event), no result.
class CullingGroup::StateChanged final : public System::MulticastDelegate
{
    MORLAT_NESTED_CLASS(StateChanged, System::MulticastDelegate, CullingGroup, "StateChanged")
    StateChanged() = default;
    void Invoke(CullingGroupEvent sphere) { morlat::Invoke(morlat::Ref<System::Delegate>(this), sphere); }
};

} // namespace VemroEngine

MORLAT_VALUE_TYPE(VemroEngine::CullingGroupEvent, "VemroEngine.dll", "VemroEngine", "CullingGroupEvent",
                  true);
