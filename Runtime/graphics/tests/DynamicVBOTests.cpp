// The generic dynamic VBO on the recording device: where chunks land in the persistent buffers,
// how quads and strips become triangles, and which handles a commit or a draw ignores.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/graphics/GenericDynamicVBO.h"
#include "Runtime/graphics/SharedMeshData.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
using vemro_test::RecordedCall;
using vemro_test::RecordingBuffer;
using vemro_test::RecordingGfxDevice;

struct DynamicVBOFixture : testing::Test
{
    // Handles are counted on the main side: every case starts a fresh main frame.
    void StartNewFrame(GenericDynamicVBO& vbo) { vbo.StartFrame(DynamicVBO::AdvanceMainFrame()); }

    std::vector<int64_t> CreatedSizes() const
    {
        std::vector<int64_t> sizes;
        for (const RecordedCall* call : device.CallsNamed("CreateBuffer"))
            sizes.push_back(call->args[1]);
        return sizes;
    }

    RecordingGfxDevice device;
};

TEST_F(DynamicVBOFixture, PackedBuffersRoundUpAlignToTheStrideAndMoveOnAtTheEnd)
{
    GenericDynamicVBO vbo(device, 2, 1048576, 65536);
    StartNewFrame(vbo);
    DynamicChunkRef big;
    ASSERT_TRUE(vbo.AcquireChunk(24, 125000, 0, kPrimitiveTriangles, &big)); // 3,000,000 bytes
    vbo.CommitChunk(big, 10, 0);
    EXPECT_EQ(CreatedSizes(), (std::vector<int64_t>{4194304}));
    EXPECT_EQ(device.CallsNamed("CreateBuffer")[0]->args[3], 2) << "usage is the VBO's mode";

    DynamicChunkRef second;
    ASSERT_TRUE(vbo.AcquireChunk(36, 4, 0, kPrimitiveTriangles, &second));
    vbo.CommitChunk(second, 4, 0);
    GfxBuffer *vb = nullptr, *ib = nullptr;
    uint32_t vOffset = 0, iOffset = 0;
    ASSERT_TRUE(vbo.GetChunkPlacement(second, vb, vOffset, ib, iOffset));
    EXPECT_EQ(vOffset, 252u) << "the first multiple of 36 after 240 bytes";
    EXPECT_EQ(ib, nullptr);

    // What is left of the 4 MiB buffer exactly: the chunk would end at its end, so it goes on.
    const uint32_t left = 4194304 - 252 - 144;
    DynamicChunkRef exact;
    ASSERT_TRUE(vbo.AcquireChunk(4, left / 4, 0, kPrimitiveTriangles, &exact));
    vbo.CommitChunk(exact, left / 4, 0);
    ASSERT_TRUE(vbo.GetChunkPlacement(exact, vb, vOffset, ib, iOffset));
    EXPECT_EQ(vOffset, 0u);
    EXPECT_EQ(vbo.GetVertexBuffers().size(), 2u);
    EXPECT_EQ(vb, vbo.GetVertexBuffers()[1]);

    // Buffers persist: the next frame writes into the first one again without creating any.
    StartNewFrame(vbo);
    const size_t created = CreatedSizes().size();
    DynamicChunkRef again;
    ASSERT_TRUE(vbo.AcquireChunk(24, 1000, 0, kPrimitiveTriangles, &again));
    vbo.CommitChunk(again, 1000, 0);
    EXPECT_EQ(CreatedSizes().size(), created);
}

TEST_F(DynamicVBOFixture, OneBufferPerChunkHasExactlyTheChunksSize)
{
    GenericDynamicVBO vbo(device, 1, 0, 0);
    StartNewFrame(vbo);
    DynamicChunkRef a, b;
    ASSERT_TRUE(vbo.AcquireChunk(12, 10, 6, kPrimitiveTriangles, &a));
    vbo.CommitChunk(a, 10, 6);
    ASSERT_TRUE(vbo.AcquireChunk(12, 3, 0, kPrimitiveTriangles, &b));
    vbo.CommitChunk(b, 3, 0);
    EXPECT_EQ(CreatedSizes(), (std::vector<int64_t>{120, 12, 36}));

    // The next frame's first chunk lands in an entry that holds a buffer of another size: replaced.
    StartNewFrame(vbo);
    const size_t deletedBefore = device.CallsNamed("DeleteBuffer").size();
    DynamicChunkRef c;
    ASSERT_TRUE(vbo.AcquireChunk(12, 5, 0, kPrimitiveTriangles, &c));
    vbo.CommitChunk(c, 5, 0);
    EXPECT_EQ(CreatedSizes().back(), 60);
    EXPECT_EQ(device.CallsNamed("DeleteBuffer").size(), deletedBefore + 1);
}

struct QuadCase
{
    const char* name;
    uint32_t vertices;
    std::vector<uint16_t> indices; // empty: a chunk without indices
    std::vector<uint16_t> drawn;   // indices the draw reads; empty: nothing is drawn
};

TEST_F(DynamicVBOFixture, QuadChunksDrawAsTrianglePairs)
{
    const QuadCase cases[] = {
        {"eight vertices", 8, {}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"indexed quad", 4, {3, 2, 1, 0}, {3, 2, 1, 3, 1, 0}},
        {"indexed with a partial quad", 4, {0, 1, 2, 3, 0, 1}, {0, 1, 2, 0, 2, 3}},
        {"three vertices", 3, {}, {}},
    };
    GenericDynamicVBO vbo(device, 2, 1024, 1024);
    for (const QuadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartNewFrame(vbo);
        device.ClearCalls();
        DynamicChunkRef chunk;
        ASSERT_TRUE(vbo.AcquireChunk(12, c.vertices, uint32_t(c.indices.size()), kPrimitiveQuads, &chunk));
        if (!c.indices.empty())
            std::memcpy(chunk.indexPtr, c.indices.data(), c.indices.size() * 2);
        vbo.CommitChunk(chunk, c.vertices, uint32_t(c.indices.size()));
        vbo.RenderChunk(chunk, 1, 1, nullptr, nullptr, 0);
        const auto draws = device.CallsNamed("DrawBuffers");
        if (c.drawn.empty())
        {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->args[5], kPrimitiveTriangles);
        EXPECT_EQ(draws[0]->args[7], int64_t(c.drawn.size()));
        GfxBuffer *vb = nullptr, *ib = nullptr;
        uint32_t vOffset = 0, iOffset = 0;
        ASSERT_TRUE(vbo.GetChunkPlacement(chunk, vb, vOffset, ib, iOffset));
        ASSERT_NE(ib, nullptr);
        std::vector<uint16_t> written(c.drawn.size());
        std::memcpy(written.data(), static_cast<RecordingBuffer*>(ib)->bytes.data() + iOffset,
                    written.size() * 2);
        EXPECT_EQ(written, c.drawn);
    }
}

TEST_F(DynamicVBOFixture, CommitsAndDrawsTakeOnlyWhatThisFrameAcquired)
{
    GenericDynamicVBO vbo(device, 2, 1024, 1024);
    StartNewFrame(vbo);
    DynamicChunkRef chunk;
    ASSERT_TRUE(vbo.AcquireChunk(16, 4, 6, kPrimitiveTriangles, &chunk));
    vbo.CommitChunk(chunk, 400, 600);
    const auto ends = device.CallsNamed("EndBufferWrite");
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0]->args[1], 64) << "vertex bytes cut to the 4 vertices acquired";
    EXPECT_EQ(ends[1]->args[1], 12) << "index bytes cut to the 6 indices acquired";
    vbo.RenderChunk(chunk, 1, 1, nullptr, nullptr, 0);
    ASSERT_EQ(device.CallsNamed("DrawBuffers").size(), 1u);
    EXPECT_EQ(device.CallsNamed("DrawBuffers")[0]->args[7], 6);

    // A handle of the ended frame is dead: commit and draw leave everything alone, and acquiring
    // with it gives a fresh handle of this frame.
    StartNewFrame(vbo);
    device.ClearCalls();
    vbo.CommitChunk(chunk, 4, 6);
    vbo.RenderChunk(chunk, 1, 1, nullptr, nullptr, 0);
    EXPECT_TRUE(device.calls.empty());
    const uint32_t oldTag = chunk.frameTag;
    ASSERT_TRUE(vbo.AcquireChunk(16, 4, 0, kPrimitiveTriangles, &chunk));
    EXPECT_NE(chunk.frameTag, oldTag);
    EXPECT_TRUE(vbo.IsChunkRefCurrent(chunk));

    // A never-acquired handle and a chunk committed empty draw nothing.
    vbo.CommitChunk(chunk, 0, 0);
    DynamicChunkRef never;
    vbo.CommitChunk(never, 1, 1);
    vbo.RenderChunk(never, 1, 1, nullptr, nullptr, 0);
    vbo.RenderChunk(chunk, 1, 1, nullptr, nullptr, 0);
    EXPECT_TRUE(device.CallsNamed("DrawBuffers").empty());
}

TEST_F(DynamicVBOFixture, RangesAddressTheChunksOwnPlaceInTheBuffers)
{
    GenericDynamicVBO vbo(device, 2, 4096, 4096);
    StartNewFrame(vbo);
    DynamicChunkRef first, second;
    ASSERT_TRUE(vbo.AcquireChunk(8, 5, 3, kPrimitiveTriangles, &first));
    vbo.CommitChunk(first, 5, 3);
    ASSERT_TRUE(vbo.AcquireChunk(8, 6, 6, kPrimitiveTriangles, &second));
    vbo.CommitChunk(second, 6, 6);
    device.ClearCalls();
    ChunkDrawRange ranges[70];
    for (ChunkDrawRange& range : ranges)
        range = ChunkDrawRange{8, 0, 3, 6, 3};
    vbo.RenderChunk(second, 1, 1, nullptr, ranges, 70);
    const auto draws = device.CallsNamed("DrawBuffers");
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0]->args[4], 70) << "more ranges than fit on the stack still draw";
    // The second chunk begins at vertex 5 (40 bytes) and index byte 8 (6 rounded up to the stride).
    EXPECT_EQ(draws[0]->args[5 + 8 * 69 + 1], 8 + 6);
    EXPECT_EQ(draws[0]->args[5 + 8 * 69 + 3], 5);
}

struct StripCase
{
    const char* name;
    GfxPrimitiveType topology;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> appended;
};

TEST(ExpandStripAndQuadSubmeshes, AppendsTriangleListsAndPointsTheDrawRangeAtThem)
{
    const StripCase cases[] = {
        {"degenerate start", kPrimitiveTriangleStrip, {5, 5, 6, 7}, {6, 5, 7}},
        {"plain strip", kPrimitiveTriangleStrip, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"quads", kPrimitiveQuads, {0, 1, 2, 3, 9}, {0, 1, 2, 0, 2, 3}},
        {"short strip", kPrimitiveTriangleStrip, {0, 1}, {}},
        {"triangles", kPrimitiveTriangles, {0, 1, 2}, {}},
    };
    for (const StripCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint16_t> copy(kMemTempAlloc);
        copy.push_back(42); // the submesh does not start at the beginning of the index data
        for (uint16_t index : c.indices)
            copy.push_back(index);
        SubMesh submesh;
        submesh.topology = c.topology;
        submesh.nativeFirstByte = submesh.firstByte = 2;
        submesh.nativeIndexCount = submesh.indexCount = uint32_t(c.indices.size());
        ExpandStripAndQuadSubmeshes(&submesh, 1, copy);
        const std::vector<uint16_t> appended(copy.begin() + 1 + c.indices.size(), copy.end());
        EXPECT_EQ(appended, c.appended);
        EXPECT_EQ(submesh.nativeFirstByte, 2u) << "the stored range stays";
        EXPECT_EQ(submesh.topology, c.topology);
        if (!c.appended.empty())
        {
            EXPECT_EQ(submesh.firstByte, 2 * (1 + c.indices.size()));
            EXPECT_EQ(submesh.indexCount, c.appended.size());
        }
        else
            EXPECT_EQ(submesh.firstByte, 2u);
    }
}
} // namespace
