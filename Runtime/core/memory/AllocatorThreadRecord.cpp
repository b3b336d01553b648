#include "Runtime/core/memory/AllocatorThreadRecord.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

thread_local constinit AllocatorThreadRecord* t_AllocatorThreadRecord = nullptr;
constinit std::atomic<bool> g_AllocatorReadSectionsFence{true};

namespace
{
struct SlotEntry
{
    AllocatorCounterBase* base;         // null while the slot is free
    ReleaseThreadLocalFunction release; // may be null
    void* context;
};

// Plain pthread objects: usable from the first static initialiser on, and never destroyed.
pthread_mutex_t s_RegistryLock = PTHREAD_MUTEX_INITIALIZER;
constinit std::atomic<AllocatorThreadRecord*> s_Records{nullptr};
constinit SlotEntry s_Slots[kAllocatorCounterSlots] = {};
pthread_key_t s_ExitKey;
constinit bool s_Initialized = false; // under the registry lock
constinit std::atomic<bool> s_HasProcessBarrier{false};

class RegistryLock
{
public:
    RegistryLock() noexcept { pthread_mutex_lock(&s_RegistryLock); }
    ~RegistryLock() noexcept { pthread_mutex_unlock(&s_RegistryLock); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
};

long Membarrier(int command) noexcept
{
    return syscall(__NR_membarrier, command, 0, 0);
}

// Registration makes the expedited barrier available; without it read sections fence themselves.
void RegisterProcessBarrier() noexcept
{
    const long supported = Membarrier(MEMBARRIER_CMD_QUERY);
    const bool ok = supported > 0 && (supported & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
                    Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
    s_HasProcessBarrier.store(ok, std::memory_order_seq_cst);
    g_AllocatorReadSectionsFence.store(!ok, std::memory_order_seq_cst);
}

void ResetShard(AllocatorCounterShard& shard) noexcept
{
    shard.count.store(0, std::memory_order_relaxed);
    shard.used.store(0, std::memory_order_relaxed);
    shard.reserved.store(0, std::memory_order_relaxed);
    shard.bookkeeping.store(0, std::memory_order_relaxed);
    shard.highWater.store(INT64_MIN, std::memory_order_relaxed);
    shard.risen.store(0, std::memory_order_relaxed);
    shard.local.store(nullptr, std::memory_order_relaxed);
}

// Under the registry lock: moves a record's shares into the allocators and hands back its private
// pointers, leaving the record empty for the next thread.
void RetireRecord(AllocatorThreadRecord* record) noexcept
{
    for (int slot = 0; slot < kAllocatorCounterSlots; ++slot)
    {
        AllocatorCounterShard& shard = record->shards[slot];
        const SlotEntry& entry = s_Slots[slot];
        if (entry.base != nullptr)
        {
            entry.base->count.fetch_add(shard.count.load(std::memory_order_relaxed),
                                        std::memory_order_relaxed);
            entry.base->used.fetch_add(shard.used.load(std::memory_order_relaxed), std::memory_order_relaxed);
            entry.base->reserved.fetch_add(shard.reserved.load(std::memory_order_relaxed),
                                           std::memory_order_relaxed);
            entry.base->bookkeeping.fetch_add(shard.bookkeeping.load(std::memory_order_relaxed),
                                              std::memory_order_relaxed);
            void* local = shard.local.load(std::memory_order_relaxed);
            if (local != nullptr && entry.release != nullptr)
                entry.release(entry.context, local);
        }
        ResetShard(shard);
    }
    for (auto& entries : record->recordCache)
        for (AddressRecordCacheEntry& entry : entries)
            entry = AddressRecordCacheEntry{};
    record->forgetCountdown = 1;
    // Even: not in a section (a thread that ends inside one can only be a forked child's ghost).
    record->readSection.store((record->readSection.load(std::memory_order_relaxed) + 1) & ~uint64_t(1),
                              std::memory_order_release);
    record->inUse.store(false, std::memory_order_release);
}

// Runs when a thread that made a record ends (again, should it allocate during its own tear-down).
void OnThreadExit(void* value) noexcept
{
    auto* record = static_cast<AllocatorThreadRecord*>(value);
    {
        RegistryLock lock;
        RetireRecord(record);
    }
    t_AllocatorThreadRecord = nullptr;
}

void BeforeFork() noexcept
{
    pthread_mutex_lock(&s_RegistryLock);
}
void AfterForkInParent() noexcept
{
    pthread_mutex_unlock(&s_RegistryLock);
}
// Only the forking thread lives on in the child: the records of the others would keep their shares
// and their read sections open forever.
void AfterForkInChild() noexcept
{
    AllocatorThreadRecord* self = t_AllocatorThreadRecord;
    for (AllocatorThreadRecord* r = s_Records.load(std::memory_order_acquire); r != nullptr;
         r = r->next.load(std::memory_order_acquire))
        if (r != self && r->inUse.load(std::memory_order_relaxed))
            RetireRecord(r);
    RegisterProcessBarrier();
    pthread_mutex_unlock(&s_RegistryLock);
}

// Under the registry lock.
void InitializeRegistry() noexcept
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    RegisterProcessBarrier();
    pthread_key_create(&s_ExitKey, &OnThreadExit);
    pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild);
}

AllocatorThreadRecord* ClaimFreeRecord() noexcept
{
    for (AllocatorThreadRecord* r = s_Records.load(std::memory_order_acquire); r != nullptr;
         r = r->next.load(std::memory_order_acquire))
    {
        if (!r->inUse.load(std::memory_order_relaxed))
        {
            r->inUse.store(true, std::memory_order_relaxed);
            return r;
        }
    }
    return nullptr;
}
} // namespace

AllocatorThreadRecord* RegisterAllocatorThread() noexcept
{
    AllocatorThreadRecord* record;
    {
        RegistryLock lock;
        InitializeRegistry();
        record = ClaimFreeRecord();
    }
    if (record == nullptr)
    {
        // The platform heap, outside the registry lock (a fork may want the lock meanwhile).
        void* memory = nullptr;
        if (posix_memalign(&memory, alignof(AllocatorThreadRecord), sizeof(AllocatorThreadRecord)) != 0)
            return nullptr;
        memset(memory, 0, sizeof(AllocatorThreadRecord));
        record = new (memory) AllocatorThreadRecord;
        record->readSection.store(0, std::memory_order_relaxed);
        record->inUse.store(true, std::memory_order_relaxed);
        record->forgetCountdown = 1; // the first free offers a sweep and sets the real count
        for (AllocatorCounterShard& shard : record->shards)
            ResetShard(shard);
        RegistryLock lock;
        record->next.store(s_Records.load(std::memory_order_relaxed), std::memory_order_relaxed);
        s_Records.store(record, std::memory_order_release);
    }
    t_AllocatorThreadRecord = record;
    pthread_setspecific(s_ExitKey, record);
    return record;
}

int AcquireAllocatorCounterSlot(AllocatorCounterBase* base, ReleaseThreadLocalFunction release,
                                void* context) noexcept
{
    RegistryLock lock;
    for (int slot = 0; slot < kAllocatorCounterSlots; ++slot)
    {
        SlotEntry& entry = s_Slots[slot];
        if (entry.base != nullptr)
            continue;
        entry.base = base;
        entry.release = release;
        entry.context = context;
        return slot;
    }
    return -1;
}

void ReleaseAllocatorCounterSlot(int slot) noexcept
{
    if (slot < 0 || slot >= kAllocatorCounterSlots)
        return;
    RegistryLock lock;
    SlotEntry& entry = s_Slots[slot];
    entry.base = nullptr;
    entry.release = nullptr;
    entry.context = nullptr;
    // The next owner starts from nothing in every record. Nobody may still change the old owner's
    // shares: it is gone.
    for (AllocatorThreadRecord* r = s_Records.load(std::memory_order_acquire); r != nullptr;
         r = r->next.load(std::memory_order_acquire))
        ResetShard(r->shards[slot]);
}

namespace
{
// Under the registry lock.
int64_t SumLocked(int slot, std::atomic<int64_t> AllocatorCounterBase::*field,
                  std::atomic<int64_t> AllocatorCounterShard::*shardField) noexcept
{
    const SlotEntry& entry = s_Slots[slot];
    if (entry.base == nullptr)
        return 0;
    int64_t sum = (entry.base->*field).load(std::memory_order_relaxed);
    for (AllocatorThreadRecord* r = s_Records.load(std::memory_order_acquire); r != nullptr;
         r = r->next.load(std::memory_order_acquire))
        sum += (r->shards[slot].*shardField).load(std::memory_order_relaxed);
    return sum;
}
} // namespace

int64_t SumAllocatorCounter(int slot, std::atomic<int64_t> AllocatorCounterBase::*field,
                            std::atomic<int64_t> AllocatorCounterShard::*shardField) noexcept
{
    RegistryLock lock;
    return SumLocked(slot, field, shardField);
}

void CheckAllocatorPeak(int slot) noexcept
{
    RegistryLock lock;
    const int64_t used = SumLocked(slot, &AllocatorCounterBase::used, &AllocatorCounterShard::used);
    AllocatorCounterBase* base = s_Slots[slot].base;
    if (used > 0 && base != nullptr && uint64_t(used) > base->peak.load(std::memory_order_relaxed))
        base->peak.store(uint64_t(used), std::memory_order_relaxed);
}

void DisableAllocatorThreadLocalRelease(int slot) noexcept
{
    if (slot < 0 || slot >= kAllocatorCounterSlots)
        return;
    RegistryLock lock;
    s_Slots[slot].release = nullptr;
}

bool ProcessWideBarrier() noexcept
{
    return s_HasProcessBarrier.load(std::memory_order_acquire) &&
           Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0;
}

void WaitForAllocatorReadSections() noexcept
{
    if (!ProcessWideBarrier())
        std::atomic_thread_fence(std::memory_order_seq_cst);
    const AllocatorThreadRecord* self = t_AllocatorThreadRecord;
    for (AllocatorThreadRecord* r = s_Records.load(std::memory_order_acquire); r != nullptr;
         r = r->next.load(std::memory_order_acquire))
    {
        if (r == self)
            continue;
        const uint64_t seen = r->readSection.load(std::memory_order_acquire);
        if ((seen & 1) == 0)
            continue;
        // A section entered after the barrier sees the unlinked state; only the one that was open
        // when we looked matters, and it is over as soon as the word moves on.
        while (r->readSection.load(std::memory_order_acquire) == seen)
            sched_yield();
    }
}
