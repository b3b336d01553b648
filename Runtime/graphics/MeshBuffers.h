#pragma once
// What the renderer kinds other than the mesh renderer hand the device core to draw their mesh:
// the mesh's shared CPU data and its GPU buffers; and the two helpers that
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

// Fills the vertex streams (the mesh's, then the default streams the channels need), the index
// buffer and the global device's declaration for channelMask. False when the mesh has no CPU data or no GPU
// buffers.
bool GetMeshBuffersForChannels(const MeshRenderingData& data, uint32_t channelMask,
                               MeshBuffers& out) noexcept;

// The buffers and the draw range (the sub-mesh's own topology and index range) of one sub-mesh
// for a pass with the given channels; false when it cannot be drawn.
bool PrepareSubMeshDraw(const MeshRenderingData& data, uint32_t channelMask, uint32_t subMeshIndex,
                        MeshBuffers& outBuffers, DrawBuffersRange& outRange) noexcept;

class Mesh;
class SharedGfxBuffer;
class SharedMeshRenderingData;

// The custom data of a mesh render node. It holds a reference to everything it names, taken when
// the node is filled (possibly on a job thread) and dropped at the node's clean-up, so a mesh
// edited or destroyed meanwhile leaves the node drawing the snapshot it took.
struct MeshRenderData
{
    SharedMeshData* sharedMeshData = nullptr;
    SharedMeshData* additionalSharedMeshData = nullptr; // the additional-streams mesh, or null
    SharedMeshRenderingData* renderingData = nullptr;
    SharedMeshRenderingData* additionalRenderingData = nullptr;
    int32_t rendererInstanceID = 0;
    SharedGfxBuffer* extraBuffer = nullptr;       // replaces vertex stream 0 when set
    SharedGfxBuffer* secondExtraBuffer = nullptr; // one more stream, when asked for

    void Init(const Mesh& mesh, const Mesh* additionalStreams, int32_t rendererID, SharedGfxBuffer* first,
              SharedGfxBuffer* second) noexcept;
    void Release() noexcept;

    // False (and an empty destination) when the mesh has no vertex format or no vertices.
    bool GetMeshBuffers(uint32_t shaderChannels, MeshBuffers& destination,
                        bool useSecondExtraBuffer) const noexcept;
    // The buffers and the draw range of one sub-mesh (clamped to the last); strips draw from their
    // triangle copy while a tessellation stage is bound, quads always do.
    bool GetDrawInfo(uint32_t shaderChannels, uint32_t subMesh, MeshBuffers& destination,
                     DrawBuffersRange& range) const noexcept;
};

// The draw range of sub-mesh `subMesh` (not clamped): its own range and topology, or its triangle
// copy for quads (and for strips when stripsAsTriangles).
DrawBuffersRange GetSubMeshDrawRange(const SharedMeshData& data, uint32_t subMesh,
                                     bool stripsAsTriangles) noexcept;
