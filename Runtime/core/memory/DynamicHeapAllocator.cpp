#include "Runtime/core/memory/DynamicHeapAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
const void* Tombstone()
{
    return reinterpret_cast<const void*>(uintptr_t(1));
}

size_t HashPointer(const void* p, size_t mask)
{
    // Blocks are at least 16-byte aligned: drop the low bits, then spread the rest.
    uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(p)) >> 4) * 0x9E3779B97F4A7C15ull;
    return size_t(h ^ (h >> 32)) & mask;
}

// Alignments that malloc already gives need no special call; others become powers of two.
size_t EffectivePlatformAlignment(int align)
{
    size_t a = align > 0 ? size_t(align) : 1;
    if (a <= alignof(std::max_align_t))
        return 0;
    size_t p = alignof(std::max_align_t);
    while (p < a)
        p <<= 1;
    return p;
}

void* PlatformAllocate(size_t size, size_t platformAlign)
{
    // No platform heap serves more than half the address space; do not ask it to.
    if (size > size_t(PTRDIFF_MAX))
        return nullptr;
    if (size == 0)
        size = 1;
    if (platformAlign == 0)
        return malloc(size);
    void* p = nullptr;
    if (posix_memalign(&p, platformAlign, size) != 0)
        return nullptr;
    return p;
}
} // namespace

DynamicHeapAllocator::DynamicHeapAllocator(uint32_t poolIncrementSize, size_t splitLimit, bool useLocking,
                                           const char* name) noexcept
    : BaseAllocator(name), m_Blocks(nullptr), m_Capacity(0), m_Live(0), m_Tombstones(0)
{
}

DynamicHeapAllocator::~DynamicHeapAllocator() noexcept
{
    // Blocks still live are left to the platform heap: static objects may still point at them, and
    // frees that arrive after the tear-down are ignored by the memory manager.
    free(m_Blocks);
}

DynamicHeapAllocator::Block* DynamicHeapAllocator::Find(const void* p) noexcept
{
    if (m_Capacity == 0 || p == nullptr)
        return nullptr;
    const size_t mask = m_Capacity - 1;
    for (size_t i = HashPointer(p, mask);; i = (i + 1) & mask)
    {
        Block& b = m_Blocks[i];
        if (b.ptr == p)
            return &b;
        if (b.ptr == nullptr)
            return nullptr;
    }
}

bool DynamicHeapAllocator::Rehash(size_t capacity) noexcept
{
    Block* blocks = static_cast<Block*>(calloc(capacity, sizeof(Block)));
    if (blocks == nullptr)
        return false;
    const size_t mask = capacity - 1;
    for (size_t j = 0; j < m_Capacity; ++j)
    {
        const Block& b = m_Blocks[j];
        if (b.ptr == nullptr || b.ptr == Tombstone())
            continue;
        size_t i = HashPointer(b.ptr, mask);
        while (blocks[i].ptr != nullptr)
            i = (i + 1) & mask;
        blocks[i] = b;
    }
    free(m_Blocks);
    const uint64_t oldBytes = m_Capacity * sizeof(Block);
    const uint64_t newBytes = capacity * sizeof(Block);
    m_BookKeepingMemoryUsage.fetch_add(newBytes - oldBytes, std::memory_order_relaxed);
    m_TotalReservedBytes.fetch_add(newBytes - oldBytes, std::memory_order_relaxed);
    m_Blocks = blocks;
    m_Capacity = capacity;
    m_Tombstones = 0;
    return true;
}

bool DynamicHeapAllocator::EnsureRoom() noexcept
{
    // Probe chains stay short while at most half the slots are taken (tombstones included).
    if ((m_Live + m_Tombstones + 1) * 2 <= m_Capacity)
        return true;
    size_t capacity = m_Capacity == 0 ? 64 : m_Capacity;
    while ((m_Live + 1) * 4 > capacity)
        capacity *= 2;
    return Rehash(capacity);
}

void DynamicHeapAllocator::Insert(const void* p, size_t size) noexcept
{
    const size_t mask = m_Capacity - 1;
    size_t i = HashPointer(p, mask);
    while (m_Blocks[i].ptr != nullptr && m_Blocks[i].ptr != Tombstone())
        i = (i + 1) & mask;
    if (m_Blocks[i].ptr == Tombstone())
        --m_Tombstones;
    m_Blocks[i].ptr = p;
    m_Blocks[i].size = size;
    ++m_Live;
}

void DynamicHeapAllocator::Erase(Block* block) noexcept
{
    block->ptr = Tombstone();
    block->size = 0;
    --m_Live;
    ++m_Tombstones;
}

void* DynamicHeapAllocator::Allocate(size_t size, int align) noexcept
{
    MutexAutoLock lock(m_Mutex);
    if (!EnsureRoom())
        return nullptr;
    void* p = PlatformAllocate(size, EffectivePlatformAlignment(align));
    if (p == nullptr)
        return nullptr;
    Insert(p, size);
    RegisterAllocationData(size, 0);
    return p;
}

void* DynamicHeapAllocator::Reallocate(void* p, size_t size, int align) noexcept
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }

    MutexAutoLock lock(m_Mutex);
    if (!EnsureRoom())
        return nullptr;
    Block* block = Find(p);
    if (block == nullptr)
        return nullptr; // not ours: its size is unknown, so it cannot be moved
    const size_t oldSize = block->size;
    const size_t platformAlign = EffectivePlatformAlignment(align);

    void* fresh;
    if (platformAlign == 0)
    {
        fresh = realloc(p, size);
        if (fresh == nullptr)
            return nullptr;
    }
    else
    {
        fresh = PlatformAllocate(size, platformAlign);
        if (fresh == nullptr)
            return nullptr;
        memcpy(fresh, p, oldSize < size ? oldSize : size);
        free(p);
    }
    Erase(block);
    Insert(fresh, size);
    RegisterDeallocationData(oldSize, 0);
    RegisterAllocationData(size, 0);
    return fresh;
}

bool DynamicHeapAllocator::TryDeallocate(void* p) noexcept
{
    if (p == nullptr)
        return true;
    MutexAutoLock lock(m_Mutex);
    Block* block = Find(p);
    if (block == nullptr)
        return false;
    const size_t size = block->size;
    Erase(block);
    RegisterDeallocationData(size, 0);
    free(p);
    return true;
}

void DynamicHeapAllocator::Deallocate(void* p) noexcept
{
    TryDeallocate(p);
}

bool DynamicHeapAllocator::Contains(const void* p) noexcept
{
    MutexAutoLock lock(m_Mutex);
    return Find(p) != nullptr;
}

size_t DynamicHeapAllocator::GetPtrSize(const void* p) noexcept
{
    MutexAutoLock lock(m_Mutex);
    const Block* block = Find(p);
    return block != nullptr ? block->size : 0;
}

bool DynamicHeapAllocator::CheckIntegrity() noexcept
{
    MutexAutoLock lock(m_Mutex);
    size_t live = 0;
    size_t tombstones = 0;
    for (size_t i = 0; i < m_Capacity; ++i)
    {
        if (m_Blocks[i].ptr == Tombstone())
            ++tombstones;
        else if (m_Blocks[i].ptr != nullptr)
            ++live;
    }
    return live == m_Live && tombstones == m_Tombstones;
}
