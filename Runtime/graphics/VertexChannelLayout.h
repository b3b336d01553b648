#pragma once
// The 32-byte description of where each of the eight vertex channels lives (stream, offset,
// format, components). It is the identity of a vertex declaration: two layouts are the same when
// their bytes are, and they are ordered by those bytes.
//
// Channel order: 0 position, 1 normal, 2 colour, 3..6 texture coordinates 0..3, 7 tangent.
#include <cstdint>
#include <cstring>

#include "Runtime/core/geometry/VertexLayout.h"

enum ShaderChannel : int32_t
{
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
};

// Component formats of a channel (bytes per component in GetVertexFormatSize).
enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2, // four unsigned normalised bytes
    kChannelFormatByte = 3,
    kChannelFormatUInt32 = 4,
};

enum : uint32_t
{
    kShaderChannelMaskAll = 0xffu,
};

struct VertexChannelLayout
{
    ChannelInfo channels[kShaderChannelCount]; // 4 bytes each: stream, offset, format, dimension

    bool HasChannel(int channel) const noexcept { return channels[channel].dimension != 0; }
    uint32_t GetChannelMask() const noexcept
    {
        uint32_t mask = 0;
        for (int i = 0; i < kShaderChannelCount; ++i)
            if (channels[i].dimension != 0)
                mask |= 1u << i;
        return mask;
    }

    friend bool operator==(const VertexChannelLayout& a, const VertexChannelLayout& b) noexcept
    {
        return std::memcmp(&a, &b, sizeof(VertexChannelLayout)) == 0;
    }
    friend bool operator<(const VertexChannelLayout& a, const VertexChannelLayout& b) noexcept
    {
        return std::memcmp(&a, &b, sizeof(VertexChannelLayout)) < 0;
    }
};
static_assert(sizeof(VertexChannelLayout) == 32, "eight four-byte channel entries");
