#include "ScriptApi/InternalCallFrame.h"

#include <atomic>

namespace VemroEngine
{
namespace
{
// Slots link themselves during static construction or on a wrapper's first use; linking is the
// only write, and it publishes each record whole.
std::atomic<const InternalCallSlotRecord*> gFirstInternalCallSlot{nullptr};
} // namespace

void LinkInternalCallSlot(InternalCallSlotRecord& record) noexcept
{
    const InternalCallSlotRecord* head = gFirstInternalCallSlot.load(std::memory_order_relaxed);
    do
        record.next = head;
    while (!gFirstInternalCallSlot.compare_exchange_weak(head, &record, std::memory_order_release,
                                                         std::memory_order_relaxed));
}

const InternalCallSlotRecord* FirstInternalCallSlot() noexcept
{
    return gFirstInternalCallSlot.load(std::memory_order_acquire);
}

} // namespace VemroEngine
