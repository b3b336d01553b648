#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/graphics/ImageOperations.h"
#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/graphics/TextureFormat.h"
#include "TestSupport/LogCapture.h"

namespace
{
// Decodes one 4 x 4 block and answers pixel (x, y) of its tile.
std::vector<uint8_t> DecodeOneBlock(int32_t format, const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 0xEE);
    EXPECT_TRUE(
        DecompressNativeTextureFormat(format, kTexFormatRGBA32, 4, 4, block.data(), 4, 4, pixels.data()));
    return pixels;
}
std::vector<uint8_t> TilePixel(const std::vector<uint8_t>& pixels, int x, int y)
{
    return std::vector<uint8_t>(pixels.begin() + (y * 4 + x) * 4, pixels.begin() + (y * 4 + x) * 4 + 4);
}
using Rgba = std::vector<uint8_t>;

TEST(EtcDecoding, ModesOfTheColourWord)
{
    // Individual mode: both bases 8 (136), tables 0 (2, 8); pixel (1, 0) carries index 3 (-8).
    const Rgba individual = {0x88, 0x88, 0x88, 0x00, 0x00, 0x10, 0x00, 0x10};
    const Rgba a = DecodeOneBlock(kTexFormatETC_RGB4, individual);
    EXPECT_EQ(TilePixel(a, 0, 0), (Rgba{138, 138, 138, 255}));
    EXPECT_EQ(TilePixel(a, 1, 0), (Rgba{128, 128, 128, 255}));

    // Differential bit with red 31 + 1: T mode. First colour red 13 (221), second red 8 (136),
    // distance index 1 (6); pixel (0, 1) carries index 1, the second colour plus the distance.
    const Rgba tMode = {0xF9, 0x00, 0x80, 0x03, 0x00, 0x00, 0x00, 0x02};
    const Rgba t = DecodeOneBlock(kTexFormatETC_RGB4, tMode);
    EXPECT_EQ(TilePixel(t, 0, 0), (Rgba{221, 0, 0, 255}));
    EXPECT_EQ(TilePixel(t, 0, 1), (Rgba{142, 6, 6, 255}));
}

TEST(EtcDecoding, PunchThroughAndEacAlpha)
{
    // Differential block, base 16 (132), table 0; pixel (0, 0) index 2, pixel (1, 0) index 1.
    Rgba block = {0x80, 0x80, 0x80, 0x00, 0x00, 0x01, 0x00, 0x10};
    const Rgba clear = DecodeOneBlock(kTexFormatETC2_RGBA1, block);
    EXPECT_EQ(TilePixel(clear, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(TilePixel(clear, 1, 0), (Rgba{140, 140, 140, 255}));
    EXPECT_EQ(TilePixel(clear, 2, 2), (Rgba{132, 132, 132, 255})) << "index 0 adds no modifier";
    block[3] = 0x02; // the opaque bit
    const Rgba opaque = DecodeOneBlock(kTexFormatETC2_RGBA1, block);
    EXPECT_EQ(TilePixel(opaque, 0, 0), (Rgba{130, 130, 130, 255}));
    EXPECT_EQ(TilePixel(opaque, 2, 2), (Rgba{134, 134, 134, 255}));

    // An alpha word with multiplier 0 gives every pixel its base, whatever the indices.
    Rgba rgba8 = {0x7B, 0x05, 0xFA, 0x13, 0x9C, 0x44, 0xE1, 0x7F};
    rgba8.insert(rgba8.end(), block.begin(), block.end());
    const Rgba withAlpha = DecodeOneBlock(kTexFormatETC2_RGBA8, rgba8);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(withAlpha[size_t(i) * 4 + 3], 0x7B) << i;
    EXPECT_EQ(TilePixel(withAlpha, 1, 0)[0], 140);
}

TEST(EtcDecoding, SixBySixWritesItsRectangleAndReadsOnlyItsBytes)
{
    // The size rule stores 36 bytes for a 6 x 6 RGBA8 image although its four blocks span 64: the
    // blocks past them read as zeroes and the exact-size source lets the sanitizer see any overread.
    const size_t stored = size_t(CalculateImageSize(6, 6, kTexFormatETC2_RGBA8));
    ASSERT_EQ(stored, 36u);
    std::vector<uint8_t> source(stored, 0x5A);
    const int pitch = 6;
    std::vector<uint8_t> destination((6 * pitch + 8) * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA32, 6, 6, source.data(),
                                              pitch, 6, destination.data()));
    for (size_t i = 6 * pitch * 4; i < destination.size(); ++i)
        ASSERT_EQ(destination[i], 0xEE) << "written past the 6 x 6 rectangle at byte " << i;

    // A rectangle read decodes only the blocks under it: (5, 5) 2 x 2 comes from the block at (4, 4).
    std::vector<uint8_t> rgba8(size_t(CalculateImageSize(8, 8, kTexFormatETC2_RGBA8)), 0);
    for (size_t b = 0; b < 4; ++b)
        rgba8[b * 16] = uint8_t(10 * (b + 1)); // alpha bases 10, 20, 30, 40 with multiplier 0
    ColorRGBA32 out[4];
    ASSERT_TRUE(GetImagePixels32(rgba8.data(), 8, 8, kTexFormatETC2_RGBA8, 5, 5, 2, 2, out));
    for (const ColorRGBA32& c : out)
        EXPECT_EQ(c.a, 40);
    DecompressedImageRegion region;
    DecompressImageRegion(rgba8.data(), 8, 8, kTexFormatETC2_RGBA8, 3, 0, 2, 1, region);
    EXPECT_EQ(region.rowPixels, 8);
    EXPECT_EQ(region.step, 4);
}

TEST(PvrtcDecoding, UniformBlocksGiveTheModulatedMix)
{
    // Every block of an 8 x 8 4-bpp image: modulation value 1 (weight 3) everywhere, first colour
    // opaque green, second opaque red. Bilinear blending of equal blocks changes nothing.
    struct Case
    {
        int32_t format;
        int width, height;
        uint32_t modulation;
        int weight;
    };
    const Case cases[] = {
        {kTexFormatPVRTC_RGB4, 8, 8, 0x55555555u, 3},
        {kTexFormatPVRTC_RGBA4, 4, 4, 0xAAAAAAAAu, 5}, // a 4 x 4 level still uses a 2 x 2 grid
        {kTexFormatPVRTC_RGB2, 16, 8, 0xFFFFFFFFu, 8}, // one bit a pixel, all set
    };
    for (const Case& c : cases)
    {
        const uint32_t colors = 0xFC000000u | 0x8000u | (31u << 5);
        std::vector<uint8_t> data(size_t(CalculateImageSize(c.width, c.height, c.format)));
        for (size_t b = 0; b + 8 <= data.size(); b += 8)
        {
            std::memcpy(&data[b], &c.modulation, 4);
            std::memcpy(&data[b + 4], &colors, 4);
        }
        std::vector<uint8_t> pixels(size_t(c.width) * size_t(c.height) * 4 + 4, 0xEE);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, kTexFormatRGBA32, c.width, c.height, data.data(),
                                                  c.width, c.height, pixels.data()));
        const Rgba expected = {uint8_t(255 * c.weight / 8), uint8_t(255 * (8 - c.weight) / 8), 0, 255};
        for (int p = 0; p < c.width * c.height; ++p)
            ASSERT_EQ(Rgba(pixels.begin() + p * 4, pixels.begin() + p * 4 + 4), expected)
                << c.format << " " << p;
        EXPECT_EQ(pixels[size_t(c.width) * size_t(c.height) * 4], 0xEE);
    }
}

TEST(FallbackDecompression, WarningsNameTheFamilyAndUndecodableFormatsWriteNothing)
{
    struct Case
    {
        int32_t format;
        const char* text;
    };
    const Case cases[] = {
        {kTexFormatPVRTC_RGB2, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
        {kTexFormatETC_RGB4, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        {kTexFormatEAC_RG, "WARNING: EAC texture format is not supported, decompressing texture\n"},
        {kTexFormatETC2_RGBA8, "WARNING: ETC2 texture format is not supported, decompressing texture\n"},
        {kTexFormatASTC_RGB_6x6, "WARNING: ASTC texture format is not supported, decompressing texture\n"},
        {kTexFormatBC5, "WARNING: BC4/BC5 texture format is not supported, decompressing texture\n"},
        {kTexFormatETC_RGB4_Alt,
         "WARNING: Compressed texture format (60) is not supported, decompressing texture\n"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        PrintDecompressionWarning(c.format);
        EXPECT_EQ(capture.Take(), c.text);
    }
    std::vector<uint8_t> blocks(64, 0x33);
    std::vector<uint8_t> pixels(16 * 4, 0xEE);
    for (int32_t format : {kTexFormatATC_RGB4, kTexFormatEAC_R, kTexFormatBC7, kTexFormatRGBA32})
    {
        EXPECT_FALSE(
            DecompressNativeTextureFormat(format, kTexFormatRGBA32, 4, 4, blocks.data(), 4, 4, pixels.data()))
            << format;
        EXPECT_EQ(pixels[0], 0xEE);
    }
}
} // namespace
