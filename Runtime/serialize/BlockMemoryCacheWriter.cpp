#include "Runtime/serialize/BlockMemoryCacheWriter.h"

#include <algorithm>

#include "Runtime/core/memory/MemoryMacros.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelIdentifier label) noexcept
    : m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter() noexcept
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count) noexcept
{
    for (size_t i = count; i < m_Blocks.size(); ++i)
        VEMRO_FREE(m_Label, m_Blocks[i]);
    const size_t old = m_Blocks.size();
    if (count > m_Blocks.capacity())
        m_Blocks.reserve(std::max(m_Blocks.capacity() * 2, count));
    m_Blocks.resize_uninitialized(count);
    for (size_t i = old; i < count; ++i)
        m_Blocks[i] = static_cast<uint8_t*>(VEMRO_MALLOC_ALIGNED(m_Label, 256, 16));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size) noexcept
{
    m_Size = size;
    ResizeBlocks(size / 256 + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept
{
    ResizeBlocks(std::max(block + 1, m_Blocks.size()));
    *start = m_Blocks[block];
    *end = *start + 256;
    ++m_LockCount;
}
