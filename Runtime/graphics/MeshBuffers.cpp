#include "Runtime/graphics/MeshBuffers.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/SharedMeshData.h"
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
    if (data.additionalStream != nullptr && out.streamCount < kMaxVertexStreams)
        out.streams[out.streamCount++] = *data.additionalStream;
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
