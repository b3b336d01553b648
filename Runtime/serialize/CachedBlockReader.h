#pragma once
// A read cursor over fixed-size blocks: a primitive read is a bounds test and a copy; values that
// cross a block end take the slow path. Reading outside [minimum, maximum) or past the source
// logs the corruption message once per violated test, marks the reader failed, and every later
// slow-path read yields zeros. Positions are 64-bit integers. One thread at a time.
#include <cstring>

#include "Runtime/serialize/CacheReaderBase.h"
#include "Runtime/serialize/StoredPrimitive.h"

struct ResourceImage;

class CachedBlockReader
{
public:
    CachedBlockReader() noexcept = default;
    CachedBlockReader(const CachedBlockReader&) = delete;
    CachedBlockReader& operator=(const CachedBlockReader&) = delete;

    void InitRead(CacheReaderBase& cacher, size_t position, size_t size) noexcept;

    void ReadPrimitive(void* destination, size_t n) noexcept
    {
        if (size_t(m_BlockEnd - m_Cursor) >= n)
        {
            std::memcpy(destination, m_Cursor, n);
            m_Cursor += n;
        }
        else
            Read(destination, n);
    }
    // A primitive value; the stored bytes never land in the field unchecked (StoredPrimitive).
    template <class T>
    void Read(T& value) noexcept
    {
        typename StoredPrimitive<T>::Raw raw{};
        ReadPrimitive(&raw, sizeof(raw));
        value = StoredPrimitive<T>::Decode(raw);
    }
    // Slow path; n is at most one block.
    void Read(void* destination, size_t n) noexcept;
    void ReadDirect(void* destination, size_t n) noexcept;
    void Skip(size_t n) noexcept;
    void Align() noexcept;
    void SetPosition(size_t position) noexcept;
    size_t GetPosition() const noexcept
    {
        return size_t(m_Cursor - m_BlockStart) + (m_BlockIndex < 0 ? 0 : size_t(m_BlockIndex) * m_CacheSize);
    }
    size_t EndReading() noexcept;

    bool IsOutOfBounds() const noexcept { return m_OutOfBounds; }
    // End of the range being read (position + size at InitRead).
    size_t GetMaximumPosition() const noexcept { return m_MaximumPosition; }
    ResourceImage* resourceImages[3] = {nullptr, nullptr, nullptr};

private:
    void CheckRange(size_t position, size_t size) noexcept;
    void LockBlock(size_t block) noexcept;

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Cacher = nullptr;
    int32_t m_BlockIndex = -1;
    size_t m_CacheSize = 0;
    size_t m_SourceLength = 0; // the source's length, asked once per InitRead
    size_t m_MinimumPosition = 0;
    size_t m_MaximumPosition = 0;
    bool m_OutOfBounds = false;
};
