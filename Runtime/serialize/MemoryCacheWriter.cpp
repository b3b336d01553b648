#include "Runtime/serialize/MemoryCacheWriter.h"

#include <algorithm>

bool MemoryCacheWriter::CompleteWriting(size_t size) noexcept
{
    m_Data.resize_uninitialized(size);
    return true;
}

void MemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept
{
    const size_t needed = (block + 1) * 256;
    const size_t size = std::max(m_Data.size(), needed);
    if (m_Data.capacity() < size)
        m_Data.reserve(std::max(m_Data.capacity() * 2, size));
    m_Data.resize_uninitialized(size);
    *start = m_Data.data() + block * 256;
    *end = *start + 256;
    ++m_LockCount;
}
