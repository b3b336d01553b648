#include "Platform/morlat/GCHandle.h"

#include <cstdlib>

namespace morlat
{
namespace
{

constexpr uint32_t kKindMask = 3;

void* Hide(void* p) noexcept
{
    return reinterpret_cast<void*>(~reinterpret_cast<uintptr_t>(p));
}

void* Reveal(void* hidden) noexcept
{
    // The collector clears a link to 0 when its object dies.
    return hidden == nullptr ? nullptr : reinterpret_cast<void*>(~reinterpret_cast<uintptr_t>(hidden));
}

} // namespace

GCHandleTable::GCHandleTable(Collector& collector) noexcept : collector_(collector) {}

GCHandleTable::~GCHandleTable()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (uint32_t c = 0; c < strong_.chunkCount.load(std::memory_order_relaxed); ++c)
    {
        collector_.RemoveRoots(strong_.chunks[c], strong_.chunks[c] + kChunkSlots);
        std::free(strong_.chunks[c]);
    }
    for (uint32_t c = 0; c < weak_.chunkCount.load(std::memory_order_relaxed); ++c)
    {
        for (uint32_t i = 0; i < kChunkSlots; ++i)
            if (weak_.chunks[c][i].load(std::memory_order_relaxed) != nullptr)
                collector_.UnregisterWeakLink(reinterpret_cast<void**>(&weak_.chunks[c][i]));
        std::free(weak_.chunks[c]);
    }
}

std::atomic<void*>* GCHandleTable::Slot(const Family& family, uint32_t slot) const noexcept
{
    uint32_t chunk = slot / kChunkSlots;
    if (chunk >= family.chunkCount.load(std::memory_order_acquire))
        return nullptr;
    return &family.chunks[chunk][slot % kChunkSlots];
}

// Called with the lock held. Returns the slot index or UINT32_MAX.
uint32_t GCHandleTable::Allocate(Family& family, bool roots) noexcept
{
    if (!family.freeSlots.empty())
    {
        uint32_t slot = family.freeSlots.back();
        family.freeSlots.pop_back();
        family.inUse[slot] = 1;
        ++family.used;
        return slot;
    }
    uint32_t chunks = family.chunkCount.load(std::memory_order_relaxed);
    uint32_t next = chunks * kChunkSlots;
    if (family.used == next)
    {
        if (chunks == kMaxChunks)
            return UINT32_MAX;
        auto* chunk = static_cast<std::atomic<void*>*>(std::calloc(kChunkSlots, sizeof(std::atomic<void*>)));
        if (chunk == nullptr)
            return UINT32_MAX;
        if (roots)
            collector_.AddRoots(chunk, chunk + kChunkSlots);
        family.chunks[chunks] = chunk;
        family.chunkCount.store(chunks + 1, std::memory_order_release);
        // Hand out the new chunk's slots lowest first.
        family.freeSlots.reserve(family.freeSlots.size() + kChunkSlots);
        family.inUse.resize(family.inUse.size() + kChunkSlots, 0);
        family.inUse[next] = 1;
        for (uint32_t i = kChunkSlots; i-- > 1;)
            family.freeSlots.push_back(next + i);
        ++family.used;
        return next;
    }
    return UINT32_MAX; // unreachable: used < capacity implies a free slot
}

uint32_t GCHandleTable::NewStrong(System::Object* object, bool pinned) noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t slot = Allocate(strong_, true);
    if (slot == UINT32_MAX)
        return 0;
    Slot(strong_, slot)->store(object, std::memory_order_release);
    return ((slot + 1) << 2) | (pinned ? kGCHandlePinned : kGCHandleNormal);
}

uint32_t GCHandleTable::NewWeak(System::Object* object) noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t slot = Allocate(weak_, false);
    if (slot == UINT32_MAX)
        return 0;
    std::atomic<void*>* link = Slot(weak_, slot);
    if (object != nullptr)
    {
        link->store(Hide(object), std::memory_order_release);
        collector_.RegisterWeakLink(reinterpret_cast<void**>(link), object);
    }
    return ((slot + 1) << 2) | kGCHandleWeak;
}

System::Object* GCHandleTable::GetTarget(uint32_t handle) const noexcept
{
    uint32_t kind = handle & kKindMask;
    uint32_t index = handle >> 2;
    if (kind == 0 || index == 0)
        return nullptr;
    if (kind == kGCHandleWeak)
    {
        std::atomic<void*>* link = Slot(weak_, index - 1);
        if (link == nullptr)
            return nullptr;
        return static_cast<System::Object*>(
            Reveal(collector_.ReadWeakLink(reinterpret_cast<void* const*>(link))));
    }
    std::atomic<void*>* slot = Slot(strong_, index - 1);
    return slot != nullptr ? static_cast<System::Object*>(slot->load(std::memory_order_acquire)) : nullptr;
}

void GCHandleTable::Free(uint32_t handle) noexcept
{
    uint32_t kind = handle & kKindMask;
    uint32_t index = handle >> 2;
    if (kind == 0 || index == 0)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    Family& family = kind == kGCHandleWeak ? weak_ : strong_;
    std::atomic<void*>* slot = Slot(family, index - 1);
    if (slot == nullptr || family.inUse[index - 1] == 0)
        return;
    if (kind == kGCHandleWeak)
    {
        // Always unregister: a link left behind would later clear the slot's next user.
        collector_.UnregisterWeakLink(reinterpret_cast<void**>(slot));
    }
    slot->store(nullptr, std::memory_order_release);
    family.freeSlots.push_back(index - 1);
    family.inUse[index - 1] = 0;
    --family.used;
}

uint32_t GCHandleTable::StrongCount() const noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    return strong_.used;
}

uint32_t GCHandleTable::WeakCount() const noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    return weak_.used;
}

bool GCHandleTable::InStrongChunks(const void* address) const noexcept
{
    uint32_t chunks = strong_.chunkCount.load(std::memory_order_acquire);
    for (uint32_t c = 0; c < chunks; ++c)
    {
        const void* begin = strong_.chunks[c];
        const void* end = strong_.chunks[c] + kChunkSlots;
        if (address >= begin && address < end)
            return true;
    }
    return false;
}

GCHandleTable& GlobalGCHandles() noexcept
{
    static GCHandleTable* table = new GCHandleTable(DefaultCollector());
    return *table;
}

} // namespace morlat
