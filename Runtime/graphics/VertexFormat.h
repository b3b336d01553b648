#pragma once
// Vertex formats: one shared object per distinct channel layout, from which a device's vertex
// declarations are asked for a shader's channel mask; and the layout builder that places a set of
// channels into one stream.
//
// The cache is shared by every thread that draws or batches (lookups and inserts take its lock);
// formats live until the cache is cleared at shut-down.
#include <cstdint>

#include "Runtime/graphics/VertexChannelLayout.h"

class GfxDevice;
class VertexDeclaration;

// The format and dimension a channel gets when a layout adds it without a source:
// position, normal float x3; colour four bytes; texture coordinates float x2; tangent float x4.
extern const uint8_t kDefaultChannelFormats[kShaderChannelCount][2];

// Bytes of one component of a channel format.
int GetVertexFormatSize(int format) noexcept;

// One stream, channels in channel order at increasing offsets: each channel of meshChannels with
// the mesh's format and dimension, each further channel of extraChannels with the default one.
// Returns the stride.
uint32_t BuildChannelLayout(uint32_t meshChannels, const uint8_t meshFormats[kShaderChannelCount][2],
                            uint32_t extraChannels, const uint8_t defaultFormats[kShaderChannelCount][2],
                            VertexChannelLayout& outLayout) noexcept;

class VertexFormat
{
public:
    VertexFormat(uint32_t streamCount, const VertexChannelLayout& layout, uint32_t flags) noexcept;
    ~VertexFormat() noexcept = default;
    VertexFormat(const VertexFormat&) = delete;
    VertexFormat& operator=(const VertexFormat&) = delete;

    const VertexChannelLayout& GetLayout() const noexcept { return m_Layout; }
    uint32_t GetAvailableChannels() const noexcept { return m_Layout.GetChannelMask(); }
    uint32_t GetStreamCount() const noexcept { return m_StreamCount; }

    // The device's declaration for the channels of shaderChannelMask that this format (or, for
    // channels it lacks, the second one, in stream 1) holds.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t shaderChannelMask,
                                            const VertexFormat* second, uint32_t flags) const noexcept;

private:
    VertexChannelLayout m_Layout;
    uint32_t m_StreamCount;
    uint32_t m_Flags;
};

// The shared format of a layout, made on first request; null only when memory ran out.
namespace VertexFormatCache
{
VertexFormat* GetVertexFormat(const VertexChannelLayout& layout) noexcept;
// Destroys every format (shut-down; no format may be in use).
void Clear() noexcept;
} // namespace VertexFormatCache
