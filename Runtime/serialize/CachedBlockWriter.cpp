#include "Runtime/serialize/CachedBlockWriter.h"

#include <algorithm>

void CachedBlockWriter::InitWrite(CacheWriterBase& cacher) noexcept
{
    m_Cacher = &cacher;
    m_CacheSize = cacher.GetCacheSize();
    m_BlockIndex = 0;
    cacher.LockCacheBlock(0, &m_BlockStart, &m_BlockEnd);
    m_Cursor = m_BlockStart;
}

void CachedBlockWriter::Write(const void* source, size_t n) noexcept
{
    const size_t position = GetPosition();
    const size_t first = std::min(n, size_t(m_BlockEnd - m_Cursor));
    std::memcpy(m_Cursor, source, first);
    const size_t target = position + n;
    const size_t block = target / m_CacheSize;
    if (block != size_t(m_BlockIndex))
    {
        m_Cacher->UnlockCacheBlock(size_t(m_BlockIndex));
        m_BlockIndex = int32_t(block);
        m_Cacher->LockCacheBlock(block, &m_BlockStart, &m_BlockEnd);
    }
    m_Cursor = m_BlockStart + (target - block * m_CacheSize);
    std::memcpy(m_BlockStart, static_cast<const uint8_t*>(source) + first, n - first);
}

void CachedBlockWriter::WriteLarge(const void* source, size_t n) noexcept
{
    // An empty write may come with no buffer at all, which memcpy must never see.
    if (n == 0)
        return;
    if (size_t(m_BlockEnd - m_Cursor) > n)
    {
        std::memcpy(m_Cursor, source, n);
        m_Cursor += n;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (n > 0)
    {
        const size_t piece = std::min(n, m_CacheSize);
        Write(in, piece);
        in += piece;
        n -= piece;
    }
}

void CachedBlockWriter::Align() noexcept
{
    const uint8_t zero = 0;
    while ((size_t(m_Cursor - m_BlockStart) & 3) != 0)
        WritePrimitive(&zero, 1);
}

bool CachedBlockWriter::CompleteWriting() noexcept
{
    const size_t position = GetPosition();
    m_Cacher->UnlockCacheBlock(size_t(m_BlockIndex));
    return m_Cacher->CompleteWriting(position);
}
