#pragma once
// The engine's callback types: VemroAction takes nothing, VemroActionT<T0..T3> one to four
// arguments; neither returns anything. Events store their listeners as these and invoke the
// whole chain, earliest combined first; an exception from one entry ends the chain.
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/corlib/GenericDelegates.h"

namespace VemroEngine::Events
{

inline constexpr const char* kVemroActionNames[] = {"VemroAction", "VemroAction`1", "VemroAction`2",
                                                    "VemroAction`3", "VemroAction`4"};

class VemroAction final : public System::MulticastDelegate
{
    MORLAT_CLASS(VemroAction, System::MulticastDelegate, "VemroEngine.dll", "VemroEngine.Events",
                 "VemroAction")
    VemroAction() = default;
    void Invoke() { morlat::corlib::InvokeTyped<void>(this); }
};

template <class... A>
class VemroActionT final : public System::MulticastDelegate
{
    static_assert(sizeof...(A) >= 1 && sizeof...(A) <= 4);
    MORLAT_GENERIC_CLASS(VemroActionT, System::MulticastDelegate, "VemroEngine.dll", "VemroEngine.Events",
                         kVemroActionNames[sizeof...(A)], A...)
    VemroActionT() = default;
    void Invoke(A... args) { morlat::corlib::InvokeTyped<void>(this, args...); }
};

} // namespace VemroEngine::Events
