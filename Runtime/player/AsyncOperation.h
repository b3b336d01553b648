#pragma once
// The base of every engine operation that runs over several frames and that managed code can wait
// for. Holders (creator, loading thread, managed wrapper, waiting coroutine) each own one
// reference and release it exactly once; the last release deletes the operation on whichever
// thread it runs.
//
// Only the reference count is shared between threads. The finished callback is set, invoked and
// cleared on the main thread.
#include <cstdint>

#include "Runtime/core/utilities/ThreadSharedObject.h"

class Object;

class AsyncOperation : public ThreadSharedObject
{
public:
    typedef void (*DelayedCall)(Object* object, void* userData);
    typedef void (*CleanupUserData)(void* userData);

    explicit AsyncOperation(MemLabelIdentifier label) noexcept : ThreadSharedObject(label) {}
    ~AsyncOperation() noexcept override = default;

    virtual bool IsDone() const noexcept = 0;
    virtual float GetProgress() const noexcept = 0;
    virtual int GetPriority() const noexcept { return 0; }
    virtual void SetPriority(int priority) noexcept {}
    virtual bool GetAllowSceneActivation() const noexcept { return true; }
    virtual void SetAllowSceneActivation(bool allow) noexcept {}
    // Drops one reference; operations that keep extra state per holder override it.
    virtual void Release() noexcept { ThreadSharedObject::Release(); }

    // Stores the callback, the object it runs for (kept as its instance identifier, 0 for null),
    // the user data and the clean-up. Nulls clear the registration without calling anything.
    void SetFinishedCallback(DelayedCall callback, Object* object, void* userData,
                             CleanupUserData cleanup) noexcept;
    // Runs a registered callback once: the object is resolved (and may be loaded); a destroyed
    // object skips the call but the clean-up still runs. The registration is then cleared.
    void InvokeFinishedCallback() noexcept;
    // Runs the clean-up of a registered callback without calling it, and clears the registration.
    void CancelFinishedCallback() noexcept;

    bool HasFinishedCallback() const noexcept { return m_FinishedCallback != nullptr; }
    int32_t GetCallbackObjectInstanceID() const noexcept { return m_CallbackObject; }

private:
    void ClearFinishedCallback() noexcept;

    DelayedCall m_FinishedCallback = nullptr;    // 8 bytes
    CleanupUserData m_CallbackCleanup = nullptr; // 8 bytes
    void* m_CallbackUserData = nullptr;          // 8 bytes
    int32_t m_CallbackObject = 0;                // 4 bytes: instance identifier, 0 for none
};

// The scripting bridge's coroutine yields an operation: an operation that is not done and has no
// callback gets `resume` for the behaviour with the coroutine as user data and `cleanup` (which
// drops the coroutine's hold), and the coroutine takes a reference. True when the coroutine waits.
// An operation that already has a callback is refused with an error and not waited for.
bool WaitForAsyncOperation(AsyncOperation& operation, Object* behaviour, void* coroutine,
                           AsyncOperation::DelayedCall resume,
                           AsyncOperation::CleanupUserData cleanup) noexcept;

// Managed code's view: the internal calls of the managed AsyncOperation wrapper, each taking the
// wrapper's native operation. A negative priority is logged and set as 0.
bool AsyncOperation_get_isDone(AsyncOperation* self);
float AsyncOperation_get_progress(AsyncOperation* self);
int AsyncOperation_get_priority(AsyncOperation* self);
void AsyncOperation_set_priority(AsyncOperation* self, int priority);
bool AsyncOperation_get_allowSceneActivation(AsyncOperation* self);
void AsyncOperation_set_allowSceneActivation(AsyncOperation* self, bool allow);
void AsyncOperation_InternalDestroy(AsyncOperation* self);
