#pragma once
// A labelled byte buffer whose storage is 64-byte aligned (for data handed to SIMD code and
// devices). Copies own their storage.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/MemLabels.h"

class AlignedByteBuffer
{
public:
    enum : size_t
    {
        kAlignment = 64
    };

    explicit AlignedByteBuffer(MemLabelIdentifier label) noexcept;
    AlignedByteBuffer(const AlignedByteBuffer& other) noexcept;
    AlignedByteBuffer& operator=(const AlignedByteBuffer& other) noexcept;
    ~AlignedByteBuffer() noexcept;

    // Makes room for capacity bytes, keeping the bytes already held; false when memory ran out.
    bool Reserve(size_t capacity) noexcept;
    // Sets the size, growing the storage when needed; false when memory ran out.
    bool Resize(size_t size) noexcept;
    void FreeStorage() noexcept;

    uint8_t* GetData() noexcept { return m_Data; }
    const uint8_t* GetData() const noexcept { return m_Data; }
    size_t GetSize() const noexcept { return m_Size; }
    size_t GetCapacity() const noexcept { return m_Capacity; }
    MemLabelIdentifier GetLabel() const noexcept { return m_Label; }
    // A value the owner keeps beside the bytes; copied with them.
    uint64_t GetUserValue() const noexcept { return m_UserValue; }
    void SetUserValue(uint64_t value) noexcept { m_UserValue = value; }

private:
    void CopyFrom(const AlignedByteBuffer& other) noexcept;

    MemLabelIdentifier m_Label; // 4 bytes (+4 padding)
    uint8_t* m_Data;            // 8 bytes
    size_t m_Capacity;          // 8 bytes
    size_t m_Size;              // 8 bytes
    uint64_t m_UserValue;       // 8 bytes
};

static_assert(sizeof(AlignedByteBuffer) == 40, "label, data, capacity, size and one further value");
