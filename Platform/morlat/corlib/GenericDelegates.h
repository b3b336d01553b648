#pragma once
// The generic delegates of System: Action`1 to Action`4 (ActionT, since the parameterless
// System::Action is a class of its own), Func`1 to Func`5 (the result type last, as managed code
// writes it), Predicate`1 and Comparison`1. Invoke runs the invocation list with typed arguments
// and gives the last entry's result unboxed; an exception from an entry ends the walk.
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Delegate.h"

namespace morlat::corlib
{

// The typed result of an invocation: unboxed values, cast references.
template <class R>
R DelegateResult(System::Object* result)
{
    if constexpr (std::is_void_v<R>)
        (void)result;
    else if constexpr (detail::IsRef<R>::value)
        return R(detail::ReferenceFrom<typename R::Type>(result));
    else
        return Unbox<R>(Ref<System::Object>(result));
}

template <class R, class... A>
R InvokeTyped(System::Delegate* d, A&... args)
{
    void* argv[sizeof...(A) + 1] = {detail::ArgumentPointer(args)...};
    return DelegateResult<R>(d->InvokeRaw(argv));
}

inline constexpr const char* kActionNames[] = {"Action", "Action`1", "Action`2", "Action`3", "Action`4"};
inline constexpr const char* kFuncNames[] = {"", "Func`1", "Func`2", "Func`3", "Func`4", "Func`5"};

} // namespace morlat::corlib

namespace System
{

template <class... A>
class ActionT final : public MulticastDelegate
{
    static_assert(sizeof...(A) >= 1 && sizeof...(A) <= 4);
    MORLAT_GENERIC_CLASS(ActionT, MulticastDelegate, "mscorlib", "System",
                         morlat::corlib::kActionNames[sizeof...(A)], A...)
    ActionT() = default;
    void Invoke(A... args) { morlat::corlib::InvokeTyped<void>(this, args...); }
};

// Func<A..., R>: the last type argument is the result.
template <class... T>
class Func final : public MulticastDelegate
{
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 5);
    MORLAT_GENERIC_CLASS(Func, MulticastDelegate, "mscorlib", "System",
                         morlat::corlib::kFuncNames[sizeof...(T)], T...)
    Func() = default;
    using Result = std::tuple_element_t<sizeof...(T) - 1, std::tuple<T...>>;

    // The arguments convert to the parameter types first, since the target reads them as those.
    template <class... A>
    requires(sizeof...(A) + 1 == sizeof...(T)) Result Invoke(A&&... args)
    {
        return InvokeAs(std::make_index_sequence<sizeof...(A)>{}, std::forward<A>(args)...);
    }

private:
    template <size_t... I, class... A>
    Result InvokeAs(std::index_sequence<I...>, A&&... args)
    {
        std::tuple<std::tuple_element_t<I, std::tuple<T...>>...> typed(std::forward<A>(args)...);
        return morlat::corlib::InvokeTyped<Result>(this, std::get<I>(typed)...);
    }
};

template <class T>
class Predicate final : public MulticastDelegate
{
    MORLAT_GENERIC_CLASS(Predicate, MulticastDelegate, "mscorlib", "System", "Predicate`1", T)
    Predicate() = default;
    bool Invoke(T obj) { return morlat::corlib::InvokeTyped<bool>(this, obj); }
};

template <class T>
class Comparison final : public MulticastDelegate
{
    MORLAT_GENERIC_CLASS(Comparison, MulticastDelegate, "mscorlib", "System", "Comparison`1", T)
    Comparison() = default;
    int32_t Invoke(T x, T y) { return morlat::corlib::InvokeTyped<int32_t>(this, x, y); }
};

} // namespace System
