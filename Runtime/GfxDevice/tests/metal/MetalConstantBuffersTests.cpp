// The per-draw constant-buffer pool on a scratch buffer of the fake device: 64-byte blocks laid out
// per stage and bind index, copied forward after each draw, moved to a new chunk when they do not
// fit, kept around an in-pass clear, and never written past a buffer's own size.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalConstantBuffers.h"
#include "TestSupport/LogCapture.h"

namespace
{
class MetalConstantBufferPoolTest : public ::testing::Test
{
protected:
    mtl::Device m_Device;
    MetalFrameCounters m_Counters;
    MetalRetiredChunks m_Retired{m_Counters};
    MetalScratchBuffer m_Scratch{m_Device, m_Counters, &m_Retired, kMetalScratchShared, 1024 * 1024, 16, 4};
};

TEST_F(MetalConstantBufferPoolTest, BuffersAreLaidOutIn64ByteStepsAndBoundWithinTheBlock)
{
    MetalConstantBufferPool pool(m_Scratch);
    pool.BeginLayout();
    pool.AddBuffer(kShaderVertex, 100, 0);
    pool.AddBuffer(kShaderFragment, 16, 3);
    pool.EndLayout();
    EXPECT_EQ(pool.BlockSize(), 192u);

    struct Case
    {
        int stage;
        int bindIndex;
        bool bound;
        uint32_t offsetInBlock;
    };
    const Case cases[] = {
        {kShaderVertex, 0, true, 0},    {kShaderFragment, 3, true, 128},
        {kShaderFragment, 0, false, 0}, {0, 3, false, 0},
        {kShaderVertex, 31, false, 0},
    };
    mtl::Buffer* first = nullptr;
    uint32_t firstOffset = 0;
    ASSERT_TRUE(pool.GetBinding(kShaderVertex, 0, first, firstOffset));
    for (const Case& c : cases)
    {
        mtl::Buffer* buffer = nullptr;
        uint32_t offset = 0;
        EXPECT_EQ(pool.GetBinding(c.stage, c.bindIndex, buffer, offset), c.bound)
            << c.stage << "/" << c.bindIndex;
        if (c.bound)
        {
            EXPECT_EQ(buffer, first);
            EXPECT_EQ(offset - firstOffset, c.offsetInBlock);
        }
    }
    size_t size = 0;
    ASSERT_NE(pool.ConstantBufferData(kShaderFragment, 3, size), nullptr);
    EXPECT_EQ(size, 16u) << "a buffer is as large as its program says, not its 64-byte step";
}

TEST_F(MetalConstantBufferPoolTest, CopiedForwardBlocksKeepTheirBytesAcrossANewChunk)
{
    MetalConstantBufferPool pool(m_Scratch);
    const uint32_t blockBytes = 100 * 1024;
    pool.BeginLayout();
    pool.AddBuffer(kShaderVertex, blockBytes, 0);
    pool.EndLayout();
    size_t size = 0;
    uint8_t* data = pool.ConstantBufferData(kShaderVertex, 0, size);
    ASSERT_NE(data, nullptr);
    for (uint32_t i = 0; i < blockBytes; ++i)
        data[i] = uint8_t(i * 7);

    // 256 KiB hold two blocks of 100 KiB; the third moves to a new chunk at position 0.
    pool.CopyForward();
    EXPECT_EQ(pool.Position(), blockBytes);
    pool.ConstantBufferData(kShaderVertex, 0, size)[5] = 0xAB; // the second draw changes one value
    pool.CopyForward();
    EXPECT_EQ(pool.Position(), 0u);

    const uint8_t* moved = pool.ConstantBufferData(kShaderVertex, 0, size);
    ASSERT_NE(moved, nullptr);
    EXPECT_GE(moved, data + 2 * blockBytes) << "a range of its own after the full one";
    std::vector<uint8_t> expected(blockBytes);
    for (uint32_t i = 0; i < blockBytes; ++i)
        expected[i] = uint8_t(i * 7);
    expected[5] = 0xAB;
    EXPECT_EQ(std::memcmp(moved, expected.data(), blockBytes), 0);
    EXPECT_EQ(data[5], uint8_t(5 * 7)) << "the first draw's block is left as it was";
}

TEST_F(MetalConstantBufferPoolTest, AClearInsideAPassGetsItsOwnBlockAndTheDrawsComeBack)
{
    MetalConstantBufferPool pool(m_Scratch);
    pool.BeginLayout();
    pool.AddBuffer(kShaderFragment, 64, 1);
    pool.EndLayout();
    size_t size = 0;
    pool.ConstantBufferData(kShaderFragment, 1, size)[0] = 42;

    pool.Save();
    pool.BeginLayout();
    pool.AddBuffer(kShaderVertex, 32, 0);
    pool.EndLayout();
    pool.ConstantBufferData(kShaderVertex, 0, size)[0] = 7;
    pool.Restore();

    EXPECT_EQ(pool.ConstantBufferData(kShaderVertex, 0, size), nullptr) << "the clear's layout is gone";
    const uint8_t* restored = pool.ConstantBufferData(kShaderFragment, 1, size);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored[0], 42);
    EXPECT_EQ(pool.Position(), 128u) << "after the draws' block and the clear's";
}

TEST_F(MetalConstantBufferPoolTest, PastSixteenBuffersOfAStageTheRestAreIgnoredWithAnError)
{
    MetalConstantBufferPool pool(m_Scratch);
    LogCapture log;
    pool.BeginLayout();
    for (int index = 0; index < 18; ++index)
        pool.AddBuffer(kShaderFragment, 16, index);
    pool.AddBuffer(kShaderVertex, 16, 40);
    pool.AddBuffer(kShaderVertex, 16, 2);
    pool.EndLayout();
    size_t size = 0;
    EXPECT_NE(pool.ConstantBufferData(kShaderFragment, 15, size), nullptr);
    EXPECT_EQ(pool.ConstantBufferData(kShaderFragment, 16, size), nullptr);
    EXPECT_EQ(pool.ConstantBufferData(kShaderFragment, 17, size), nullptr);
    EXPECT_NE(pool.ConstantBufferData(kShaderVertex, 2, size), nullptr)
        << "other stages keep their own count";
    EXPECT_EQ(pool.BlockSize(), 17u * 64u);
    const std::string text = log.Take();
    EXPECT_NE(text.find("more than 16 constant buffers"), std::string::npos) << text;
    EXPECT_NE(text.find("bind index out of range"), std::string::npos) << text;
}
} // namespace
