#pragma once
// What a coroutine may yield to tell the engine when it runs next, and the handle of a running
// coroutine. The engine reads these by class: a yielded WaitForSeconds is matched by class and
// its single float field read, so that field stays the class's only one. A Coroutine and an
// AsyncOperation keep their native record's address in their first field; they are made by the
// engine without a constructor. Their finalizers run on the runtime's finalizer thread and only
// hand the native record back through an internal call, which the engine makes safe from there.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"

namespace VemroEngine
{

class YieldInstruction : public System::Object
{
    MORLAT_CLASS(YieldInstruction, System::Object, "VemroEngine.dll", "VemroEngine", "YieldInstruction")
    YieldInstruction() = default;
};

// Resumes the coroutine after the time, counted in scaled frame time; 0 means the next frame.
class WaitForSeconds final : public YieldInstruction
{
    MORLAT_CLASS(WaitForSeconds, YieldInstruction, "VemroEngine.dll", "VemroEngine", "WaitForSeconds")
    MORLAT_MEMBERS(WaitForSeconds);
    explicit WaitForSeconds(float seconds) noexcept : m_Seconds(seconds) {}

    float m_Seconds; // 4 bytes: the engine reads it by position
};

// Resumes the coroutine at the end of the next fixed step (of this one, from FixedUpdate).
class WaitForFixedUpdate final : public YieldInstruction
{
    MORLAT_CLASS(WaitForFixedUpdate, YieldInstruction, "VemroEngine.dll", "VemroEngine", "WaitForFixedUpdate")
    WaitForFixedUpdate() = default;
};

// Resumes the coroutine once the frame is rendered, before it is shown.
class WaitForEndOfFrame final : public YieldInstruction
{
    MORLAT_CLASS(WaitForEndOfFrame, YieldInstruction, "VemroEngine.dll", "VemroEngine", "WaitForEndOfFrame")
    WaitForEndOfFrame() = default;
};

// A running coroutine, as StartCoroutine returns it; yielding it waits until it has finished.
class Coroutine final : public YieldInstruction
{
    MORLAT_CLASS(Coroutine, YieldInstruction, "VemroEngine.dll", "VemroEngine", "Coroutine")
    MORLAT_MEMBERS(Coroutine);

    // Runs on the finalizer thread.
    void Finalize() override;

    intptr_t m_Ptr; // 8 bytes: the native coroutine

private:
    void ReleaseCoroutine();
};

// An engine operation that runs over several frames; yielding it waits until it is done.
class AsyncOperation : public YieldInstruction
{
    MORLAT_CLASS(AsyncOperation, YieldInstruction, "VemroEngine.dll", "VemroEngine", "AsyncOperation")
    MORLAT_MEMBERS(AsyncOperation);
    AsyncOperation() = default;

    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    void set_priority(int32_t priority);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool allow);

    // Runs on the finalizer thread; drops the wrapper's reference to the native operation.
    void Finalize() override;

    intptr_t m_Ptr; // 8 bytes: the native operation, 0 for none

private:
    void InternalDestroy();
};

} // namespace VemroEngine
