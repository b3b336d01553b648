#include "Runtime/player/AsyncOperation.h"

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/objects/Object.h"

void AsyncOperation::SetFinishedCallback(DelayedCall callback, Object* object, void* userData,
                                         CleanupUserData cleanup) noexcept
{
    m_FinishedCallback = callback;
    m_CallbackObject = object != nullptr ? object->GetInstanceID() : 0;
    m_CallbackUserData = userData;
    m_CallbackCleanup = cleanup;
}

void AsyncOperation::ClearFinishedCallback() noexcept
{
    m_FinishedCallback = nullptr;
    m_CallbackCleanup = nullptr;
    m_CallbackUserData = nullptr;
    m_CallbackObject = 0;
}

void AsyncOperation::InvokeFinishedCallback() noexcept
{
    if (m_FinishedCallback == nullptr)
        return;
    // Take the registration first: the callback may register a new one or release this operation's
    // other holders, and must not run twice.
    const DelayedCall callback = m_FinishedCallback;
    const CleanupUserData cleanup = m_CallbackCleanup;
    void* const userData = m_CallbackUserData;
    const int32_t instanceID = m_CallbackObject;
    ClearFinishedCallback();

    Object* object = PPtr<Object>(instanceID);
    if (object != nullptr)
        callback(object, userData);
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CancelFinishedCallback() noexcept
{
    if (m_FinishedCallback == nullptr)
        return;
    const CleanupUserData cleanup = m_CallbackCleanup;
    void* const userData = m_CallbackUserData;
    ClearFinishedCallback();
    if (cleanup != nullptr)
        cleanup(userData);
}

bool WaitForAsyncOperation(AsyncOperation& operation, Object* behaviour, void* coroutine,
                           AsyncOperation::DelayedCall resume,
                           AsyncOperation::CleanupUserData cleanup) noexcept
{
    if (operation.HasFinishedCallback())
    {
        ErrorString(
            "This asynchronous operation is already being yielded from another coroutine. An asynchronous "
            "operation can only be yielded once.");
        return false;
    }
    if (operation.IsDone())
        return false;
    operation.SetFinishedCallback(resume, behaviour, coroutine, cleanup);
    operation.AddRef();
    return true;
}

bool AsyncOperation_get_isDone(AsyncOperation* self)
{
    return self->IsDone();
}

float AsyncOperation_get_progress(AsyncOperation* self)
{
    return self->GetProgress();
}

int AsyncOperation_get_priority(AsyncOperation* self)
{
    return self->GetPriority();
}

void AsyncOperation_set_priority(AsyncOperation* self, int priority)
{
    if (priority < 0)
    {
        priority = 0;
        ErrorString("Priority can't be set to negative value");
    }
    self->SetPriority(priority);
}

bool AsyncOperation_get_allowSceneActivation(AsyncOperation* self)
{
    return self->GetAllowSceneActivation();
}

void AsyncOperation_set_allowSceneActivation(AsyncOperation* self, bool allow)
{
    self->SetAllowSceneActivation(allow);
}

void AsyncOperation_InternalDestroy(AsyncOperation* self)
{
    self->Release();
}
