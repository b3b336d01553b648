#pragma once
// The engine's callback delegates: VemroAction<> takes nothing, VemroAction<T0..T3> one to four
// arguments; none returns anything. A combined callback runs its entries in the order they were
// combined (the earlier ones before the target added last) and stops at the first exception,
// which reaches the caller.
#include <cstdint>

#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/corlib/GenericDelegates.h"

namespace VemroEngine::Events
{

inline constexpr const char* kVemroActionNames[] = {"VemroAction", "VemroAction`1", "VemroAction`2",
                                                    "VemroAction`3", "VemroAction`4"};

template <class... A>
class VemroAction final : public System::MulticastDelegate
{
    static_assert(sizeof...(A) >= 1 && sizeof...(A) <= 4);
    MORLAT_GENERIC_CLASS(VemroAction, System::MulticastDelegate, "VemroEngine.dll", "VemroEngine.Events",
                         kVemroActionNames[sizeof...(A)], A...)
    VemroAction() = default;

    void Invoke(A... args) { morlat::corlib::InvokeTyped<void>(this, args...); }
};

// The callback without arguments is no generic instance.
template <>
class VemroAction<> final : public System::MulticastDelegate
{
    MORLAT_CLASS(VemroAction, System::MulticastDelegate, "VemroEngine.dll", "VemroEngine.Events",
                 "VemroAction")
    VemroAction() = default;

    void Invoke() { morlat::corlib::InvokeTyped<void>(this); }
};

} // namespace VemroEngine::Events
