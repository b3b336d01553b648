#include "Runtime/graphics/MeshBuffers.h"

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
    if (data.additionalStream != nullptr)
    {
        out.streams[1] = *data.additionalStream;
        out.streamCount = 2;
    }
    out.vertexDecl = format->GetVertexDeclaration(GetGfxDevice(), channelMask, nullptr, 0);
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
