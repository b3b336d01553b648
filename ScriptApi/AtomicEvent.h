#pragma once
// The events of the managed API that any thread may change or raise (the log callbacks, the scene
// events). Adding and removing read the field, combine, and publish with a compare-and-swap,
// again while another thread changed the field meanwhile, so that no handler added at the same
// time is lost. A combined result of another delegate class raises InvalidCastException and
// leaves the field as it was. A raiser reads the field once and does nothing when it is null;
// its handlers run in the order they were added. Events that only the main thread touches use
// the runtime's plain EventAdd and EventRemove.
#include <atomic>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Threading.h"

namespace VemroEngine
{

// The field's delegate as one load; what a raiser invokes.
template <class D>
morlat::Ref<D> ReadEventField(morlat::Ref<D>& field) noexcept
{
    static_assert(sizeof(morlat::Ref<D>) == sizeof(D*));
    return morlat::Ref<D>(
        std::atomic_ref<D*>(*reinterpret_cast<D**>(&field)).load(std::memory_order_acquire));
}

template <class D>
void AtomicEventAdd(morlat::Ref<D>& field, morlat::Ref<D> handler)
{
    morlat::Ref<D> seen = ReadEventField(field);
    for (;;)
    {
        morlat::Ref<D> combined = morlat::Cast<D>(System::Delegate::Combine(seen, handler));
        morlat::Ref<D> previous = System::Threading::Interlocked::CompareExchange(field, combined, seen);
        if (previous.Get() == seen.Get())
            return;
        seen = previous;
    }
}

template <class D>
void AtomicEventRemove(morlat::Ref<D>& field, morlat::Ref<D> handler)
{
    morlat::Ref<D> seen = ReadEventField(field);
    for (;;)
    {
        morlat::Ref<D> remaining = morlat::Cast<D>(System::Delegate::Remove(seen, handler));
        morlat::Ref<D> previous = System::Threading::Interlocked::CompareExchange(field, remaining, seen);
        if (previous.Get() == seen.Get())
            return;
        seen = previous;
    }
}

} // namespace VemroEngine
