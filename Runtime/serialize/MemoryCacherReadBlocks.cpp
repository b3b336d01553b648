#include "Runtime/serialize/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cstring>

bool MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size) noexcept
{
    if (position > size_t(m_Length) || size_t(m_Length) - position < size)
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t end = position + size;
    for (size_t block = position / m_BlockSize; size > 0 && block <= (end - 1) / m_BlockSize; ++block)
    {
        const size_t blockBegin = block * m_BlockSize;
        const size_t from = std::max(position, blockBegin);
        const size_t to = std::min(end, blockBegin + m_BlockSize);
        std::memcpy(out, m_Blocks[block] + (from - blockBegin), to - from);
        out += to - from;
    }
    return true;
}

void MemoryCacherReadBlocks::LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept
{
    const size_t offset = block * m_BlockSize;
    if (offset >= size_t(m_Length))
    {
        *start = *end = nullptr; // past the data: an empty block
        return;
    }
    *start = m_Blocks[block];
    *end = *start + std::min(m_BlockSize, size_t(m_Length) - offset);
}
