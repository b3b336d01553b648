#include "Runtime/core/memory/BatchAllocator.h"

#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
size_t AlignUp(size_t x, size_t align)
{
    return (x + align - 1) & ~(align - 1);
}
} // namespace

int BatchAllocator::Reserve(void* dstPtr, int parent, size_t elementSize, size_t count,
                            size_t alignment) noexcept
{
    if (m_NumEntries == kMaxEntries || (parent >= m_NumEntries) || alignment == 0 ||
        (alignment & (alignment - 1)) != 0 || (count != 0 && elementSize > SIZE_MAX / count))
        return -1;
    const size_t size = elementSize * count;
    const size_t offset = AlignUp(m_TotalSize, alignment);
    m_Entries[m_NumEntries] = {parent < 0 ? -1 : parent, offset, size, dstPtr};
    m_TotalSize = offset + size;
    m_BlockAlignment = ((m_BlockAlignment - 1) | (alignment - 1)) + 1;
    return m_NumEntries++;
}

void BatchAllocator::AlignTotalTo64() noexcept
{
    m_TotalSize = AlignUp(m_TotalSize, 64);
    m_BlockAlignment = ((m_BlockAlignment - 1) | 63) + 1;
}

void* BatchAllocator::Commit(MemLabelIdentifier label) noexcept
{
    char* block =
        static_cast<char*>(MallocWithLabel(m_TotalSize, label, m_BlockAlignment, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    for (int i = 0; i < m_NumEntries; ++i)
    {
        const Entry& entry = m_Entries[i];
        void* subBlock = block + entry.offset;
        void** dst = entry.parent < 0 ? static_cast<void**>(entry.dst)
                                      : reinterpret_cast<void**>(block + m_Entries[entry.parent].offset +
                                                                 reinterpret_cast<uintptr_t>(entry.dst));
        *dst = subBlock;
    }
    return block;
}
