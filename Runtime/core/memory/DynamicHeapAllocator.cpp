#include "Runtime/core/memory/DynamicHeapAllocator.h"

#include <unistd.h>

#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/DirectBlock.h"
#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
void SleepMilliseconds(unsigned milliseconds)
{
    usleep(milliseconds * 1000u);
}
std::atomic<DynamicHeapAllocator::SleepFunction> s_RetrySleep{&SleepMilliseconds};

constexpr int kLargeAllocationAttempts = 5;
constexpr size_t kPoolHeader = 48; // the pool node, rounded so that the heap's area stays 16-aligned

// Locks when asked to; the heap's mutex is re-entrant, so nested operations may lock again.
class OptionalLock
{
public:
    OptionalLock(Mutex& mutex, bool lock) noexcept : m_Mutex(lock ? &mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~OptionalLock() noexcept
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    Mutex* m_Mutex;
};

int FloorLog2(size_t x)
{
    return 63 - __builtin_clzll(x);
}
} // namespace

void DynamicHeapAllocator::SetRetrySleep(SleepFunction sleep) noexcept
{
    s_RetrySleep.store(sleep != nullptr ? sleep : &SleepMilliseconds);
}

DynamicHeapAllocator::DynamicHeapAllocator(uint32_t poolIncrementSize, size_t splitLimit, bool useLocking,
                                           const char* name) noexcept
    : BaseAllocator(name), m_SmallPools(nullptr), m_LargePools(nullptr), m_LargeAllocations(nullptr),
      m_SplitLimit(splitLimit), m_PoolSize(poolIncrementSize), m_UseLocking(useLocking)
{
    static_assert(kPoolHeader >= sizeof(PoolElement) && kPoolHeader % 16 == 0, "pool header room");
}

DynamicHeapAllocator::~DynamicHeapAllocator() noexcept
{
    for (PoolElement** list : {&m_SmallPools, &m_LargePools})
    {
        while (PoolElement* pool = *list)
        {
            Unlink(*list, pool);
            tlsf::DestroyHeap(pool->heap);
            LowLevelAllocator::Free(pool->memory);
        }
    }
    while (LargeAllocation* large = m_LargeAllocations)
    {
        m_LargeAllocations = large->next;
        DirectBlock::Free(large->userPtr);
        LowLevelAllocator::Free(large);
    }
}

bool DynamicHeapAllocator::NeedsLockForQuery() const noexcept
{
    return m_UseLocking || !Thread::CurrentThreadIsMainThread();
}

void DynamicHeapAllocator::LinkFront(PoolElement*& list, PoolElement* pool) noexcept
{
    if (list == nullptr)
        pool->prev = pool->next = pool;
    else
    {
        pool->next = list;
        pool->prev = list->prev;
        list->prev->next = pool;
        list->prev = pool;
    }
    list = pool;
}

void DynamicHeapAllocator::Unlink(PoolElement*& list, PoolElement* pool) noexcept
{
    if (pool->next == pool)
        list = nullptr;
    else
    {
        pool->prev->next = pool->next;
        pool->next->prev = pool->prev;
        if (list == pool)
            list = pool->next;
    }
    pool->prev = pool->next = nullptr;
}

int DynamicHeapAllocator::GetPoolCount() noexcept
{
    MutexAutoLock lock(m_Mutex);
    int count = 0;
    for (PoolElement* list : {m_SmallPools, m_LargePools})
    {
        PoolElement* pool = list;
        if (pool != nullptr)
            do
            {
                ++count;
                pool = pool->next;
            } while (pool != list);
    }
    return count;
}

void* DynamicHeapAllocator::AllocateFromPool(PoolElement* pool, size_t size, int align) noexcept
{
    void* p = tlsf::Allocate(pool->heap, size, size_t(align));
    if (p == nullptr)
        return nullptr;
    ++pool->allocationCount;
    const uint64_t used =
        m_TotalAllocatedBytes.fetch_add(tlsf::BlockSize(p), std::memory_order_relaxed) + tlsf::BlockSize(p);
    m_NumAllocations.fetch_add(1, std::memory_order_relaxed);
    UpdatePeak(used);
    return p;
}

DynamicHeapAllocator::PoolElement* DynamicHeapAllocator::CreatePool(PoolElement*& list, size_t size) noexcept
{
    // Halve the amount while the platform heap refuses, as long as it still holds the request twice.
    size_t amount = m_PoolSize;
    void* memory = nullptr;
    while (memory == nullptr && amount > 2 * size)
    {
        memory = LowLevelAllocator::Malloc(amount);
        if (memory == nullptr)
            amount /= 2;
    }
    if (memory == nullptr)
        return nullptr;
    tlsf::Heap heap = amount > kPoolHeader
                          ? tlsf::CreateHeap(static_cast<char*>(memory) + kPoolHeader, amount - kPoolHeader)
                          : nullptr;
    if (heap == nullptr)
    {
        LowLevelAllocator::Free(memory);
        return nullptr;
    }
    auto* pool = static_cast<PoolElement*>(memory);
    pool->heap = heap;
    pool->memory = memory;
    pool->memorySize = uint32_t(amount);
    pool->allocationCount = 0;
    m_TotalReservedBytes.fetch_add(amount, std::memory_order_relaxed);
    MutexAutoLock lock(m_Mutex);
    LinkFront(list, pool);
    return pool;
}

void* DynamicHeapAllocator::AllocateLarge(size_t size, int align) noexcept
{
    const size_t alignment = align > 0 ? size_t(align) : 1;
    void* p = nullptr;
    for (int attempt = 1; attempt <= kLargeAllocationAttempts && p == nullptr; ++attempt)
    {
        p = DirectBlock::Allocate(size, alignment);
        if (p != nullptr)
            break;
        if (attempt < kLargeAllocationAttempts)
        {
            PrintfConsole("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large "
                          "allocation %llu.\n",
                          attempt, static_cast<unsigned long long>(size));
            s_RetrySleep.load()(50u * unsigned(attempt));
        }
        else
        {
            PrintfConsole(
                "DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                static_cast<unsigned long long>(size));
            return nullptr;
        }
    }
    auto* node = static_cast<LargeAllocation*>(LowLevelAllocator::Malloc(sizeof(LargeAllocation)));
    if (node == nullptr)
    {
        DirectBlock::Free(p);
        return nullptr;
    }
    const size_t platformSize = DirectBlock::PlatformSize(size, alignment);
    node->memory = p; // the block header leads from the user pointer to the platform block
    node->userPtr = p;
    node->platformSize = platformSize;
    node->size = size;
    {
        MutexAutoLock lock(m_Mutex);
        node->next = m_LargeAllocations;
        m_LargeAllocations = node;
    }
    m_TotalReservedBytes.fetch_add(size, std::memory_order_relaxed);
    m_BookKeepingMemoryUsage.fetch_add(platformSize - size, std::memory_order_relaxed);
    const uint64_t used = m_TotalAllocatedBytes.fetch_add(size, std::memory_order_relaxed) + size;
    m_NumAllocations.fetch_add(1, std::memory_order_relaxed);
    UpdatePeak(used);
    return p;
}

void* DynamicHeapAllocator::Allocate(size_t size, int align) noexcept
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    const size_t alignment = align > 0 ? size_t(align) : 1;
    if (size > SIZE_MAX - alignment)
    {
        LogMessage("Size overflow in allocator.", 0, "", __LINE__, kError | kFatal, 0, 0, nullptr);
        return nullptr;
    }
    // Round to the granularity of the heap's bucket, so that the block fills its bucket.
    size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (rounded > 32)
    {
        const size_t granule = size_t(1) << FloorLog2(rounded / 32);
        if (rounded > SIZE_MAX - granule)
        {
            LogMessage("Size overflow in allocator.", 0, "", __LINE__, kError | kFatal, 0, 0, nullptr);
            return nullptr;
        }
        rounded = (rounded + granule - 1) & ~(granule - 1);
    }
    PoolElement*& list = rounded < m_SplitLimit ? m_SmallPools : m_LargePools;

    void* p = nullptr;
    if (m_PoolSize > size && list != nullptr)
        p = AllocateFromPool(list, rounded, align);
    if (p == nullptr && m_PoolSize / 4 > size)
    {
        if (list != nullptr)
        {
            PoolElement* pool = list->prev;
            for (;;)
            {
                if ((p = AllocateFromPool(pool, rounded, align)) != nullptr)
                {
                    MutexAutoLock listLock(m_Mutex);
                    Unlink(list, pool);
                    LinkFront(list, pool);
                    break;
                }
                if (pool == list)
                    break;
                pool = pool->prev;
            }
        }
        if (p == nullptr && m_PoolSize / 2 > size)
        {
            if (PoolElement* pool = CreatePool(list, size))
                p = AllocateFromPool(pool, rounded, align);
        }
    }
    if (p == nullptr)
        p = AllocateLarge(size, align);
    return p;
}

DynamicHeapAllocator::PoolElement* DynamicHeapAllocator::FindPool(const void* p, PoolElement*** list) noexcept
{
    const char* c = static_cast<const char*>(p);
    for (PoolElement** l : {&m_SmallPools, &m_LargePools})
    {
        PoolElement* pool = *l;
        if (pool == nullptr)
            continue;
        do
        {
            const char* begin = static_cast<const char*>(pool->memory);
            if (c >= begin && c < begin + pool->memorySize)
            {
                if (list != nullptr)
                    *list = l;
                return pool;
            }
            pool = pool->next;
        } while (pool != *l);
    }
    return nullptr;
}

DynamicHeapAllocator::LargeAllocation* DynamicHeapAllocator::FindLarge(const void* p) noexcept
{
    for (LargeAllocation* large = m_LargeAllocations; large != nullptr; large = large->next)
        if (large->userPtr == p)
            return large;
    return nullptr;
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
    OptionalLock lock(m_Mutex, m_UseLocking);
    const size_t alignment = align > 0 ? size_t(align) : 1;
    size_t oldSize;
    if (PoolElement* pool = FindPool(p, nullptr))
    {
        oldSize = tlsf::BlockSize(p);
        if (reinterpret_cast<uintptr_t>(p) % alignment == 0 && size <= SIZE_MAX - alignment &&
            tlsf::ReallocateInPlace(pool->heap, p, (size + alignment - 1) / alignment * alignment))
        {
            const size_t newSize = tlsf::BlockSize(p);
            m_TotalAllocatedBytes.fetch_add(newSize - oldSize, std::memory_order_relaxed);
            UpdatePeak(m_TotalAllocatedBytes.load(std::memory_order_relaxed));
            return p;
        }
    }
    else if (LargeAllocation* large = FindLarge(p))
        oldSize = large->size;
    else
        return nullptr; // not ours: nothing to move

    void* q = Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    memcpy(q, p, oldSize < size ? oldSize : size);
    TryDeallocate(p);
    return q;
}

void DynamicHeapAllocator::Deallocate(void* p) noexcept
{
    TryDeallocate(p);
}

bool DynamicHeapAllocator::TryDeallocate(void* p) noexcept
{
    if (p == nullptr)
        return true;
    OptionalLock lock(m_Mutex, m_UseLocking);
    PoolElement** list = nullptr;
    if (PoolElement* pool = FindPool(p, &list))
    {
        m_TotalAllocatedBytes.fetch_sub(tlsf::BlockSize(p), std::memory_order_relaxed);
        m_NumAllocations.fetch_sub(1, std::memory_order_relaxed);
        --pool->allocationCount;
        tlsf::Free(pool->heap, p);
        if (pool->allocationCount == 0)
        {
            {
                MutexAutoLock listLock(m_Mutex);
                Unlink(*list, pool);
            }
            tlsf::DestroyHeap(pool->heap);
            m_TotalReservedBytes.fetch_sub(pool->memorySize, std::memory_order_relaxed);
            LowLevelAllocator::Free(pool->memory);
        }
        return true;
    }
    LargeAllocation* prev = nullptr;
    for (LargeAllocation* large = m_LargeAllocations; large != nullptr; prev = large, large = large->next)
    {
        if (large->userPtr != p)
            continue;
        m_TotalAllocatedBytes.fetch_sub(large->size, std::memory_order_relaxed);
        m_BookKeepingMemoryUsage.fetch_sub(large->platformSize - large->size, std::memory_order_relaxed);
        m_NumAllocations.fetch_sub(1, std::memory_order_relaxed);
        {
            MutexAutoLock listLock(m_Mutex);
            (prev != nullptr ? prev->next : m_LargeAllocations) = large->next;
        }
        m_TotalReservedBytes.fetch_sub(large->size, std::memory_order_relaxed);
        DirectBlock::Free(p);
        LowLevelAllocator::Free(large);
        return true;
    }
    return false;
}

bool DynamicHeapAllocator::Contains(const void* p) noexcept
{
    if (p == nullptr)
        return false;
    OptionalLock lock(m_Mutex, NeedsLockForQuery());
    return FindPool(p, nullptr) != nullptr || FindLarge(p) != nullptr;
}

size_t DynamicHeapAllocator::GetPtrSize(const void* p) noexcept
{
    OptionalLock lock(m_Mutex, NeedsLockForQuery());
    if (FindPool(p, nullptr) != nullptr)
        return tlsf::BlockSize(p);
    return FindLarge(p) != nullptr ? DirectBlock::Size(p) : 0;
}

bool DynamicHeapAllocator::CheckIntegrity() noexcept
{
    MutexAutoLock lock(m_Mutex);
    struct Tally
    {
        uint32_t used;
        uint64_t usedBytes;
    };
    uint64_t usedBytes = 0;
    int blocks = 0;
    for (PoolElement* list : {m_SmallPools, m_LargePools})
    {
        PoolElement* pool = list;
        if (pool == nullptr)
            continue;
        do
        {
            if (!tlsf::CheckHeap(pool->heap))
                return false;
            Tally tally{0, 0};
            tlsf::WalkHeap(
                pool->heap,
                [](void*, size_t size, bool used, void* user)
                {
                    if (used)
                    {
                        static_cast<Tally*>(user)->used += 1;
                        static_cast<Tally*>(user)->usedBytes += size;
                    }
                },
                &tally);
            if (tally.used != pool->allocationCount || pool->allocationCount == 0)
                return false;
            usedBytes += tally.usedBytes;
            blocks += int(tally.used);
            pool = pool->next;
        } while (pool != list);
    }
    for (LargeAllocation* large = m_LargeAllocations; large != nullptr; large = large->next)
    {
        usedBytes += large->size;
        ++blocks;
    }
    return usedBytes == m_TotalAllocatedBytes.load(std::memory_order_relaxed) &&
           blocks == m_NumAllocations.load(std::memory_order_relaxed);
}
