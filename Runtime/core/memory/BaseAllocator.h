#pragma once
// The interface every allocator of the memory manager implements. Allocator objects are
// placement-constructed in the manager's static reserve and live as long as the manager routes to
// them, so they are identity objects: never copied or moved.
//
// Counters: each thread keeps its own share of an allocator's counters (AllocatorThreadRecord.h), so
// an allocation changes only memory of its own thread; the getters add the shares up. An allocator
// that only one thread ever changes (a thread's stack) keeps them in its own words instead.
// Counts and sums are exact whenever no change is in flight. The peak is taken as the total of all
// shares when a thread's own use turns from rising to falling: exact for an allocator one thread
// changes (others may free into it) and for raises that are over before the next thread raises; with
// several threads raising at once there is no one moment to take a total at, and it is the highest
// total seen at such turns. It is never below the use at the time it is read.
//
// Thread rules: every operation may be called from any thread; each allocator guards its own state.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/AllocatorThreadRecord.h"

class BaseAllocator
{
public:
    enum class CounterKind
    {
        kPerThread,   // any thread changes the counters: per-thread shares
        kOwnerThread, // only one thread at a time changes them: plain words in the allocator
    };

    explicit BaseAllocator(const char* name, CounterKind kind = CounterKind::kPerThread) noexcept;
    virtual ~BaseAllocator() noexcept;

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;
    BaseAllocator(BaseAllocator&&) = delete;
    BaseAllocator& operator=(BaseAllocator&&) = delete;

    // The virtual operations keep the order of the allocator operations table; the two slots that
    // no allocator gives an effect to are left out.
    virtual void* Allocate(size_t size, int align) noexcept = 0;
    // Null when no block can be had; the old block then stays as it was.
    virtual void* Reallocate(void* p, size_t size, int align) noexcept = 0;
    virtual void Deallocate(void* p) noexcept = 0;
    // Frees the block when this allocator owns it; false (nothing done) otherwise.
    virtual bool TryDeallocate(void* p) noexcept;
    virtual bool Contains(const void* p) noexcept = 0;
    virtual size_t GetPtrSize(const void* p) noexcept = 0;
    virtual bool IsAvailable() noexcept { return true; }
    virtual bool CheckIntegrity() noexcept { return true; }
    virtual size_t GetAllocatedMemorySize() const noexcept;
    virtual size_t GetReservedMemorySize() const noexcept;
    virtual size_t GetPeakAllocatedMemorySize() const noexcept;
    virtual size_t GetBookKeepingMemorySize() const noexcept;
    virtual int GetNumberOfAllocations() const noexcept;
    // Binds a per-thread stack allocator to the calling thread (only the TLS allocator cares).
    virtual void ThreadInitialize(BaseAllocator* stackAllocator) noexcept {}
    virtual void ThreadCleanup() noexcept {}
    virtual void FrameMaintenance(bool cleanup) noexcept {}

    const char* GetName() const noexcept { return m_Name; }
    int GetAllocatorIdentifier() const noexcept { return m_AllocatorIdentifier; }

protected:
    // Counter changes for one block (count, used, reserved = used + overhead, bookkeeping = overhead).
    void RegisterAllocationData(size_t requestedSize, size_t overhead) noexcept
    {
        UpdateCounters(1, int64_t(requestedSize), int64_t(requestedSize + overhead), int64_t(overhead));
    }
    void RegisterDeallocationData(size_t requestedSize, size_t overhead) noexcept
    {
        UpdateCounters(-1, -int64_t(requestedSize), -int64_t(requestedSize + overhead), -int64_t(overhead));
    }
    // Any change of the counters, from any thread (owner-thread allocators: from their thread).
    void UpdateCounters(int64_t count, int64_t used, int64_t reserved, int64_t bookkeeping) noexcept;
    // The same for an allocator made with CounterKind::kOwnerThread, without asking which kind it is.
    void UpdateOwnCounters(int64_t count, int64_t used, int64_t reserved, int64_t bookkeeping) noexcept;

    // The calling thread's share of the counters (null without a slot or a thread record), and the
    // count and used part of UpdateCounters on it: for hot paths that have the share at hand already.
    AllocatorCounterShard* ThreadShard() const noexcept
    {
        AllocatorThreadRecord* record = t_AllocatorThreadRecord;
        return m_CounterSlot >= 0 && record != nullptr ? &record->shards[m_CounterSlot] : nullptr;
    }
    void UpdateShard(AllocatorCounterShard& shard, int64_t count, int64_t used) noexcept;
    int CounterSlot() const noexcept { return m_CounterSlot; }

    // The allocator's private pointer for the calling thread (null until set). When a thread that set
    // one ends, the function given here receives it.
    void* GetThreadLocal() noexcept
    {
        AllocatorThreadRecord* record = t_AllocatorThreadRecord;
        if (m_CounterSlot < 0 || record == nullptr)
            return nullptr;
        return record->shards[m_CounterSlot].local.load(std::memory_order_relaxed);
    }
    bool SetThreadLocal(void* local) noexcept;
    void SetThreadLocalRelease(void (*release)(BaseAllocator* owner, void* local)) noexcept
    {
        m_ReleaseThreadLocal = release;
    }
    // Ending threads stop handing their private pointers over; a destructor that frees what they point
    // at calls this first.
    void StopThreadLocalRelease() noexcept { DisableAllocatorThreadLocalRelease(m_CounterSlot); }

private:
    static void ReleaseThreadLocalThunk(void* context, void* local) noexcept;
    void UpdateCountersSlow(int64_t count, int64_t used, int64_t reserved, int64_t bookkeeping) noexcept;
    AllocatorCounterShard* CurrentShard() noexcept;
    int64_t ReadCounter(std::atomic<int64_t> AllocatorCounterBase::*field,
                        std::atomic<int64_t> AllocatorCounterShard::*shardField) const noexcept;

    const char* m_Name;                                  // 8 bytes
    int32_t m_AllocatorIdentifier;                       // 4 bytes
    int32_t m_CounterSlot;                               // 4 bytes: -1 = counted in m_Counters
    CounterKind m_CounterKind;                           // 4 bytes (+4 padding)
    void (*m_ReleaseThreadLocal)(BaseAllocator*, void*); // 8 bytes
    AllocatorCounterBase m_Counters;                     // 40 bytes: own words, ended threads' shares
};

static_assert(std::atomic<int64_t>::is_always_lock_free, "allocator counters are plain 64-bit words");
static_assert(sizeof(AllocatorCounterBase) == 40, "an allocator's own counters are five words");

// Zero changes are known at each call site once inlined, so only the words that change are touched.
//
// The peak: while a thread's own use only rises, the total can only rise with it and the getter's
// "at least the current use" covers it; the total is taken when the thread's use turns to fall after
// rising above where it stood at its last check. So growing takes no lock.
inline void BaseAllocator::UpdateShard(AllocatorCounterShard& shard, int64_t count, int64_t used) noexcept
{
    // Only this thread writes its share: a load and a store, no locked instruction.
    if (count != 0)
        shard.count.store(shard.count.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    if (used == 0)
        return;
    const int64_t wasUsed = shard.used.load(std::memory_order_relaxed);
    if (used > 0)
    {
        if (wasUsed + used > shard.highWater.load(std::memory_order_relaxed))
            shard.risen.store(1, std::memory_order_relaxed);
    }
    else if (shard.risen.load(std::memory_order_relaxed) != 0)
    {
        shard.risen.store(0, std::memory_order_relaxed);
        shard.highWater.store(wasUsed, std::memory_order_relaxed);
        CheckAllocatorPeak(m_CounterSlot);
    }
    shard.used.store(wasUsed + used, std::memory_order_relaxed);
}

inline void BaseAllocator::UpdateCounters(int64_t count, int64_t used, int64_t reserved,
                                          int64_t bookkeeping) noexcept
{
    AllocatorCounterShard* shard = ThreadShard();
    if (shard == nullptr)
    {
        UpdateCountersSlow(count, used, reserved, bookkeeping);
        return;
    }
    if (reserved != 0)
        shard->reserved.store(shard->reserved.load(std::memory_order_relaxed) + reserved,
                              std::memory_order_relaxed);
    if (bookkeeping != 0)
        shard->bookkeeping.store(shard->bookkeeping.load(std::memory_order_relaxed) + bookkeeping,
                                 std::memory_order_relaxed);
    UpdateShard(*shard, count, used);
}

// One writer: a load and a store per word.
inline void BaseAllocator::UpdateOwnCounters(int64_t count, int64_t used, int64_t reserved,
                                             int64_t bookkeeping) noexcept
{
    m_Counters.count.store(m_Counters.count.load(std::memory_order_relaxed) + count,
                           std::memory_order_relaxed);
    const int64_t nowUsed = m_Counters.used.load(std::memory_order_relaxed) + used;
    m_Counters.used.store(nowUsed, std::memory_order_relaxed);
    m_Counters.reserved.store(m_Counters.reserved.load(std::memory_order_relaxed) + reserved,
                              std::memory_order_relaxed);
    m_Counters.bookkeeping.store(m_Counters.bookkeeping.load(std::memory_order_relaxed) + bookkeeping,
                                 std::memory_order_relaxed);
    if (used > 0 && nowUsed > 0 && uint64_t(nowUsed) > m_Counters.peak.load(std::memory_order_relaxed))
        m_Counters.peak.store(uint64_t(nowUsed), std::memory_order_relaxed);
}
