#include "ScriptApi/Coroutine.h"

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"

// The engine's operation, which the operation's calls take as it is; known here by name only.
class AsyncOperation;

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(System::Object*)> gReleaseCoroutineSlot("VemroEngine.Coroutine::ReleaseCoroutine()");

// The operation's calls take the native operation itself.
WrapperSlot<bool (*)(::AsyncOperation*)> gOperationIsDoneSlot("VemroEngine.AsyncOperation::get_isDone()");
WrapperSlot<float (*)(::AsyncOperation*)>
    gOperationProgressSlot("VemroEngine.AsyncOperation::get_progress()");
WrapperSlot<int32_t (*)(::AsyncOperation*)>
    gOperationGetPrioritySlot("VemroEngine.AsyncOperation::get_priority()");
WrapperSlot<void (*)(::AsyncOperation*, int32_t)>
    gOperationSetPrioritySlot("VemroEngine.AsyncOperation::set_priority(System.Int32)");
WrapperSlot<bool (*)(::AsyncOperation*)>
    gOperationGetActivationSlot("VemroEngine.AsyncOperation::get_allowSceneActivation()");
WrapperSlot<void (*)(::AsyncOperation*, bool)>
    gOperationSetActivationSlot("VemroEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)");
WrapperSlot<void (*)(::AsyncOperation*)>
    gOperationDestroySlot("VemroEngine.AsyncOperation::InternalDestroy()");

// The operation's calls reach the native operation directly, so a wrapper without one must not
// pass them a null operation.
::AsyncOperation* OperationOrRaise(intptr_t pointer)
{
    if (pointer == 0)
        morlat::RaiseNew<System::NullReferenceException>();
    return reinterpret_cast<::AsyncOperation*>(pointer);
}
} // namespace

void Coroutine::Finalize()
{
    ReleaseCoroutine();
}

void Coroutine::ReleaseCoroutine()
{
    gReleaseCoroutineSlot.Get()(this);
}

bool AsyncOperation::get_isDone()
{
    return gOperationIsDoneSlot.Get()(OperationOrRaise(m_Ptr));
}

float AsyncOperation::get_progress()
{
    return gOperationProgressSlot.Get()(OperationOrRaise(m_Ptr));
}

int32_t AsyncOperation::get_priority()
{
    return gOperationGetPrioritySlot.Get()(OperationOrRaise(m_Ptr));
}

void AsyncOperation::set_priority(int32_t priority)
{
    gOperationSetPrioritySlot.Get()(OperationOrRaise(m_Ptr), priority);
}

bool AsyncOperation::get_allowSceneActivation()
{
    return gOperationGetActivationSlot.Get()(OperationOrRaise(m_Ptr));
}

void AsyncOperation::set_allowSceneActivation(bool allow)
{
    gOperationSetActivationSlot.Get()(OperationOrRaise(m_Ptr), allow);
}

void AsyncOperation::Finalize()
{
    if (m_Ptr != 0)
        InternalDestroy();
}

void AsyncOperation::InternalDestroy()
{
    const intptr_t pointer = m_Ptr;
    m_Ptr = 0;
    gOperationDestroySlot.Get()(reinterpret_cast<::AsyncOperation*>(pointer));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::WaitForSeconds, r)
{
    r.field("m_Seconds", &WaitForSeconds::m_Seconds);
}
MORLAT_DESCRIBE(VemroEngine::Coroutine, r)
{
    r.field("m_Ptr", &Coroutine::m_Ptr);
    r.method("ReleaseCoroutine", &Coroutine::ReleaseCoroutine);
}
MORLAT_DESCRIBE(VemroEngine::AsyncOperation, r)
{
    r.field("m_Ptr", &AsyncOperation::m_Ptr);
    r.property("isDone", &AsyncOperation::get_isDone);
    r.property("progress", &AsyncOperation::get_progress);
    r.property("priority", &AsyncOperation::get_priority, &AsyncOperation::set_priority);
    r.property("allowSceneActivation", &AsyncOperation::get_allowSceneActivation,
               &AsyncOperation::set_allowSceneActivation);
    r.method("InternalDestroy", &AsyncOperation::InternalDestroy);
}
