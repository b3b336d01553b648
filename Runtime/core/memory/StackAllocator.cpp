#include "Runtime/core/memory/StackAllocator.h"

#include <cstring>

#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace
{
// Before each user pointer: the previous last allocation at p - 16 and (size << 1) | freed at p - 4.
struct Header
{
    char* previous;        // 8 bytes
    uint32_t unused;       // 4 bytes
    uint32_t sizeAndFreed; // 4 bytes
};
static_assert(sizeof(Header) == 16, "the stack block header is 16 bytes");

Header* HeaderOf(const void* p)
{
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
}
size_t SizeOf(const void* p)
{
    return HeaderOf(p)->sizeAndFreed >> 1;
}
bool IsFreed(const void* p)
{
    return (HeaderOf(p)->sizeAndFreed & 1) != 0;
}
uintptr_t AlignUp(uintptr_t x, size_t align)
{
    return (x + align - 1) & ~uintptr_t(align - 1);
}
size_t HeaderLength(size_t align)
{
    return AlignUp(sizeof(Header), align);
}
size_t EffectiveAlign(int align)
{
    return align > 1 ? size_t(align) : 1;
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, MemLabelIdentifier fallbackLabel, const char* name) noexcept
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockSize(m_Block != nullptr ? blockSize : 0), m_ConfiguredBlockSize(blockSize),
      m_FallbackLabel(fallbackLabel), m_LastAlloc(nullptr)
{
    m_TotalReservedBytes.store(m_BlockSize, std::memory_order_relaxed);
}

StackAllocator::~StackAllocator() noexcept
{
    LowLevelAllocator::Free(m_Block);
}

BaseAllocator* StackAllocator::Fallback() const noexcept
{
    return GetMemoryManager().GetAllocatorForLabel(m_FallbackLabel);
}

bool StackAllocator::InBlock(const void* p) const noexcept
{
    const char* c = static_cast<const char*>(p);
    return m_Block != nullptr && c >= m_Block && c < m_Block + m_BlockSize;
}

char* StackAllocator::Top() const noexcept
{
    return m_LastAlloc != nullptr ? m_LastAlloc + SizeOf(m_LastAlloc) : m_Block;
}

void* StackAllocator::Allocate(size_t size, int align) noexcept
{
    const size_t alignment = EffectiveAlign(align);
    const size_t header = HeaderLength(alignment);
    if (m_Block != nullptr && size < (size_t(1) << 31))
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
            RegisterAllocationData(size, kHeaderSize);
            m_TotalReservedBytes.fetch_sub(size + kHeaderSize, std::memory_order_relaxed);
            return p;
        }
    }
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
    const size_t alignment = EffectiveAlign(align);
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
            m_TotalAllocatedBytes.fetch_add(size - oldSize, std::memory_order_relaxed);
            UpdatePeak(m_TotalAllocatedBytes.load(std::memory_order_relaxed));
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

bool StackAllocator::TryDeallocate(void* p) noexcept
{
    if (p == nullptr)
        return true;
    if (!InBlock(p))
    {
        if (BaseAllocator* fallback = Fallback())
            fallback->Deallocate(p);
        return true;
    }
    const size_t size = SizeOf(p);
    RegisterDeallocationData(size, kHeaderSize);
    m_TotalReservedBytes.fetch_add(size + kHeaderSize, std::memory_order_relaxed);
    HeaderOf(p)->sizeAndFreed |= 1;
    if (p == m_LastAlloc)
    {
        while (m_LastAlloc != nullptr && IsFreed(m_LastAlloc))
            m_LastAlloc = HeaderOf(m_LastAlloc)->previous;
    }
    return true;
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
    m_TotalReservedBytes.fetch_add(m_ConfiguredBlockSize - m_BlockSize, std::memory_order_relaxed);
    m_Block = block;
    m_BlockSize = m_ConfiguredBlockSize;
}
