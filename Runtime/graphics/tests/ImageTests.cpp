#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
TEST(TextureFormat, ImageSizesFollowTheBlockAndPaddingRules)
{
    struct Case
    {
        int32_t width, height, format;
        int64_t bytes;
    };
    const Case cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {5, 5, kTexFormatDXT5, 64},
        {1, 1, kTexFormatPVRTC_RGB2, 32},
        {1, 1, kTexFormatPVRTC_RGB4, 32},
        {6, 6, kTexFormatETC_RGB4, 18},
        {6, 6, kTexFormatETC2_RGBA8, 36},
        {13, 7, 57, 32},
        {0, 4, kTexFormatRGBA32, 0},
        {4, -1, kTexFormatRGBA32, 0},
        {4, 4, kTexFormatETC_RGB4_Alt, 8},
        {3, 2, kTexFormatRGB24, 18},
        {2, 2, kTexFormatYUY2, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;

    EXPECT_EQ(CalculateMipMapCount3D(256, 1, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(300, 200, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 0);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 3), 84);
    EXPECT_EQ(CalculateImageMipMapSize(8, 2, kTexFormatRGBA32, 4), 92);
    EXPECT_FALSE(IsCompressedTextureFormat(kTexFormatETC_RGB4_Alt));
    EXPECT_FALSE(IsValidTextureFormat(kTexFormatDXT1Crunched));
    EXPECT_TRUE(IsImageFormat(kTexFormatABGR32));
    EXPECT_FALSE(IsImageFormat(kTexFormatR16));
}

TEST(ImageView, ViewsCarryDataOnlyForImageFormatsAndRealSizes)
{
    uint8_t pixels[64] = {};
    EXPECT_NE(ImageView(4, 4, 16, kTexFormatRGBA32, pixels).GetImageData(), nullptr);
    for (int32_t format : {kTexFormatR16, kTexFormatDXT1, kTexFormatETC_RGB4})
        EXPECT_EQ(ImageView(4, 4, 16, format, pixels).GetImageData(), nullptr) << format;
    EXPECT_EQ(ImageView(0, 4, 16, kTexFormatRGBA32, pixels).GetImageData(), nullptr);

    // Blitting into or from a view without data changes nothing.
    uint8_t target[16];
    std::memset(target, 7, sizeof(target));
    ImageView(2, 2, 8, kTexFormatRGBA32, target).BlitImage(ImageView(2, 2, 8, kTexFormatDXT1, pixels));
    EXPECT_EQ(target[0], 7);
}

TEST(ImageView, SubImagesAreClampedToTheImage)
{
    uint8_t pixels[8 * 8 * 4] = {};
    const ImageView image(8, 8, 32, kTexFormatRGBA32, pixels);
    const ImageView sub = image.GetSubImage(-5, 2, 10, 10);
    EXPECT_EQ(sub.GetWidth(), 8);
    EXPECT_EQ(sub.GetHeight(), 6);
    EXPECT_EQ(sub.GetImageData(), pixels + 2 * 32);
    EXPECT_EQ(sub.GetRowBytes(), 32);

    const ImageView corner = image.GetSubImage(6, 7, 4, 4);
    EXPECT_EQ(corner.GetWidth(), 2);
    EXPECT_EQ(corner.GetHeight(), 1);
    EXPECT_EQ(corner.GetImageData(), pixels + 7 * 32 + 6 * 4);

    EXPECT_EQ(image.GetSubImage(9, 9, 2, 2).GetImageData(), nullptr);
    EXPECT_EQ(ImageView().GetSubImage(0, 0, 1, 1).GetWidth(), 0);
}

TEST(ImageView, BlitsConvertBetweenFormatsExactlyForBytes)
{
    // Two RGBA32 pixels round-trip through every byte-per-channel format that keeps all four channels.
    const uint8_t source[8] = {10, 20, 30, 40, 250, 128, 0, 255};
    for (int32_t format :
         {kTexFormatARGB32, kTexFormatBGRA32, kTexFormatABGR32, kTexFormatRGBAFloat, kTexFormatARGBFloat})
    {
        uint8_t middle[32] = {};
        uint8_t back[8] = {};
        const int32_t bpp = GetBytesFromTextureFormat(format);
        const ImageView middleView(2, 1, 2 * bpp, format, middle);
        middleView.BlitImage(ImageView(2, 1, 8, kTexFormatRGBA32, const_cast<uint8_t*>(source)));
        ImageView(2, 1, 8, kTexFormatRGBA32, back).BlitImage(middleView);
        EXPECT_EQ(std::memcmp(back, source, 8), 0) << format;
    }

    // ARGB32 stores alpha first; 4-bit formats round each channel to sixteenths.
    uint8_t argb[4] = {};
    ImageView(1, 1, 4, kTexFormatARGB32, argb)
        .BlitImage(ImageView(1, 1, 4, kTexFormatRGBA32, const_cast<uint8_t*>(source)));
    EXPECT_EQ(argb[0], 40);
    EXPECT_EQ(argb[1], 10);
    uint8_t packed[2] = {};
    const uint8_t white[4] = {255, 0, 255, 0};
    ImageView(1, 1, 2, kTexFormatRGBA4444, packed)
        .BlitImage(ImageView(1, 1, 4, kTexFormatRGBA32, const_cast<uint8_t*>(white)));
    EXPECT_EQ(packed[0] | (packed[1] << 8), 0xF0F0);
    ImageView(1, 1, 2, kTexFormatARGB4444, packed)
        .BlitImage(ImageView(1, 1, 4, kTexFormatRGBA32, const_cast<uint8_t*>(white)));
    EXPECT_EQ(packed[0] | (packed[1] << 8), 0x0F0F);
}

TEST(ImageView, BilinearHalvingAveragesEachBlockAndNearestPicksOne)
{
    // A 4 x 2 Alpha8 image: each 2 x 2 block averages to one value.
    const uint8_t source[8] = {0, 100, 200, 200, 100, 0, 50, 150};
    const ImageView from(4, 2, 4, kTexFormatAlpha8, const_cast<uint8_t*>(source));
    uint8_t half[2] = {};
    ImageView(2, 1, 2, kTexFormatAlpha8, half).BlitImage(from, kImageBlitBilinear);
    EXPECT_EQ(half[0], 50);
    EXPECT_EQ(half[1], 150);
    ImageView(2, 1, 2, kTexFormatAlpha8, half).BlitImage(from, kImageBlitNearest);
    EXPECT_EQ(half[0], 0);
    EXPECT_EQ(half[1], 200);

    // Mode 0 with differing sizes copies the common area only.
    uint8_t larger[9];
    std::memset(larger, 9, sizeof(larger));
    ImageView(3, 3, 3, kTexFormatAlpha8, larger).BlitImage(from, kImageBlitCopy);
    EXPECT_EQ(larger[2], 200);
    EXPECT_EQ(larger[5], 50);
    EXPECT_EQ(larger[8], 9);
}

TEST(Image, ReformatKeepsALargeEnoughBuffer)
{
    Image image(4, 4, kTexFormatRGBA32);
    ASSERT_NE(image.GetImageData(), nullptr);
    const uint8_t* before = image.GetImageData();
    image.ReformatImage(8, 2, kTexFormatRGB24);
    EXPECT_EQ(image.GetImageData(), before) << "68 bytes hold the 51 needed";
    EXPECT_EQ(image.GetRowBytes(), 24);
    image.ReformatImage(8, 2, kTexFormatRGB24, true);
    image.ReformatImage(3, 3, kTexFormatDXT1);
    EXPECT_EQ(image.GetImageData(), nullptr) << "block formats are not image formats";
}

TEST(CompressedBlit, BlockRowsLandInAWiderImage)
{
    // An 8 x 8 DXT1 image (2 x 2 blocks of 8 bytes) into a 16 x 8 one, one block in from the left.
    uint8_t source[32];
    for (int i = 0; i < 32; ++i)
        source[i] = uint8_t(i + 1);
    uint8_t destination[64] = {};
    BlitCompressedImage(kTexFormatDXT1, source, 8, 8, destination + 8, 16, 8, false);
    EXPECT_EQ(destination[0], 0);
    EXPECT_EQ(destination[8], 1);
    EXPECT_EQ(destination[8 + 15], 16);
    EXPECT_EQ(destination[24], 0) << "the rest of the first block row is untouched";
    EXPECT_EQ(destination[32 + 8], 17) << "the second block row starts one destination row later";
    EXPECT_EQ(GetCompressedBlockBytes(kTexFormatDXT5), 16);
}
} // namespace
