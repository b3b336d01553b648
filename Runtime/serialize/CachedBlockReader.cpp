#include "Runtime/serialize/CachedBlockReader.h"

#include <algorithm>

#include "Runtime/core/log/LogAssert.h"

namespace
{
// Where the cursor rests while no block is locked, so that pointer tests never see null.
uint8_t gNoBlock[4];
} // namespace

void CachedBlockReader::LockBlock(size_t block) noexcept
{
    m_BlockIndex = int32_t(block);
    m_Cacher->LockCacheBlock(block, &m_BlockStart, &m_BlockEnd);
    if (m_BlockStart == nullptr)
        m_BlockStart = m_BlockEnd = gNoBlock;
}

void CachedBlockReader::InitRead(CacheReaderBase& cacher, size_t position, size_t size) noexcept
{
    // Readers are set up once per object read: the source's sizes are asked once here, and the
    // first block is locked without going through SetPosition's checks a second time.
    m_Cacher = &cacher;
    m_CacheSize = cacher.GetCacheSize();
    m_SourceLength = cacher.GetFileLength();
    m_MinimumPosition = position;
    m_MaximumPosition = position + size;
    m_Cursor = m_BlockStart = m_BlockEnd = gNoBlock;
    m_BlockIndex = -1;
    // A range that starts outside the source is refused before any block is locked.
    CheckRange(position, 0);
    if (m_OutOfBounds)
        return;
    const size_t block = position / m_CacheSize;
    LockBlock(block);
    const size_t limit = m_MaximumPosition - block * m_CacheSize;
    if (limit < size_t(m_BlockEnd - m_BlockStart))
        m_BlockEnd = m_BlockStart + limit;
    const size_t offset = position - block * m_CacheSize;
    m_Cursor = m_BlockStart + std::min(offset, size_t(m_BlockEnd - m_BlockStart));
}

void CachedBlockReader::CheckRange(size_t position, size_t size) noexcept
{
    if (m_OutOfBounds)
        return;
    const size_t end = position + size;
    const bool pastSource = end > m_SourceLength;
    const bool pastMaximum = end > m_MaximumPosition;
    const bool beforeMinimum = position < m_MinimumPosition;
    if (!pastSource && !pastMaximum && !beforeMinimum)
        return;
    const core::string message =
        "The file '" + m_Cacher->GetPathName() +
        "' is corrupted! Remove it and launch vemro again!\n[Position out of bounds!]";
    for (bool violated : {pastSource, pastMaximum, beforeMinimum})
        if (violated)
            ErrorString(message.c_str());
    m_OutOfBounds = true;
}

void CachedBlockReader::SetPosition(size_t position) noexcept
{
    CheckRange(position, 0);
    if (m_OutOfBounds)
        return;
    const size_t block = position / m_CacheSize;
    if (m_BlockIndex < 0 || block != size_t(m_BlockIndex))
    {
        if (m_BlockIndex >= 0)
            m_Cacher->UnlockCacheBlock(size_t(m_BlockIndex));
        LockBlock(block);
    }
    const size_t offset = position - block * m_CacheSize;
    m_Cursor = m_BlockStart + std::min(offset, size_t(m_BlockEnd - m_BlockStart));
}

void CachedBlockReader::Read(void* destination, size_t n) noexcept
{
    const size_t position = GetPosition();
    CheckRange(position, n);
    if (m_OutOfBounds)
    {
        std::memset(destination, 0, n);
        return;
    }
    SetPosition(position);
    const size_t first = std::min(n, size_t(m_BlockEnd - m_Cursor));
    std::memcpy(destination, m_Cursor, first);
    if (first == n)
    {
        m_Cursor += n;
        return;
    }
    SetPosition(position + n);
    const size_t rest = std::min(n - first, size_t(m_Cursor - m_BlockStart));
    std::memcpy(static_cast<uint8_t*>(destination) + first, m_BlockStart, rest);
}

void CachedBlockReader::ReadDirect(void* destination, size_t n) noexcept
{
    if (size_t(m_BlockEnd - m_Cursor) >= n)
    {
        std::memcpy(destination, m_Cursor, n);
        m_Cursor += n;
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetPosition();
    CheckRange(position, n);
    if (m_OutOfBounds)
    {
        std::memset(destination, 0, n);
        return;
    }
    if (position % m_CacheSize != 0)
    {
        const size_t head = std::min(m_CacheSize - position % m_CacheSize, n);
        Read(out, head);
        out += head;
        n -= head;
        position += head;
    }
    const size_t wholeBlocks = (std::min(m_Cacher->GetFileLength(), position + n) - position) / m_CacheSize;
    if (wholeBlocks > 0)
    {
        const size_t bytes = wholeBlocks * m_CacheSize;
        if (!m_Cacher->DirectRead(out, position, bytes))
        {
            // What the source did not deliver reads as zeros and the stream counts as damaged,
            // as it does for a read past the end.
            const core::string message = "Reading the file '" + m_Cacher->GetPathName() + "' failed.";
            ErrorString(message.c_str());
            std::memset(destination, 0, out - static_cast<uint8_t*>(destination) + n);
            m_OutOfBounds = true;
            return;
        }
        out += bytes;
        n -= bytes;
        position += bytes;
        SetPosition(position);
    }
    while (n > 0)
    {
        const size_t piece = std::min(n, m_CacheSize);
        ReadPrimitive(out, piece);
        out += piece;
        n -= piece;
    }
}

void CachedBlockReader::Skip(size_t n) noexcept
{
    if (size_t(m_BlockEnd - m_Cursor) >= n)
        m_Cursor += n;
    else
        SetPosition(GetPosition() + n);
}

void CachedBlockReader::Align() noexcept
{
    const size_t offset = (size_t(m_Cursor - m_BlockStart) + 3) & ~size_t(3);
    if (offset <= size_t(m_BlockEnd - m_BlockStart))
        m_Cursor = m_BlockStart + offset;
    else
        SetPosition(size_t(m_BlockIndex) * m_CacheSize + offset);
}

size_t CachedBlockReader::EndReading() noexcept
{
    const size_t position = GetPosition();
    CheckRange(position, 0);
    if (m_BlockIndex >= 0)
        m_Cacher->UnlockCacheBlock(size_t(m_BlockIndex));
    m_BlockIndex = -1;
    m_Cursor = m_BlockStart = m_BlockEnd = gNoBlock;
    return position;
}
