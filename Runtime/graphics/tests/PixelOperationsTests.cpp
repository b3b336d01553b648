#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/ImageOperations.h"
#include "Runtime/graphics/TextureFormat.h"
#include "TestSupport/LogCapture.h"

namespace
{
uint16_t PixelTestLoad16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

TEST(TextureFormatRules, PredicatesFollowTheFormatTable)
{
    struct Case
    {
        int32_t format;
        bool alpha, hdr, compressed, valid;
    };
    const Case cases[] = {
        {kTexFormatAlpha8, true, false, false, true},
        {kTexFormatR16, true, false, false, true},
        {kTexFormatRGB9e5Float, false, true, false, true},
        {kTexFormatBC6H, false, true, true, true},
        {kTexFormatDXT1Crunched, false, false, true, false},
        {kTexFormatETC2_RGBA1, true, false, true, true},
        {kTexFormatASTC_RGBA_6x6, true, false, true, true},
        {kTexFormatASTC_RGB_6x6, false, false, true, true},
        {kTexFormatETC_RGBA8_Alt, true, false, false, true},
        {kTexFormatABGR32, false, false, false, false},
        {38, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(HasAlphaTextureFormat(c.format), c.alpha) << c.format;
        EXPECT_EQ(IsHDRTextureFormat(c.format), c.hdr) << c.format;
        EXPECT_EQ(IsCompressedTextureFormat(c.format), c.compressed) << c.format;
        EXPECT_EQ(IsValidTextureFormat(c.format), c.valid) << c.format;
    }
    // Values outside the byte table answer 0 instead of reading past it.
    for (int32_t format : {-1, 64, 999, 1001, 0x7FFFFFFF})
        EXPECT_EQ(GetBytesFromTextureFormat(format), 0) << format;
    EXPECT_EQ(GetTextureFormatBlockMultiple(kTexFormatETC2_RGBA8), 4);
    EXPECT_EQ(GetTextureFormatBlockMultiple(kTexFormatPVRTC_RGB4), 1);
    EXPECT_EQ(GetTextureFormatBlockMultiple(kTexFormatASTC_RGB_4x4), 1);
    EXPECT_EQ(GetCompressedBlockSide(kTexFormatASTC_RGBA_10x10), 10);
    EXPECT_EQ(CalculateMipLevelSize(8, 2, kTexFormatRGBA32, 2), 8);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32), 84);
}

TEST(TextureFormatRules, DecodeValuesByUsageMode)
{
    struct Case
    {
        int32_t mode;
        bool linear;
        float x, y, z, w;
    };
    const Case cases[] = {
        {1, false, 2, 1, 0, 0}, {7, true, 4.594794f, 1, 0, 0}, {5, true, 34.493244f, 2.2f, 0, 1},
        {2, false, 5, 1, 0, 1}, {4, true, 2, 1, -1, 0},        {3, false, 1, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        const TextureDecodeValues v = GetTextureDecodeValues(c.mode, c.linear);
        EXPECT_FLOAT_EQ(v.x, c.x) << c.mode;
        EXPECT_FLOAT_EQ(v.y, c.y) << c.mode;
        EXPECT_FLOAT_EQ(v.z, c.z) << c.mode;
        EXPECT_FLOAT_EQ(v.w, c.w) << c.mode;
    }
    // Intensity 0.5 in a linear project is converted before it scales the decode.
    EXPECT_NEAR(GetTextureDecodeValuesScaled(0, 0, 1, 0.5f).x, 0.21404114f, 1e-6f);
    EXPECT_FLOAT_EQ(GetTextureDecodeValuesScaled(2, 0, 0, 0.5f).x, 2.5f);
}

TEST(PixelCodecs, EncodingsFollowTheBitLayouts)
{
    uint8_t p[16] = {};
    WritePixelFloat(p, ColorRGBAf(1.2f, -0.1f, 0.f, 1.f), kTexFormatRGB565);
    EXPECT_EQ(PixelTestLoad16(p), 0xF800);

    // Halves are truncated: 1 + 2^-10 survives, 1 + 2^-11 becomes 1.
    WritePixelFloat(p, ColorRGBAf(1.0f + std::ldexp(1.0f, -10), 1.0f + std::ldexp(1.0f, -11), 0, 0),
                    kTexFormatRGHalf);
    EXPECT_EQ(PixelTestLoad16(p), 0x3C01);
    EXPECT_EQ(PixelTestLoad16(p + 2), 0x3C00);

    // Shared exponent: 1.0 is mantissa 256 with scale 2^(e - 8), e = 0, stored as 16; 0.5 in green
    // takes 128 of the same scale.
    WritePixelFloat(p, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), kTexFormatRGB9e5Float);
    uint32_t word;
    std::memcpy(&word, p, 4);
    EXPECT_EQ(word, 256u | 128u << 9 | 16u << 27);
    const ColorRGBAf back = ReadPixelFloat(p, kTexFormatRGB9e5Float);
    EXPECT_FLOAT_EQ(back.r, 1.0f);
    EXPECT_FLOAT_EQ(back.g, 0.5f);
    // A channel that rounds up to 512 raises the exponent: 511.75 / 2^0 -> 256 at 2^1.
    WritePixelFloat(p, ColorRGBAf(511.9f, 0, 0, 1), kTexFormatRGB9e5Float);
    std::memcpy(&word, p, 4);
    EXPECT_EQ(word & 511u, 256u);
    EXPECT_EQ(word >> 27, 8u + 16u + 1u);

    // Four-bit fields widen by 17, five and six bits by bit replication.
    const uint8_t argb4444[2] = {0x21, 0xF3}; // a 15, r 3, g 2, b 1
    EXPECT_EQ(ReadPixel32(argb4444, kTexFormatARGB4444), ColorRGBA32(51, 34, 17, 255));
    const uint8_t rgb565[2] = {0x41, 0x08}; // r 1, g 2, b 1
    EXPECT_EQ(ReadPixel32(rgb565, kTexFormatRGB565), ColorRGBA32(8, 8, 8, 255));
    const uint8_t alpha[1] = {77};
    EXPECT_EQ(ReadPixel32(alpha, kTexFormatAlpha8), ColorRGBA32(255, 255, 255, 77));
    float argbFloat[4] = {0.25f, 1.0f, 0.5f, 0.0f};
    const ColorRGBAf swapped = ReadPixelFloat(reinterpret_cast<uint8_t*>(argbFloat), kTexFormatARGBFloat);
    EXPECT_EQ(swapped.r, 1.0f);
    EXPECT_EQ(swapped.a, 0.25f);
    WritePixel32(p, ColorRGBA32(1, 2, 3, 4), kTexFormatABGR32);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
}

TEST(PixelCodecs, UnknownFormatsLogAndReadWhite)
{
    LogCapture capture;
    uint8_t p[4] = {9, 9, 9, 9};
    const ColorRGBAf white = ReadPixelFloat(p, kTexFormatR16);
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_NE(
        capture.Take().find("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, "
                            "RGBAFloat, RGBAHalf or one of supported compressed formats."),
        std::string::npos);
    WritePixel32(p, ColorRGBA32(0, 0, 0, 0), kTexFormatRGB9e5Float);
    EXPECT_NE(capture.Take().find("needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"),
              std::string::npos);
    EXPECT_EQ(p[0], 9);
}

TEST(PixelRectangles, OutOfBoundsReportsTheLastMatchingTest)
{
    std::vector<uint8_t> pixels(6 * 4 * 4);
    std::vector<ColorRGBAf> out(16);
    struct Case
    {
        int32_t x, y, w, h;
        const char* message;
    };
    const Case cases[] = {
        {3, 0, 4, 4, "Texture rectangle is out of bounds (3 + 4 > 6)"},
        {-1, -2, 2, 2, "Texture rectangle is out of bounds (-2 < 0)"},
        {0, 0, 0, 2, "Width and height must be positive"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(GetImagePixels(pixels.data(), 6, 4, kTexFormatRGBA32, c.x, c.y, c.w, c.h, out.data()));
        const std::string text = capture.Take();
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}

TEST(PixelRectangles, FormatRulesOfReadersAndWriters)
{
    std::vector<uint8_t> bgra(2 * 2 * 4, 0);
    bgra[0] = 10, bgra[1] = 20, bgra[2] = 30, bgra[3] = 40;
    std::vector<ColorRGBAf> colors(4, ColorRGBAf(1, 0, 0, 1));
    {
        LogCapture capture;
        EXPECT_FALSE(SetImagePixels(bgra.data(), 2, 2, kTexFormatBGRA32, 0, 0, 2, 2, 4, colors.data()));
        EXPECT_NE(capture.Take().find("Unsupported texture format"), std::string::npos);
    }
    std::vector<ColorRGBA32> read(4);
    ASSERT_TRUE(GetImagePixels32(bgra.data(), 2, 2, kTexFormatBGRA32, 0, 0, 2, 2, read.data()));
    EXPECT_EQ(read[0], ColorRGBA32(30, 20, 10, 40));
    {
        LogCapture capture;
        EXPECT_FALSE(SetImagePixels(bgra.data(), 2, 2, kTexFormatRGBA32, 0, 0, 2, 2, 3, colors.data()));
        EXPECT_NE(capture.Take().find("Array size must be at least width*height"), std::string::npos);
    }
    std::vector<uint8_t> dxt(8);
    {
        LogCapture capture;
        EXPECT_FALSE(GetImagePixels32(dxt.data(), 4, 4, kTexFormatDXT1, 0, 0, 1, 1, read.data()));
        EXPECT_NE(capture.Take().find("which cannot be partially decompressed"), std::string::npos);
    }
    // Rows are written bottom first, blockWidth a row.
    std::vector<uint8_t> rgba(3 * 2 * 4, 0);
    const ColorRGBAf two[2] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1)};
    ASSERT_TRUE(SetImagePixels(rgba.data(), 3, 2, kTexFormatRGBA32, 1, 0, 1, 2, 2, two));
    EXPECT_EQ(rgba[4], 255);
    EXPECT_EQ(rgba[3 * 4 + 4 + 2], 255);
}

TEST(PixelAddressing, WrapAndClampAndBilinearWithoutHalfTexelOffset)
{
    // An 8 x 1 Alpha8 row whose alpha is the column number.
    uint8_t row[8];
    for (int i = 0; i < 8; ++i)
        row[i] = uint8_t(i);
    struct Case
    {
        int32_t x, wrap, column;
    };
    const Case cases[] = {{-1, kTexWrapRepeat, 7}, {-1, kTexWrapClamp, 0},  {8, kTexWrapRepeat, 0},
                          {8, kTexWrapClamp, 7},   {-9, kTexWrapRepeat, 7}, {17, kTexWrapRepeat, 1}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GetImagePixel(row, 8, 1, kTexFormatAlpha8, c.wrap, c.x, 0).a * 255.0f,
                        float(c.column))
            << c.x << " " << c.wrap;

    // 2 x 2 RGBA32 with red 0, 100 (bottom row) and 50, 200 (top row).
    const uint8_t square[16] = {0, 0, 0, 255, 100, 0, 0, 255, 50, 0, 0, 255, 200, 0, 0, 255};
    EXPECT_FLOAT_EQ(
        GetImagePixelBilinear(square, 2, 2, kTexFormatRGBA32, kTexWrapClamp, 0.5f, 0.5f).r * 255.f, 200.f);
    EXPECT_NEAR(GetImagePixelBilinear(square, 2, 2, kTexFormatRGBA32, kTexWrapClamp, 0.25f, 0.25f).r * 255.f,
                (50.f + 125.f) / 2.f, 1e-3f);
}

TEST(MipMaps, VolumesAverageSlicePairsAndBadSidesWarn)
{
    // 4 x 4 x 3 RGBA32: slice s is filled with 10 * (s + 1) in every byte.
    const int64_t levelBytes = 4 * 4 * 4;
    std::vector<uint8_t> volume(size_t(levelBytes * 3 + 2 * 2 * 1 * 4 + 4), 0xEE);
    for (int s = 0; s < 3; ++s)
        std::memset(volume.data() + s * levelBytes, 10 * (s + 1), size_t(levelBytes));
    CreateMipMap(volume.data(), 4, 4, 3, kTexFormatRGBA32);
    const uint8_t* level1 = volume.data() + 3 * levelBytes;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(level1[i], 15) << i; // slices 0 and 1 averaged; slice 2 does not contribute
    EXPECT_EQ(level1[16], 15);

    uint8_t one[4] = {1, 2, 3, 4};
    CreateMipMap(one, 1, 1, 1, kTexFormatRGBA32);
    EXPECT_EQ(one[0], 1);
    LogCapture capture;
    CreateMipMap(one, 0, 4, 1, kTexFormatRGBA32);
    EXPECT_NE(capture.Take().find("Invalid width (0) or height (4) used for creating mipmaps."),
              std::string::npos);
}

TEST(PaddingHelpers, BlocksAndBordersAreReplicated)
{
    // Two DXT1 block rows of one block into a 3-block-wide, 3-row destination, cleared around them.
    uint8_t source[16];
    for (int i = 0; i < 16; ++i)
        source[i] = uint8_t(i + 1);
    std::vector<uint8_t> destination(3 * 3 * 8, 0xAA);
    CopyCompressedRowsPadded(kTexFormatDXT1, source, 4, 8, destination.data(), 12, 12, true);
    EXPECT_EQ(destination[0], 1);
    EXPECT_EQ(destination[8], 0);
    EXPECT_EQ(destination[24], 9);
    EXPECT_EQ(destination[2 * 24 + 7], 0);

    std::vector<uint8_t> expanded(2 * 16, 0);
    ExpandColorBlocksWithOpaqueAlpha(source, 8, 4, expanded.data(), 8);
    EXPECT_EQ(expanded[7], 0xFF);
    EXPECT_EQ(expanded[8], 1);
    EXPECT_EQ(expanded[16 + 8], 9);

    // A 3 x 3 Alpha8 image whose valid part is the bottom-left 2 x 2.
    uint8_t image[9] = {1, 2, 0, 3, 4, 0, 0, 0, 0};
    PadImageBorders(ImageView(3, 3, 3, kTexFormatAlpha8, image), 2, 2);
    EXPECT_EQ(std::vector<uint8_t>(image, image + 9), (std::vector<uint8_t>{1, 2, 2, 3, 4, 4, 3, 4, 4}));
}
} // namespace
