#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
class ImmediateDrawing : public gfx_test::RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        device->SetShaderActive(kShaderVertex, true);
    }

    // Vertex i sits at x = i.
    void DrawPrimitive(GfxPrimitiveType topology, int vertices)
    {
        device->ImmediateBegin(topology, 0xffffffffu);
        for (int i = 0; i < vertices; ++i)
            device->ImmediateVertex(float(i), 0.f, 0.f);
        device->ImmediateEnd();
    }

    // The vertices each released chunk held, and the x of every vertex.
    std::vector<std::vector<float>> ReleasedPositions() const
    {
        std::vector<std::vector<float>> chunks;
        for (const vemro_test::RecordedCall* call : device->CallsNamed("CommitChunk"))
        {
            std::vector<float> xs;
            for (size_t at = 0; at + sizeof(ImmediateVertex) <= call->data.size();
                 at += sizeof(ImmediateVertex))
            {
                ImmediateVertex vertex;
                std::memcpy(&vertex, call->data.data() + at, sizeof(vertex));
                xs.push_back(vertex.position.x);
            }
            EXPECT_EQ(size_t(call->args[1]), xs.size());
            chunks.push_back(xs);
        }
        return chunks;
    }
};

TEST_F(ImmediateDrawing, LongPrimitivesDrawInChunksAndStripsCarryTheirSharedVertices)
{
    struct Case
    {
        GfxPrimitiveType topology;
        size_t secondChunkVertices;
        std::vector<float> secondChunkStart; // x of its first vertices
    };
    const Case cases[] = {
        {kPrimitiveTriangles, 232, {768.f, 769.f}},
        {kPrimitiveTriangleStrip, 234, {766.f, 767.f, 768.f}},
        {kPrimitiveLineStrip, 233, {767.f, 768.f}}, // the edge from 768 to 769 is drawn
        {kPrimitiveLines, 232, {768.f, 769.f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.topology));
        device->ClearCalls();
        DrawPrimitive(c.topology, 1000);
        const auto chunks = ReleasedPositions();
        ASSERT_EQ(chunks.size(), 2u);
        EXPECT_EQ(chunks[0].size(), 768u);
        EXPECT_EQ(chunks[0].back(), 767.f);
        ASSERT_EQ(chunks[1].size(), c.secondChunkVertices);
        for (size_t i = 0; i < c.secondChunkStart.size(); ++i)
            EXPECT_EQ(chunks[1][i], c.secondChunkStart[i]);
        EXPECT_EQ(chunks[1].back(), 999.f);
        const auto draws = device->CallsNamed("RenderChunk");
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0]->args[1], 127) << "-1 asks for channels 0 to 6";
        EXPECT_EQ(draws[0]->args[2], 127);
    }
}

TEST(ImmediatePrimitiveCounts, FollowTheTopology)
{
    EXPECT_EQ(GetImmediatePrimitiveCount(kPrimitiveTriangles, 768), 256u);
    EXPECT_EQ(GetImmediatePrimitiveCount(kPrimitiveTriangles, 232), 77u);
    EXPECT_EQ(GetImmediatePrimitiveCount(kPrimitiveQuads, 6), 1u);
    EXPECT_EQ(GetImmediatePrimitiveCount(kPrimitiveTriangleStrip, 234), 232u);
    EXPECT_EQ(GetImmediatePrimitiveCount(kPrimitiveLineStrip, 1), 0u);
    EXPECT_EQ(GetImmediatePrimitiveCount(kPrimitivePoints, 5), 5u);
    EXPECT_EQ(GetImmediatePrimitiveCount(GfxPrimitiveType(9), 5), 0u);
}

TEST_F(ImmediateDrawing, AttributesGoIntoTheWrittenVerticesAndBadUnitsAreIgnored)
{
    device->ImmediateBegin(kPrimitivePoints, 1);
    device->ImmediateColor(0.5f, 0.25f, 1.f, 0.75f);
    device->ImmediateNormal(0.f, 1.f, 0.f);
    device->ImmediateTexCoordAll(1.f, 2.f, 3.f);
    device->ImmediateTexCoord(2, 7.f, 8.f, 9.f);
    device->ImmediateTexCoord(4, 0.f, 0.f, 0.f);
    device->ImmediateTexCoord(-1, 0.f, 0.f, 0.f);
    device->ImmediateVertex(4.f, 5.f, 6.f);
    device->ImmediateEnd();
    const auto releases = device->CallsNamed("CommitChunk");
    ASSERT_EQ(releases.size(), 1u);
    ImmediateVertex vertex;
    ASSERT_EQ(releases[0]->data.size(), sizeof(vertex));
    std::memcpy(&vertex, releases[0]->data.data(), sizeof(vertex));
    EXPECT_EQ(vertex.position.z, 6.f);
    EXPECT_EQ(vertex.normal.y, 1.f);
    EXPECT_EQ(vertex.color.a, 0.75f);
    EXPECT_EQ(vertex.texCoords[0].x, 1.f);
    EXPECT_EQ(vertex.texCoords[2].x, 7.f);
    EXPECT_EQ(vertex.texCoords[3].z, 3.f);
    EXPECT_EQ(device->CallsNamed("RenderChunk")[0]->args[1], 1) << "the channel mask given to begin";
}

TEST_F(ImmediateDrawing, EndWithoutAVertexProgramLogsOncePerEndAndDrawsNothing)
{
    device->SetShaderActive(kShaderVertex, false);
    LogCapture log;
    DrawPrimitive(kPrimitiveTriangles, 3);
    DrawPrimitive(kPrimitiveTriangles, 3);
    const std::string text = log.Take();
    const std::string message = "GL.End requires material.SetPass before!";
    const size_t first = text.find(message);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(message, first + 1), std::string::npos);
    EXPECT_EQ(device->CallsNamed("CommitChunk").size(), 2u);
    EXPECT_TRUE(device->CallsNamed("RenderChunk").empty());
}

TEST_F(ImmediateDrawing, ABeginWhileOpenIsIgnoredAndAMissingChunkDropsTheVertices)
{
    device->ImmediateBegin(kPrimitiveTriangles, 0xffffffffu);
    device->ImmediateVertex(1.f, 0.f, 0.f);
    device->ImmediateBegin(kPrimitiveLines, 0xffffffffu);
    device->ImmediateVertex(2.f, 0.f, 0.f);
    device->ImmediateVertex(3.f, 0.f, 0.f);
    device->ImmediateEnd();
    ASSERT_EQ(ReleasedPositions(), (std::vector<std::vector<float>>{{1.f, 2.f, 3.f}}));
    EXPECT_EQ(device->CallsNamed("AcquireChunk").size(), 1u);

    device->ClearCalls();
    device->failChunks = true;
    DrawPrimitive(kPrimitiveTriangles, 6);
    EXPECT_EQ(device->CallNames(), std::vector<std::string>{"AcquireChunk"});
}
} // namespace
