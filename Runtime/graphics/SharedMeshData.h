#pragma once
// The CPU side of a mesh as the device core reads it: sub-meshes, one interleaved vertex stream,
// 16-bit indices, the batching flag. Shared by reference count between the mesh, the renderers
// and the jobs that batch it, so a mesh edited on the main thread never frees what a job reads.
//
// Written on the main thread while no job holds a reference beyond the mesh's own.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/graphics/VertexChannelLayout.h"
#include "Runtime/graphics/VertexData.h"
#include "Runtime/serialize/MathTransfers.h"

// One sub-mesh. The triangle range is the sub-mesh as triangles (quads and, for tessellation,
// strips are drawn through it); the native range is in the sub-mesh's own topology.
struct SubMesh
{
    uint32_t firstByte = 0;       // triangle range: first index, in bytes
    uint32_t indexCount = 0;      // triangle range: indices
    uint32_t nativeFirstByte = 0; // native range
    uint32_t nativeIndexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB = AABB::zero;

    // The stored form (version 2) holds the sub-mesh's own range and topology; version 1 had
    // "isTriStrip" in place of the topology.
    static const char* GetTypeString() noexcept { return "SubMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(2);
        transfer.Transfer(nativeFirstByte, "firstByte");
        transfer.Transfer(nativeIndexCount, "indexCount");
        if (TransferFunction::IsReading() && transfer.IsVersionAtMost(1))
        {
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
        else
        {
            int32_t stored = int32_t(topology);
            transfer.Transfer(stored, "topology");
            topology = GfxPrimitiveType(stored);
        }
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        AABBField bounds{localAABB};
        transfer.Transfer(bounds, "localAABB");
    }
};

// The bone weights of one vertex: four weights, then the four bones they name.
struct BoneInfluence
{
    float weight[4] = {};
    int32_t boneIndex[4] = {};

    static const char* GetTypeString() noexcept { return "BoneInfluence"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
};
static_assert(sizeof(BoneInfluence) == 32, "four weights, four bone indices");

class SharedMeshData : public ThreadSharedObject
{
public:
    explicit SharedMeshData(MemLabelIdentifier label) noexcept;

    dynamic_array<SubMesh> subMeshes = dynamic_array<SubMesh>(kMemVertexData);
    VertexData vertexData;
    dynamic_array<uint16_t> indices = dynamic_array<uint16_t>(kMemVertexData); // CPU copy of the index buffer
    dynamic_array<BoneInfluence> skin =
        dynamic_array<BoneInfluence>(kMemVertexData); // empty or one per vertex
    dynamic_array<Matrix4x4f> bindPose = dynamic_array<Matrix4x4f>(kMemVertexData);
    bool allowBatching = true;

    uint32_t GetChannelMask() const noexcept { return vertexData.GetChannelMask(); }
    uint32_t GetSubMeshCount() const noexcept { return uint32_t(subMeshes.size()); }
    bool HasCPUVertexData() const noexcept
    {
        return vertexData.GetData() != nullptr && vertexData.GetDataSize() != 0;
    }
    // The sub-mesh for an index; an index past the end names the last sub-mesh.
    const SubMesh& GetSubMeshClamped(uint32_t index) const noexcept
    {
        return subMeshes[index < subMeshes.size() ? index : subMeshes.size() - 1];
    }

protected:
    ~SharedMeshData() noexcept override = default;
};

// Format and dimension of each of the eight channels of a mesh ({format, dimension} per channel).
void GetMeshChannelFormats(const SharedMeshData& mesh, uint8_t outFormats[kShaderChannelCount][2]) noexcept;

// True when, for every texture-coordinate channel (bits 2 to 6) in mask, the mesh's channel format
// and dimension equal the reference.
bool HasMatchingTexCoordFormats(const SharedMeshData& mesh, uint32_t mask,
                                const uint8_t reference[kShaderChannelCount][2]) noexcept;
