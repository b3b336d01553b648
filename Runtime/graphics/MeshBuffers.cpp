#include "Runtime/graphics/MeshBuffers.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/graphics/DynamicVBO.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/SharedMeshData.h"
#include "Runtime/graphics/SharedMeshRenderingData.h"
#include "Runtime/graphics/VertexFormat.h"

bool GetMeshBuffersForChannels(const MeshRenderingData& data, uint32_t channelMask, MeshBuffers& out) noexcept
{
    out = MeshBuffers();
    const SharedMeshData* mesh = data.sharedMeshData;
    if (mesh == nullptr || data.vertexBuffer == nullptr || data.indexBuffer == nullptr || !IsGfxDevice())
        return false;
    out.indexBuffer = data.indexBuffer;
    out.streams[0].buffer = data.vertexBuffer;
    out.streams[0].stride = mesh->vertexData.GetStream(0).stride;
    out.streamCount = 1;
    out.layout = mesh->vertexData.GetChannels();
    const VertexFormat* format = VertexFormatCache::GetVertexFormat(mesh->vertexData.GetChannels());
    if (format == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    // The declaration numbers the default streams right after the mesh's own, so they are bound there.
    out.streamCount =
        AddDefaultVertexStreams(device, out.streams, out.streamCount, mesh->vertexData.GetVertexCount(),
                                channelMask, format->GetAvailableChannels());
    out.vertexDecl = format->GetVertexDeclaration(device, channelMask, nullptr, false);
    return true;
}

bool PrepareSubMeshDraw(const MeshRenderingData& data, uint32_t channelMask, uint32_t subMeshIndex,
                        MeshBuffers& outBuffers, DrawBuffersRange& outRange) noexcept
{
    const SharedMeshData* mesh = data.sharedMeshData;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return false;
    if (!GetMeshBuffersForChannels(data, channelMask, outBuffers))
        return false;
    const SubMesh& subMesh = mesh->GetSubMeshClamped(subMeshIndex);
    outRange = DrawBuffersRange();
    outRange.topology = subMesh.topology;
    outRange.firstIndexByte = subMesh.nativeFirstByte;
    outRange.indexCount = subMesh.nativeIndexCount;
    outRange.firstVertex = subMesh.firstVertex;
    outRange.vertexCount = subMesh.vertexCount;
    return true;
}

namespace
{
// The buffer set of Mesh::GetMeshBuffers from the records a mesh (or a node) holds.
bool FillMeshBuffers(const SharedMeshData& data, const SharedMeshRenderingData& rendering,
                     const SharedMeshData* additionalData, const SharedMeshRenderingData* additional,
                     const SharedGfxBuffer* replaceStream0, uint32_t shaderChannels,
                     MeshBuffers& out) noexcept
{
    out = MeshBuffers();
    const uint32_t vertexCount = data.vertexData.GetVertexCount();
    if (rendering.vertexFormat == nullptr || vertexCount == 0 || !IsGfxDevice())
        return false;
    out.indexBuffer = rendering.indexBuffer;
    out.layout = data.vertexData.GetChannels();
    for (int s = 0; s < kMaxVertexStreams && rendering.vertexStreams[s].buffer != nullptr; ++s)
        out.streams[out.streamCount++] = {rendering.vertexStreams[s].buffer,
                                          rendering.vertexStreams[s].stride};
    if (replaceStream0 != nullptr && replaceStream0->buffer != nullptr)
    {
        out.streams[0].buffer = replaceStream0->buffer;
        out.streamCount = std::max(out.streamCount, 1);
    }
    uint32_t available = rendering.vertexFormat->GetAvailableChannels();
    const VertexFormat* second = nullptr;
    if (additional != nullptr && additionalData != nullptr && additional->vertexFormat != nullptr)
    {
        const int before = out.streamCount;
        for (int s = 0; s < kMaxVertexStreams && out.streamCount < kMaxVertexStreams &&
                        additional->vertexStreams[s].buffer != nullptr;
             ++s)
            out.streams[out.streamCount++] = {additional->vertexStreams[s].buffer,
                                              additional->vertexStreams[s].stride};
        if (out.streamCount != before)
        {
            available |= additional->vertexFormat->GetAvailableChannels();
            second = additional->vertexFormat;
        }
    }
    GfxDevice& device = GetGfxDevice();
    out.streamCount =
        AddDefaultVertexStreams(device, out.streams, out.streamCount, vertexCount, shaderChannels, available);
    out.vertexDecl = rendering.vertexFormat->GetVertexDeclaration(device, shaderChannels, second, false);
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

uint32_t BufferUsage(uint8_t stateFlags) noexcept
{
    return (stateFlags & Mesh::kDynamic) != 0 ? 1u : 0u;
}

uint32_t BufferOptions(uint8_t stateFlags) noexcept
{
    return (stateFlags & Mesh::kOwnBufferOptions) != 0 ? 1u : 0u;
}
} // namespace

DrawBuffersRange GetSubMeshDrawRange(const SharedMeshData& data, uint32_t subMesh,
                                     bool stripsAsTriangles) noexcept
{
    const SubMesh& s = data.subMeshes[subMesh];
    DrawBuffersRange range;
    range.topology = s.topology;
    range.firstIndexByte = s.nativeFirstByte;
    range.indexCount = s.nativeIndexCount;
    range.firstVertex = s.firstVertex;
    range.vertexCount = s.vertexCount;
    if ((stripsAsTriangles && s.topology == kPrimitiveTriangleStrip) ||
        (!stripsAsTriangles && s.topology == kPrimitiveQuads))
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = s.firstByte;
        range.indexCount = s.indexCount;
    }
    return range;
}

void MeshRenderData::Init(const Mesh& mesh, const Mesh* additionalStreams, int32_t rendererID,
                          SharedGfxBuffer* first, SharedGfxBuffer* second) noexcept
{
    sharedMeshData = &mesh.GetSharedMeshData();
    sharedMeshData->AddRef();
    renderingData = &mesh.GetRenderingData();
    renderingData->AddRef();
    additionalSharedMeshData = nullptr;
    additionalRenderingData = nullptr;
    if (additionalStreams != nullptr)
    {
        additionalSharedMeshData = &additionalStreams->GetSharedMeshData();
        additionalSharedMeshData->AddRef();
        additionalRenderingData = &additionalStreams->GetRenderingData();
        additionalRenderingData->AddRef();
    }
    rendererInstanceID = rendererID;
    extraBuffer = first;
    secondExtraBuffer = second;
    if (first != nullptr)
        first->AddRef();
    if (second != nullptr)
        second->AddRef();
}

void MeshRenderData::Release() noexcept
{
    const ThreadSharedObject* held[] = {sharedMeshData, additionalSharedMeshData,
                                        renderingData,  additionalRenderingData,
                                        extraBuffer,    secondExtraBuffer};
    for (const ThreadSharedObject* object : held)
        if (object != nullptr)
            object->Release();
    *this = MeshRenderData();
}

bool MeshRenderData::GetMeshBuffers(uint32_t shaderChannels, MeshBuffers& destination,
                                    bool useSecondExtraBuffer) const noexcept
{
    if (sharedMeshData == nullptr || renderingData == nullptr)
    {
        destination = MeshBuffers();
        return false;
    }
    if (!FillMeshBuffers(*sharedMeshData, *renderingData, additionalSharedMeshData, additionalRenderingData,
                         extraBuffer, shaderChannels, destination))
        return false;
    if (useSecondExtraBuffer && secondExtraBuffer != nullptr && secondExtraBuffer->buffer != nullptr &&
        destination.streamCount < kMaxVertexStreams)
        destination.streams[destination.streamCount++] = {secondExtraBuffer->buffer,
                                                          destination.streams[0].stride};
    return true;
}

bool MeshRenderData::GetDrawInfo(uint32_t shaderChannels, uint32_t subMesh, MeshBuffers& destination,
                                 DrawBuffersRange& range) const noexcept
{
    if (!GetMeshBuffers(shaderChannels, destination, false) || sharedMeshData->GetSubMeshCount() == 0)
        return false;
    const uint32_t last = sharedMeshData->GetSubMeshCount() - 1;
    GfxDevice& device = GetGfxDevice();
    const bool tessellating = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
    range = GetSubMeshDrawRange(*sharedMeshData, std::min(subMesh, last), tessellating);
    return true;
}

void Mesh::UnshareRenderingData() noexcept
{
    if (m_RenderData->GetRefCount() == 1)
        return;
    // Nodes still drawing keep the old record; the buffers move on with the new one.
    SharedMeshRenderingData* fresh = NewSharedMeshRenderingData(m_RenderData->GetMemoryLabel());
    fresh->indexBuffer = m_RenderData->indexBuffer;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        fresh->vertexStreams[s] = m_RenderData->vertexStreams[s];
    fresh->vertexFormat = m_RenderData->vertexFormat;
    m_RenderData->Release();
    m_RenderData = fresh;
}

void Mesh::MarkDynamic() noexcept
{
    if ((m_StateFlags & kDynamic) != 0)
        return;
    m_StateFlags |= kDynamic;
    // Every buffer has to be made again with the dynamic usage.
    SetChannelsDirty(m_SharedData->GetChannelMask(), true);
}

void Mesh::UploadMeshData(bool markNoLongerReadable) noexcept
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCache();
    ConvertUnsupportedVertexFormats();
    if ((m_StateFlags & (kVertexDataDirty | kIndexDataDirty)) != 0)
        UploadToGfxDevice();
    // Skinning reads the CPU copy every frame.
    if (m_IsReadable || !m_SharedData->skin.empty())
        return;
    UnshareMeshData();
    if (!m_KeepVertices)
        m_SharedData->vertexData.FreeData();
    if (!m_KeepIndices)
        m_SharedData->indices.clear_dealloc();
}

void Mesh::ConvertUnsupportedVertexFormats() noexcept
{
    const VertexData& vertices = m_SharedData->vertexData;
    VertexChannelFormats formats;
    vertices.GetChannelFormats(formats);
    const bool halfUsable = GetGraphicsCaps()->hasHalfVertexAttributes;
    uint32_t convert = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        // Signed bytes are read by every OpenGL ES 2 and 3 device; only half floats can be missing.
        if (formats[c][1] == 0 || formats[c][0] != kChannelFormatFloat16 || halfUsable)
            continue;
        formats[c][0] = kChannelFormatFloat;
        if (c == kShaderChannelNormal)
            formats[c][1] = 3;
        convert |= 1u << c;
    }
    if (convert != 0)
    {
        uint32_t layout[kMaxVertexStreams];
        GetStreamLayout(layout);
        ResizeVertices(vertices.GetVertexCount(), vertices.GetChannelMask(), convert, layout, formats);
        m_StateFlags |= kVertexDataDirty;
    }
    ApplyDeviceColorOrder();
}

void Mesh::UploadToGfxDevice() noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // A cleared mesh has nothing to upload; its dirty bits bring it back after the next edit.
    if (ClearIfBoundsAbnormal())
        return;

    dynamic_array<uint16_t> triangulated(kMemTempAlloc);
    bool hasTriangulated = false;
    if ((m_StateFlags & kIndexDataDirty) != 0 && !m_SharedData->indices.empty())
    {
        bool expands = false;
        for (const SubMesh& s : m_SharedData->subMeshes)
            expands |= s.topology == kPrimitiveQuads || s.topology == kPrimitiveTriangleStrip;
        if (expands)
        {
            triangulated.assign(m_SharedData->indices.begin(), m_SharedData->indices.end());
            UnshareMeshData();
            ExpandStripAndQuadSubmeshes(m_SharedData->subMeshes.data(), m_SharedData->subMeshes.size(),
                                        triangulated);
            hasTriangulated = true;
        }
    }

    // The render thread may read the bytes after this call returns.
    const SharedMeshData* data = m_SharedData;
    data->AddRef();
    UnshareRenderingData();

    const uint32_t usage = BufferUsage(m_StateFlags);
    const uint32_t options = BufferOptions(m_StateFlags);
    if ((m_StateFlags & kVertexDataDirty) != 0)
    {
        const VertexData& vertices = data->vertexData;
        const uint32_t n = vertices.GetVertexCount();
        const bool hasBytes = vertices.GetData() != nullptr && vertices.IsLayoutInsideBlock();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = vertices.GetStream(s);
            if (stream.channelMask == 0 || n == 0)
            {
                m_RenderData->ReleaseVertexStream(s);
                continue;
            }
            // A non-readable mesh whose bytes are gone keeps what was uploaded last.
            if (!hasBytes)
                continue;
            GfxBuffer* before = m_RenderData->vertexStreams[s].buffer;
            const GfxBufferDesc desc{uint32_t(stream.stride) * n, kGfxBufferTargetVertex, usage, options};
            m_RenderData->SetVertexStream(s, desc, stream.stride, vertices.GetData() + stream.offset);
            if (m_RenderData->vertexStreams[s].buffer != before)
                device.SetBufferName(m_RenderData->vertexStreams[s].buffer, GetName());
        }
        m_RenderData->vertexFormat = VertexFormatCache::GetVertexFormat(vertices.GetChannels());
    }
    if ((m_StateFlags & kIndexDataDirty) != 0)
    {
        const dynamic_array<uint16_t>& indices = hasTriangulated ? triangulated : data->indices;
        if (indices.empty())
            m_RenderData->ReleaseIndexBuffer();
        else
        {
            const GfxBufferDesc desc{uint32_t(indices.size() * 2), kGfxBufferTargetIndex, usage, options};
            m_RenderData->SetIndexBuffer(desc, indices.data());
            device.SetBufferName(m_RenderData->indexBuffer, GetName());
        }
    }
    device.ReleaseThreadSharedObject(data);
    m_StateFlags &= uint8_t(~(kVertexDataDirty | kIndexDataDirty));
}

bool Mesh::GetMeshBuffers(MeshBuffers& destination, uint32_t shaderChannels,
                          const Mesh* additionalStreams) noexcept
{
    if ((m_IsReadable || m_KeepVertices) && (m_StateFlags & (kVertexDataDirty | kIndexDataDirty)) != 0)
        UploadToGfxDevice();
    return FillMeshBuffers(*m_SharedData, *m_RenderData,
                           additionalStreams != nullptr ? &additionalStreams->GetSharedMeshData() : nullptr,
                           additionalStreams != nullptr ? &additionalStreams->GetRenderingData() : nullptr,
                           nullptr, shaderChannels, destination);
}

DrawBuffersRange Mesh::GetSubMeshDrawInfo(uint32_t subMesh, bool stripsAsTriangles) const noexcept
{
    return GetSubMeshDrawRange(*m_SharedData, subMesh, stripsAsTriangles);
}

uint32_t Mesh::GetPrimitiveCount() const noexcept
{
    uint32_t total = 0;
    for (const SubMesh& s : m_SharedData->subMeshes)
    {
        const uint32_t n = s.nativeIndexCount;
        switch (s.topology)
        {
        case kPrimitiveTriangles:
            total += n / 3;
            break;
        // Too short a strip or line strip draws nothing rather than wrapping round.
        case kPrimitiveTriangleStrip:
            total += n >= 3 ? n - 2 : 0;
            break;
        case kPrimitiveQuads:
            total += (n / 4) * 2;
            break;
        case kPrimitiveLines:
            total += n / 2;
            break;
        case kPrimitiveLineStrip:
            total += n >= 2 ? n - 1 : 0;
            break;
        case kPrimitivePoints:
            total += n;
            break;
        default:
            break;
        }
    }
    return total;
}
