// The ASTC fallback decoder runs on the render thread and on loading jobs at once; its codec
// contexts are made on first use and shared. Run under the thread sanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
// Void-extent blocks whose colour names the block, so that a decode mixed up with another
// thread's shows in its pixels.
std::vector<uint8_t> AstcRaceBlocks(int32_t format, int width, int height, uint8_t blue)
{
    const int side = GetCompressedBlockSide(format);
    std::vector<uint8_t> blocks;
    for (int r = 0; r < (height + side - 1) / side; ++r)
        for (int c = 0; c < (width + side - 1) / side; ++c)
        {
            const uint8_t header[8] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            blocks.insert(blocks.end(), header, header + 8);
            for (int channel : {8 * c, 8 * r, int(blue), 0xFF})
                blocks.push_back(uint8_t(channel)), blocks.push_back(uint8_t(channel));
        }
    return blocks;
}

TEST(AstcConcurrentDecoding, ThreadsSharingABlockSideOnFirstUseEachGetTheirOwnImage)
{
    // Every thread's first call races to make the contexts of the same two block sides.
    const int32_t formats[] = {kTexFormatASTC_RGBA_5x5, kTexFormatASTC_RGB_10x10};
    const int kThreads = 6, kRounds = 20, kSize = 40;
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                for (int round = 0; round < kRounds; ++round)
                {
                    const int32_t format = formats[(t + round) % 2];
                    const int side = GetCompressedBlockSide(format);
                    const uint8_t blue = uint8_t(t * 40 + 1);
                    const std::vector<uint8_t> blocks = AstcRaceBlocks(format, kSize, kSize, blue);
                    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
                    if (!DecompressNativeTextureFormat(format, kTexFormatRGBA32, kSize, kSize, blocks.data(),
                                                       kSize, kSize, pixels.data()))
                    {
                        ++wrong;
                        continue;
                    }
                    for (int y = 0; y < kSize; ++y)
                        for (int x = 0; x < kSize; ++x)
                        {
                            const uint8_t* p = &pixels[(size_t(y) * kSize + size_t(x)) * 4];
                            if (p[0] != 8 * (x / side) || p[1] != 8 * (y / side) || p[2] != blue ||
                                p[3] != 255)
                                ++wrong;
                        }
                }
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
} // namespace
