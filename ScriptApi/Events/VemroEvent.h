#pragma once
// Events that scripts and the UI subscribe to. An event keeps its calls in one list: the
// persistent calls of its serialized data, resolved lazily on the first invocation after it is
// made or read, and the runtime calls scripts add. Invocation runs the persistent calls, then the
// runtime calls, each in the order added; an exception from a listener ends the invocation and
// passes to the caller. The typed events allocate their argument array once and reuse it.
// Main thread.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/Events/PersistentCall.h"
#include "ScriptApi/VemroAction.h"

namespace VemroEngine::Events
{

class VemroEventBase : public System::Object
{
    MORLAT_CLASS(VemroEventBase, System::Object, "VemroEngine.dll", "VemroEngine.Events", "VemroEventBase")
    MORLAT_MEMBERS(VemroEventBase);

    // The method a persistent call of mode kListenerEventDefined runs: the event's own parameters.
    virtual const morlat::Method* FindMethod_Impl(morlat::Ref<System::String> name,
                                                  morlat::Ref<System::Object> targetObj) = 0;
    // The call that passes the event's own arguments to `method` on `target`.
    virtual morlat::Ref<BaseInvokableCall> GetDelegate(morlat::Ref<System::Object> target,
                                                       const morlat::Method* method) = 0;

    const morlat::Method* FindMethod(morlat::Ref<PersistentCall> call);
    // By mode: the event's parameters, none, `argumentType` (the engine object class when null),
    // or one Int32, Single, String or Boolean.
    const morlat::Method* FindMethod(morlat::Ref<System::String> name, morlat::Ref<System::Object> listener,
                                     int32_t mode, morlat::Class* argumentType);
    // From the object's class up to (not including) System.Object, each level's instance method of
    // that name whose parameters the requested types convert to (the same class, a base class or a
    // primitive widening); it is taken only when each parameter is primitive exactly when the
    // requested type is, otherwise the search goes on at the base class. Null when none is taken.
    static const morlat::Method* GetValidMethodInfo(morlat::Ref<System::Object> obj,
                                                    morlat::Ref<System::String> functionName,
                                                    morlat::Class* const* argumentTypes, uint32_t count);

    void AddCall(morlat::Ref<BaseInvokableCall> call);
    void RemoveListener(morlat::Ref<System::Object> targetObj, const morlat::Method* method);
    void Invoke(morlat::Ref<ObjectArray> parameters);
    // Drops the resolved stored calls; they are resolved again at the next invocation.
    void DirtyPersistentCalls();
    void RebuildPersistentCallsIfNeeded();
    int32_t GetPersistentEventCount() { return m_PersistentCalls->get_Count(); }
    // The stored method name, or the empty string for an empty entry.
    morlat::Ref<System::String> GetPersistentMethodName(int32_t index);
    morlat::Ref<System::String> ToString() override;
    // After the serialized fields were read: the stored calls are resolved again at the next
    // invocation.
    void OnAfterDeserialize();
    void OnBeforeSerialize() {}

    morlat::Ref<InvokableCallList> m_Calls;
    morlat::Ref<PersistentCallGroup> m_PersistentCalls;
    morlat::Ref<System::String> m_TypeName; // the event class's assembly-qualified name
    bool m_CallsDirty;

protected:
    VemroEventBase();
    void RefreshTypeName();
};

class VemroEvent : public VemroEventBase
{
    MORLAT_CLASS(VemroEvent, VemroEventBase, "VemroEngine.dll", "VemroEngine.Events", "VemroEvent")
    MORLAT_MEMBERS(VemroEvent);
    VemroEvent();

    void AddListener(morlat::Ref<VemroAction<>> call);
    void RemoveListener(morlat::Ref<VemroAction<>> call);
    const morlat::Method* FindMethod_Impl(morlat::Ref<System::String> name,
                                          morlat::Ref<System::Object> targetObj) override;
    morlat::Ref<BaseInvokableCall> GetDelegate(morlat::Ref<System::Object> target,
                                               const morlat::Method* method) override;
    void Invoke();

    morlat::Ref<ObjectArray> m_InvokeArray;
};

inline constexpr const char* kVemroEventNames[] = {"", "VemroEvent`1", "VemroEvent`2", "VemroEvent`3",
                                                   "VemroEvent`4"};

template <class... T>
class VemroEventT : public VemroEventBase
{
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);
    MORLAT_GENERIC_CLASS(VemroEventT, VemroEventBase, "VemroEngine.dll", "VemroEngine.Events",
                         kVemroEventNames[sizeof...(T)], T...)
    using Action = VemroAction<T...>;
    using Call = InvokableCallT<T...>;

    VemroEventT() : m_InvokeArgs(ObjectArray::New(int64_t(sizeof...(T)))) {}

    void AddListener(morlat::Ref<Action> call) { AddCall(GetDelegate(call)); }
    void RemoveListener(morlat::Ref<Action> call)
    {
        VemroEventBase::RemoveListener(call->get_Target(), call->GetMethod());
    }
    const morlat::Method* FindMethod_Impl(morlat::Ref<System::String> name,
                                          morlat::Ref<System::Object> targetObj) override
    {
        return GetValidMethodInfo(targetObj, name, morlat::GenericArgumentClasses<T...>(),
                                  uint32_t(sizeof...(T)));
    }
    morlat::Ref<BaseInvokableCall> GetDelegate(morlat::Ref<System::Object> target,
                                               const morlat::Method* method) override
    {
        return morlat::New<Call>(target, method);
    }
    static morlat::Ref<BaseInvokableCall> GetDelegate(morlat::Ref<Action> action)
    {
        return morlat::New<Call>(action);
    }

    // Only the one-argument events are invoked with a typed argument.
    template <class A>
    requires(sizeof...(T) == 1) void Invoke(A arg0)
    {
        using T0 = std::tuple_element_t<0, std::tuple<T...>>;
        const T0 value = arg0;
        if constexpr (morlat::detail::IsRef<T0>::value)
            (*m_InvokeArgs)[0] = morlat::Ref<System::Object>(morlat::ObjectOfInterface(value.Get()));
        else
            (*m_InvokeArgs)[0] = morlat::BoxValue(value);
        VemroEventBase::Invoke(m_InvokeArgs);
    }

    static void MorlatDescribe(morlat::ClassBuilder<VemroEventT>& r)
    {
        r.field("m_InvokeArgs", &VemroEventT::m_InvokeArgs);
    }

    morlat::Ref<ObjectArray> m_InvokeArgs;
};

} // namespace VemroEngine::Events
