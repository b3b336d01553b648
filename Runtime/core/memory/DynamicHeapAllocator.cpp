#include "Runtime/core/memory/DynamicHeapAllocator.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/DirectBlock.h"
#include "Runtime/core/memory/LowLevelAllocator.h"

// An arena's owner words share a line with nothing another thread writes often.
struct alignas(64) DynamicHeapAllocator::Arena
{
    enum : int32_t
    {
        kOwned,    // a thread owns it: its own requests take the short way in
        kLocked,   // no owner (its thread ended) or shared by every thread without one: the mutex
        kUnlocked, // locking off: the caller serialises
    };

    std::atomic<uint32_t> ownerActive{0}; // the owner is inside an operation
    std::atomic<uint32_t> revoked{0};     // another thread holds the arena; the owner uses the mutex
    std::atomic<int32_t> state{kOwned};
    std::atomic<void*> remoteFrees{nullptr}; // blocks freed by other threads, linked through the blocks
    PoolElement* smallPools = nullptr;       // front of a circular list; null when empty
    PoolElement* largePools = nullptr;
    PoolElement* lastPool = nullptr;   // where the last block came from: the first guess for a free
    int revokeDepth = 0;               // under mutex
    bool shared = false;               // the shared arena is never taken over by a thread
    std::atomic<Arena*> next{nullptr}; // the allocator's list; arenas live as long as the allocator
    Mutex mutex;
};

namespace
{
// A block freed into another thread's arena, until the owner gives it back.
struct RemoteFree
{
    RemoteFree* next;
    void* pool;
};
} // namespace

// A count and that many ranges after it, sorted by begin.
struct DynamicHeapAllocator::PoolTable
{
    PoolTable* nextRetired;
    size_t count;

    PoolRange* Ranges() noexcept { return reinterpret_cast<PoolRange*>(this + 1); }
    const PoolRange* Ranges() const noexcept { return reinterpret_cast<const PoolRange*>(this + 1); }
    static size_t Bytes(size_t count) noexcept { return sizeof(PoolTable) + count * sizeof(PoolRange); }
};

namespace
{
// Arenas keep their owner's words on a cache line of their own.
void* AllocateArenaMemory() noexcept
{
    void* memory = nullptr;
    return posix_memalign(&memory, alignof(DynamicHeapAllocator::Arena),
                          sizeof(DynamicHeapAllocator::Arena)) == 0
               ? memory
               : nullptr;
}

void SleepMilliseconds(unsigned milliseconds)
{
    usleep(milliseconds * 1000u);
}
std::atomic<DynamicHeapAllocator::SleepFunction> s_RetrySleep{&SleepMilliseconds};

constexpr int kLargeAllocationAttempts = 5;
constexpr size_t kPoolHeader = 48; // the pool node, rounded so that the heap's area stays 16-aligned
constexpr int kRetiredTablesBeforeFree = 16;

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
    : BaseAllocator(name), m_CounterShardSlot(CounterSlot()),
      // Without a counter slot there is no per-thread arena either: every request takes the long way.
      m_ShortWayLimit(CounterSlot() < 0 ? 0
                      : poolIncrementSize <= 1
                          ? 0
                          : (kShortWayMaxSize < poolIncrementSize - 1 ? size_t(kShortWayMaxSize)
                                                                      : poolIncrementSize - 1)),
      m_SplitLimit(splitLimit), m_PoolSize(poolIncrementSize), m_UseLocking(useLocking),
      m_SharedArena(nullptr), m_Arenas(nullptr), m_PoolTable(nullptr), m_RetiredTables(nullptr),
      m_RetiredTableCount(0), m_LargeAllocations(nullptr), m_LargeCount(0)
{
    static_assert(kPoolHeader >= sizeof(PoolElement) && kPoolHeader % 16 == 0, "pool header room");
    static_assert(sizeof(RemoteFree) <= 16, "a remote free fits the smallest block");
    void* memory = AllocateArenaMemory();
    if (memory != nullptr)
    {
        m_SharedArena = new (memory) Arena;
        m_SharedArena->state.store(useLocking ? Arena::kLocked : Arena::kUnlocked, std::memory_order_relaxed);
        m_SharedArena->shared = true;
        m_Arenas.store(m_SharedArena, std::memory_order_release);
    }
    SetThreadLocalRelease(&ReleaseThreadArena);
}

DynamicHeapAllocator::~DynamicHeapAllocator() noexcept
{
    // Threads that end from now on leave their arena alone: it is about to go.
    StopThreadLocalRelease();
    for (Arena* arena = m_Arenas.load(std::memory_order_acquire); arena != nullptr;)
    {
        for (PoolElement** list : {&arena->smallPools, &arena->largePools})
        {
            while (PoolElement* pool = *list)
            {
                Unlink(*list, pool);
                tlsf::DestroyHeap(pool->heap);
                LowLevelAllocator::Free(pool->memory);
            }
        }
        Arena* next = arena->next.load(std::memory_order_relaxed);
        arena->~Arena();
        LowLevelAllocator::Free(arena);
        arena = next;
    }
    while (LargeAllocation* large = m_LargeAllocations)
    {
        m_LargeAllocations = large->next;
        DirectBlock::Free(large->userPtr);
        LowLevelAllocator::Free(large);
    }
    LowLevelAllocator::Free(m_PoolTable.load(std::memory_order_relaxed));
    FreeRetiredTables(false);
}

// --- arenas -----------------------------------------------------------------------------------

template <class F>
void DynamicHeapAllocator::ForEachArena(F f) noexcept
{
    // Arenas are only added, and at the front: the list can be walked without the mutex.
    for (Arena* arena = m_Arenas.load(std::memory_order_acquire); arena != nullptr;
         arena = arena->next.load(std::memory_order_acquire))
        f(arena);
}

inline DynamicHeapAllocator::Arena* DynamicHeapAllocator::ThreadArena() noexcept
{
    if (void* local = GetThreadLocal())
        return static_cast<Arena*>(local);
    if (!m_UseLocking)
    {
        // The short ways find the one arena where they find a thread's own.
        SetThreadLocal(m_SharedArena);
        return m_SharedArena;
    }
    return AdoptOrMakeArena();
}

DynamicHeapAllocator::Arena* DynamicHeapAllocator::AdoptOrMakeArena() noexcept
{
    // Without room for per-thread data the thread uses the shared arena, under its mutex.
    if (CounterSlot() < 0 || CurrentAllocatorThread() == nullptr)
        return m_SharedArena;
    // An arena whose thread ended is taken over first: its pools are in use already.
    Arena* found = nullptr;
    ForEachArena(
        [&](Arena* arena)
        {
            if (found != nullptr || arena->shared ||
                arena->state.load(std::memory_order_acquire) != Arena::kLocked)
                return;
            MutexAutoLock lock(arena->mutex);
            if (arena->state.load(std::memory_order_relaxed) != Arena::kLocked)
                return; // another thread was quicker
            arena->state.store(Arena::kOwned, std::memory_order_seq_cst);
            DrainRemoteFrees(arena);
            found = arena;
        });
    if (found == nullptr)
    {
        void* memory = AllocateArenaMemory();
        if (memory == nullptr)
            return m_SharedArena;
        found = new (memory) Arena;
        MutexAutoLock lock(m_Mutex);
        found->next.store(m_Arenas.load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_Arenas.store(found, std::memory_order_release);
    }
    if (!SetThreadLocal(found))
    {
        // No room for per-thread data: the arena goes back to whoever needs it, under its mutex.
        found->state.store(Arena::kLocked, std::memory_order_seq_cst);
        return m_SharedArena;
    }
    return found;
}

// The thread that owned the arena has ended (called under the thread registry's lock: no locks here).
void DynamicHeapAllocator::ReleaseThreadArena(BaseAllocator* owner, void* local) noexcept
{
    auto* arena = static_cast<Arena*>(local);
    if (!arena->shared)
        arena->state.store(Arena::kLocked, std::memory_order_seq_cst);
}

inline bool DynamicHeapAllocator::EnterOwned(Arena* arena) noexcept
{
    const int32_t state = arena->state.load(std::memory_order_relaxed);
    if (state == Arena::kUnlocked)
        return false;
    if (state == Arena::kLocked)
    {
        arena->mutex.Lock();
        return true;
    }
    // The owner announces itself, then looks whether someone else holds the arena; the other side
    // announces itself and then waits for the owner to be out (with a barrier on every thread, so that
    // the owner's side needs none).
    arena->ownerActive.store(1, std::memory_order_relaxed);
    if (g_AllocatorReadSectionsFence.load(std::memory_order_relaxed))
        std::atomic_thread_fence(std::memory_order_seq_cst);
    else
        std::atomic_signal_fence(std::memory_order_seq_cst);
    if (arena->revoked.load(std::memory_order_acquire) == 0)
        return false;
    arena->ownerActive.store(0, std::memory_order_release);
    arena->mutex.Lock();
    return true;
}

inline void DynamicHeapAllocator::LeaveOwned(Arena* arena, bool locked) noexcept
{
    if (locked)
        arena->mutex.Unlock();
    else if (arena->state.load(std::memory_order_relaxed) != Arena::kUnlocked)
        arena->ownerActive.store(0, std::memory_order_release);
}

// The owner's short way in, or false (nothing held) when another thread holds the arena.
inline bool DynamicHeapAllocator::EnterFast(Arena* arena) noexcept
{
    arena->ownerActive.store(1, std::memory_order_relaxed);
    if (g_AllocatorReadSectionsFence.load(std::memory_order_relaxed))
        std::atomic_thread_fence(std::memory_order_seq_cst);
    else
        std::atomic_signal_fence(std::memory_order_seq_cst);
    if (arena->revoked.load(std::memory_order_acquire) == 0)
        return true;
    arena->ownerActive.store(0, std::memory_order_release);
    return false;
}

inline void DynamicHeapAllocator::LeaveFast(Arena* arena) noexcept
{
    arena->ownerActive.store(0, std::memory_order_release);
}

void DynamicHeapAllocator::Acquire(Arena* arena) noexcept
{
    arena->mutex.Lock();
    if (arena->state.load(std::memory_order_acquire) != Arena::kOwned || arena == GetThreadLocal())
        return; // no owner, or the owner is this thread and not inside an operation
    if (arena->revokeDepth++ != 0)
        return;
    arena->revoked.store(1, std::memory_order_relaxed);
    if (!ProcessWideBarrier())
        std::atomic_thread_fence(std::memory_order_seq_cst);
    while (arena->ownerActive.load(std::memory_order_acquire) != 0)
        sched_yield();
}

void DynamicHeapAllocator::Release(Arena* arena) noexcept
{
    if (arena->revokeDepth > 0 && --arena->revokeDepth == 0)
        arena->revoked.store(0, std::memory_order_release);
    arena->mutex.Unlock();
}

// --- the pool table ------------------------------------------------------------------------------

DynamicHeapAllocator::PoolElement* DynamicHeapAllocator::FindPoolIn(const PoolTable* table,
                                                                    uintptr_t p) const noexcept
{
    if (table == nullptr)
        return nullptr;
    size_t low = 0;
    size_t high = table->count;
    while (low < high)
    {
        const size_t mid = (low + high) / 2;
        if (table->Ranges()[mid].begin <= p)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == 0)
        return nullptr;
    const PoolRange& range = table->Ranges()[low - 1];
    return p < range.end ? range.pool : nullptr;
}

DynamicHeapAllocator::PoolElement* DynamicHeapAllocator::FindPool(const void* p) noexcept
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    AllocatorThreadRecord* thread = CurrentAllocatorThread();
    if (thread == nullptr)
    {
        MutexAutoLock lock(m_Mutex);
        return FindPoolIn(m_PoolTable.load(std::memory_order_relaxed), address);
    }
    // The table read may be replaced meanwhile; it is freed only after this section ends.
    const uint64_t section = EnterAllocatorReadSection(thread);
    PoolElement* pool = FindPoolIn(m_PoolTable.load(std::memory_order_acquire), address);
    LeaveAllocatorReadSection(thread, section);
    return pool;
}

void DynamicHeapAllocator::PublishTable(PoolTable* table) noexcept
{
    PoolTable* old = m_PoolTable.exchange(table, std::memory_order_acq_rel);
    if (old == nullptr)
        return;
    old->nextRetired = m_RetiredTables;
    m_RetiredTables = old;
    if (++m_RetiredTableCount >= kRetiredTablesBeforeFree)
        FreeRetiredTables(true);
}

void DynamicHeapAllocator::FreeRetiredTables(bool wait) noexcept
{
    if (m_RetiredTables == nullptr)
        return;
    if (wait)
        WaitForAllocatorReadSections();
    while (PoolTable* table = m_RetiredTables)
    {
        m_RetiredTables = table->nextRetired;
        LowLevelAllocator::Free(table);
    }
    m_RetiredTableCount = 0;
}

bool DynamicHeapAllocator::AddPoolToTable(PoolElement* pool) noexcept
{
    MutexAutoLock lock(m_Mutex);
    const PoolTable* old = m_PoolTable.load(std::memory_order_relaxed);
    const size_t count = old != nullptr ? old->count : 0;
    auto* table = static_cast<PoolTable*>(LowLevelAllocator::Malloc(PoolTable::Bytes(count + 1)));
    if (table == nullptr)
        return false;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(pool->memory);
    size_t at = 0;
    while (at < count && old->Ranges()[at].begin < begin)
        ++at;
    table->nextRetired = nullptr;
    table->count = count + 1;
    for (size_t i = 0; i < at; ++i)
        table->Ranges()[i] = old->Ranges()[i];
    table->Ranges()[at] = {begin, begin + pool->memorySize, pool};
    for (size_t i = at; i < count; ++i)
        table->Ranges()[i + 1] = old->Ranges()[i];
    PublishTable(table);
    return true;
}

bool DynamicHeapAllocator::RemovePoolFromTable(PoolElement* pool) noexcept
{
    MutexAutoLock lock(m_Mutex);
    const PoolTable* old = m_PoolTable.load(std::memory_order_relaxed);
    if (old == nullptr)
        return true;
    PoolTable* table = nullptr;
    if (old->count > 1)
    {
        table = static_cast<PoolTable*>(LowLevelAllocator::Malloc(PoolTable::Bytes(old->count - 1)));
        if (table == nullptr)
            return false; // the pool stays, empty, rather than be found after it is gone
        table->nextRetired = nullptr;
        table->count = 0;
        for (size_t i = 0; i < old->count; ++i)
            if (old->Ranges()[i].pool != pool)
                table->Ranges()[table->count++] = old->Ranges()[i];
    }
    PublishTable(table);
    return true;
}

// --- pools ---------------------------------------------------------------------------------------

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
    int count = 0;
    ForEachArena(
        [&](Arena* arena)
        {
            Acquire(arena);
            DrainRemoteFrees(arena);
            for (PoolElement* list : {arena->smallPools, arena->largePools})
            {
                PoolElement* pool = list;
                if (pool != nullptr)
                    do
                    {
                        ++count;
                        pool = pool->next;
                    } while (pool != list);
            }
            Release(arena);
        });
    return count;
}

// In the arena (owned, or under its mutex).
void* DynamicHeapAllocator::AllocateFromPool(Arena* arena, PoolElement* pool, size_t size, int align) noexcept
{
    void* p = tlsf::Allocate(pool->heap, size, size_t(align));
    if (p == nullptr)
        return nullptr;
    ++pool->allocationCount;
    arena->lastPool = pool;
    UpdateCounters(1, int64_t(tlsf::BlockSize(p)), 0, 0);
    return p;
}

// In the arena.
DynamicHeapAllocator::PoolElement* DynamicHeapAllocator::CreatePool(Arena* arena, PoolElement*& list,
                                                                    size_t size) noexcept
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
    pool->arena = arena;
    // Frees find their pool through the table: it goes in before the first block goes out.
    if (!AddPoolToTable(pool))
    {
        tlsf::DestroyHeap(heap);
        LowLevelAllocator::Free(memory);
        return nullptr;
    }
    UpdateCounters(0, 0, int64_t(amount), 0);
    LinkFront(list, pool);
    return pool;
}

// In the arena: the pool side of a request (front pool, the others from the back, a new pool).
void* DynamicHeapAllocator::AllocateInArena(Arena* arena, size_t size, size_t rounded, int align) noexcept
{
    PoolElement*& list = rounded < m_SplitLimit ? arena->smallPools : arena->largePools;
    void* p = nullptr;
    if (m_PoolSize > size && list != nullptr)
        p = AllocateFromPool(arena, list, rounded, align);
    if (p == nullptr && m_PoolSize / 4 > size)
    {
        if (list != nullptr)
        {
            PoolElement* pool = list->prev;
            for (;;)
            {
                if ((p = AllocateFromPool(arena, pool, rounded, align)) != nullptr)
                {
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
            if (PoolElement* pool = CreatePool(arena, list, size))
                p = AllocateFromPool(arena, pool, rounded, align);
        }
    }
    return p;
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
        m_LargeCount.fetch_add(1, std::memory_order_relaxed);
    }
    UpdateCounters(1, int64_t(size), int64_t(size), int64_t(platformSize - size));
    return p;
}

// The short way, for the requests that matter most: small, aligned to at most 16 bytes, served by the
// front pool of the calling thread's own list (with locking off, the one arena is every thread's).
// Below 1 KB the bucket rounding of the long way comes to rounding up to 16 bytes, which is what the
// heap does anyway.
void* DynamicHeapAllocator::Allocate(size_t size, int align) noexcept
{
    AllocatorThreadRecord* record = t_AllocatorThreadRecord;
    if (size - 1 < m_ShortWayLimit && align <= 16 && record != nullptr)
    {
        AllocatorCounterShard& shard = record->shards[m_CounterShardSlot];
        auto* arena = static_cast<Arena*>(shard.local.load(std::memory_order_relaxed));
        if (arena != nullptr && EnterFast(arena))
        {
            const size_t rounded = (size + 15) & ~size_t(15);
            PoolElement* pool = rounded < m_SplitLimit ? arena->smallPools : arena->largePools;
            if (pool != nullptr && arena->remoteFrees.load(std::memory_order_relaxed) == nullptr)
            {
                // Counted before the call, so that less has to live across it; undone on failure.
                ++pool->allocationCount;
                arena->lastPool = pool;
                if (void* p = tlsf::Allocate(pool->heap, rounded, 16))
                {
                    UpdateShard(shard, 1, int64_t(tlsf::BlockSize(p)));
                    LeaveFast(arena);
                    return p;
                }
                --pool->allocationCount;
            }
            LeaveFast(arena);
        }
    }
    return AllocateSlow(size, align);
}

void* DynamicHeapAllocator::AllocateSlow(size_t size, int align) noexcept
{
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
    return AllocateRounded(size, rounded, align);
}

void* DynamicHeapAllocator::AllocateRounded(size_t size, size_t rounded, int align) noexcept
{
    void* p = nullptr;
    if (m_PoolSize > size)
    {
        Arena* arena = ThreadArena();
        if (arena != nullptr)
        {
            const bool locked = EnterOwned(arena);
            if (arena->remoteFrees.load(std::memory_order_relaxed) != nullptr)
                DrainRemoteFrees(arena);
            p = AllocateInArena(arena, size, rounded, align);
            LeaveOwned(arena, locked);
        }
    }
    if (p == nullptr)
        p = AllocateLarge(size, align);
    return p;
}

// --- freeing ---------------------------------------------------------------------------------------

// In the arena.
inline void DynamicHeapAllocator::FreeInPool(Arena* arena, PoolElement* pool, void* p) noexcept
{
    tlsf::Free(pool->heap, p);
    if (--pool->allocationCount == 0)
        DestroyPool(arena, pool);
}

// In the arena.
void DynamicHeapAllocator::DestroyPool(Arena* arena, PoolElement* pool) noexcept
{
    // Out of the table first: from then on no free or lookup can reach it.
    if (!RemovePoolFromTable(pool))
        return;
    bool small = false;
    if (PoolElement* list = arena->smallPools)
    {
        PoolElement* at = list;
        do
        {
            small = at == pool;
            at = at->next;
        } while (!small && at != list);
    }
    Unlink(small ? arena->smallPools : arena->largePools, pool);
    if (arena->lastPool == pool)
        arena->lastPool = nullptr;
    tlsf::DestroyHeap(pool->heap);
    UpdateCounters(0, 0, -int64_t(pool->memorySize), 0);
    LowLevelAllocator::Free(pool->memory);
}

// With the arena held.
void DynamicHeapAllocator::DrainRemoteFrees(Arena* arena) noexcept
{
    auto* item = static_cast<RemoteFree*>(arena->remoteFrees.exchange(nullptr, std::memory_order_acquire));
    while (item != nullptr)
    {
        RemoteFree* next = item->next;
        FreeInPool(arena, static_cast<PoolElement*>(item->pool), item);
        item = next;
    }
}

// A block of another thread's arena: handed to its owner, or, with no owner, freed under the mutex.
void DynamicHeapAllocator::FreeRemote(Arena* arena, PoolElement* pool, void* p) noexcept
{
    if (arena->state.load(std::memory_order_acquire) == Arena::kLocked)
    {
        MutexAutoLock lock(arena->mutex);
        if (arena->state.load(std::memory_order_relaxed) == Arena::kLocked)
        {
            FreeInPool(arena, pool, p);
            return;
        }
    }
    auto* item = static_cast<RemoteFree*>(p);
    item->pool = pool;
    void* head = arena->remoteFrees.load(std::memory_order_relaxed);
    do
        item->next = static_cast<RemoteFree*>(head);
    while (!arena->remoteFrees.compare_exchange_weak(head, item, std::memory_order_seq_cst,
                                                     std::memory_order_relaxed));
    // The owner may have ended meanwhile: then nobody else would look at the list.
    if (arena->state.load(std::memory_order_seq_cst) == Arena::kLocked)
    {
        MutexAutoLock lock(arena->mutex);
        if (arena->state.load(std::memory_order_relaxed) == Arena::kLocked)
            DrainRemoteFrees(arena);
    }
}

bool DynamicHeapAllocator::FreeLarge(void* p) noexcept
{
    if (m_LargeCount.load(std::memory_order_relaxed) == 0)
        return false;
    LargeAllocation* found = nullptr;
    {
        MutexAutoLock lock(m_Mutex);
        for (LargeAllocation** at = &m_LargeAllocations; *at != nullptr; at = &(*at)->next)
        {
            if ((*at)->userPtr == p)
            {
                found = *at;
                *at = found->next;
                m_LargeCount.fetch_sub(1, std::memory_order_relaxed);
                break;
            }
        }
    }
    if (found == nullptr)
        return false;
    UpdateCounters(-1, -int64_t(found->size), -int64_t(found->size),
                   -int64_t(found->platformSize - found->size));
    DirectBlock::Free(p);
    LowLevelAllocator::Free(found);
    return true;
}

inline bool DynamicHeapAllocator::Free(void* p) noexcept
{
    // The short way: a block of the pool this thread used last.
    AllocatorThreadRecord* record = t_AllocatorThreadRecord;
    if (m_CounterShardSlot >= 0 && record != nullptr && p != nullptr)
    {
        AllocatorCounterShard& shard = record->shards[m_CounterShardSlot];
        auto* arena = static_cast<Arena*>(shard.local.load(std::memory_order_relaxed));
        if (arena != nullptr && EnterFast(arena))
        {
            PoolElement* pool = arena->lastPool;
            if (pool != nullptr &&
                reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(pool->memory) < pool->memorySize)
            {
                UpdateShard(shard, -1, -int64_t(tlsf::BlockSize(p)));
                FreeInPool(arena, pool, p);
                LeaveFast(arena);
                return true;
            }
            LeaveFast(arena);
        }
    }
    return p == nullptr || TryDeallocateSlow(p);
}

void DynamicHeapAllocator::Deallocate(void* p) noexcept
{
    Free(p);
}

bool DynamicHeapAllocator::TryDeallocate(void* p) noexcept
{
    return Free(p);
}

bool DynamicHeapAllocator::TryDeallocateSlow(void* p) noexcept
{
    PoolElement* pool = FindPool(p);
    if (pool == nullptr)
        return FreeLarge(p);
    // p is a live block of the pool, so the pool stays while it is freed.
    UpdateCounters(-1, -int64_t(tlsf::BlockSize(p)), 0, 0);
    Arena* arena = pool->arena;
    Arena* mine = m_UseLocking ? static_cast<Arena*>(GetThreadLocal()) : m_SharedArena;
    if (arena == mine || arena == m_SharedArena)
    {
        const bool locked = EnterOwned(arena);
        FreeInPool(arena, pool, p);
        LeaveOwned(arena, locked);
    }
    else
        FreeRemote(arena, pool, p);
    return true;
}

// --- queries ---------------------------------------------------------------------------------------

DynamicHeapAllocator::LargeAllocation* DynamicHeapAllocator::FindLarge(const void* p) noexcept
{
    if (m_LargeCount.load(std::memory_order_relaxed) == 0)
        return nullptr;
    MutexAutoLock lock(m_Mutex);
    for (LargeAllocation* large = m_LargeAllocations; large != nullptr; large = large->next)
        if (large->userPtr == p)
            return large;
    return nullptr;
}

bool DynamicHeapAllocator::Contains(const void* p) noexcept
{
    if (p == nullptr)
        return false;
    return FindPool(p) != nullptr || FindLarge(p) != nullptr;
}

size_t DynamicHeapAllocator::GetPtrSize(const void* p) noexcept
{
    if (p == nullptr)
        return 0;
    if (FindPool(p) != nullptr)
        return tlsf::BlockSize(p);
    return FindLarge(p) != nullptr ? DirectBlock::Size(p) : 0;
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
    const size_t alignment = align > 0 ? size_t(align) : 1;
    size_t oldSize;
    if (PoolElement* pool = FindPool(p))
    {
        oldSize = tlsf::BlockSize(p);
        // In place only inside the calling thread's own arena (or the shared one): another thread's
        // heap is its owner's.
        Arena* arena = pool->arena;
        Arena* mine = m_UseLocking ? static_cast<Arena*>(GetThreadLocal()) : m_SharedArena;
        if ((arena == mine || arena == m_SharedArena) && reinterpret_cast<uintptr_t>(p) % alignment == 0 &&
            size <= SIZE_MAX - alignment)
        {
            const bool locked = EnterOwned(arena);
            const bool grown =
                tlsf::ReallocateInPlace(pool->heap, p, (size + alignment - 1) / alignment * alignment);
            LeaveOwned(arena, locked);
            if (grown)
            {
                UpdateCounters(0, int64_t(tlsf::BlockSize(p)) - int64_t(oldSize), 0, 0);
                return p;
            }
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

bool DynamicHeapAllocator::CheckIntegrity() noexcept
{
    struct Tally
    {
        uint32_t used;
        uint64_t usedBytes;
    };
    bool ok = true;
    uint64_t usedBytes = 0;
    int64_t blocks = 0;
    ForEachArena(
        [&](Arena* arena)
        {
            Acquire(arena);
            DrainRemoteFrees(arena);
            for (PoolElement* list : {arena->smallPools, arena->largePools})
            {
                PoolElement* pool = list;
                if (pool == nullptr || !ok)
                    continue;
                do
                {
                    if (!tlsf::CheckHeap(pool->heap))
                    {
                        ok = false;
                        break;
                    }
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
                    {
                        ok = false;
                        break;
                    }
                    usedBytes += tally.usedBytes;
                    blocks += tally.used;
                    pool = pool->next;
                } while (pool != list);
            }
            Release(arena);
        });
    {
        MutexAutoLock lock(m_Mutex);
        for (LargeAllocation* large = m_LargeAllocations; large != nullptr; large = large->next)
        {
            usedBytes += large->size;
            ++blocks;
        }
    }
    return ok && usedBytes == GetAllocatedMemorySize() && blocks == GetNumberOfAllocations();
}
