#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <stb/stb_image_resize.h>

#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/ImageResampler.h"
#include "Runtime/graphics/TextureFormat.h"
#include "TestSupport/LogCapture.h"

namespace
{
std::vector<uint8_t> BlitTestNoise(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

TEST(HighQualityBlit, ByteImagesMatchTheStockLibraryWithinOne)
{
    struct Case
    {
        int from, to;
        stbir_filter filter;
    };
    const Case cases[] = {{64, 32, STBIR_FILTER_MITCHELL}, {16, 40, STBIR_FILTER_CUBICBSPLINE}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> source = BlitTestNoise(size_t(c.from) * size_t(c.from) * 4, uint32_t(c.from));
        std::vector<uint8_t> expected(size_t(c.to) * size_t(c.to) * 4);
        ASSERT_TRUE(stbir_resize_uint8_generic(source.data(), c.from, c.from, 0, expected.data(), c.to, c.to,
                                               0, 4, 3, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP,
                                               c.filter, STBIR_COLORSPACE_LINEAR, nullptr));
        Image result(c.to, c.to, kTexFormatRGBA32);
        ImageView::BlitImage(result, ImageView(c.from, c.from, c.from * 4, kTexFormatRGBA32, source.data()),
                             false, kImageBlitHighQuality);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_LE(std::abs(int(result.GetImageData()[i]) - int(expected[i])), 1)
                << c.from << "->" << c.to << " " << i;
    }
}

TEST(HighQualityBlit, OurResamplerFollowsTheStockRulesOnItsFilters)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    struct Case
    {
        int w, h, ow, oh;
        int filter;
    };
    const Case cases[] = {{37, 11, 13, 29, kResampleMitchell},
                          {20, 20, 7, 7, kResampleCubicBSpline},
                          {9, 5, 30, 2, kResampleMitchell}};
    for (const Case& c : cases)
        for (bool sRGB : {false, true})
        {
            std::vector<float> input(size_t(c.w) * size_t(c.h) * 4);
            for (float& v : input)
                v = unit(random);
            std::vector<float> ours(size_t(c.ow) * size_t(c.oh) * 4), stock(ours.size());
            ASSERT_TRUE(ResampleFloatImage(input.data(), c.w, c.h, ours.data(), c.ow, c.oh, 4, 3, c.filter,
                                           c.filter, sRGB));
            ASSERT_TRUE(stbir_resize_region(
                input.data(), c.w, c.h, 0, stock.data(), c.ow, c.oh, 0, STBIR_TYPE_FLOAT, 4, 3,
                STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, stbir_filter(c.filter),
                stbir_filter(c.filter), sRGB ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR, nullptr, 0, 0,
                1, 1));
            for (size_t i = 0; i < ours.size(); ++i)
                ASSERT_NEAR(ours[i], stock[i], 1e-4f) << c.w << "x" << c.h << " sRGB " << sRGB << " at " << i;
        }
}

TEST(HighQualityBlit, RaisedMitchellShrinksAnImpulseIntoItsKernel)
{
    // A 32 x 1 RGBAFloat row with one lit pixel shrinks to 16 x 1 with the added kernel, because the
    // format is HDR; each output pixel away from the edges is the kernel at its distance, normalised.
    std::vector<float> row(32 * 4, 0.0f);
    row[15 * 4] = 1.0f;
    Image shrunk(16, 1, kTexFormatRGBAFloat);
    ImageView::BlitImage(shrunk, ImageView(32, 1, 32 * 16, kTexFormatRGBAFloat, row.data()), false,
                         kImageBlitHighQuality);
    const float* out = reinterpret_cast<const float*>(shrunk.GetImageData());
    for (int o = 4; o < 12; ++o)
    {
        double total = 0.0;
        for (int n = -8; n < 40; ++n)
            total += EvaluateResampleFilter(kResampleRaisedMitchell, float(o + 0.5 - (n + 0.5) * 0.5));
        const double expected =
            EvaluateResampleFilter(kResampleRaisedMitchell, float(o + 0.5 - 15.5 * 0.5)) / total;
        EXPECT_NEAR(out[o * 4], expected, 1e-5) << o;
    }
    EXPECT_NEAR(EvaluateResampleFilter(kResampleRaisedMitchell, 0.0f), (16.0 / 18 + 2.0 / 27) * 27 / 35,
                1e-6);
    EXPECT_EQ(EvaluateResampleFilter(kResampleRaisedMitchell, 2.0f), 0.0f);
}

TEST(HighQualityBlit, IntermediateFormatsAndPlainConversions)
{
    // RGBA32 into a smaller RGB565: resampled as RGBA32, then converted.
    std::vector<uint8_t> white(64 * 64 * 4, 255);
    std::vector<uint8_t> target(32 * 32 * 2, 0);
    ImageView::BlitImage(ImageView(32, 32, 64, kTexFormatRGB565, target.data()),
                         ImageView(64, 64, 256, kTexFormatRGBA32, white.data()), false,
                         kImageBlitHighQuality);
    EXPECT_EQ(target[0] | target[1] << 8, 0xFFFF);

    // RGBAHalf into RHalf finds no intermediate and writes nothing.
    std::vector<uint8_t> halves(8 * 8 * 8, 0x3C);
    std::vector<uint8_t> single(4 * 4 * 2, 0xAB);
    ImageView::BlitImage(ImageView(4, 4, 8, kTexFormatRHalf, single.data()),
                         ImageView(8, 8, 64, kTexFormatRGBAHalf, halves.data()), false,
                         kImageBlitHighQuality);
    EXPECT_EQ(single, std::vector<uint8_t>(4 * 4 * 2, 0xAB));

    // Equal sizes are a plain conversion.
    const uint8_t argb[4] = {40, 10, 20, 30};
    uint8_t rgb[3] = {};
    ImageView::BlitImage(ImageView(1, 1, 3, kTexFormatRGB24, rgb),
                         ImageView(1, 1, 4, kTexFormatARGB32, const_cast<uint8_t*>(argb)), false,
                         kImageBlitHighQuality);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), (std::vector<uint8_t>{10, 20, 30}));
}

TEST(ImageViewOperations, DescriptorsFlipsClearsAndNormals)
{
    const PixelFormatDesc& rg16 = GetPixelFormatDesc(kTexFormatRG16);
    EXPECT_EQ(rg16.channels[2][1], 8) << "red in the second byte";
    EXPECT_EQ(rg16.channels[3][1], 0) << "green in the first";
    EXPECT_EQ(rg16.channels[0][0], 0);
    for (int32_t f : {int32_t(kTexFormatRGB9e5Float), int32_t(kTexFormatR16)})
        EXPECT_EQ(std::memcmp(&GetPixelFormatDesc(f), &GetPixelFormatDesc(kTexFormatRGBA32),
                              sizeof(PixelFormatDesc)),
                  0)
            << f;
    EXPECT_EQ(GetPixelFormatDesc(kTexFormatRGBAHalf).channels[1][2], 1 << 3);
    EXPECT_EQ(GetPixelFormatDesc(kTexFormatRGB565).channels[3][2], 0x7E0);

    uint8_t rows[3] = {1, 2, 3};
    ImageView(1, 3, 1, kTexFormatAlpha8, rows).FlipImageY();
    EXPECT_EQ(std::vector<uint8_t>(rows, rows + 3), (std::vector<uint8_t>{3, 2, 1}));

    uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ImageView(2, 1, 8, kTexFormatRGBA32, rgba).ClearImage(ColorRGBA32(9, 9, 9, 200), 2);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 8), (std::vector<uint8_t>{1, 2, 3, 200, 5, 6, 7, 200}));
    {
        LogCapture capture;
        float f[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        ImageView(1, 1, 16, kTexFormatRGBAFloat, f).ClearImage(ColorRGBA32(0, 0, 0, 0), 3);
        EXPECT_NE(capture.Take().find("Clearing float images not supported in player"), std::string::npos);
        EXPECT_EQ(f[0], 0.5f);
    }

    uint8_t normal[4] = {0, 128, 0, 128};
    UnpackNormalMap(ImageView(1, 1, 4, kTexFormatRGBA32, normal));
    EXPECT_EQ(std::vector<uint8_t>(normal, normal + 4), (std::vector<uint8_t>{128, 128, 254, 255}));

    // The rectangle at (1, 1) of a 3 x 3 Alpha8 image, clipped to its 2 x 2 corner.
    uint8_t grid[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t corner[9];
    std::memset(corner, 0xEE, sizeof(corner));
    ImageView(3, 3, 3, kTexFormatAlpha8, grid)
        .BlitImageRect(ImageView(3, 3, 3, kTexFormatAlpha8, corner), 1, 1);
    EXPECT_EQ(corner[0], 4);
    EXPECT_EQ(corner[4], 8);
    EXPECT_EQ(corner[2], 0xEE);
}

TEST(ImageBuffers, ConvertingReformatAndSetImage)
{
    Image image(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::memcpy(image.GetImageData(), pixels, 8);
    image.ReformatImage(2, 1, kTexFormatRGB565, int(kImageBlitCopy));
    ASSERT_NE(image.GetImageData(), nullptr);
    EXPECT_EQ(image.GetRowBytes(), 4);
    EXPECT_EQ(image.GetImageData()[0] | image.GetImageData()[1] << 8, 0xF800);
    EXPECT_EQ(image.GetImageData()[2] | image.GetImageData()[3] << 8, 0x001F);

    Image copy;
    copy.SetImage(image);
    EXPECT_EQ(copy.GetFormat(), kTexFormatRGB565);
    EXPECT_EQ(std::memcmp(copy.GetImageData(), image.GetImageData(), 4), 0);
    copy.SetImage(copy);
    EXPECT_EQ(copy.GetWidth(), 2);
}
} // namespace
