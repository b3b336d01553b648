#pragma once
// A thread's scratch stack ("ALLOC_TEMP_THREAD"): allocation bumps a pointer in one block, frees
// pop it again. A block freed out of order is only marked; its space returns once everything
// above it is gone. What the block cannot hold goes to the fall-back label's allocator.
//
// Thread rules: owned by one thread, which alone allocates and frees through it (no locks, and its
// counters are plain words of its own).
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/MemLabels.h"

class StackAllocator final : public BaseAllocator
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
    // Before each user pointer: the previous last allocation at p - 16 and (size << 1) | freed at p - 4.
    struct Header
    {
        char* previous;        // 8 bytes
        uint32_t unused;       // 4 bytes
        uint32_t sizeAndFreed; // 4 bytes
    };
    static_assert(sizeof(Header) == kHeaderSize, "the stack block header is 16 bytes");

    static Header* HeaderOf(const void* p) noexcept
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
    }
    static size_t SizeOf(const void* p) noexcept { return HeaderOf(p)->sizeAndFreed >> 1; }
    static uintptr_t AlignUp(uintptr_t x, size_t align) noexcept
    {
        return (x + align - 1) & ~uintptr_t(align - 1);
    }

    bool InBlock(const void* p) const noexcept
    {
        // One unsigned compare covers both ends; an empty block (no memory) holds nothing.
        return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(m_Block) < m_BlockSize;
    }
    char* Top() const noexcept
    {
        return m_LastAlloc != nullptr ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block;
    }
    BaseAllocator* Fallback() const noexcept;
    [[gnu::noinline]] void* AllocateFromFallback(size_t size, int align) noexcept;
    [[gnu::noinline]] void DeallocateOutside(void* p) noexcept;
    void Pop() noexcept;

    char* m_Block;
    size_t m_BlockSize;
    size_t m_ConfiguredBlockSize;
    MemLabelIdentifier m_FallbackLabel;
    char* m_LastAlloc; // null when the stack is empty
};

inline void* StackAllocator::Allocate(size_t size, int align) noexcept
{
    const size_t alignment = align > 1 ? size_t(align) : 1;
    const size_t header = AlignUp(sizeof(Header), alignment);
    if (size < (size_t(1) << 31))
    {
        const uintptr_t top = AlignUp(reinterpret_cast<uintptr_t>(Top()), alignment);
        const uintptr_t end = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
        if (top < end && end - top >= AlignUp(size + header, alignment))
        {
            char* p = reinterpret_cast<char*>(top + header);
            Header* h = HeaderOf(p);
            h->previous = m_LastAlloc;
            h->sizeAndFreed = uint32_t(size) << 1;
            m_LastAlloc = p;
            // The block is reserved as a whole; pushing only uses it.
            UpdateOwnCounters(1, int64_t(size), 0, kHeaderSize);
            return p;
        }
    }
    return AllocateFromFallback(size, align);
}

inline bool StackAllocator::TryDeallocate(void* p) noexcept
{
    if (p == nullptr)
        return true;
    if (!InBlock(p))
    {
        DeallocateOutside(p);
        return true;
    }
    const size_t size = SizeOf(p);
    UpdateOwnCounters(-1, -int64_t(size), 0, -int64_t(kHeaderSize));
    HeaderOf(p)->sizeAndFreed |= 1;
    if (p == m_LastAlloc)
        Pop();
    return true;
}
