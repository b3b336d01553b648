#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/graphics/ImageOperations.h"
#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
// Each block a void-extent block whose colour names the block: red 16 x column, green 16 x row. A
// 16-bit channel c * 257 is exactly c in 8 bits, so any misplaced block shows.
std::vector<uint8_t> AstcGridOfBlockColours(int32_t format, int width, int height)
{
    const int side = GetCompressedBlockSide(format);
    const int columns = (width + side - 1) / side, rows = (height + side - 1) / side;
    std::vector<uint8_t> blocks;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const uint8_t header[8] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            blocks.insert(blocks.end(), header, header + 8);
            for (int channel : {16 * c, 16 * r, 0x80, 0xFF})
                blocks.push_back(uint8_t(channel)), blocks.push_back(uint8_t(channel));
        }
    return blocks;
}

ColorRGBA32 AstcExpectedTexel(int32_t format, int x, int y)
{
    const int side = GetCompressedBlockSide(format);
    return ColorRGBA32(uint8_t(16 * (x / side)), uint8_t(16 * (y / side)), 0x80, 0xFF);
}

ColorRGBA32 AstcTexelAt(const std::vector<uint8_t>& pixels, int stride, int x, int y)
{
    const uint8_t* p = &pixels[(size_t(y) * size_t(stride) + size_t(x)) * 4];
    return ColorRGBA32(p[0], p[1], p[2], p[3]);
}

TEST(AstcDecoding, BlocksLandAtTheirPlaceAndNothingPastTheRectangleIsWritten)
{
    struct Case
    {
        int32_t format;
        int width, height;
        int destinationWidth, destinationHeight; // rows written: min(height, destinationHeight)
    };
    const Case cases[] = {
        {kTexFormatASTC_RGB_6x6, 100, 100, 100, 100}, // 17 x 17 blocks, the last ones clipped
        {kTexFormatASTC_RGBA_6x6, 100, 100, 103, 100}, {kTexFormatASTC_RGBA_4x4, 8, 12, 8, 5},
        {kTexFormatASTC_RGB_12x12, 13, 30, 16, 30},    {kTexFormatASTC_RGBA_10x10, 1, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> blocks = AstcGridOfBlockColours(c.format, c.width, c.height);
        ASSERT_EQ(int64_t(blocks.size()), CalculateImageSize(c.width, c.height, c.format));
        // The buffer is larger than the rectangle by a margin that must stay untouched.
        const int bufferRows = c.height + 2;
        std::vector<uint8_t> pixels(size_t(c.destinationWidth) * size_t(bufferRows) * 4, 0xEE);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, kTexFormatRGBA32, c.width, c.height,
                                                  blocks.data(), c.destinationWidth, c.destinationHeight,
                                                  pixels.data()));
        const int rowsWritten = std::min(c.height, c.destinationHeight);
        for (int y = 0; y < bufferRows; ++y)
            for (int x = 0; x < c.destinationWidth; ++x)
            {
                const ColorRGBA32 expected = x < c.width && y < rowsWritten
                                                 ? AstcExpectedTexel(c.format, x, y)
                                                 : ColorRGBA32(0xEE, 0xEE, 0xEE, 0xEE);
                const ColorRGBA32 got = AstcTexelAt(pixels, c.destinationWidth, x, y);
                ASSERT_TRUE(got.r == expected.r && got.g == expected.g && got.b == expected.b &&
                            got.a == expected.a)
                    << "format " << c.format << " " << c.width << "x" << c.height << " pixel (" << x << ", "
                    << y << "): " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " "
                    << int(got.a);
            }
    }
}

TEST(AstcDecoding, ShortSourceReadsNothingPastItsBytes)
{
    // Two of the four blocks of a 12 x 12 image at 6 x 6: the missing ones read as zero bytes (an
    // error block) and the present ones still decode.
    const std::vector<uint8_t> full = AstcGridOfBlockColours(kTexFormatASTC_RGBA_6x6, 12, 12);
    const std::vector<uint8_t> half(full.begin(), full.begin() + 32);
    std::vector<uint8_t> pixels(12 * 12 * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormatBounded(kTexFormatASTC_RGBA_6x6, 12, 12, half.data(),
                                                     half.size(), 12, 12, pixels.data()));
    for (int x = 0; x < 12; ++x)
    {
        const ColorRGBA32 got = AstcTexelAt(pixels, 12, x, 0);
        EXPECT_EQ(got.r, AstcExpectedTexel(kTexFormatASTC_RGBA_6x6, x, 0).r) << x;
        EXPECT_EQ(got.g, 0) << x;
    }
}

TEST(AstcDecoding, RectangleReadsAlignToTheBlockSide)
{
    struct Case
    {
        int32_t format;
        int width, height, x, y, w, h;
    };
    const Case cases[] = {
        {kTexFormatASTC_RGBA_6x6, 40, 30, 13, 7, 20, 9},
        {kTexFormatASTC_RGB_5x5, 23, 17, 22, 16, 1, 1},
        {kTexFormatASTC_RGBA_12x12, 50, 26, 11, 0, 25, 26},
        {kTexFormatASTC_RGB_8x8, 16, 16, 0, 0, 16, 16},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> blocks = AstcGridOfBlockColours(c.format, c.width, c.height);
        std::vector<ColorRGBA32> rectangle(size_t(c.w) * size_t(c.h));
        ASSERT_TRUE(GetImagePixels32(blocks.data(), c.width, c.height, c.format, c.x, c.y, c.w, c.h,
                                     rectangle.data()))
            << c.format;
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i)
            {
                const ColorRGBA32 got = rectangle[size_t(j) * size_t(c.w) + size_t(i)];
                const ColorRGBA32 expected = AstcExpectedTexel(c.format, c.x + i, c.y + j);
                ASSERT_TRUE(got.r == expected.r && got.g == expected.g && got.b == expected.b &&
                            got.a == expected.a)
                    << "format " << c.format << " rectangle pixel (" << i << ", " << j << ")";
            }
    }
}
} // namespace
