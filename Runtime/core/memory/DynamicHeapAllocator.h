#pragma once
// The pooled heap allocator: requests below a quarter of the pool size are served from pools of
// the platform heap, each run by a two-level segregated-fit heap; bigger ones get a block of their
// own. The memory manager's fall-back heap ("ALLOC_FALLBACK") is one, and it serves under other
// names too.
//
// A pool is given back to the platform heap as soon as its last block is freed; the pool that
// last served a request is kept at the front of its list, where the next request looks first.
//
// With locking on, each thread works in pools of its own (an arena: its small and large pool lists),
// so that threads never wait for each other and the thread's own requests take no lock and no locked
// instruction. A block freed by another thread goes onto its arena's list of remote frees, which the
// owner gives back to the pool at its next request (a pool whose last block is freed that way goes
// then). When a thread ends, its arena is left to whoever frees into it, under the arena's mutex,
// until a new thread takes it over. A thread that must look into another's arena (the integrity
// check, the pool count) takes the arena's mutex and waits until the owner is outside an operation;
// the owner notices and uses the mutex too until it is handed back.
// With locking off the caller serialises the requests: one arena, no lock.
//
// Blocks are found by address through a sorted table of the pools, replaced as a whole when a pool
// comes or goes and read without a lock (old tables are freed once no reader can hold them).
//
// Thread rules: any thread (with locking off, one at a time; Contains and GetPtrSize from any).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/TlsfHeap.h"
#include "Runtime/core/threads/Mutex.h"

class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(uint32_t poolIncrementSize, size_t splitLimit, bool useLocking,
                         const char* name) noexcept;
    ~DynamicHeapAllocator() noexcept override;

    void* Allocate(size_t size, int align) noexcept override;
    void* Reallocate(void* p, size_t size, int align) noexcept override;
    void Deallocate(void* p) noexcept override;
    bool TryDeallocate(void* p) noexcept override;
    bool Contains(const void* p) noexcept override;
    size_t GetPtrSize(const void* p) noexcept override;
    // The heaps' own checks and a walk over every pool's blocks; false at the first fault. The counters
    // are compared too, so call it while no other thread changes the heap.
    bool CheckIntegrity() noexcept override;

    int GetPoolCount() noexcept;
    // Large blocks retry the platform heap after a pause; tests replace the pause.
    using SleepFunction = void (*)(unsigned milliseconds);
    static void SetRetrySleep(SleepFunction sleep) noexcept;

    struct Arena;

private:
    struct PoolElement
    {
        PoolElement* prev;        // 8 bytes
        PoolElement* next;        // 8 bytes
        tlsf::Heap heap;          // 8 bytes
        void* memory;             // 8 bytes: the platform block (this node sits at its start)
        uint32_t memorySize;      // 4 bytes
        uint32_t allocationCount; // 4 bytes: live blocks
        Arena* arena;             // 8 bytes: whose lists it is in
    };
    static_assert(sizeof(PoolElement) == 48,
                  "a pool node is two links, the heap, its memory, two counts and its arena");

    struct LargeAllocation
    {
        LargeAllocation* next; // 8 bytes
        void* memory;          // 8 bytes: the platform block
        void* userPtr;         // 8 bytes
        size_t platformSize;   // 8 bytes
        size_t size;           // 8 bytes: requested
    };
    static_assert(sizeof(LargeAllocation) == 40, "a large-block node is a link, two pointers and two sizes");

    struct PoolRange
    {
        uintptr_t begin;   // 8 bytes
        uintptr_t end;     // 8 bytes
        PoolElement* pool; // 8 bytes
    };
    struct PoolTable; // a count and sorted ranges

    // The calling thread's arena (made or taken over on first use); null means the shared arena.
    Arena* ThreadArena() noexcept;
    Arena* AdoptOrMakeArena() noexcept;
    static void ReleaseThreadArena(BaseAllocator* owner, void* arena) noexcept;

    // Exclusive use of an arena: its owner's short way in, or the mutex for everyone else.
    bool EnterOwned(Arena* arena) noexcept;
    void LeaveOwned(Arena* arena, bool locked) noexcept;
    bool EnterFast(Arena* arena) noexcept;
    void LeaveFast(Arena* arena) noexcept;
    void Acquire(Arena* arena) noexcept;
    void Release(Arena* arena) noexcept;

    [[gnu::noinline]] void* AllocateSlow(size_t size, int align) noexcept;
    void* AllocateRounded(size_t size, size_t rounded, int align) noexcept;
    bool Free(void* p) noexcept; // Deallocate and TryDeallocate
    [[gnu::noinline]] bool TryDeallocateSlow(void* p) noexcept;
    void* AllocateInArena(Arena* arena, size_t size, size_t rounded, int align) noexcept;
    void* AllocateFromPool(Arena* arena, PoolElement* pool, size_t size, int align) noexcept;
    PoolElement* CreatePool(Arena* arena, PoolElement*& list, size_t size) noexcept;
    void* AllocateLarge(size_t size, int align) noexcept;
    // Gives a pool block back to its heap (the counters are the freeing thread's business).
    void FreeInPool(Arena* arena, PoolElement* pool, void* p) noexcept;
    void DestroyPool(Arena* arena, PoolElement* pool) noexcept;
    void FreeRemote(Arena* arena, PoolElement* pool, void* p) noexcept;
    void DrainRemoteFrees(Arena* arena) noexcept;
    bool FreeLarge(void* p) noexcept;

    PoolElement* FindPool(const void* p) noexcept;
    PoolElement* FindPoolIn(const PoolTable* table, uintptr_t p) const noexcept;
    LargeAllocation* FindLarge(const void* p) noexcept;
    // False (the table unchanged) when the platform heap has no room for the new table.
    bool AddPoolToTable(PoolElement* pool) noexcept;
    bool RemovePoolFromTable(PoolElement* pool) noexcept;
    void PublishTable(PoolTable* table) noexcept;
    void FreeRetiredTables(bool wait) noexcept;

    static void LinkFront(PoolElement*& list, PoolElement* pool) noexcept;
    static void Unlink(PoolElement*& list, PoolElement* pool) noexcept;

    template <class F>
    void ForEachArena(F f) noexcept;

    enum
    {
        kShortWayMaxSize = 1008, // rounded to 16 bytes it is below 1 KB, where buckets are 16 bytes apart
    };

    int m_CounterShardSlot; // the counter slot, at hand for the short ways (-1: none)
    size_t m_ShortWayLimit; // sizes 1..this may take the short way: the smaller of 1008 and pool size - 1
    size_t m_SplitLimit;
    uint32_t m_PoolSize;
    bool m_UseLocking;
    Arena* m_SharedArena;                // locking off, or a thread without an arena of its own
    std::atomic<Arena*> m_Arenas;        // every arena; only added to (under m_Mutex), read without it
    std::atomic<PoolTable*> m_PoolTable; // null while there is no pool
    PoolTable* m_RetiredTables;          // under m_Mutex
    int m_RetiredTableCount;             // under m_Mutex
    LargeAllocation* m_LargeAllocations; // under m_Mutex
    std::atomic<size_t> m_LargeCount;
    Mutex m_Mutex; // the arena list, the pool table's replacement, the large blocks
};
