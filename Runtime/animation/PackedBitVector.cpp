#include "Runtime/animation/PackedBitVector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
inline uint64_t ItemMask(uint32_t bits) noexcept
{
    return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

// Items [first, first + count) of a stream of size bytes; sink(k, value) gets the k-th of them.
// Items the bytes do not hold completely are left to the caller (the returned count is how many
// were read).
template <class Sink>
uint64_t ReadItems(const uint8_t* data, size_t size, uint32_t bits, uint64_t first, uint64_t count,
                   Sink&& sink) noexcept
{
    if (bits == 0)
    {
        for (uint64_t k = 0; k < count; ++k)
            sink(k, 0u);
        return count;
    }
    const uint64_t held = uint64_t(size) * 8 / bits;
    if (first >= held)
        return 0;
    count = std::min(count, held - first);
    const uint64_t mask = ItemMask(bits);
    uint64_t bit = first * bits;
    uint64_t k = 0;
    // Whole 8-byte loads while they stay inside the bytes: an item spans at most 5 of them.
    for (; k < count && (bit >> 3) + 8 <= size; ++k, bit += bits)
    {
        uint64_t word;
        std::memcpy(&word, data + (bit >> 3), 8);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        sink(k, uint32_t((word >> (bit & 7)) & mask));
    }
    for (; k < count; ++k, bit += bits)
    {
        uint64_t value = 0;
        const size_t byte = size_t(bit >> 3);
        const size_t last = std::min(size, byte + 5);
        for (size_t b = byte; b < last; ++b)
            value |= uint64_t(data[b]) << ((b - byte) * 8);
        sink(k, uint32_t((value >> (bit & 7)) & mask));
    }
    return count;
}

void WriteItem(uint8_t* data, uint64_t bit, uint32_t bits, uint32_t value) noexcept
{
    uint64_t v = (uint64_t(value) & ItemMask(bits)) << (bit & 7);
    for (size_t b = size_t(bit >> 3); v != 0; ++b, v >>= 8)
        data[b] |= uint8_t(v);
}

template <class T>
void PackIntValues(PackedIntVector& vector, const T* values, size_t count) noexcept
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, uint32_t(values[i]));
    vector.m_NumItems = uint32_t(count);
    vector.m_BitSize = uint8_t(std::bit_width(largest));
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(size_t(PackedBitByteCount(count, vector.m_BitSize)), 0);
    if (vector.m_BitSize == 0)
        return;
    for (size_t i = 0; i < count; ++i)
        WriteItem(vector.m_Data.data(), uint64_t(i) * vector.m_BitSize, vector.m_BitSize,
                  uint32_t(values[i]));
}

template <class T>
void UnpackIntValues(const PackedIntVector& vector, T* destination) noexcept
{
    const uint32_t bits = std::min<uint32_t>(vector.m_BitSize, kPackedIntMaxBits);
    const uint64_t read = ReadItems(vector.m_Data.data(), vector.m_Data.size(), bits, 0, vector.m_NumItems,
                                    [destination](uint64_t k, uint32_t value) { destination[k] = T(value); });
    for (uint64_t k = read; k < vector.m_NumItems; ++k)
        destination[k] = 0;
}
} // namespace

void PackedFloatVector::PackFloats(const float* source, int components, size_t strideBytes, size_t groupCount,
                                   int bitSize, bool adjustByRange) noexcept
{
    float smallest = std::numeric_limits<float>::infinity();
    float largest = -std::numeric_limits<float>::infinity();
    const uint8_t* group = reinterpret_cast<const uint8_t*>(source);
    for (size_t g = 0; g < groupCount; ++g, group += strideBytes)
        for (int c = 0; c < components; ++c)
        {
            float value;
            std::memcpy(&value, group + 4 * c, 4);
            smallest = std::min(smallest, value);
            largest = std::max(largest, value);
        }
    m_NumItems = uint32_t(groupCount * size_t(components));
    m_Range = m_NumItems != 0 ? largest - smallest : 0.0f;
    m_Start = m_NumItems != 0 ? smallest : 0.0f;

    int bits = bitSize;
    if (adjustByRange && m_Range > 0.0f)
        bits += int(std::ceil(std::log2(m_Range)));
    bits = std::clamp(bits, 0, int(kPackedFloatMaxBits));
    if (m_NumItems == 0 || smallest == largest)
        bits = 0;
    m_BitSize = uint8_t(bits);
    m_Data.clear();
    m_Data.resize_initialized(size_t(PackedBitByteCount(m_NumItems, m_BitSize)), 0);
    if (bits == 0)
        return;

    const float inverse = m_Range != 0.0f ? 1.0f / m_Range : 0.0f;
    const uint32_t maximum = (1u << bits) - 1u;
    const float scale = float(maximum);
    uint64_t bit = 0;
    group = reinterpret_cast<const uint8_t*>(source);
    for (size_t g = 0; g < groupCount; ++g, group += strideBytes)
        for (int c = 0; c < components; ++c, bit += uint64_t(bits))
        {
            float value;
            std::memcpy(&value, group + 4 * c, 4);
            // NaN (a NaN value, or an infinite range) packs as the start rather than as garbage.
            const float offset = (value - m_Start) * inverse;
            const float normalised = offset > 0.0f ? std::min(offset, 1.0f) : 0.0f;
            const uint32_t q = std::min(uint32_t(normalised * scale + 0.5f), maximum);
            WriteItem(m_Data.data(), bit, uint32_t(bits), q);
        }
}

void PackedFloatVector::UnpackFloats(float* destination, int components, size_t strideBytes,
                                     size_t firstValue, int64_t groupCount) const noexcept
{
    if (components <= 0)
        return;
    const uint64_t groups = groupCount < 0 ? m_NumItems / uint32_t(components) : uint64_t(groupCount);
    const uint64_t wanted = groups * uint64_t(components);
    const uint32_t bits = std::min<uint32_t>(m_BitSize, kPackedFloatMaxBits);
    const double scale = bits == 0 ? double(m_Range) : double(m_Range) / double((1u << bits) - 1u);
    const double start = m_Start;
    uint8_t* const base = reinterpret_cast<uint8_t*>(destination);
    auto place = [&](uint64_t k, float value)
    {
        std::memcpy(base + size_t(k / uint64_t(components)) * strideBytes +
                        4 * size_t(k % uint64_t(components)),
                    &value, 4);
    };
    // Values past the stored items are missing: zero.
    const uint64_t stored = firstValue < m_NumItems ? std::min<uint64_t>(wanted, m_NumItems - firstValue) : 0;
    uint64_t read = 0;
    if (strideBytes == size_t(4 * components))
    {
        // Contiguous groups: the values land one after the other.
        float* out = destination;
        read = ReadItems(m_Data.data(), m_Data.size(), bits, firstValue, stored,
                         [out, scale, start](uint64_t k, uint32_t q) { out[k] = float(scale * q + start); });
    }
    else
    {
        // Items arrive in order: walk the groups with a cursor instead of dividing per item.
        uint8_t* group = base;
        int component = 0;
        read = ReadItems(m_Data.data(), m_Data.size(), bits, firstValue, stored,
                         [&](uint64_t, uint32_t q)
                         {
                             const float value = float(scale * q + start);
                             std::memcpy(group + 4 * component, &value, 4);
                             if (++component == components)
                             {
                                 component = 0;
                                 group += strideBytes;
                             }
                         });
    }
    for (uint64_t k = read; k < wanted; ++k)
        place(k, 0.0f);
}

void PackedIntVector::PackInts(const uint32_t* values, size_t count) noexcept
{
    PackIntValues(*this, values, count);
}

void PackedIntVector::PackInts(const uint16_t* values, size_t count) noexcept
{
    PackIntValues(*this, values, count);
}

void PackedIntVector::UnpackInts(uint32_t* destination) const noexcept
{
    UnpackIntValues(*this, destination);
}

void PackedIntVector::UnpackInts(uint16_t* destination) const noexcept
{
    UnpackIntValues(*this, destination);
}
