#pragma once
// Static delegate fields that native code reads from whatever thread raised the event. A field is
// a plain managed reference (the collector finds it in the program's data), but every read and
// write of it goes through these helpers, so that a reader on another thread sees either the old
// or the new invocation list and never a torn or unordered one.
#include <atomic>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Delegate.h"

namespace VemroEngine
{

template <class D>
morlat::Ref<D> LoadEventField(morlat::Ref<D>& field) noexcept
{
    static_assert(sizeof(morlat::Ref<D>) == sizeof(D*));
    return morlat::Ref<D>(
        std::atomic_ref<D*>(*reinterpret_cast<D**>(&field)).load(std::memory_order_acquire));
}

template <class D>
void StoreEventField(morlat::Ref<D>& field, morlat::Ref<D> value) noexcept
{
    std::atomic_ref<D*>(*reinterpret_cast<D**>(&field)).store(value.Get(), std::memory_order_release);
}

// The combined list, cast back to the field's delegate class: a handler of another class comes
// back from Combine unchanged when the field is empty, and the cast refuses it.
template <class D>
morlat::Ref<D> CombinedEvent(morlat::Ref<D> current, morlat::Ref<D> handler)
{
    return morlat::Cast<D>(System::Delegate::Combine(current, handler));
}

template <class D>
morlat::Ref<D> RemovedEvent(morlat::Ref<D> current, morlat::Ref<D> handler)
{
    return morlat::Cast<D>(System::Delegate::Remove(current, handler));
}

// Add and remove of an event that several threads may change at once: the new list is built from
// the one read, and stored only if the field still holds that one; otherwise it is built again.
template <class D>
void CompareExchangeEventAdd(morlat::Ref<D>& field, morlat::Ref<D> handler)
{
    std::atomic_ref<D*> slot(*reinterpret_cast<D**>(&field));
    D* seen = slot.load(std::memory_order_acquire);
    for (;;)
    {
        morlat::Ref<D> next = CombinedEvent(morlat::Ref<D>(seen), handler);
        if (slot.compare_exchange_weak(seen, next.Get(), std::memory_order_acq_rel,
                                       std::memory_order_acquire))
            return;
    }
}

template <class D>
void CompareExchangeEventRemove(morlat::Ref<D>& field, morlat::Ref<D> handler)
{
    std::atomic_ref<D*> slot(*reinterpret_cast<D**>(&field));
    D* seen = slot.load(std::memory_order_acquire);
    for (;;)
    {
        morlat::Ref<D> next = RemovedEvent(morlat::Ref<D>(seen), handler);
        if (slot.compare_exchange_weak(seen, next.Get(), std::memory_order_acq_rel,
                                       std::memory_order_acquire))
            return;
    }
}

} // namespace VemroEngine
