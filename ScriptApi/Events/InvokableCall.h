#pragma once
// One listener of an event: a call that wraps a callback and invokes it with the event's
// arguments, checked against the callback's types first. Calls are built once and never change,
// apart from their callback field, which is swapped in with a compare-and-swap so that adds and
// removes from two threads lose nothing. A call whose callback's target is a destroyed engine
// object does nothing. Events run on the main thread; the checks raise managed exceptions.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Box.h"
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/List.h"
#include "ScriptApi/VemroAction.h"

namespace VemroEngine
{
class Object;
}

namespace VemroEngine::Events
{

using ObjectArray = morlat::Array<morlat::Ref<System::Object>>;

// Swaps `field` from what it held to `change(held)`, retrying while another thread got there first.
template <class D, class Change>
void ExchangeDelegate(morlat::Ref<D>& field, Change change)
{
    static_assert(sizeof(morlat::Ref<D>) == sizeof(D*), "a reference is one pointer");
    std::atomic_ref<D*> slot(*reinterpret_cast<D**>(&field));
    D* held = slot.load(std::memory_order_acquire);
    for (;;)
    {
        morlat::Ref<D> next = change(morlat::Ref<D>(held));
        if (slot.compare_exchange_weak(held, next.Get(), std::memory_order_acq_rel,
                                       std::memory_order_acquire))
            return;
    }
}

class BaseInvokableCall : public System::Object
{
    MORLAT_CLASS(BaseInvokableCall, System::Object, "VemroEngine.dll", "VemroEngine.Events",
                 "BaseInvokableCall")

    virtual void Invoke(morlat::Ref<ObjectArray> args) = 0;
    // Whether this call invokes `method` on exactly `targetObj`.
    virtual bool Find(morlat::Ref<System::Object> targetObj, const morlat::Method* method) = 0;

    // A static callback, or one on a plain object, may always run; one on an engine object only
    // while that object is alive.
    static bool AllowInvoke(morlat::Ref<System::Delegate> d);
    // Null passes, a T passes; anything else raises ArgumentException naming both types.
    template <class T>
    static void ThrowOnInvalidArg(morlat::Ref<System::Object> arg)
    {
        if (arg.IsNull())
            return;
        morlat::Class* expected = morlat::ClassOfType<T>();
        if (!morlat::ClassIsSubclassOf(arg->GetClass(), expected))
            RaiseWrongArgumentType(arg->GetClass(), expected);
    }

protected:
    BaseInvokableCall() = default;
    // Raises ArgumentNullException for a null target, then for a null method.
    BaseInvokableCall(morlat::Ref<System::Object> target, const morlat::Method* function);

    [[noreturn]] static void RaiseWrongArgumentType(morlat::Class* actual, morlat::Class* expected);
    [[noreturn]] static void RaiseWrongArgumentCount(int32_t expected);
};

// The listener of a persistent call that takes no arguments: the event's arguments are ignored.
class InvokableCall final : public BaseInvokableCall
{
    MORLAT_CLASS(InvokableCall, BaseInvokableCall, "VemroEngine.dll", "VemroEngine.Events", "InvokableCall")
    MORLAT_MEMBERS(InvokableCall);

    InvokableCall(morlat::Ref<System::Object> target, const morlat::Method* method);
    explicit InvokableCall(morlat::Ref<VemroAction<>> action);

    void Invoke(morlat::Ref<ObjectArray> args) override;
    bool Find(morlat::Ref<System::Object> targetObj, const morlat::Method* method) override;
    void add_Delegate(morlat::Ref<VemroAction<>> value);
    void remove_Delegate(morlat::Ref<VemroAction<>> value);

    morlat::Ref<VemroAction<>> Delegate;
};

inline constexpr const char* kInvokableCallNames[] = {"", "InvokableCall`1", "InvokableCall`2",
                                                      "InvokableCall`3", "InvokableCall`4"};

namespace detail
{
// An argument array element as the callback's parameter: references by cast, values unboxed (a
// null value raises NullReferenceException).
template <class T>
T ArgumentAs(const morlat::Ref<System::Object>& value)
{
    if constexpr (morlat::detail::IsRef<T>::value)
        return T(morlat::detail::ReferenceFrom<typename T::Type>(value.Get()));
    else
        return morlat::Unbox<T>(value);
}
} // namespace detail

template <class... T>
class InvokableCallT : public BaseInvokableCall
{
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);
    MORLAT_GENERIC_CLASS(InvokableCallT, BaseInvokableCall, "VemroEngine.dll", "VemroEngine.Events",
                         kInvokableCallNames[sizeof...(T)], T...)
    using Action = VemroAction<T...>;

    InvokableCallT(morlat::Ref<System::Object> target, const morlat::Method* method)
        : InvokableCallT(target, method, morlat::GenericArgumentClasses<T...>())
    {
    }
    explicit InvokableCallT(morlat::Ref<Action> action) { add_Delegate(action); }

    void Invoke(morlat::Ref<ObjectArray> args) override
    {
        if (args->get_Length() != int32_t(sizeof...(T)))
            RaiseWrongArgumentCount(int32_t(sizeof...(T)));
        CheckAndInvoke(*args, std::index_sequence_for<T...>{});
    }

    bool Find(morlat::Ref<System::Object> targetObj, const morlat::Method* method) override
    {
        return m_Delegate->get_Target().Get() == targetObj.Get() && m_Delegate->GetMethod() == method;
    }

    void add_Delegate(morlat::Ref<Action> value)
    {
        ExchangeDelegate(m_Delegate, [&](morlat::Ref<Action> held) { return morlat::Combine(held, value); });
    }
    void remove_Delegate(morlat::Ref<Action> value)
    {
        ExchangeDelegate(m_Delegate, [&](morlat::Ref<Action> held) { return morlat::Remove(held, value); });
    }

    static void MorlatDescribe(morlat::ClassBuilder<InvokableCallT>& r)
    {
        r.field("m_Delegate", &InvokableCallT::m_Delegate);
    }

    morlat::Ref<Action> m_Delegate;

protected:
    // Bound to a method whose parameters are `bindClasses`: a persistent object argument binds
    // to the method of its named type, which the shared reference body does not carry.
    InvokableCallT(morlat::Ref<System::Object> target, const morlat::Method* method,
                   morlat::Class* const* bindClasses)
        : BaseInvokableCall(target, method)
    {
        add_Delegate(morlat::Ref<Action>(static_cast<Action*>(morlat::MakeDelegateForSignature(
            Action::StaticClass(), target, method, bindClasses, uint32_t(sizeof...(T))))));
    }

private:
    template <size_t... I>
    void CheckAndInvoke(ObjectArray& args, std::index_sequence<I...>)
    {
        (ThrowOnInvalidArg<T>(args[int64_t(I)]), ...);
        if (!AllowInvoke(m_Delegate))
            return;
        m_Delegate->Invoke(detail::ArgumentAs<T>(args[int64_t(I)])...);
    }
};

// A listener with one stored argument, passed whatever the event is invoked with.
template <class T>
class CachedInvokableCall final : public InvokableCallT<T>
{
    MORLAT_GENERIC_CLASS(CachedInvokableCall, InvokableCallT<T>, "VemroEngine.dll", "VemroEngine.Events",
                         "CachedInvokableCall`1", T)

    CachedInvokableCall(morlat::Ref<System::Object> target, const morlat::Method* method, T argument)
        : InvokableCallT<T>(target, method)
    {
        Store(argument);
    }
    // Bound to the method taking `parameterClass`, for a stored object of that named type.
    CachedInvokableCall(morlat::Ref<System::Object> target, const morlat::Method* method, T argument,
                        morlat::Class* parameterClass)
        : InvokableCallT<T>(target, method, BindClasses(parameterClass))
    {
        Store(argument);
    }

    void Invoke(morlat::Ref<ObjectArray>) override { InvokableCallT<T>::Invoke(m_CachedArgs); }

    static void MorlatDescribe(morlat::ClassBuilder<CachedInvokableCall>& r)
    {
        r.field("m_CachedArgs", &CachedInvokableCall::m_CachedArgs);
    }

    morlat::Ref<ObjectArray> m_CachedArgs;

private:
    void Store(T argument)
    {
        m_CachedArgs = ObjectArray::New(1);
        if constexpr (morlat::detail::IsRef<T>::value)
            (*m_CachedArgs)[0] = morlat::Ref<System::Object>(argument.Get());
        else
            (*m_CachedArgs)[0] = morlat::BoxValue(argument);
    }
    static morlat::Class* const* BindClasses(morlat::Class* parameterClass)
    {
        static thread_local morlat::Class* classes[1];
        classes[0] = parameterClass;
        return classes;
    }
};

// The calls of one event: persistent calls (from its serialized data), runtime calls (added by
// scripts) and the list being executed, rebuilt from both at the start of an invocation after any
// change, so a change made during an invocation takes effect at the next one.
class InvokableCallList final : public System::Object
{
    MORLAT_CLASS(InvokableCallList, System::Object, "VemroEngine.dll", "VemroEngine.Events",
                 "InvokableCallList")
    MORLAT_MEMBERS(InvokableCallList);
    using CallList = System::Collections::Generic::List<morlat::Ref<BaseInvokableCall>>;

    InvokableCallList();

    void AddPersistentInvokableCall(morlat::Ref<BaseInvokableCall> call);
    void AddListener(morlat::Ref<BaseInvokableCall> call);
    // Takes out every runtime call that Find matches; persistent calls stay.
    void RemoveListener(morlat::Ref<System::Object> targetObj, const morlat::Method* method);
    void ClearPersistent();
    // Calls every executing entry by index, re-reading the count each step; catches nothing.
    void Invoke(morlat::Ref<ObjectArray> args);

    int32_t Count();

    morlat::Ref<CallList> m_PersistentCalls;
    morlat::Ref<CallList> m_RuntimeCalls;
    morlat::Ref<CallList> m_ExecutingCalls;
    bool m_NeedsUpdate;
};

} // namespace VemroEngine::Events
