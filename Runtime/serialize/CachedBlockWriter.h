#pragma once
// A write cursor over fixed-size blocks. A value that would fill the block exactly takes the slow
// path, so the writer moves to the next block as soon as one is full. One thread at a time.
#include <cstring>

#include "Runtime/serialize/CacheReaderBase.h"

class CachedBlockWriter
{
public:
    CachedBlockWriter() noexcept = default;
    CachedBlockWriter(const CachedBlockWriter&) = delete;
    CachedBlockWriter& operator=(const CachedBlockWriter&) = delete;

    void InitWrite(CacheWriterBase& cacher) noexcept;

    void WritePrimitive(const void* source, size_t n) noexcept
    {
        if (size_t(m_BlockEnd - m_Cursor) > n)
        {
            std::memcpy(m_Cursor, source, n);
            m_Cursor += n;
        }
        else
            Write(source, n);
    }
    template <class T>
    void Write(const T& value) noexcept
    {
        WritePrimitive(&value, sizeof(T));
    }
    // Slow path; n is at most one block.
    void Write(const void* source, size_t n) noexcept;
    void WriteLarge(const void* source, size_t n) noexcept;
    void Align() noexcept;
    size_t GetPosition() const noexcept
    {
        return size_t(m_Cursor - m_BlockStart) + size_t(m_BlockIndex) * m_CacheSize;
    }
    bool CompleteWriting() noexcept;

private:
    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int32_t m_BlockIndex = 0;
    CacheWriterBase* m_Cacher = nullptr;
    size_t m_CacheSize = 0;
};
