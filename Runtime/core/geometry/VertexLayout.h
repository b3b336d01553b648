#pragma once
// The vertex channel table of a mesh as layout checks read it: one four-byte record per channel
// index 0..7. Mesh and graphics code use the two predicates to pick fast paths.
#include <cstdint>

struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension; // 0: the channel is absent
};
static_assert(sizeof(ChannelInfo) == 4, "stream, offset, format, dimension: one byte each");

enum
{
    kShaderChannelCount = 8,
    kVertexFormatCount = 5,
};

// Bytes of one component of a vertex channel format: formats 0..4 take 4, 2, 1, 1 and 4 bytes; an
// unknown format takes 0.
int GetVertexChannelFormatSize(int format) noexcept;

// Channels 0, 1 and 7 are floats when present, and channels 3..6 together fill whole 4-byte words.
bool IsVertexLayoutAlignedFloat(const ChannelInfo channels[kShaderChannelCount]) noexcept;

// Format and dimension of every channel 2..6 whose bit is set in mask match formatAndDimension[channel]
// (a byte pair: format, dimension). Other bits are not looked at.
bool VertexChannelFormatsMatch(const ChannelInfo channels[kShaderChannelCount], uint32_t mask,
                               const uint8_t formatAndDimension[][2]) noexcept;
