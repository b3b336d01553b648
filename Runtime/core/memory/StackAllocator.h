#pragma once
// A thread's scratch stack ("ALLOC_TEMP_THREAD"): allocation bumps a pointer in one block, frees
// pop it again. A block freed out of order is only marked; its space returns once everything
// above it is gone. What the block cannot hold goes to the fall-back label's allocator.
//
// Thread rules: owned by one thread, which alone allocates and frees through it (no locks).
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/MemLabels.h"

class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, MemLabelIdentifier fallbackLabel, const char* name) noexcept;
    ~StackAllocator() noexcept override;

    void* Allocate(size_t size, int align) noexcept override;
    void* Reallocate(void* p, size_t size, int align) noexcept override;
    void Deallocate(void* p) noexcept override;
    bool TryDeallocate(void* p) noexcept override;
    bool Contains(const void* p) noexcept override;
    size_t GetPtrSize(const void* p) noexcept override;
    void FrameMaintenance(bool cleanup) noexcept override;

    bool IsEmpty() const noexcept { return m_LastAlloc == nullptr; }
    size_t GetBlockSize() const noexcept { return m_BlockSize; }
    // The size the block returns to at the next frame maintenance of an empty stack.
    void SetConfiguredBlockSize(size_t size) noexcept { m_ConfiguredBlockSize = size; }
    MemLabelIdentifier GetFallbackLabel() const noexcept { return m_FallbackLabel; }

    enum
    {
        kHeaderSize = 16, // counted as bookkeeping per block
    };

private:
    bool InBlock(const void* p) const noexcept;
    char* Top() const noexcept;
    BaseAllocator* Fallback() const noexcept;

    char* m_Block;
    size_t m_BlockSize;
    size_t m_ConfiguredBlockSize;
    MemLabelIdentifier m_FallbackLabel;
    char* m_LastAlloc; // null when the stack is empty
};
