#pragma once
// The pooled heap allocator: requests below a quarter of the pool size are served from pools of
// the platform heap, each run by a two-level segregated-fit heap; bigger ones get a block of their
// own. The memory manager's fall-back heap ("ALLOC_FALLBACK") is one, and it serves under other
// names too.
//
// A pool is given back to the platform heap as soon as its last block is freed; the pool that
// last served a request is kept at the front of its list, where the next request looks first.
//
// Thread rules: any thread. With locking on every operation holds the (re-entrant) mutex;
// Contains and GetPtrSize also lock off the main thread, and list changes always lock.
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
    // The heaps' own checks and a walk over every pool's blocks; false at the first fault.
    bool CheckIntegrity() noexcept override;

    int GetPoolCount() noexcept;
    // Large blocks retry the platform heap after a pause; tests replace the pause.
    using SleepFunction = void (*)(unsigned milliseconds);
    static void SetRetrySleep(SleepFunction sleep) noexcept;

private:
    struct PoolElement
    {
        PoolElement* prev;        // 8 bytes
        PoolElement* next;        // 8 bytes
        tlsf::Heap heap;          // 8 bytes
        void* memory;             // 8 bytes: the platform block (this node sits at its start)
        uint32_t memorySize;      // 4 bytes
        uint32_t allocationCount; // 4 bytes: live blocks
    };
    static_assert(sizeof(PoolElement) == 40, "a pool node is two links, the heap, its memory and two counts");

    struct LargeAllocation
    {
        LargeAllocation* next; // 8 bytes
        void* memory;          // 8 bytes: the platform block
        void* userPtr;         // 8 bytes
        size_t platformSize;   // 8 bytes
        size_t size;           // 8 bytes: requested
    };
    static_assert(sizeof(LargeAllocation) == 40, "a large-block node is a link, two pointers and two sizes");

    void* AllocateFromPool(PoolElement* pool, size_t size, int align) noexcept;
    PoolElement* CreatePool(PoolElement*& list, size_t size) noexcept;
    void* AllocateLarge(size_t size, int align) noexcept;
    // The pool whose memory covers p, and the list it is in.
    PoolElement* FindPool(const void* p, PoolElement*** list) noexcept;
    LargeAllocation* FindLarge(const void* p) noexcept;
    void LinkFront(PoolElement*& list, PoolElement* pool) noexcept;
    void Unlink(PoolElement*& list, PoolElement* pool) noexcept;
    bool NeedsLockForQuery() const noexcept;

    PoolElement* m_SmallPools; // front of a circular list; null when empty
    PoolElement* m_LargePools;
    LargeAllocation* m_LargeAllocations;
    size_t m_SplitLimit;
    uint32_t m_PoolSize;
    bool m_UseLocking;
    Mutex m_Mutex;
};
