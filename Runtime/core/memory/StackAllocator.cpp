#include "Runtime/core/memory/StackAllocator.h"

#include <cstring>

#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace
{
bool IsFreed(const void* p)
{
    return (*reinterpret_cast<const uint32_t*>(static_cast<const char*>(p) - 4) & 1) != 0;
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, MemLabelIdentifier fallbackLabel, const char* name) noexcept
    : BaseAllocator(name, CounterKind::kOwnerThread),
      m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockSize(m_Block != nullptr ? blockSize : 0), m_ConfiguredBlockSize(blockSize),
      m_FallbackLabel(fallbackLabel), m_LastAlloc(nullptr)
{
    UpdateOwnCounters(0, 0, int64_t(m_BlockSize), 0);
}

StackAllocator::~StackAllocator() noexcept
{
    LowLevelAllocator::Free(m_Block);
}

BaseAllocator* StackAllocator::Fallback() const noexcept
{
    return GetMemoryManager().GetAllocatorForLabel(m_FallbackLabel);
}

void* StackAllocator::AllocateFromFallback(size_t size, int align) noexcept
{
    BaseAllocator* fallback = Fallback();
    return fallback != nullptr ? fallback->Allocate(size, align > 16 ? align : 16) : nullptr;
}

void* StackAllocator::Reallocate(void* p, size_t size, int align) noexcept
{
    if (p == nullptr)
        return Allocate(size, align);
    if (!InBlock(p))
    {
        BaseAllocator* fallback = Fallback();
        return fallback != nullptr ? fallback->Reallocate(p, size, align > 16 ? align : 16) : nullptr;
    }
    const size_t alignment = align > 1 ? size_t(align) : 1;
    const size_t oldSize = SizeOf(p);
    if (reinterpret_cast<uintptr_t>(p) % alignment == 0 && size < (size_t(1) << 31) &&
        (size <= oldSize || p == m_LastAlloc))
    {
        const uintptr_t top = AlignUp(reinterpret_cast<uintptr_t>(Top()), alignment);
        const uintptr_t end = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
        const size_t room = top < end ? size_t(end - top) : 0;
        // Only the last block may grow into the free space after the top.
        if (oldSize + (p == m_LastAlloc ? room : 0) >= size)
        {
            Header* h = HeaderOf(p);
            h->sizeAndFreed = (uint32_t(size) << 1) | (h->sizeAndFreed & 1);
            UpdateOwnCounters(0, int64_t(size) - int64_t(oldSize), 0, 0);
            return p;
        }
    }
    void* q = Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    memcpy(q, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return q;
}

void StackAllocator::Deallocate(void* p) noexcept
{
    TryDeallocate(p);
}

void StackAllocator::DeallocateOutside(void* p) noexcept
{
    if (BaseAllocator* fallback = Fallback())
        fallback->Deallocate(p);
}

// The last allocation goes, and with it every allocation below that was freed out of order.
void StackAllocator::Pop() noexcept
{
    while (m_LastAlloc != nullptr && IsFreed(m_LastAlloc))
        m_LastAlloc = HeaderOf(m_LastAlloc)->previous;
}

bool StackAllocator::Contains(const void* p) noexcept
{
    if (p != nullptr && (p == m_LastAlloc || (m_LastAlloc != nullptr && InBlock(p))))
        return true;
    BaseAllocator* fallback = Fallback();
    return fallback != nullptr && fallback->Contains(p);
}

size_t StackAllocator::GetPtrSize(const void* p) noexcept
{
    if (InBlock(p))
        return SizeOf(p);
    BaseAllocator* fallback = Fallback();
    return fallback != nullptr ? fallback->GetPtrSize(p) : 0;
}

void StackAllocator::FrameMaintenance(bool cleanup) noexcept
{
    if (m_LastAlloc != nullptr || m_BlockSize == m_ConfiguredBlockSize)
        return;
    char* block = static_cast<char*>(LowLevelAllocator::Realloc(m_Block, m_ConfiguredBlockSize));
    if (block == nullptr)
        return;
    UpdateOwnCounters(0, 0, int64_t(m_ConfiguredBlockSize) - int64_t(m_BlockSize), 0);
    m_Block = block;
    m_BlockSize = m_ConfiguredBlockSize;
}
