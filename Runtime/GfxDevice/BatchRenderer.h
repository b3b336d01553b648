#pragma once
// Drawing runs of render nodes with as few draw calls as possible: items whose meshes were
// combined ahead of time draw as one static batch with merged index ranges; small meshes are
// transformed to world space on the job workers into one dynamic-buffer chunk and drawn together;
// everything else is drawn singly through its node's callback. The decision is made item by item
// in run order, on the thread that issues graphics commands; only the vertex transforms run on
// the workers, each job writing its own part of the mapped chunk.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/graphics/MeshBuffers.h"
#include "Runtime/graphics/VertexTransformer.h"
#include "Runtime/lighting/RenderNodeQueue.h"

class GfxDevice;
class InstancingLayout;
class SharedMeshData;
struct SubMesh;

enum
{
    kStaticBatchMaxIndices = 49152,       // 0xc000, counting 3 extra per merged strip
    kDynamicBatchMaxVertices = 300,       // per mesh
    kDynamicBatchMaxVertexChannels = 900, // per mesh: vertices x channels
    kDynamicBatchMaxIndices = 32000,      // per draw (and the first mesh stays below it)
    kDynamicBatchMaxDrawVertices = 65536, // per draw, exclusive
    kDynamicBatchMeshesPerJob = 64,
    kDynamicBatchMinJobVertices = 4000,
    kDynamicBatchJobsPerDraw = 88,
};

// An instanced run: the layout of the pass and the channels of its draws.
struct InstancingDrawArgs
{
    const InstancingLayout* layout = nullptr;
    uint32_t channelMask = 0;
};

// A run of items drawn with one shader pass.
struct BatchRenderingRun
{
    const RenderNodeItem* items = nullptr;
    uint32_t count = 0;
    bool allowDynamicBatching = true;
    const InstancingDrawArgs* instancing = nullptr; // the whole run is instanced when set
};

// Draws a run (the renderers' multi-node draw callback).
void RenderNodesWithBatching(const RenderNodeQueue& queue, const BatchRenderingRun& run,
                             uint32_t channelMask) noexcept;

// The entry points of a mesh renderer's node (custom data MeshRenderData): one sub-mesh of one
// node with the pass already applied, and a list of nodes with batching.
void DrawMeshRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask,
                        int32_t subMeshIndex) noexcept;
void DrawMeshRenderNodes(const RenderNodeQueue& queue, const RenderNodeItem* items, uint32_t count,
                         uint32_t channelMask) noexcept;

// One DrawBuffers call over the items' sub-meshes of one combined mesh.
void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& worldMatrix, const SharedMeshData& mesh,
                     const MeshBuffers& buffers, const RenderNodeQueue& queue, const RenderNodeItem* items,
                     uint32_t count, uint32_t channelMask) noexcept;

// Transforms the items' meshes on the job workers into dynamic-buffer chunks and draws them.
void DrawDynamicBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeItem* items,
                      uint32_t count, uint32_t channelMask, uint32_t meshChannels,
                      GfxPrimitiveType topology) noexcept;

// Whether a mesh may be dynamically batched for a channel mask: at most 300 vertices, CPU data,
// at most 900 vertices x channels, and its own batching flag.
bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount) noexcept;

// Fills the gaps between the lowest and highest texture-coordinate bits (2 to 6) of a mask.
uint32_t FillTexCoordChannelGaps(uint32_t channelMask) noexcept;

// Copies count indices re-based by baseVertex - firstVertex (16-bit). With stitching, a strip
// joined to earlier ones gets two degenerate indices first, and an odd count repeats its last
// index to keep the winding. Returns the indices written.
uint32_t CopyBatchIndices(uint16_t* destination, const uint16_t* source, uint32_t sourceOffset,
                          uint32_t count, uint32_t firstVertex, uint32_t baseVertex,
                          bool stitchStrips) noexcept;

// Transforms a mesh's vertices into the layout of channelMask (see TransformMeshVertices).
uint32_t TransformBatchVertices(void* destination, const Matrix4x4f& worldMatrix,
                                const VertexSourceRecord& source, uint32_t firstVertex, uint32_t vertexCount,
                                uint32_t channelMask, uint32_t meshFlags, uint32_t extra) noexcept;

// A vertex source record of a mesh, carrying value as its last field.
void FillVertexSourceRecord(const SharedMeshData& mesh, VertexSourceRecord& outRecord,
                            uint32_t value) noexcept;

// Quads to triangles: each group a, b, c, d becomes a, b, c, a, c, d. Returns the indices written.
uint32_t ConvertQuadIndicesToTriangles(const uint16_t* quads, uint32_t count, uint16_t* triangles) noexcept;
