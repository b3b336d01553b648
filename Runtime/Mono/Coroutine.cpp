#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "Platform/morlat/Metadata.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourMessages.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/player/AsyncOperation.h"
#include "Runtime/player/DelayedCallManager.h"

namespace
{
// Delayed-call modes of the waits: after the Update messages of a later frame; the fixed-step
// pass; the end-of-frame pass.
constexpr int32_t kCoroutineNextFrameMode =
    DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;
constexpr int32_t kCoroutineFixedStepMode = DelayedCallManager::kRunFixedFrameRate;
constexpr int32_t kCoroutineEndOfFrameMode = DelayedCallManager::kEndOfFrame;

int32_t CoroutineOwnerID(const Coroutine& coroutine) noexcept
{
    return coroutine.behaviour != nullptr ? coroutine.behaviour->GetInstanceID() : 0;
}

const char* CoroutineMethodName(const Coroutine& coroutine) noexcept
{
    return coroutine.method.method != nullptr ? morlat_method_get_name(coroutine.method.method) : nullptr;
}

void AddCoroutineReference(Coroutine& coroutine) noexcept
{
    ++coroutine.refCount;
}

// Adds the wait's reference and schedules the continuation; without a delayed-call manager no
// wait can be kept, so the coroutine ends.
void ScheduleCoroutineContinue(Coroutine& coroutine, float delay, int32_t mode) noexcept
{
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    if (calls == nullptr)
        return;
    AddCoroutineReference(coroutine);
    calls->CallDelayed(&ContinueCoroutine, CoroutineOwnerID(coroutine), delay, &coroutine, 0.0f,
                       &ReleaseCoroutineReference, mode);
}

void ScheduleCoroutineNextFrame(Coroutine& coroutine) noexcept
{
    ScheduleCoroutineContinue(coroutine, 0.0f, kCoroutineNextFrameMode);
}

bool IsInstanceOfClass(MorlatObject* value, ScriptingClass* klass) noexcept
{
    return klass != nullptr && morlat_class_is_subclass_of(morlat_object_get_class(value), klass, true);
}

// The single float field of a WaitForSeconds, by position, since the engine knows no more of it.
float ReadWaitForSecondsDelay(MorlatObject* value) noexcept
{
    void* iterator = nullptr;
    while (MorlatClassField* field = morlat_class_get_fields(morlat_object_get_class(value), &iterator))
    {
        if (morlat_field_get_flags(field) & morlat::kFieldStatic)
            continue;
        float delay = 0.0f;
        std::memcpy(&delay, reinterpret_cast<const char*>(value) + morlat_field_get_offset(field),
                    sizeof(delay));
        return delay;
    }
    return 0.0f;
}

// The operation's finished callback answers nothing: its clean-up always runs after it.
void ContinueCoroutineAfterOperation(Object* owner, void* coroutine)
{
    ContinueCoroutine(owner, coroutine);
}

int RunCoroutineStep(Coroutine& coroutine, bool* raised) noexcept;

std::atomic<CoroutineDownloadWait> gCoroutineDownloadWait{nullptr};

bool IsCoroutineStopped(void* coroutine)
{
    return static_cast<Coroutine*>(coroutine)->behaviour == nullptr;
}

void HandleCoroutineYieldValue(Coroutine& coroutine) noexcept
{
    MonoBehaviour& behaviour = *coroutine.behaviour;
    const int32_t ownerID = behaviour.GetInstanceID();
    ScriptingInvocation currentCall(coroutine.GetEnumerator(), ScriptingMethodPtr{coroutine.current, 0});
    currentCall.objectInstanceIDContextForException = ownerID;
    MorlatException* exception = nullptr;
    MorlatObject* value = currentCall.Invoke(&exception);
    if (exception != nullptr)
        return;
    if (value == nullptr)
    {
        ScheduleCoroutineNextFrame(coroutine);
        return;
    }

    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (IsInstanceOfClass(value, core.waitForSeconds))
    {
        const float delay = ReadWaitForSecondsDelay(value);
        if (std::isnan(delay))
            ErrorString(
                "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.");
        ScheduleCoroutineContinue(coroutine, delay, kCoroutineNextFrameMode);
        return;
    }
    if (IsInstanceOfClass(value, core.waitForFixedUpdate))
    {
        ScheduleCoroutineContinue(coroutine, 0.0f, kCoroutineFixedStepMode);
        return;
    }
    if (IsInstanceOfClass(value, core.waitForEndOfFrame))
    {
        ScheduleCoroutineContinue(coroutine, -1.0f, kCoroutineEndOfFrameMode);
        return;
    }
    if (IsInstanceOfClass(value, GetCommonScriptingClasses().iEnumerator))
    {
        // The wait's reference, dropped again when the inner coroutine cannot wait.
        AddCoroutineReference(coroutine);
        Coroutine* inner = nullptr;
        const bool started = CreateCoroutine(behaviour, value, ScriptingMethodPtr{}, inner);
        if (inner != nullptr)
        {
            inner->nested = true;
            coroutine.nested = true;
            inner->waiter = &coroutine;
            coroutine.awaited = inner;
            return;
        }
        if (started && coroutine.behaviour != nullptr)
        {
            DelayedCallManager* calls = GetDelayedCallManagerPtr();
            if (calls != nullptr)
            {
                calls->CallDelayed(&ContinueCoroutine, ownerID, 0.0f, &coroutine, 0.0f,
                                   &ReleaseCoroutineReference, kCoroutineNextFrameMode);
                return;
            }
        }
        ReleaseCoroutineReference(&coroutine);
        return;
    }
    if (IsInstanceOfClass(value, core.coroutine))
    {
        Coroutine* awaited = CoroutineFromHandle(value);
        if (awaited == nullptr)
        {
            ScheduleCoroutineNextFrame(coroutine);
            return;
        }
        if (awaited->finished)
        {
            ContinueCoroutine(&behaviour, &coroutine);
            return;
        }
        if (awaited->waiter != nullptr)
        {
            LogMessage(
                "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                "wait for another coroutine!",
                0, "", __LINE__, kLog, ownerID, 0, nullptr);
            return;
        }
        AddCoroutineReference(coroutine);
        awaited->waiter = &coroutine;
        coroutine.awaited = awaited;
        return;
    }
    if (IsInstanceOfClass(value, core.www))
    {
        // A disposed WWW has no download left to wait for.
        WWW* download = static_cast<WWW*>(ScriptingObjectGetCachedPtr(value));
        CoroutineDownloadWait wait = gCoroutineDownloadWait.load(std::memory_order_acquire);
        if (download != nullptr && wait != nullptr)
        {
            AddCoroutineReference(coroutine);
            wait(download, &ContinueCoroutine, &behaviour, &coroutine, &ReleaseCoroutineReference,
                 &IsCoroutineStopped);
            return;
        }
    }
    if (IsInstanceOfClass(value, core.asyncOperation))
    {
        if (AsyncOperation* operation = static_cast<AsyncOperation*>(ScriptingObjectGetCachedPtr(value)))
        {
            AddCoroutineReference(coroutine);
            if (WaitForAsyncOperation(*operation, &behaviour, &coroutine, &ContinueCoroutineAfterOperation,
                                      &ReleaseCoroutineReference))
            {
                if (coroutine.awaitedOperation != nullptr)
                    coroutine.awaitedOperation->Release();
                coroutine.awaitedOperation = operation;
                return;
            }
            // Done already, or waited for by another coroutine: next frame, on the reference taken.
            if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            {
                calls->CallDelayed(&ContinueCoroutine, ownerID, 0.0f, &coroutine, 0.0f,
                                   &ReleaseCoroutineReference, kCoroutineNextFrameMode);
                return;
            }
            ReleaseCoroutineReference(&coroutine);
            return;
        }
    }
    ScheduleCoroutineNextFrame(coroutine);
}

// One MoveNext. 0 when the record is gone afterwards, else 1.
int RunCoroutineStep(Coroutine& coroutine, bool* raised) noexcept
{
    AddCoroutineReference(coroutine);
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    uint8_t movedByte = 0;
    MorlatException* exception = nullptr;
    if (!core.invokeMoveNext.IsNull())
    {
        ScriptingInvocation step(core.invokeMoveNext);
        step.AddObject(coroutine.GetEnumerator());
        step.AddIntPtr(&movedByte);
        step.objectInstanceIDContextForException = CoroutineOwnerID(coroutine);
        step.Invoke(&exception);
    }
    if (raised != nullptr)
        *raised = exception != nullptr;
    const bool moved = movedByte != 0 && exception == nullptr;

    const int32_t before = coroutine.refCount;
    ReleaseCoroutineReference(&coroutine);
    if (before == 1)
        return 0;
    if (exception != nullptr)
        return 1;
    if (moved)
    {
        if (coroutine.behaviour != nullptr)
            HandleCoroutineYieldValue(coroutine);
        return 1;
    }
    if (Coroutine* waiter = coroutine.waiter)
    {
        waiter->awaited = nullptr;
        coroutine.waiter = nullptr;
        if (waiter->behaviour != nullptr)
        {
            coroutine.finished = true;
            RunCoroutineStep(*waiter, nullptr);
        }
        ReleaseCoroutineReference(waiter);
    }
    return 1;
}

// Unlinks the coroutine and clears its behaviour, so that whatever fires later only releases.
// Its delayed continuation has been cancelled before.
void StopOneCoroutine(Coroutine& coroutine) noexcept
{
    coroutine.links.RemoveFromList();
    coroutine.behaviour = nullptr;
    if (Coroutine* awaited = coroutine.awaited)
    {
        awaited->waiter = nullptr;
        coroutine.awaited = nullptr;
        ReleaseCoroutineReference(&coroutine);
    }
    else if (coroutine.awaitedOperation != nullptr)
    {
        ReleaseCoroutineReference(&coroutine);
    }
}

Coroutine* FirstCoroutineWhere(MonoBehaviour& behaviour, bool (*matches)(const Coroutine&, const void*),
                               const void* data) noexcept
{
    BehaviourListLinks& head = behaviour.GetActiveCoroutines();
    for (BehaviourListLinks* links = head.next; links != &head; links = links->next)
    {
        Coroutine* coroutine = Coroutine::FromLinks(links);
        if (matches(*coroutine, data))
            return coroutine;
    }
    return nullptr;
}

bool CoroutineHasMethodName(const Coroutine& coroutine, const void* name)
{
    const char* own = CoroutineMethodName(coroutine);
    return own != nullptr && std::strcmp(own, static_cast<const char*>(name)) == 0;
}

bool CoroutineHasEnumerator(const Coroutine& coroutine, const void* enumerator)
{
    return coroutine.GetEnumerator() == enumerator;
}

int ShouldCancelCoroutineByName(void* callData, void* name)
{
    return CoroutineHasMethodName(*static_cast<Coroutine*>(callData), name) ? 1 : 0;
}

int ShouldCancelCoroutineByEnumerator(void* callData, void* enumerator)
{
    const Coroutine& coroutine = *static_cast<Coroutine*>(callData);
    if (CoroutineHasEnumerator(coroutine, enumerator))
        return 1;
    return coroutine.nested && coroutine.waiter != nullptr &&
                   CoroutineHasEnumerator(*coroutine.waiter, enumerator)
               ? 1
               : 0;
}

int ShouldCancelCoroutineByHandle(void* callData, void* handle)
{
    const Coroutine* coroutine = static_cast<Coroutine*>(callData);
    return coroutine == handle || (coroutine->nested && coroutine->waiter == handle) ? 1 : 0;
}

bool IsBehaviourActiveForCoroutines(MonoBehaviour& behaviour) noexcept
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

BehaviourListLinks& CoroutinesKeptForHandles() noexcept
{
    static BehaviourListLinks head;
    if (head.next == nullptr)
        head.MakeEmptyHead();
    return head;
}

void RunPostedCoroutineHandleRelease(void* coroutine)
{
    ReleaseCoroutineHandle(static_cast<Coroutine*>(coroutine));
}
} // namespace

bool CreateCoroutine(MonoBehaviour& behaviour, MorlatObject* enumerator, ScriptingMethodPtr method,
                     Coroutine*& pending) noexcept
{
    pending = nullptr;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    MorlatMethod* moveNext = nullptr;
    MorlatMethod* current = nullptr;
    if (enumerator != nullptr && common.iEnumeratorMoveNext != nullptr &&
        common.iEnumeratorGetCurrent != nullptr)
    {
        moveNext = morlat_object_get_virtual_method(enumerator, common.iEnumeratorMoveNext);
        current = morlat_object_get_virtual_method(enumerator, common.iEnumeratorGetCurrent);
    }
    if (moveNext == nullptr || current == nullptr)
    {
        if (method.method != nullptr)
        {
            const core::string message =
                FormatString("Coroutine '%s' couldn't be started!", morlat_method_get_name(method.method));
            LogMessage(message.c_str(), 0, "", __LINE__, kLog, behaviour.GetInstanceID(), 0, nullptr);
        }
        else
        {
            LogMessage("Coroutine couldn't be started!", 0, "", __LINE__, kLog, behaviour.GetInstanceID(), 0,
                       nullptr);
        }
        return false;
    }

    Coroutine* coroutine = new Coroutine();
    coroutine->enumeratorHandle.AcquireStrong(enumerator);
    coroutine->method = method;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->behaviour = &behaviour;
    coroutine->links.InsertBefore(behaviour.GetActiveCoroutines());

    bool raised = false;
    RunCoroutineStep(*coroutine, &raised);

    const int32_t before = coroutine->refCount;
    ReleaseCoroutineReference(coroutine);
    if (before > 1)
    {
        pending = coroutine;
        return true;
    }
    return !raised;
}

MorlatObject* StartCoroutineManaged(MonoBehaviour& behaviour, MorlatObject* enumerator) noexcept
{
    if (!IsBehaviourActiveForCoroutines(behaviour))
    {
        const core::string message =
            FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!",
                         behaviour.GetName());
        LogMessage(message.c_str(), 0, "", __LINE__, kError, 0, 0, nullptr);
        return nullptr;
    }
    Coroutine* pending = nullptr;
    CreateCoroutine(behaviour, enumerator, ScriptingMethodPtr{}, pending);
    return WrapCoroutine(pending);
}

MorlatObject* StartCoroutineByName(MonoBehaviour& behaviour, const char* name,
                                   MorlatObject* argument) noexcept
{
    if (!IsBehaviourActiveForCoroutines(behaviour))
    {
        const core::string message =
            FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!",
                         name, behaviour.GetName());
        LogMessage(message.c_str(), 0, "", __LINE__, kError, 0, 0, nullptr);
        return nullptr;
    }
    ScriptingClass* klass = behaviour.IsBound() ? behaviour.GetClass() : nullptr;
    MorlatMethod* method =
        klass != nullptr ? FindMethodInClassHierarchy(klass, name, -1, kSearchRejectStatic) : nullptr;
    if (method == nullptr)
    {
        const core::string message = FormatString("Coroutine '%s' couldn't be started!", name);
        LogMessage(message.c_str(), 0, "", __LINE__, kError, 0, 0, nullptr);
        return nullptr;
    }
    const ScriptingMethodPtr called{method, 0};
    MorlatException* exception = nullptr;
    MorlatObject* result = CallMethodWithOptionalArgument(behaviour, called, argument, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, behaviour.GetInstanceID(), nullptr);
        return nullptr;
    }
    return WrapCoroutine(StartCoroutineFromResult(behaviour, called, result));
}

Coroutine* StartCoroutineFromResult(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                    MorlatObject* returned) noexcept
{
    if (method.method == nullptr || returned == nullptr)
        return nullptr;
    const MorlatType* returnType = morlat_method_get_return_type(method.method);
    if (returnType == nullptr || morlat_type_get_class(returnType) != GetCommonScriptingClasses().iEnumerator)
        return nullptr;
    Coroutine* pending = nullptr;
    CreateCoroutine(behaviour, returned, method, pending);
    return pending;
}

void StopCoroutineByName(MonoBehaviour& behaviour, const char* name) noexcept
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &ContinueCoroutine, &ShouldCancelCoroutineByName,
                                 const_cast<char*>(name));
    if (Coroutine* coroutine = FirstCoroutineWhere(behaviour, &CoroutineHasMethodName, name))
        StopOneCoroutine(*coroutine);
}

void StopCoroutineByEnumerator(MonoBehaviour& behaviour, MorlatObject* enumerator) noexcept
{
    if (enumerator == nullptr)
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &ContinueCoroutine,
                                 &ShouldCancelCoroutineByEnumerator, enumerator);
    if (Coroutine* coroutine = FirstCoroutineWhere(behaviour, &CoroutineHasEnumerator, enumerator))
        StopOneCoroutine(*coroutine);
}

void StopCoroutineByHandle(MonoBehaviour& behaviour, Coroutine* coroutine) noexcept
{
    if (coroutine == nullptr)
        return;
    // Another behaviour's coroutine keeps its waits on that behaviour: stopping it from here
    // would leave its continuation to fire on a cleared record.
    if (coroutine->behaviour != nullptr && coroutine->behaviour != &behaviour)
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &ContinueCoroutine,
                                 &ShouldCancelCoroutineByHandle, coroutine);
    StopOneCoroutine(*coroutine);
}

void StopAllCoroutines(MonoBehaviour& behaviour) noexcept
{
    BehaviourListLinks& head = behaviour.GetActiveCoroutines();
    if (head.IsEmptyHead())
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), &ContinueCoroutine, nullptr, nullptr);
    while (!head.IsEmptyHead())
        StopOneCoroutine(*Coroutine::FromLinks(head.next));
}

int ContinueCoroutine(Object* owner, void* data)
{
    Coroutine* coroutine = static_cast<Coroutine*>(data);
    if (owner == nullptr || coroutine->behaviour == nullptr ||
        owner != static_cast<Object*>(coroutine->behaviour))
    {
        ErrorString("Coroutine continue failure");
        return 1;
    }
    return RunCoroutineStep(*coroutine, nullptr);
}

void ReleaseCoroutineReference(void* data)
{
    Coroutine* coroutine = static_cast<Coroutine*>(data);
    if (--coroutine->refCount > 0)
        return;
    coroutine->finished = true;
    if (Coroutine* waiter = coroutine->waiter)
    {
        waiter->awaited = nullptr;
        coroutine->waiter = nullptr;
        ReleaseCoroutineReference(waiter);
    }
    if (Coroutine* awaited = coroutine->awaited)
    {
        awaited->waiter = nullptr;
        coroutine->awaited = nullptr;
    }
    coroutine->links.RemoveFromList();
    if (AsyncOperation* operation = coroutine->awaitedOperation)
    {
        coroutine->awaitedOperation = nullptr;
        operation->SetFinishedCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    coroutine->enumeratorHandle.Release();
    if (coroutine->wrapped)
        coroutine->handleLinks.InsertBefore(CoroutinesKeptForHandles());
    else
        delete coroutine;
}

void ReleaseCoroutineHandle(Coroutine* coroutine) noexcept
{
    if (coroutine == nullptr || !coroutine->wrapped)
        return;
    if (coroutine->refCount > 0)
    {
        coroutine->wrapped = false;
        return;
    }
    // A released record has left its list; one that is still linked would leave the list
    // pointing at freed memory, so it is taken out first.
    if (coroutine->IsInList())
    {
        ErrorString("coroutine->IsInList()");
        coroutine->links.RemoveFromList();
    }
    coroutine->handleLinks.RemoveFromList();
    delete coroutine;
}

void PostCoroutineHandleRelease(Coroutine* coroutine) noexcept
{
    if (coroutine == nullptr)
        return;
    // Without the main-thread queue (the engine has shut its jobs down) the record stays: nothing
    // may touch coroutine lists from this thread.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleMainThreadJob(&RunPostedCoroutineHandleRelease, coroutine);
}

MorlatObject* WrapCoroutine(Coroutine* coroutine) noexcept
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingClass* klass = GetCoreScriptingClasses().coroutine;
    MorlatObject* handle = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (handle == nullptr)
        return nullptr;
    coroutine->wrapped = true;
    ScriptingObjectSetCachedPtr(handle, coroutine);
    return handle;
}

Coroutine* CoroutineFromHandle(MorlatObject* handle) noexcept
{
    return static_cast<Coroutine*>(ScriptingObjectGetCachedPtr(handle));
}

void SetCoroutineDownloadWait(CoroutineDownloadWait wait) noexcept
{
    gCoroutineDownloadWait.store(wait, std::memory_order_release);
}
