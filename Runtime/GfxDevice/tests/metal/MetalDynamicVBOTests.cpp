// The Metal dynamic vertex buffer over a pool the test owns: where a chunk's data lands in its pool
// chunk decides the first or base vertex of its draw, chunks without indices draw without an index
// buffer, and records live for one frame.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalDynamicVBO.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
struct DrawCall
{
    bool indexed;
    std::vector<DrawBuffersRange> ranges;
    mtl::Buffer* vertexBuffer;
};

class DrawCapturingDevice : public vemro_test::RecordingGfxDevice
{
public:
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration*,
                     uint32_t) noexcept override
    {
        auto* vertices = streamCount > 0 ? static_cast<BufferMetal*>(streams[0].buffer) : nullptr;
        draws.push_back(DrawCall{indexBuffer != nullptr,
                                 std::vector<DrawBuffersRange>(ranges, ranges + rangeCount),
                                 vertices != nullptr ? vertices->Range().buffer.get() : nullptr});
    }
    std::vector<DrawCall> draws;
};

class MetalDynamicVBOTest : public ::testing::Test
{
protected:
    // Fills one chunk of `vertices` vertices (and `indices` indices) placed after `padding` bytes of
    // the pool's current chunk, and draws it.
    DynamicChunkRef DrawChunk(uint32_t padding, uint32_t vertices, uint32_t indices,
                              const ChunkDrawRange* ranges = nullptr, int rangeCount = 0)
    {
        if (padding != 0)
            m_Pool.Allocate(padding, nullptr, 0);
        DynamicChunkRef handle;
        EXPECT_TRUE(m_VBO.AcquireChunk(kStride, vertices, indices, kPrimitiveTriangles, &handle));
        m_VBO.CommitChunk(handle, vertices, indices);
        m_VBO.RenderChunk(handle, 1, 1, nullptr, ranges, rangeCount);
        return handle;
    }

    static constexpr uint32_t kStride = 32;
    mtl::Device m_MetalDevice;
    MetalFrameCounters m_Counters;
    MetalScratchBuffer m_Pool{m_MetalDevice, m_Counters, nullptr, kMetalScratchShared, 0x400000, 16, 4};
    DrawCapturingDevice m_Device;
    MetalDynamicVBO m_VBO{m_Device, m_Pool, m_Counters};
};

TEST_F(MetalDynamicVBOTest, TheChunksPlaceInThePoolGivesItsFirstOrBaseVertex)
{
    DrawChunk(3200, 3, 0);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_FALSE(m_Device.draws[0].indexed);
    EXPECT_EQ(m_Device.draws[0].ranges[0].firstVertex, 100u);
    EXPECT_EQ(m_Device.draws[0].ranges[0].vertexCount, 3u);

    // The first chunk took bytes 3200 to 3296; the next starts 4 vertices on, at 3328 = 104 strides.
    DrawChunk(0, 3, 3);
    ASSERT_EQ(m_Device.draws.size(), 2u);
    const DrawBuffersRange& indexed = m_Device.draws[1].ranges[0];
    EXPECT_TRUE(m_Device.draws[1].indexed);
    EXPECT_EQ(indexed.baseVertex, 103u);
    EXPECT_EQ(indexed.firstVertex, 0u);
    EXPECT_EQ(indexed.firstIndexByte % kStride, 0u) << "index data is aligned to the vertex stride";
    EXPECT_EQ(indexed.firstIndexByte, 3296u + 3 * kStride);
}

TEST_F(MetalDynamicVBOTest, ASubRangesOwnFirstVertexCountsFromTheChunksFirstVertex)
{
    const ChunkDrawRange ranges[] = {{kStride, 2, 4, 0, 0}};
    DrawChunk(3200, 8, 0, ranges, 1);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_EQ(m_Device.draws[0].ranges[0].firstVertex, 102u);
}

TEST_F(MetalDynamicVBOTest, RecordsLiveForOneFrame)
{
    m_VBO.StartFrame(0);
    DynamicChunkRef handle;
    ASSERT_TRUE(m_VBO.AcquireChunk(kStride, 3, 0, kPrimitiveTriangles, &handle));
    m_VBO.CommitChunk(handle, 3, 0);
    ASSERT_NE(m_VBO.FindRecord(handle), nullptr);
    m_VBO.StartFrame(1);
    EXPECT_EQ(m_VBO.FindRecord(handle), nullptr);
    m_VBO.RenderChunk(handle, 1, 1, nullptr, nullptr, 0);
    EXPECT_TRUE(m_Device.draws.empty()) << "a handle of an ended frame draws nothing";
}

TEST_F(MetalDynamicVBOTest, AChunkThePoolCannotServeIsNotDrawn)
{
    m_MetalDevice.setMaxBufferLength(0x400000);
    DynamicChunkRef handle;
    EXPECT_FALSE(m_VBO.AcquireChunk(kStride, 0x400000 / kStride + 1, 0, kPrimitiveTriangles, &handle));
    m_VBO.RenderChunk(handle, 1, 1, nullptr, nullptr, 0);
    EXPECT_TRUE(m_Device.draws.empty());
}
} // namespace
