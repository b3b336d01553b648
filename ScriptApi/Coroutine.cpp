#include "ScriptApi/Coroutine.h"

#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{
namespace
{
using CoroutineSlotEnumerator = System::Collections::IEnumerator;

WrapperSlot<void (*)(System::Object*)> gReleaseCoroutineSlot("VemroEngine.Coroutine::ReleaseCoroutine()");

WrapperSlot<bool (*)(System::Object*)> gOperationIsDoneSlot("VemroEngine.AsyncOperation::get_isDone()");
WrapperSlot<float (*)(System::Object*)> gOperationProgressSlot("VemroEngine.AsyncOperation::get_progress()");
WrapperSlot<int32_t (*)(System::Object*)>
    gOperationGetPrioritySlot("VemroEngine.AsyncOperation::get_priority()");
WrapperSlot<void (*)(System::Object*, int32_t)>
    gOperationSetPrioritySlot("VemroEngine.AsyncOperation::set_priority(System.Int32)");
WrapperSlot<bool (*)(System::Object*)>
    gOperationGetActivationSlot("VemroEngine.AsyncOperation::get_allowSceneActivation()");
WrapperSlot<void (*)(System::Object*, bool)>
    gOperationSetActivationSlot("VemroEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)");
WrapperSlot<void (*)(System::Object*)> gOperationDestroySlot("VemroEngine.AsyncOperation::InternalDestroy()");

WrapperSlot<bool (*)(System::Object*)> gBehaviourGetEnabledSlot("VemroEngine.Behaviour::get_enabled()");
WrapperSlot<void (*)(System::Object*, bool)>
    gBehaviourSetEnabledSlot("VemroEngine.Behaviour::set_enabled(System.Boolean)");
WrapperSlot<bool (*)(System::Object*)>
    gBehaviourActiveAndEnabledSlot("VemroEngine.Behaviour::get_isActiveAndEnabled()");

WrapperSlot<System::Object* (*)(System::Object*, System::Object*)> gStartCoroutineAutoSlot(
    "VemroEngine.MonoBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)");
WrapperSlot<System::Object* (*)(System::Object*, System::String*, System::Object*)>
    gStartCoroutineByNameSlot("VemroEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)");
WrapperSlot<void (*)(System::Object*, System::String*)>
    gStopCoroutineByNameSlot("VemroEngine.MonoBehaviour::StopCoroutine(System.String)");
WrapperSlot<void (*)(System::Object*, System::Object*)> gStopCoroutineByEnumeratorSlot(
    "VemroEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)");
WrapperSlot<void (*)(System::Object*, System::Object*)>
    gStopCoroutineByHandleSlot("VemroEngine.MonoBehaviour::StopCoroutine_Auto(VemroEngine.Coroutine)");
WrapperSlot<void (*)(System::Object*)>
    gStopAllCoroutinesSlot("VemroEngine.MonoBehaviour::StopAllCoroutines()");
WrapperSlot<void (*)(System::Object*, System::String*, float)>
    gInvokeSlot("VemroEngine.MonoBehaviour::Invoke(System.String,System.Single)");
WrapperSlot<void (*)(System::Object*, System::String*, float, float)> gInvokeRepeatingSlot(
    "VemroEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)");
WrapperSlot<void (*)(System::Object*)>
    gCancelInvokeAllSlot("VemroEngine.MonoBehaviour::Internal_CancelInvokeAll()");
WrapperSlot<void (*)(System::Object*, System::String*)>
    gCancelInvokeSlot("VemroEngine.MonoBehaviour::CancelInvoke(System.String)");
WrapperSlot<bool (*)(System::Object*)>
    gIsInvokingAllSlot("VemroEngine.MonoBehaviour::Internal_IsInvokingAll()");
WrapperSlot<bool (*)(System::Object*, System::String*)>
    gIsInvokingSlot("VemroEngine.MonoBehaviour::IsInvoking(System.String)");
WrapperSlot<bool (*)(System::Object*)> gGetUseGUILayoutSlot("VemroEngine.MonoBehaviour::get_useGUILayout()");
WrapperSlot<void (*)(System::Object*, bool)>
    gSetUseGUILayoutSlot("VemroEngine.MonoBehaviour::set_useGUILayout(System.Boolean)");

System::Object* EnumeratorObject(const morlat::Ref<CoroutineSlotEnumerator>& routine) noexcept
{
    return routine.IsNull() ? nullptr : morlat::ObjectOfInterface(routine.Get());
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
    return gOperationIsDoneSlot.Get()(this);
}

float AsyncOperation::get_progress()
{
    return gOperationProgressSlot.Get()(this);
}

int32_t AsyncOperation::get_priority()
{
    return gOperationGetPrioritySlot.Get()(this);
}

void AsyncOperation::set_priority(int32_t priority)
{
    gOperationSetPrioritySlot.Get()(this, priority);
}

bool AsyncOperation::get_allowSceneActivation()
{
    return gOperationGetActivationSlot.Get()(this);
}

void AsyncOperation::set_allowSceneActivation(bool allow)
{
    gOperationSetActivationSlot.Get()(this, allow);
}

void AsyncOperation::Finalize()
{
    // The engine leaves the field as it is; a second finalization must not release again.
    if (m_Ptr == 0)
        return;
    InternalDestroy();
    m_Ptr = 0;
}

void AsyncOperation::InternalDestroy()
{
    gOperationDestroySlot.Get()(this);
}

bool Behaviour::get_enabled()
{
    return gBehaviourGetEnabledSlot.Get()(this);
}

void Behaviour::set_enabled(bool enabled)
{
    gBehaviourSetEnabledSlot.Get()(this, enabled);
}

bool Behaviour::get_isActiveAndEnabled()
{
    return gBehaviourActiveAndEnabledSlot.Get()(this);
}

morlat::Ref<Coroutine> MonoBehaviour::StartCoroutine(morlat::Ref<System::Collections::IEnumerator> routine)
{
    return morlat::Ref<Coroutine>(
        static_cast<Coroutine*>(gStartCoroutineAutoSlot.Get()(this, EnumeratorObject(routine))));
}

morlat::Ref<Coroutine> MonoBehaviour::StartCoroutine(morlat::Ref<System::String> methodName)
{
    return StartCoroutine(methodName, nullptr);
}

morlat::Ref<Coroutine> MonoBehaviour::StartCoroutine(morlat::Ref<System::String> methodName,
                                                     morlat::Ref<System::Object> value)
{
    return morlat::Ref<Coroutine>(
        static_cast<Coroutine*>(gStartCoroutineByNameSlot.Get()(this, methodName.Get(), value.Get())));
}

void MonoBehaviour::StopCoroutine(morlat::Ref<System::String> methodName)
{
    gStopCoroutineByNameSlot.Get()(this, methodName.Get());
}

void MonoBehaviour::StopCoroutine(morlat::Ref<System::Collections::IEnumerator> routine)
{
    gStopCoroutineByEnumeratorSlot.Get()(this, EnumeratorObject(routine));
}

void MonoBehaviour::StopCoroutine(morlat::Ref<Coroutine> routine)
{
    gStopCoroutineByHandleSlot.Get()(this, routine.Get());
}

void MonoBehaviour::StopAllCoroutines()
{
    gStopAllCoroutinesSlot.Get()(this);
}

void MonoBehaviour::Invoke(morlat::Ref<System::String> methodName, float time)
{
    gInvokeSlot.Get()(this, methodName.Get(), time);
}

void MonoBehaviour::InvokeRepeating(morlat::Ref<System::String> methodName, float time, float repeatRate)
{
    gInvokeRepeatingSlot.Get()(this, methodName.Get(), time, repeatRate);
}

void MonoBehaviour::CancelInvoke()
{
    gCancelInvokeAllSlot.Get()(this);
}

void MonoBehaviour::CancelInvoke(morlat::Ref<System::String> methodName)
{
    gCancelInvokeSlot.Get()(this, methodName.Get());
}

bool MonoBehaviour::IsInvoking()
{
    return gIsInvokingAllSlot.Get()(this);
}

bool MonoBehaviour::IsInvoking(morlat::Ref<System::String> methodName)
{
    return gIsInvokingSlot.Get()(this, methodName.Get());
}

bool MonoBehaviour::get_useGUILayout()
{
    return gGetUseGUILayoutSlot.Get()(this);
}

void MonoBehaviour::set_useGUILayout(bool use)
{
    gSetUseGUILayoutSlot.Get()(this, use);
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
