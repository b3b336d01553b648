#pragma once
// Bit-packed arrays of quantised floats and of unsigned integers, stored as "PackedBitVector".
// Items are written one after the other with the same bit count, each item's low bits first,
// filling every byte from its least significant bit up.
//
// Stored vectors come from files: unpacking never reads past the stored bytes, and an item the
// bytes do not hold unpacks as zero (floats as the start value).
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/serialize/TransferOptions.h"

enum
{
    kPackedFloatMaxBits = 24,
    kPackedIntMaxBits = 32,
};

// Bytes that count items of bitSize bits occupy.
inline uint64_t PackedBitByteCount(uint64_t itemCount, uint32_t bitSize) noexcept
{
    return (itemCount * bitSize + 7) / 8;
}

struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data{kMemAnimation};

    // Packs groupCount groups of components floats, one group every strideBytes bytes.
    void PackFloats(const float* source, int components, size_t strideBytes, size_t groupCount, int bitSize,
                    bool adjustByRange) noexcept;
    // Unpacks groupCount groups (-1: all) starting at value firstValue, one group every strideBytes
    // bytes of the destination.
    void UnpackFloats(float* destination, int components, size_t strideBytes, size_t firstValue,
                      int64_t groupCount) const noexcept;
    // The bit size is one this kind allows and the bytes hold every item.
    bool IsConsistent() const noexcept
    {
        return m_BitSize <= kPackedFloatMaxBits && m_Data.size() >= PackedBitByteCount(m_NumItems, m_BitSize);
    }
    void Clear() noexcept
    {
        m_NumItems = 0;
        m_Range = m_Start = 0.0f;
        m_BitSize = 0;
        m_Data.clear();
    }

    static const char* GetTypeString() noexcept { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data{kMemAnimation};

    void PackInts(const uint32_t* values, size_t count) noexcept;
    void PackInts(const uint16_t* values, size_t count) noexcept;
    // Always all m_NumItems values.
    void UnpackInts(uint32_t* destination) const noexcept;
    void UnpackInts(uint16_t* destination) const noexcept;
    bool IsConsistent() const noexcept
    {
        return m_BitSize <= kPackedIntMaxBits && m_Data.size() >= PackedBitByteCount(m_NumItems, m_BitSize);
    }
    void Clear() noexcept
    {
        m_NumItems = 0;
        m_BitSize = 0;
        m_Data.clear();
    }

    static const char* GetTypeString() noexcept { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};
