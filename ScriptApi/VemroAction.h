#pragma once
// The engine's callback delegates with one and two arguments and no result. A combined callback
// runs its entries in the order they were combined (the earlier ones before the target added
// last) and stops at the first exception, which reaches the caller.
#include <cstdint>

#include "Platform/morlat/corlib/GenericDelegates.h"

namespace VemroEngine::Events
{

inline constexpr const char* kVemroActionNames[] = {"VemroAction", "VemroAction`1", "VemroAction`2"};

template <class... A>
class VemroAction final : public System::MulticastDelegate
{
    static_assert(sizeof...(A) == 1 || sizeof...(A) == 2);
    MORLAT_GENERIC_CLASS(VemroAction, System::MulticastDelegate, "VemroEngine.dll", "VemroEngine.Events",
                         kVemroActionNames[sizeof...(A)], A...)
    VemroAction() = default;

    void Invoke(A... args) { morlat::corlib::InvokeTyped<void>(this, args...); }
};

} // namespace VemroEngine::Events
