#pragma once
// What a renderer hands the device core to draw its mesh: the mesh's shared CPU data, its GPU
// buffers and, for mesh renderers, an optional additional vertex stream; and the two helpers that
// turn it into the buffers, declaration and draw range of one draw. Main thread (the thread that
// issues graphics commands).
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/graphics/VertexChannelLayout.h"

class SharedMeshData;

struct MeshRenderingData
{
    SharedMeshData* sharedMeshData = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    const VertexStreamSource* additionalStream = nullptr; // mesh renderers only; null when none
};

// The buffers of one draw.
struct MeshBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[kMaxVertexStreams] = {};
    int streamCount = 0;
    VertexDeclaration* vertexDecl = nullptr;
    VertexChannelLayout layout = {};
};

// Fills the vertex streams (the mesh's, the default streams the channels need, then the additional
// stream), the index buffer and the global
// device's declaration for channelMask. False when the mesh has no CPU data or no GPU buffers.
bool GetMeshBuffersForChannels(const MeshRenderingData& data, uint32_t channelMask,
                               MeshBuffers& out) noexcept;

// The buffers and the draw range (the sub-mesh's own topology and index range) of one sub-mesh
// for a pass with the given channels; false when it cannot be drawn.
bool PrepareSubMeshDraw(const MeshRenderingData& data, uint32_t channelMask, uint32_t subMeshIndex,
                        MeshBuffers& outBuffers, DrawBuffersRange& outRange) noexcept;
