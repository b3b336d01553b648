#pragma once
// The job allocator ("ALLOC_TEMP_JOB"): temporary memory handed between threads. Allocation bumps
// the current block's top without a lock; a block is reused once all its allocations are freed.
// Requests no block can hold go to the heap under TempOverflow. Every allocation must be freed
// within four frames; frame maintenance reports those that are not.
//
// Thread rules: Allocate, Reallocate, Deallocate and the queries from any thread; FrameMaintenance
// from the main thread once per frame.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/threads/Mutex.h"

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(size_t blockSize, int maxBlockCount, const char* name) noexcept;
    ~ThreadsafeLinearAllocator() noexcept override;

    void* Allocate(size_t size, int align) noexcept override;
    void* Reallocate(void* p, size_t size, int align) noexcept override;
    void Deallocate(void* p) noexcept override;
    bool TryDeallocate(void* p) noexcept override;
    bool Contains(const void* p) noexcept override;
    size_t GetPtrSize(const void* p) noexcept override;
    size_t GetAllocatedMemorySize() const noexcept override;
    size_t GetReservedMemorySize() const noexcept override;
    void FrameMaintenance(bool cleanup) noexcept override;

    int GetBlockCount() const noexcept { return m_NumBlocks.load(std::memory_order_acquire); }
    int GetCurrentBlockIndex() const noexcept { return m_CurrentBlock.load(std::memory_order_acquire); }
    int GetOverflowCount() const noexcept { return m_OverflowCount.load(std::memory_order_relaxed); }

    enum : uint64_t
    {
        kMagic = 0xd06f00d,
        kFreedMagic = 0xdcdcdcd,
        kMaxBlocks = 256, // the header keeps the block index in 8 bits
    };

private:
    // A block's top and its user count share one word, so that a reservation (raising both) and a
    // reset (from no users to an empty block) are single atomic steps against each other.
    struct Block
    {
        char* data;                     // 8 bytes
        std::atomic<uint64_t> topUsers; // 8 bytes: top in the low 32 bits, users in the high 32
    };
    static_assert(sizeof(Block) == 16, "a block entry is its data and one word of top and users");

    struct Header
    {
        uint64_t size; // 8 bytes: requested
        uint64_t info; // 8 bytes: block index, overflow flag, distance, magic, frame
    };
    static_assert(sizeof(Header) == 16, "the job block header is 16 bytes");

    // Moves on from block `from` (under the mutex): another empty block, a new one, or none.
    void AdvanceBlock(int from) noexcept;
    bool TryResetBlock(Block& block) noexcept;

    Block* m_Blocks;
    std::atomic<int32_t> m_CurrentBlock; // -1 = none
    std::atomic<int32_t> m_NumBlocks;
    std::atomic<int32_t> m_OverflowCount;
    size_t m_BlockSize;
    int m_MaxBlockCount;
    Mutex m_Mutex;
    std::atomic<uint32_t> m_FrameIndex;
    std::atomic<int32_t> m_FrameAllocations[4];
    bool m_ReportedLeak;
};
