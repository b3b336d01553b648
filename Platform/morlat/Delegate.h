#pragma once
// Delegates: managed objects bound to (target, method). Combining appends invocation lists,
// removing takes out the last occurrence of the removed list, invoking runs the entries in order
// and stops at the first exception. Two delegates are equal when they have the same class and
// the same entries, each entry compared by target and method.
#include <cstdint>
#include <type_traits>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"

namespace System
{

class Delegate : public Object
{
    MORLAT_CLASS(Delegate, Object, "mscorlib", "System", "Delegate")
    static constexpr uint32_t kMorlatClassFlags = morlat::kClassDelegate;
    Delegate() = default;

    morlat::Ref<Object> get_Target() const noexcept { return _target; }
    const morlat::Method* GetMethod() const noexcept { return _method; }
    // Entries in invocation order (one for a single delegate).
    int32_t GetInvocationCount() const noexcept;
    morlat::Ref<Delegate> GetInvocationEntry(int32_t index) const;

    bool Equals(morlat::Ref<Object> other) override;
    int32_t GetHashCode() override;

    // Null when both are null; ArgumentException for delegates of different classes.
    static morlat::Ref<Delegate> Combine(morlat::Ref<Delegate> a, morlat::Ref<Delegate> b);
    // `source` without the last occurrence of `value`'s entries; null when nothing is left.
    static morlat::Ref<Delegate> Remove(morlat::Ref<Delegate> source, morlat::Ref<Delegate> value);

    // Runs every entry in order; returns the last entry's result. An exception ends the walk.
    Object* InvokeRaw(void** args);

    morlat::Ref<Object> _target;
    const morlat::Method* _method; // class metadata lives for the whole process
    morlat::Ref<morlat::Array<morlat::Ref<Delegate>>> _invocationList; // null for a single delegate
};

class MulticastDelegate : public Delegate
{
    MORLAT_CLASS(MulticastDelegate, Delegate, "mscorlib", "System", "MulticastDelegate")
    MulticastDelegate() = default;
};

// System.Action: no arguments, no result.
class Action final : public MulticastDelegate
{
    MORLAT_CLASS(Action, MulticastDelegate, "mscorlib", "System", "Action")
    Action() = default;
};

} // namespace System

namespace morlat
{

// A delegate of class D bound to `method` (instance methods need a target of a class that has
// it). Raises ArgumentException for a null method and NullReferenceException for an instance
// method without a target.
System::Delegate* MakeDelegateRaw(Class* delegateClass, Ref<System::Object> target, const Method* method);

// The runtime's create-delegate with bind failure raising: as MakeDelegateRaw, but the method must
// return nothing and take `paramClasses` by value, in order (a reference parameter may be a base of
// its class); any other method raises
// ArgumentException "Error binding to target method.", as a null method does.
System::Delegate* MakeDelegateForSignature(Class* delegateClass, Ref<System::Object> target,
                                           const Method* method, Class* const* paramClasses,
                                           uint32_t paramCount);

template <class D>
Ref<D> MakeDelegate(Ref<System::Object> target, const Method* method)
{
    static_assert(std::is_base_of_v<System::Delegate, D>);
    return Ref<D>(static_cast<D*>(MakeDelegateRaw(D::StaticClass(), target, method)));
}

// Bound to the target's method of that name; ArgumentException when the class has none.
template <class D>
Ref<D> MakeDelegate(Ref<System::Object> target, const char* methodName, int32_t paramCount = -1)
{
    if (target.IsNull())
        RaiseNullReference();
    const Method* method = FindMethod(target->GetClass(), methodName, paramCount);
    return MakeDelegate<D>(target, method);
}

template <class D>
Ref<D> Combine(Ref<D> a, Ref<D> b)
{
    return Ref<D>(static_cast<D*>(System::Delegate::Combine(a, b).Get()));
}

template <class D>
Ref<D> Remove(Ref<D> source, Ref<D> value)
{
    return Ref<D>(static_cast<D*>(System::Delegate::Remove(source, value).Get()));
}

namespace detail
{
template <class A>
void* ArgumentPointer(A& value) noexcept
{
    if constexpr (IsRef<std::remove_cv_t<A>>::value)
        return ObjectOfInterface(value.Get());
    else
        return const_cast<std::remove_cv_t<A>*>(&value);
}
} // namespace detail

// Invokes a delegate with typed arguments (references as objects, values by address); raises
// NullReferenceException for a null delegate.
template <class... A>
Ref<System::Object> Invoke(Ref<System::Delegate> d, A... args)
{
    void* argv[sizeof...(A) + 1] = {detail::ArgumentPointer(args)...};
    return Ref<System::Object>(d->InvokeRaw(argv));
}

// An event's add and remove: the field holds the combined delegate.
template <class D>
void EventAdd(Ref<D>& field, Ref<D> handler)
{
    field = Combine(field, handler);
}

template <class D>
void EventRemove(Ref<D>& field, Ref<D> handler)
{
    field = Remove(field, handler);
}

} // namespace morlat
