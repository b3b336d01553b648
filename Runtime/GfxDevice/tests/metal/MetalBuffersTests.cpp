// The chunk pool and the buffers on it, against frame counters the test drives: chunk sizes, reuse
// only after the GPU finished a chunk's frame, the forced reuse at the maximum, trimming, retired
// chunks, and where static and dynamic buffers write.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "TestSupport/LogCapture.h"

namespace
{
constexpr uint32_t kMiB = 1024 * 1024;

class MetalScratchTest : public ::testing::Test
{
protected:
    void NextFrame() { m_Counters.frameIndex.fetch_add(1); }
    void CompleteUpTo(uint32_t frame) { m_Counters.completedFrameIndex.store(frame); }

    mtl::Device m_Device;
    MetalFrameCounters m_Counters;
    MetalRetiredChunks m_Retired{m_Counters};
};

TEST_F(MetalScratchTest, ChunkLengthIsTheMinimumOrTheNextPowerOfTwo)
{
    struct Case
    {
        uint32_t request;
        uint32_t length;
    };
    const Case cases[] = {{16, 4 * kMiB},
                          {4 * kMiB, 4 * kMiB},
                          {5 * kMiB, 8 * kMiB},
                          {8 * kMiB, 8 * kMiB},
                          {8 * kMiB + 1, 16 * kMiB}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        MetalScratchBuffer pool(m_Device, m_Counters, &m_Retired, kMetalScratchShared, 4 * kMiB, 16, 4);
        MetalBufferRange range;
        ASSERT_NE(pool.Allocate(c.request, &range, 0), nullptr);
        EXPECT_EQ(range.buffer->length(), c.length);
        EXPECT_EQ(range.buffer->label(), "ScratchBuffer0_0");
        EXPECT_EQ(range.offset, 0u);
        EXPECT_EQ(range.frameStamp, m_Counters.Frame());
    }
}

TEST_F(MetalScratchTest, RangesFollowEachOtherAlignedWithinAFrame)
{
    MetalScratchBuffer pool(m_Device, m_Counters, &m_Retired, kMetalScratchShared, 1024, 16, 4);
    MetalBufferRange first;
    MetalBufferRange second;
    ASSERT_NE(pool.Allocate(10, &first, 0), nullptr);
    ASSERT_NE(pool.Allocate(8, &second, 16), nullptr);
    EXPECT_EQ(first.buffer, second.buffer);
    EXPECT_EQ(second.offset, 16u);
    MetalBufferRange tooBig;
    EXPECT_NE(pool.Allocate(1024, &tooBig, 0), nullptr) << "a request the chunk cannot hold moves on";
    EXPECT_NE(tooBig.buffer, first.buffer);
}

TEST_F(MetalScratchTest, ChunksComeBackOnlyAfterTheirFrameCompleted)
{
    MetalScratchBuffer pool(m_Device, m_Counters, &m_Retired, kMetalScratchShared, 1024, 16, 4);
    MetalBufferRange range;
    pool.Allocate(16, &range, 0);
    const mtl::BufferPtr frameOne = range.buffer;
    NextFrame();
    pool.Allocate(16, &range, 0);
    EXPECT_NE(range.buffer, frameOne) << "the GPU may still read frame 1";
    const mtl::BufferPtr frameTwo = range.buffer;

    CompleteUpTo(2); // frame 1 is done
    NextFrame();
    pool.Allocate(16, &range, 0);
    EXPECT_EQ(range.buffer, frameOne);
    EXPECT_EQ(pool.FreeChunkCount(), 1u);
    NextFrame();
    pool.Allocate(16, &range, 0);
    EXPECT_NE(range.buffer, frameTwo) << "frame 2 has not completed";
}

TEST_F(MetalScratchTest, AFreeChunkTooSmallForTheRequestIsFreedNotLost)
{
    MetalScratchBuffer pool(m_Device, m_Counters, &m_Retired, kMetalScratchShared, 1024, 16, 4);
    pool.Allocate(16, nullptr, 0);
    NextFrame();
    CompleteUpTo(2);
    const size_t liveBefore = mtl::LiveObjectCount(mtl::ObjectKindBuffer);
    MetalBufferRange range;
    ASSERT_NE(pool.Allocate(4096, &range, 0), nullptr);
    EXPECT_EQ(range.buffer->length(), 4096u);
    EXPECT_EQ(pool.FreeChunkCount(), 0u);
    EXPECT_EQ(mtl::LiveObjectCount(mtl::ObjectKindBuffer), liveBefore)
        << "the small chunk went, the big one came";
}

TEST_F(MetalScratchTest, AtTheMaximumTheOldestChunkGetsAFreshBuffer)
{
    MetalScratchBuffer pool(m_Device, m_Counters, &m_Retired, kMetalScratchShared, 1024, 2, 1);
    MetalBufferRange range;
    std::vector<mtl::BufferPtr> buffers;
    for (int frame = 0; frame < 4; ++frame)
    {
        ASSERT_NE(pool.Allocate(16, &range, 0), nullptr);
        buffers.push_back(range.buffer);
        NextFrame();
    }
    EXPECT_EQ(std::set<mtl::BufferPtr>(buffers.begin(), buffers.end()).size(), 4u)
        << "nothing completed: every frame writes into memory the GPU does not read";
    EXPECT_EQ(pool.FreeChunkCount(), 1u) << "two chunks in all: one current, one queued";
}

TEST_F(MetalScratchTest, TrimFreesAtMostAThirdAndKeepsTheMinimum)
{
    MetalScratchBuffer pool(m_Device, m_Counters, &m_Retired, kMetalScratchShared, 1024, 16, 4);
    MetalBufferRange range;
    uint32_t updates = 0;
    for (int frame = 0; frame < 8; ++frame)
    {
        pool.Allocate(16, &range, 0);
        pool.FrameUpdate();
        ++updates;
        NextFrame();
    }
    ASSERT_EQ(pool.FreeChunkCount(), 7u);
    EXPECT_EQ(pool.TargetChunkCount(), 3u) << "one switch a frame";
    CompleteUpTo(1000);

    const auto updateUntilTrim = [&]
    {
        for (; updates < 60; ++updates)
        {
            pool.FrameUpdate();
            NextFrame();
        }
        updates = 0;
    };
    updateUntilTrim();
    EXPECT_EQ(pool.FreeChunkCount(), 5u) << "(7 - 1) / 3 = 2 freed";
    updateUntilTrim();
    EXPECT_EQ(pool.FreeChunkCount(), 4u);
    updateUntilTrim();
    EXPECT_EQ(pool.FreeChunkCount(), 4u) << "never below the minimum";
}

TEST_F(MetalScratchTest, AFailedChunkLeavesTheCallersRangeAlone)
{
    m_Device.setMaxBufferLength(2048);
    MetalScratchBuffer pool(m_Device, m_Counters, &m_Retired, kMetalScratchShared, 1024, 16, 4);
    MetalBufferRange range;
    ASSERT_NE(pool.Allocate(16, &range, 0), nullptr);
    const MetalBufferRange before = range;
    EXPECT_EQ(pool.Allocate(4096, &range, 0), nullptr);
    EXPECT_EQ(range.buffer, before.buffer);
    EXPECT_EQ(range.offset, before.offset);
}

TEST_F(MetalScratchTest, AChunkInUseOutlivesItsPoolUntilItsFrameCompleted)
{
    {
        MetalScratchBuffer pool(m_Device, m_Counters, &m_Retired, kMetalScratchBuffer, 64, 1, 1);
        pool.Allocate(16, nullptr, 0);
    }
    EXPECT_EQ(m_Retired.Count(), 1u);
    CompleteUpTo(5);
    m_Counters.frameIndex.store(9);
    m_Retired.FreeRetiredChunks(false);
    EXPECT_EQ(m_Retired.Count(), 1u) << "only every tenth frame";
    m_Counters.frameIndex.store(10);
    m_Retired.FreeRetiredChunks(false);
    EXPECT_EQ(m_Retired.Count(), 0u);
}

class BufferMetalTest : public MetalScratchTest
{
protected:
    BufferMetal Make(uint32_t size, uint32_t mode, const void* data = nullptr)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = 1;
        desc.mode = mode;
        return BufferMetal(m_Device, m_Counters, &m_Retired, desc, data);
    }
};

TEST_F(BufferMetalTest, AZeroSizeBufferWarnsAndHasOneByte)
{
    LogCapture log;
    GfxBufferDesc desc;
    BufferMetal buffer(m_Device, m_Counters, &m_Retired, desc, nullptr);
    EXPECT_NE(log.Take().find("Metal: buffer with 0 size was requested\n"), std::string::npos);
    EXPECT_EQ(buffer.Range().size, 1u);
    EXPECT_EQ(buffer.GetDesc().size, 0u);
}

TEST_F(BufferMetalTest, TwoWritesOfADynamicBufferInAFrameUseTwoRangesKeepingTheFirstsBytes)
{
    GfxBufferDesc desc;
    desc.size = 8;
    desc.mode = 1;
    BufferMetal buffer(m_Device, m_Counters, &m_Retired, desc, nullptr);
    uint8_t* first = buffer.BeginWrite(0, 8);
    ASSERT_NE(first, nullptr);
    std::memcpy(first, "ABCDEFGH", 8);
    buffer.EndWrite();
    const MetalBufferRange firstRange = buffer.Range();

    uint8_t* second = buffer.BeginWrite(4, 4);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(firstRange.buffer != buffer.Range().buffer || firstRange.offset != buffer.Range().offset);
    std::memcpy(second, "wxyz", 4);
    buffer.EndWrite();
    EXPECT_EQ(std::memcmp(buffer.Range().contents + buffer.Range().offset, "ABCDwxyz", 8), 0);
    EXPECT_EQ(std::memcmp(firstRange.contents + firstRange.offset, "ABCDEFGH", 8), 0)
        << "a draw in flight still reads the first range";
}

TEST_F(BufferMetalTest, AStaticBufferIsWrittenInPlace)
{
    GfxBufferDesc desc;
    desc.size = 4;
    BufferMetal buffer(m_Device, m_Counters, &m_Retired, desc, "abcd");
    const MetalBufferRange before = buffer.Range();
    EXPECT_EQ(std::memcmp(before.contents + before.offset, "abcd", 4), 0);
    buffer.Update("WXYZ", 0);
    EXPECT_EQ(buffer.Range().buffer, before.buffer);
    EXPECT_EQ(std::memcmp(before.contents + before.offset, "WXYZ", 4), 0);
}

TEST_F(BufferMetalTest, WritesPastTheStorageAreRefused)
{
    GfxBufferDesc desc;
    desc.size = 8;
    desc.mode = 1;
    BufferMetal buffer(m_Device, m_Counters, &m_Retired, desc, nullptr);
    struct Case
    {
        size_t offset, length;
        bool accepted;
    };
    const Case cases[] = {{0, 8, true},  {0, 0, true},  {4, 4, true},
                          {4, 5, false}, {9, 0, false}, {8, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
        EXPECT_EQ(buffer.BeginWrite(c.offset, c.length) != nullptr, c.accepted);
        buffer.EndWrite();
    }
}
} // namespace
