#include "Runtime/serialize/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

bool MemoryCacheReader::DirectRead(void* destination, size_t position, size_t size) noexcept
{
    if (position > m_Data.size() || m_Data.size() - position < size)
        return false;
    if (size != 0)
        std::memcpy(destination, m_Data.data() + position, size);
    return true;
}

void MemoryCacheReader::LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept
{
    const size_t offset = block * 256;
    if (offset >= m_Data.size())
    {
        *start = *end = nullptr; // the cursor keeps its own resting place for empty blocks
    }
    else
    {
        *start = m_Data.data() + offset;
        *end = *start + std::min<size_t>(256, m_Data.size() - offset);
    }
    ++m_LockCount;
}
