#pragma once
// What the device core's tests share: the runtime they need (initialise pass, job workers), a
// recording device installed as the global device, and small mesh and render-node builders.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/MeshBuffers.h"
#include "Runtime/graphics/SharedMeshData.h"
#include "Runtime/graphics/VertexFormat.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace gfx_test
{
// The initialise pass (built-in names, caps, pools) and three job workers, for the whole run.
class GfxRuntimeEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        if (!JobQueueExists())
            CreateJobQueue("Vemro Job System", "Worker Thread", 3);
    }
    void TearDown() override
    {
        if (JobQueueExists())
            DestroyJobQueue();
        ExecuteRuntimeCleanups();
    }
};

// A recording device installed as the global device for one test.
class RecordingDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        device = std::make_unique<vemro_test::RecordingGfxDevice>();
        SetGfxDevice(device.get());
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        device.reset();
    }
    std::unique_ptr<vemro_test::RecordingGfxDevice> device;
};

// A mesh of float channels packed in channel order, with its GPU buffers on the device.
struct TestMesh
{
    SharedMeshData* data = nullptr;
    MeshRenderingData rendering;

    TestMesh() = default;
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;
    ~TestMesh()
    {
        if (data != nullptr)
            data->Release();
    }
};

// Channel dimensions of the test meshes: position 3, normal 3, colour 4 bytes, texture
// coordinates 2, tangent 4.
inline std::unique_ptr<TestMesh> MakeTestMesh(GfxDevice& device, uint32_t vertexCount, uint32_t channels,
                                              const std::vector<SubMesh>& subMeshes,
                                              const std::vector<uint16_t>& indices)
{
    auto mesh = std::make_unique<TestMesh>();
    mesh->data = new (VEMRO_MALLOC(kMemVertexData, sizeof(SharedMeshData))) SharedMeshData(kMemVertexData);
    VertexData& vertices = mesh->data->vertexData;
    vertices.Resize(vertexCount, channels, 0, kDefaultStreamLayout, kDefaultChannelFormats);
    const uint32_t offset = vertices.GetStream(0).stride;
    uint8_t* const bytes = vertices.GetData();
    // Every float of vertex v is v + 0.25 x (its place in the vertex), every colour byte v & 0xff.
    for (uint32_t v = 0; v < vertexCount; ++v)
        for (uint32_t b = 0; b < offset; b += 4)
        {
            uint8_t* at = bytes + size_t(v) * offset + b;
            const ChannelInfo& color = vertices.GetChannel(kShaderChannelColor);
            if (color.dimension != 0 && b == color.offset)
                std::memset(at, int(v & 0xff), 4);
            else
            {
                const float value = float(v) + 0.25f * float(b / 4);
                std::memcpy(at, &value, 4);
            }
        }
    for (const SubMesh& subMesh : subMeshes)
        mesh->data->subMeshes.push_back(subMesh);
    for (uint16_t index : indices)
        mesh->data->indices.push_back(index);
    GfxBufferDesc vertexDesc{uint32_t(vertices.GetDataSize()), kGfxBufferTargetVertex,
                             kGfxBufferModeImmutable};
    GfxBufferDesc indexDesc{uint32_t(indices.size() * 2), kGfxBufferTargetIndex, kGfxBufferModeImmutable};
    mesh->rendering.sharedMeshData = mesh->data;
    mesh->rendering.vertexBuffer = device.CreateBuffer(vertexDesc, vertices.GetData());
    mesh->rendering.indexBuffer = device.CreateBuffer(indexDesc, indices.data());
    return mesh;
}

// A triangle-list sub-mesh over [firstIndex, firstIndex + indexCount) and its vertex range.
inline SubMesh TriangleSubMesh(uint32_t firstIndex, uint32_t indexCount, uint32_t firstVertex,
                               uint32_t vertexCount, GfxPrimitiveType topology = kPrimitiveTriangles)
{
    SubMesh s;
    s.firstByte = firstIndex * 2;
    s.indexCount = indexCount;
    s.nativeFirstByte = firstIndex * 2;
    s.nativeIndexCount = indexCount;
    s.topology = topology;
    s.firstVertex = firstVertex;
    s.vertexCount = vertexCount;
    return s;
}

inline std::vector<uint16_t> SequentialIndices(uint32_t count, uint32_t vertexCount)
{
    std::vector<uint16_t> indices(count);
    for (uint32_t i = 0; i < count; ++i)
        indices[i] = uint16_t(i % vertexCount);
    return indices;
}

inline RenderNode MeshNode(MeshRenderingData& data, const Matrix4x4f& world = Matrix4x4f::identity)
{
    RenderNode node;
    node.worldMatrix = world;
    node.rendererType = kRendererFirstOtherMeshKind; // the kinds that carry plain rendering data
    node.rendererData = &data;
    return node;
}
} // namespace gfx_test
