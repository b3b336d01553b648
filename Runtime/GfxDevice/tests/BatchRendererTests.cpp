#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"

namespace
{
using gfx_test::MakeTestMesh;
using gfx_test::MeshNode;
using gfx_test::SequentialIndices;
using gfx_test::TestMesh;
using gfx_test::TriangleSubMesh;

std::vector<uint32_t> gSingleDraws;

void RecordSingleDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
{
    gSingleDraws.push_back(nodeIndex);
}

constexpr uint32_t kThreeChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
constexpr uint32_t kFourChannels = kThreeChannels | (1u << kShaderChannelColor);

class Batching : public gfx_test::RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        gSingleDraws.clear();
    }

    // A node of a mesh of its own: vertexCount vertices, as many sequential indices.
    uint32_t AddMeshNode(uint32_t vertexCount, uint32_t channels,
                         GfxPrimitiveType topology = kPrimitiveTriangles, int32_t transformType = 0,
                         float x = 0.f)
    {
        meshes.push_back(MakeTestMesh(*device, vertexCount, channels,
                                      {TriangleSubMesh(0, vertexCount, 0, vertexCount, topology)},
                                      SequentialIndices(vertexCount, vertexCount)));
        Matrix4x4f world;
        world.SetTranslate(Vector3f(x, 0.f, 0.f));
        RenderNode node = MeshNode(meshes.back()->rendering, world);
        node.transformType = transformType;
        node.drawCallback = &RecordSingleDraw;
        return queue.Add(node);
    }

    void Draw(uint32_t channelMask)
    {
        std::vector<RenderNodeItem> items;
        for (uint32_t i = 0; i < queue.GetCount(); ++i)
            items.push_back(RenderNodeItem{i, 0});
        BatchRenderingRun run;
        run.items = items.data();
        run.count = uint32_t(items.size());
        RenderNodesWithBatching(queue, run, channelMask);
        device->EndGeometryJobFrame();
    }

    std::vector<std::unique_ptr<TestMesh>> meshes;
    RenderNodeQueue queue;
};

TEST_F(Batching, DecidesDynamicBatchesAndSingleDrawsItemByItem)
{
    struct MeshSpec
    {
        uint32_t vertices;
        GfxPrimitiveType topology;
        int32_t transformType;
    };
    struct Case
    {
        const char* name;
        std::vector<MeshSpec> meshes;
        uint32_t channelMask;
        size_t chunkDraws;
        std::vector<uint32_t> singles;
        int64_t batchedVertices; // of the first chunk draw
    };
    const MeshSpec small{300, kPrimitiveTriangles, 0};
    const MeshSpec large{301, kPrimitiveTriangles, 0};
    const MeshSpec mirrored{300, kPrimitiveTriangles, kOddNegativeScaleTransform};
    const MeshSpec lineStrip{300, kPrimitiveLineStrip, 0};
    const Case cases[] = {
        {"two small meshes of three channels", {small, small}, kThreeChannels, 1, {}, 600},
        {"a mesh of 301 vertices", {large, large}, kThreeChannels, 0, {0, 1}, 0},
        {"four channels of 300 vertices", {small, small}, kFourChannels, 0, {0, 1}, 0},
        {"an eligible mesh before an ineligible one", {small, large}, kThreeChannels, 0, {0, 1}, 0},
        {"a mirrored node", {small, mirrored, small}, kThreeChannels, 0, {0, 1, 2}, 0},
        {"line strips", {lineStrip, lineStrip}, kThreeChannels, 0, {0, 1}, 0},
        {"a run of three", {small, small, small}, kThreeChannels, 1, {}, 900},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        meshes.clear();
        queue.Clear();
        gSingleDraws.clear();
        device->ClearCalls();
        for (const MeshSpec& spec : c.meshes)
            AddMeshNode(spec.vertices, kThreeChannels | (c.channelMask & kFourChannels), spec.topology,
                        spec.transformType);
        Draw(c.channelMask);
        const auto draws = device->CallsNamed("RenderChunk");
        EXPECT_EQ(draws.size(), c.chunkDraws);
        EXPECT_EQ(gSingleDraws, c.singles);
        if (!draws.empty())
        {
            ASSERT_EQ(draws[0]->args.size(), 10u);
            EXPECT_EQ(draws[0]->args[7], c.batchedVertices);
            EXPECT_EQ(draws[0]->args[9], c.batchedVertices) << "one index per vertex in these meshes";
        }
    }
}

TEST_F(Batching, DynamicBatchesWriteWorldSpaceVerticesAndRebasedIndices)
{
    AddMeshNode(3, kThreeChannels, kPrimitiveTriangles, 0, 100.f);
    AddMeshNode(3, kThreeChannels, kPrimitiveTriangles, 0, 200.f);
    Draw(kThreeChannels);
    const auto draws = device->CallsNamed("RenderChunk");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->args[1], int64_t(kThreeChannels));
    EXPECT_EQ(draws[0]->args[5], 32) << "position, normal, two texture coordinates";
    const auto releases = device->CallsNamed("CommitChunk");
    ASSERT_EQ(releases.size(), 1u);
    ASSERT_EQ(releases[0]->data.size(), 6u * 32 + 6 * 2);
    const uint8_t* bytes = releases[0]->data.data();
    float vertex[8];
    std::memcpy(vertex, bytes + 4 * 32, sizeof(vertex)); // second mesh, vertex 1
    EXPECT_EQ(vertex[0], 201.f);
    EXPECT_EQ(vertex[3], 1.75f) << "normals are not moved";
    EXPECT_EQ(vertex[6], 2.5f) << "texture coordinates are copied";
    uint16_t indices[6];
    std::memcpy(indices, bytes + 6 * 32, sizeof(indices));
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(Batching, ABatchWithoutAMappedChunkIsNotDrawn)
{
    AddMeshNode(3, kThreeChannels);
    AddMeshNode(3, kThreeChannels);
    device->failChunks = true;
    Draw(kThreeChannels);
    EXPECT_TRUE(device->CallsNamed("RenderChunk").empty());
    EXPECT_TRUE(gSingleDraws.empty());
}

class StaticBatching : public Batching
{
protected:
    // One combined mesh, three nodes of one static batch over its sub-meshes.
    void DrawStaticRun(const std::vector<SubMesh>& subMeshes)
    {
        combined = MakeTestMesh(*device, 12, kThreeChannels, subMeshes, SequentialIndices(16, 12));
        for (uint32_t i = 0; i < subMeshes.size(); ++i)
        {
            RenderNode node = MeshNode(combined->rendering);
            node.staticBatched = true;
            node.staticBatchIndex = 5;
            node.drawCallback = &RecordSingleDraw;
            queue.Add(node);
        }
        std::vector<RenderNodeItem> items;
        for (uint32_t i = 0; i < subMeshes.size(); ++i)
            items.push_back(RenderNodeItem{i, int32_t(i)});
        BatchRenderingRun run;
        run.items = items.data();
        run.count = uint32_t(items.size());
        RenderNodesWithBatching(queue, run, kThreeChannels);
    }

    // The ranges of the one DrawBuffers call: (topology, first index byte, index count, first vertex, vertex
    // count).
    std::vector<std::vector<int64_t>> DrawnRanges()
    {
        const auto draws = device->CallsNamed("DrawBuffers");
        EXPECT_EQ(draws.size(), 1u);
        std::vector<std::vector<int64_t>> ranges;
        if (draws.empty())
            return ranges;
        const std::vector<int64_t>& args = draws[0]->args;
        for (int64_t r = 0; r < args[4]; ++r)
        {
            const int64_t* range = &args[5 + 8 * r];
            ranges.push_back({range[0], range[1], range[2], range[4], range[5]});
        }
        return ranges;
    }

    std::unique_ptr<TestMesh> combined;
};

TEST_F(StaticBatching, ContiguousRangesMergeAndAGapStartsANewRange)
{
    DrawStaticRun({TriangleSubMesh(0, 3, 0, 3), TriangleSubMesh(3, 3, 3, 3), TriangleSubMesh(6, 3, 6, 3)});
    EXPECT_EQ(DrawnRanges(), (std::vector<std::vector<int64_t>>{{kPrimitiveTriangles, 0, 9, 0, 9}}));
    const auto modes = device->CallsNamed("SetBatchingMode");
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0]->args[0], 1);
    EXPECT_EQ(modes[1]->args[0], 0);

    device->ClearCalls();
    queue.Clear();
    DrawStaticRun({TriangleSubMesh(0, 3, 0, 3), TriangleSubMesh(3, 3, 3, 3), TriangleSubMesh(9, 3, 9, 3)});
    EXPECT_EQ(DrawnRanges(), (std::vector<std::vector<int64_t>>{{kPrimitiveTriangles, 0, 6, 0, 6},
                                                                {kPrimitiveTriangles, 18, 3, 9, 3}}));
    EXPECT_TRUE(gSingleDraws.empty());
}

// Quads draw through their triangle ranges; a substituted range is never extended by the next
// sub-mesh's native count, which would name indices of the wrong kind.
TEST_F(StaticBatching, SubstitutedQuadRangesStayApart)
{
    SubMesh first = TriangleSubMesh(0, 4, 0, 4, kPrimitiveQuads);
    first.firstByte = 16;
    first.indexCount = 6;
    SubMesh second = TriangleSubMesh(4, 4, 4, 4, kPrimitiveQuads);
    second.firstByte = 28;
    second.indexCount = 6;
    DrawStaticRun({first, second});
    EXPECT_EQ(DrawnRanges(), (std::vector<std::vector<int64_t>>{{kPrimitiveTriangles, 16, 6, 0, 4},
                                                                {kPrimitiveTriangles, 28, 6, 4, 4}}));
}

TEST(BatchingRules, FillTextureCoordinateGapsAndLimitBatchableMeshes)
{
    struct Case
    {
        uint32_t in;
        uint32_t out;
    };
    for (const Case& c :
         {Case{0b0010101u, 0b0011101u}, Case{0b0101001u, 0b0111001u}, Case{0b11u, 0b11u}, Case{0x84u, 0x84u}})
        EXPECT_EQ(FillTexCoordChannelGaps(c.in), c.out) << c.in;

    SharedMeshData* mesh =
        new (VEMRO_MALLOC(kMemVertexData, sizeof(SharedMeshData))) SharedMeshData(kMemVertexData);
    EXPECT_FALSE(CanDynamicBatchMesh(*mesh, 1, 10)) << "no CPU vertex data";
    mesh->vertexData.Resize(1, 0x1u, 0, kDefaultStreamLayout, kDefaultChannelFormats);
    EXPECT_TRUE(CanDynamicBatchMesh(*mesh, kThreeChannels, 300));
    EXPECT_FALSE(CanDynamicBatchMesh(*mesh, kThreeChannels, 301));
    EXPECT_FALSE(CanDynamicBatchMesh(*mesh, kFourChannels, 300));
    mesh->allowBatching = false;
    EXPECT_FALSE(CanDynamicBatchMesh(*mesh, 1, 10));
    mesh->Release();
}
} // namespace
