#include "Runtime/GfxDevice/ImmediateMode.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/graphics/VertexFormat.h"

namespace
{
VertexChannelLayout MakeImmediateVertexLayout()
{
    VertexChannelLayout layout{};
    const struct
    {
        int channel;
        uint8_t offset;
        uint8_t dimension;
    } kChannels[] = {
        {kShaderChannelVertex, 0, 3},     {kShaderChannelNormal, 12, 3},    {kShaderChannelColor, 24, 4},
        {kShaderChannelTexCoord0, 40, 3}, {kShaderChannelTexCoord1, 52, 3}, {kShaderChannelTexCoord2, 64, 3},
        {kShaderChannelTexCoord3, 76, 3},
    };
    for (const auto& entry : kChannels)
        layout.channels[entry.channel] = ChannelInfo{0, entry.offset, kChannelFormatFloat, entry.dimension};
    return layout;
}

void ResetImmediateChunk(ImmediateModeData& data)
{
    data.chunk = DynamicChunkRef();
    data.writePtr = nullptr;
    data.vertexCount = 0;
}

// Maps a fresh chunk for the open primitive; on failure the primitive stays closed.
void MapImmediateChunk(ImmediateModeData& data)
{
    data.chunk = DynamicChunkRef();
    DynamicVBO& vbo = data.device->GetDynamicVBO();
    if (vbo.AcquireChunk(kImmediateVertexSize, kImmediateVerticesPerChunk, 0, data.topology, &data.chunk))
        data.writePtr = static_cast<uint8_t*>(data.chunk.vertexPtr);
    else
        data.writePtr = nullptr;
    data.vertexCount = 0;
}

void WriteImmediateVertex(ImmediateModeData& data, const ImmediateVertex& vertex)
{
    std::memcpy(data.writePtr, &vertex, sizeof(vertex));
    data.writePtr += sizeof(vertex);
    ++data.vertexCount;
}
} // namespace

ImmediateModeData::ImmediateModeData(GfxDevice& owner) noexcept
    : device(&owner), channelMask(kImmediateDefaultChannels),
      vertexFormat(VertexFormatCache::GetVertexFormat(GetImmediateVertexLayout())), writePtr(nullptr),
      chunk(), current(), saved(), topology(kPrimitiveTriangles), vertexCount(0), skipProgramCheck(false)
{
    ResetCurrentVertex();
    saved = current;
}

void ImmediateModeData::ResetCurrentVertex() noexcept
{
    current.position = Vector3f(0.f, 0.f, 0.f);
    current.normal = Vector3f(0.f, 0.f, 0.f);
    current.color = ColorRGBAf(1.f, 1.f, 1.f, 1.f);
    for (Vector3f& texCoord : current.texCoords)
        texCoord = Vector3f(0.f, 0.f, 0.f);
}

const VertexChannelLayout& GetImmediateVertexLayout() noexcept
{
    static const VertexChannelLayout layout = MakeImmediateVertexLayout();
    return layout;
}

uint32_t GetImmediatePrimitiveCount(GfxPrimitiveType topology, uint32_t n) noexcept
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads:
        return n / 4;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n >= 1 ? n - 1 : 0;
    case kPrimitivePoints:
        return n;
    default:
        return 0;
    }
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType topology, uint32_t channelMask) noexcept
{
    ImmediateModeData& data = *m_ImmediateMode;
    if (data.writePtr != nullptr)
        return;
    data.channelMask = channelMask == 0xffffffffu ? uint32_t(kImmediateDefaultChannels) : channelMask;
    data.topology = topology;
    data.skipProgramCheck = false;
    MapImmediateChunk(data);
    data.ResetCurrentVertex();
}

void GfxDevice::ImmediateVertex(float x, float y, float z) noexcept
{
    ImmediateModeData& data = *m_ImmediateMode;
    if (data.writePtr == nullptr)
        return;
    data.current.position = Vector3f(x, y, z);
    WriteImmediateVertex(data, data.current);
    const bool strip = data.topology == kPrimitiveTriangleStrip;
    if (data.vertexCount == kImmediateVerticesPerChunk - 1 && strip)
        data.saved = data.current;
    if (data.vertexCount != kImmediateVerticesPerChunk)
        return;

    // The chunk is full: draw it and go on in a new one, carrying the vertices a strip shares with
    // the next piece (its last edge; the last vertex of a line strip) so no segment goes missing.
    GfxDevice::ImmediateEnd();
    MapImmediateChunk(data);
    if (data.writePtr == nullptr)
        return;
    if (strip)
    {
        WriteImmediateVertex(data, data.saved);
        WriteImmediateVertex(data, data.current);
    }
    else if (data.topology == kPrimitiveLineStrip)
        WriteImmediateVertex(data, data.current);
}

void GfxDevice::ImmediateNormal(float x, float y, float z) noexcept
{
    m_ImmediateMode->current.normal = Vector3f(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a) noexcept
{
    m_ImmediateMode->current.color = ColorRGBAf(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z) noexcept
{
    for (Vector3f& texCoord : m_ImmediateMode->current.texCoords)
        texCoord = Vector3f(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z) noexcept
{
    if (unsigned(unit) > 3)
        return;
    m_ImmediateMode->current.texCoords[unit] = Vector3f(x, y, z);
}

void GfxDevice::ImmediateEnd() noexcept
{
    ImmediateModeData& data = *m_ImmediateMode;
    if (data.writePtr == nullptr)
        return;
    const uint32_t primitives = GetImmediatePrimitiveCount(data.topology, data.vertexCount);
    const bool programBound = data.skipProgramCheck || IsShaderActive(kShaderVertex);
    if (!programBound)
        ErrorString("GL.End requires material.SetPass before!");
    VertexDeclaration* declaration =
        data.vertexFormat != nullptr
            ? data.vertexFormat->GetVertexDeclaration(*this, data.channelMask, nullptr, false)
            : nullptr;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.CommitChunk(data.chunk, data.vertexCount, 0);
    if (primitives > 0 && programBound)
        vbo.RenderChunk(data.chunk, data.channelMask, kImmediateDefaultChannels, declaration, nullptr, 0);
    ResetImmediateChunk(data);
}
