// The internal calls of scripted behaviours' timed invokes, coroutines and GUI layout switch, of
// Behaviour's enabled switch and of the managed coroutine handle. They check the managed arguments and the
// object, then hand over to the coroutine service.
#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/objects/Behaviour.h"

namespace
{
bool IsScriptedBehaviourObject(const Object& object) noexcept
{
    return object.GetInstanceID() != 0 && object.IsDerivedFrom(MonoBehaviour::GetTypeStatic());
}

// `this` as a scripted behaviour: a missing object raises the empty NullReferenceException, any
// other engine object ArgumentException with `message`.
MonoBehaviour& ScriptedBehaviourOrRaise(MorlatObject* self, const char* message)
{
    Object* object = ObjectBindingsTwinToNative<Object>(self);
    if (!IsScriptedBehaviourObject(*object))
        RaiseArgumentException("%s", message);
    return *static_cast<MonoBehaviour*>(object);
}

MorlatObject* MonoBehaviour_StartCoroutine_Auto_Internal(MorlatObject* self, MorlatObject* routine)
{
    if (routine == nullptr)
        RaiseNullReferenceException("(null)");
    MonoBehaviour& behaviour =
        ScriptedBehaviourOrRaise(self, "Coroutines can only be started from a MonoBehaviour");
    return StartCoroutineManaged(behaviour, routine);
}

MorlatObject* MonoBehaviour_StartCoroutine(MorlatObject* self, System::String* methodName,
                                           MorlatObject* value)
{
    if (methodName == nullptr)
        RaiseNullReferenceException("(null)");
    MonoBehaviour& behaviour =
        ScriptedBehaviourOrRaise(self, "Coroutines can only be started from a MonoBehaviour");
    // The bridge keeps its own copy of the name for the whole call.
    const core::string name = ScriptingStringToCoreString(methodName);
    return StartCoroutineByName(behaviour, name.c_str(), value);
}

void MonoBehaviour_StopCoroutine(MorlatObject* self, System::String* methodName)
{
    Object* object = ObjectBindingsTwinToNative<Object>(self);
    if (!IsScriptedBehaviourObject(*object))
        return;
    const core::string name = ScriptingStringToCoreString(methodName);
    StopCoroutineByName(*static_cast<MonoBehaviour*>(object), name.c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(MorlatObject* self, MorlatObject* routine)
{
    if (routine == nullptr)
        RaiseNullReferenceException("(null)");
    MonoBehaviour& behaviour =
        ScriptedBehaviourOrRaise(self, "Coroutines can only be stopped on a MonoBehaviour");
    StopCoroutineByEnumerator(behaviour, routine);
}

void MonoBehaviour_StopCoroutine_Auto(MorlatObject* self, MorlatObject* routine)
{
    Coroutine* coroutine = routine != nullptr ? CoroutineFromHandle(routine) : nullptr;
    if (coroutine == nullptr)
        RaiseNullReferenceException("(null)");
    MonoBehaviour& behaviour =
        ScriptedBehaviourOrRaise(self, "Coroutines can only be stopped on a MonoBehaviour");
    StopCoroutineByHandle(behaviour, coroutine);
}

void MonoBehaviour_StopAllCoroutines(MorlatObject* self)
{
    Object* object = ObjectBindingsTwinToNative<Object>(self);
    if (IsScriptedBehaviourObject(*object))
        StopAllCoroutines(*static_cast<MonoBehaviour*>(object));
}

// `this` for calls without a check of their own: anything but a scripted behaviour counts as
// missing.
MonoBehaviour& ScriptedBehaviourOrMissing(MorlatObject* self)
{
    Object* object = ObjectBindingsTwinToNative<Object>(self);
    if (!IsScriptedBehaviourObject(*object))
        RaiseNullReferenceExceptionEmpty();
    return *static_cast<MonoBehaviour*>(object);
}

// The invoke service keeps its own copy of the name.
void MonoBehaviour_Invoke(MorlatObject* self, System::String* methodName, float time)
{
    MonoBehaviour& behaviour = ScriptedBehaviourOrMissing(self);
    InvokeDelayed(behaviour, ScriptingStringToCoreString(methodName).c_str(), time, 0.0f);
}

void MonoBehaviour_InvokeRepeating(MorlatObject* self, System::String* methodName, float time,
                                   float repeatRate)
{
    MonoBehaviour& behaviour = ScriptedBehaviourOrMissing(self);
    InvokeDelayed(behaviour, ScriptingStringToCoreString(methodName).c_str(), time, repeatRate);
}

void MonoBehaviour_Internal_CancelInvokeAll(MorlatObject* self)
{
    CancelAllInvokes(ScriptedBehaviourOrMissing(self));
}

void MonoBehaviour_CancelInvoke(MorlatObject* self, System::String* methodName)
{
    MonoBehaviour& behaviour = ScriptedBehaviourOrMissing(self);
    CancelInvoke(behaviour, ScriptingStringToCoreString(methodName).c_str());
}

bool MonoBehaviour_Internal_IsInvokingAll(MorlatObject* self)
{
    return IsInvokingAny(ScriptedBehaviourOrMissing(self));
}

bool MonoBehaviour_IsInvoking(MorlatObject* self, System::String* methodName)
{
    MonoBehaviour& behaviour = ScriptedBehaviourOrMissing(self);
    return IsInvoking(behaviour, ScriptingStringToCoreString(methodName).c_str());
}

bool MonoBehaviour_get_useGUILayout(MorlatObject* self)
{
    return ScriptedBehaviourOrMissing(self).GetUseGUILayout();
}

void MonoBehaviour_set_useGUILayout(MorlatObject* self, bool use)
{
    ScriptedBehaviourOrMissing(self).SetUseGUILayout(use);
}

// Reached from the release the handle's finalizer posts to the main thread: the record is handed
// to the main thread's jobs and the handle forgets it, so a second call cannot release it twice.
void Coroutine_ReleaseCoroutine(MorlatObject* self)
{
    if (self == nullptr)
        return;
    Coroutine* coroutine = CoroutineFromHandle(self);
    ScriptingObjectSetCachedPtr(self, nullptr);
    PostCoroutineHandleRelease(coroutine);
}

bool Behaviour_get_enabled(MorlatObject* self)
{
    return ObjectBindingsTwinToNative<Behaviour>(self)->GetEnabled();
}

void Behaviour_set_enabled(MorlatObject* self, bool enabled)
{
    ObjectBindingsTwinToNative<Behaviour>(self)->SetEnabled(enabled);
}

bool Behaviour_get_isActiveAndEnabled(MorlatObject* self)
{
    return ObjectBindingsTwinToNative<Behaviour>(self)->IsAddedToManager();
}

const morlat::InternalCallEntry kMonoBehaviourInternalCalls[] = {
    morlat::InternalCall("VemroEngine.MonoBehaviour::StartCoroutine_Auto_Internal",
                         &MonoBehaviour_StartCoroutine_Auto_Internal),
    morlat::InternalCall("VemroEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_StartCoroutine),
    morlat::InternalCall("VemroEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_StopCoroutine),
    morlat::InternalCall("VemroEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
                         &MonoBehaviour_StopCoroutineViaEnumerator_Auto),
    morlat::InternalCall("VemroEngine.MonoBehaviour::StopCoroutine_Auto", &MonoBehaviour_StopCoroutine_Auto),
    morlat::InternalCall("VemroEngine.MonoBehaviour::StopAllCoroutines", &MonoBehaviour_StopAllCoroutines),
    morlat::InternalCall("VemroEngine.MonoBehaviour::Internal_CancelInvokeAll",
                         &MonoBehaviour_Internal_CancelInvokeAll),
    morlat::InternalCall("VemroEngine.MonoBehaviour::Internal_IsInvokingAll",
                         &MonoBehaviour_Internal_IsInvokingAll),
    morlat::InternalCall("VemroEngine.MonoBehaviour::Invoke", &MonoBehaviour_Invoke),
    morlat::InternalCall("VemroEngine.MonoBehaviour::InvokeRepeating", &MonoBehaviour_InvokeRepeating),
    morlat::InternalCall("VemroEngine.MonoBehaviour::CancelInvoke", &MonoBehaviour_CancelInvoke),
    morlat::InternalCall("VemroEngine.MonoBehaviour::IsInvoking", &MonoBehaviour_IsInvoking),
    morlat::InternalCall("VemroEngine.MonoBehaviour::get_useGUILayout", &MonoBehaviour_get_useGUILayout),
    morlat::InternalCall("VemroEngine.MonoBehaviour::set_useGUILayout", &MonoBehaviour_set_useGUILayout),
    morlat::InternalCall("VemroEngine.Coroutine::ReleaseCoroutine", &Coroutine_ReleaseCoroutine),
    morlat::InternalCall("VemroEngine.Behaviour::get_enabled", &Behaviour_get_enabled),
    morlat::InternalCall("VemroEngine.Behaviour::set_enabled", &Behaviour_set_enabled),
    morlat::InternalCall("VemroEngine.Behaviour::get_isActiveAndEnabled", &Behaviour_get_isActiveAndEnabled),
};
} // namespace

InternalCallTable GetMonoBehaviourBindingsTable() noexcept
{
    return InternalCallTable{kMonoBehaviourInternalCalls, std::size(kMonoBehaviourInternalCalls)};
}
