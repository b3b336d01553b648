#pragma once
// Listeners stored in an event's serialized data: a target object, a method name, how the method
// takes its argument (the event's own arguments, none, or one stored value) and the stored values.
// They become invokable calls on the first invocation after the event is made or read, through
// the event's method search; a call whose target is gone, whose name is empty, whose state is off
// or whose method is missing yields nothing. Main thread.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/List.h"
#include "ScriptApi/Events/InvokableCall.h"

namespace VemroEngine::Events
{

class VemroEventBase;

enum PersistentListenerMode : int32_t
{
    kListenerEventDefined = 0,
    kListenerVoid = 1,
    kListenerObject = 2,
    kListenerInt = 3,
    kListenerFloat = 4,
    kListenerString = 5,
    kListenerBool = 6,
};

enum VemroEventCallState : int32_t
{
    kCallStateOff = 0,
    kCallStateEditorAndRuntime = 1,
    kCallStateRuntimeOnly = 2,
};

// The stored argument values of one persistent call; only the one its mode names is used.
class ArgumentCache final : public System::Object
{
    MORLAT_CLASS(ArgumentCache, System::Object, "VemroEngine.dll", "VemroEngine.Events", "ArgumentCache")
    MORLAT_MEMBERS(ArgumentCache);
    ArgumentCache() = default;

    morlat::Ref<VemroEngine::Object> get_objectArgument() { return m_ObjectArgument; }
    morlat::Ref<System::String> get_objectArgumentAssemblyTypeName()
    {
        return m_ObjectArgumentAssemblyTypeName;
    }
    int32_t get_intArgument() { return m_IntArgument; }
    float get_floatArgument() { return m_FloatArgument; }
    morlat::Ref<System::String> get_stringArgument() { return m_StringArgument; }
    bool get_boolArgument() { return m_BoolArgument; }

    // Both trim the stored type name to "Namespace.Class, Assembly": a name written with its
    // version, culture or key must still find the class after the assembly is rebuilt.
    void OnBeforeSerialize() { TidyAssemblyTypeName(); }
    void OnAfterDeserialize() { TidyAssemblyTypeName(); }

    morlat::Ref<VemroEngine::Object> m_ObjectArgument;
    morlat::Ref<System::String> m_ObjectArgumentAssemblyTypeName; // "Namespace.Class, Assembly"
    int32_t m_IntArgument;
    float m_FloatArgument;
    morlat::Ref<System::String> m_StringArgument;
    bool m_BoolArgument;

private:
    void TidyAssemblyTypeName();
};

class PersistentCall final : public System::Object
{
    MORLAT_CLASS(PersistentCall, System::Object, "VemroEngine.dll", "VemroEngine.Events", "PersistentCall")
    MORLAT_MEMBERS(PersistentCall);
    PersistentCall();

    // An alive engine object and a method name.
    bool IsValid();
    // The invokable call this stored listener stands for on `theEvent`, or null.
    morlat::Ref<BaseInvokableCall> GetRuntimeCall(morlat::Ref<VemroEventBase> theEvent);
    // The class the object mode passes: the named one, or the engine object class when the name is
    // empty or names no class.
    morlat::Class* ObjectArgumentClass();
    // The call that passes the cache's object argument to `method`, bound to the parameter class the
    // cache names. An argument not of that class, alive or destroyed, goes as null: a wrong-typed
    // reference must never reach a method that expects another class.
    static morlat::Ref<BaseInvokableCall> GetObjectCall(morlat::Ref<VemroEngine::Object> target,
                                                        const morlat::Method* method,
                                                        morlat::Ref<ArgumentCache> arguments);

    morlat::Ref<VemroEngine::Object> m_Target;
    morlat::Ref<System::String> m_MethodName;
    int32_t m_Mode;
    morlat::Ref<ArgumentCache> m_Arguments;
    int32_t m_CallState;

private:
    morlat::Ref<BaseInvokableCall> BindRuntimeCall(morlat::Ref<VemroEventBase> theEvent);
};

class PersistentCallGroup final : public System::Object
{
    MORLAT_CLASS(PersistentCallGroup, System::Object, "VemroEngine.dll", "VemroEngine.Events",
                 "PersistentCallGroup")
    MORLAT_MEMBERS(PersistentCallGroup);
    using Calls = System::Collections::Generic::List<morlat::Ref<PersistentCall>>;
    PersistentCallGroup();

    // Appends the runtime call of every valid stored call, in stored order, as persistent calls.
    void Initialize(morlat::Ref<InvokableCallList> invokableList, morlat::Ref<VemroEventBase> theEvent);
    int32_t get_Count() { return m_Calls->get_Count(); }
    // An index out of range raises the list's ArgumentOutOfRangeException.
    morlat::Ref<PersistentCall> GetListener(int32_t index) { return m_Calls->get_Item(index); }

    morlat::Ref<Calls> m_Calls;
};

} // namespace VemroEngine::Events
