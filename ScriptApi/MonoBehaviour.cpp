// The wrappers of MonoBehaviour: coroutines, delayed calls and the layout flag belong to the
// engine's behaviour; the managed side only picks the overloads' defaults.
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{
namespace
{
using CoroutineSlotEnumerator = System::Collections::IEnumerator;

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

morlat::Ref<Coroutine> MonoBehaviour::StartCoroutine(morlat::Ref<System::Collections::IEnumerator> routine)
{
    return morlat::Ref<Coroutine>(
        static_cast<Coroutine*>(gStartCoroutineAutoSlot.Get()(this, EnumeratorObject(routine))));
}

morlat::Ref<Coroutine>
MonoBehaviour::StartCoroutine_Auto(morlat::Ref<System::Collections::IEnumerator> routine)
{
    return StartCoroutine(routine);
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

void MonoBehaviour::print(morlat::Ref<System::Object> message)
{
    Debug::Log(message);
}

} // namespace VemroEngine
