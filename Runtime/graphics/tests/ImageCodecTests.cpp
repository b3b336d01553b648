// PNG and JPEG files written by the libraries themselves load into textures as the libraries decode
// them; what no codec reads becomes the placeholder; the encoders' output reads back through the
// libraries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tinyexr.h>

#include "Runtime/content/FileSystem.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/ImageLoading.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "TestSupport/TempFolder.h"
#include "tools/imagebuild/ImageFixtures.h"

namespace
{
struct Rgba
{
    uint8_t r, g, b, a;
};

// The texture's pixel at (x, y) counted from the top, as ARGB32 or RGB24 stores it.
Rgba TexturePixel(const Texture2D& texture, int32_t x, int32_t yFromTop)
{
    const int32_t format = texture.GetTextureFormat();
    const int32_t bpp = format == kTexFormatARGB32 ? 4 : 3;
    const int32_t row = texture.GetDataHeight() - 1 - yFromTop;
    const uint8_t* p =
        texture.GetRawImageData() + (size_t(row) * size_t(texture.GetDataWidth()) + size_t(x)) * bpp;
    if (bpp == 4)
        return Rgba{p[1], p[2], p[3], p[0]};
    return Rgba{p[0], p[1], p[2], 255};
}

// A picture in every colour type: the colour pixel at (x, y) from the top, and the grey one.
Rgba Colour(uint32_t x, uint32_t y)
{
    return Rgba{uint8_t(x * 40 + y * 7), uint8_t(200 - x * 13), uint8_t(y * 50 + 3), uint8_t(255 - x * 20)};
}
uint8_t Grey(uint32_t x, uint32_t y)
{
    return uint8_t(x * 37 + y * 11);
}

struct PngCase
{
    const char* name;
    int colorType, bitDepth;
    bool interlace;
};

// The rows the file stores for the case, and the ARGB pixels the texture must show.
void BuildPng(const PngCase& c, uint32_t width, uint32_t height, imagebuild::PngSpec& spec,
              std::vector<std::vector<uint8_t>>& rows, std::vector<Rgba>& expected)
{
    spec.width = width;
    spec.height = height;
    spec.colorType = c.colorType;
    spec.bitDepth = c.bitDepth;
    spec.interlace = c.interlace;
    if (c.colorType == 3)
    {
        spec.palette = {10, 20, 30, 250, 0, 0, 0, 250, 0, 1, 2, 3};
        spec.trns = {0, 128}; // entries 2 and 3 stay opaque
    }
    rows.assign(height, {});
    expected.clear();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            std::vector<uint8_t>& row = rows[y];
            const Rgba colour = Colour(x, y);
            switch (c.colorType)
            {
            case 0: // grey of 2 bits: four pixels a byte, first pixel in the high bits
            {
                const uint8_t level = uint8_t((x + y) & 3);
                if (x % 4 == 0)
                    row.push_back(0);
                row.back() = uint8_t(row.back() | level << (6 - 2 * (x % 4)));
                const uint8_t v = uint8_t(level * 85);
                expected.push_back(Rgba{v, v, v, 255});
                break;
            }
            case 4:
                row.push_back(Grey(x, y));
                row.push_back(colour.a);
                expected.push_back(Rgba{Grey(x, y), Grey(x, y), Grey(x, y), colour.a});
                break;
            case 3:
            {
                const uint8_t index = uint8_t((x + 2 * y) % 4);
                row.push_back(index);
                const uint8_t* entry = &spec.palette[index * 3];
                const uint8_t alpha = index < spec.trns.size() ? spec.trns[index] : 255;
                expected.push_back(Rgba{entry[0], entry[1], entry[2], alpha});
                break;
            }
            default:
            {
                const uint8_t channels[4] = {colour.r, colour.g, colour.b, colour.a};
                const int count = c.colorType == 6 ? 4 : 3;
                for (int i = 0; i < count; ++i)
                {
                    row.push_back(channels[i]);
                    if (c.bitDepth == 16)
                        row.push_back(uint8_t(channels[i] ^ 0x5A)); // the low byte goes when reducing
                }
                expected.push_back(
                    Rgba{colour.r, colour.g, colour.b, c.colorType == 6 ? colour.a : uint8_t(255)});
            }
            }
        }
}

TEST(ImageLoad, PngFilesLoadAsARGB32WithTheirPixels)
{
    const PngCase cases[] = {
        {"rgb", 2, 8, false},
        {"rgba", 6, 8, false},
        {"grey of 2 bits", 0, 2, false},
        {"grey and alpha", 4, 8, false},
        {"palette with tRNS", 3, 8, false},
        {"16-bit rgba", 6, 16, false},
        {"16-bit rgb", 2, 16, false},
        {"interlaced rgba", 6, 8, true},
        {"interlaced palette", 3, 8, true},
    };
    for (const PngCase& c : cases)
    {
        const uint32_t width = 9, height = 10; // every interlace pass has pixels
        imagebuild::PngSpec spec;
        std::vector<std::vector<uint8_t>> rows;
        std::vector<Rgba> expected;
        BuildPng(c, width, height, spec, rows, expected);
        const std::vector<uint8_t> file = imagebuild::WritePng(spec, rows);
        ASSERT_FALSE(file.empty()) << c.name;

        TestTexture texture(4, 4, kTexFormatRGB24);
        ASSERT_TRUE(LoadImageIntoTexture(*texture, file.data(), file.size(), 0, false)) << c.name;
        ASSERT_EQ(texture->GetTextureFormat(), kTexFormatARGB32) << c.name;
        ASSERT_EQ(texture->GetDataWidth(), int32_t(width)) << c.name;
        ASSERT_EQ(texture->GetDataHeight(), int32_t(height)) << c.name;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                const Rgba got = TexturePixel(*texture, int32_t(x), int32_t(y));
                const Rgba want = expected[y * width + x];
                ASSERT_TRUE(std::memcmp(&got, &want, 4) == 0)
                    << c.name << " at " << x << "," << y << ": " << int(got.r) << " " << int(got.g) << " "
                    << int(got.b) << " " << int(got.a) << " want " << int(want.r) << " " << int(want.g) << " "
                    << int(want.b) << " " << int(want.a);
            }
    }
}

TEST(ImageLoad, JpegFilesLoadAsRGB24AsTheLibraryDecodesThem)
{
    const uint32_t width = 24, height = 17;
    std::vector<uint8_t> rgb;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const Rgba colour = Colour(x % 6, y);
            rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
        }
    const std::vector<uint8_t> whole = imagebuild::WriteJpeg(width, height, rgb, 85);
    ASSERT_GT(whole.size(), 200u);
    struct Case
    {
        const char* name;
        size_t size;
    };
    // The cut file stops halfway through the compressed data: it must still finish its image.
    size_t scanStart = 0;
    for (size_t i = 0; i + 1 < whole.size() && scanStart == 0; ++i)
        if (whole[i] == 0xFF && whole[i + 1] == 0xDA)
            scanStart = i;
    ASSERT_NE(scanStart, 0u);
    const Case cases[] = {{"whole", whole.size()}, {"cut short", (scanStart + whole.size()) / 2}};
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> file(whole.begin(), whole.begin() + long(c.size));
        std::vector<uint8_t> reference;
        uint32_t refWidth = 0, refHeight = 0;
        ASSERT_TRUE(imagebuild::DecodeJpegRGB(file, reference, refWidth, refHeight)) << c.name;

        TestTexture texture;
        ASSERT_TRUE(LoadImageIntoTexture(*texture, file.data(), file.size(), 0, false)) << c.name;
        ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24) << c.name;
        ASSERT_EQ(texture->GetDataWidth(), int32_t(refWidth)) << c.name;
        ASSERT_EQ(texture->GetDataHeight(), int32_t(refHeight)) << c.name;
        for (uint32_t y = 0; y < refHeight; ++y)
        {
            const uint8_t* stored = texture->GetRawImageData() + size_t(refHeight - 1 - y) * refWidth * 3;
            ASSERT_EQ(std::memcmp(stored, reference.data() + size_t(y) * refWidth * 3, refWidth * 3), 0)
                << c.name << " row " << y;
        }
    }
}

TEST(ImageLoad, UnreadableInputBecomesThePlaceholderAndSucceeds)
{
    const std::vector<uint8_t> png = []
    {
        imagebuild::PngSpec spec;
        spec.width = 4;
        spec.height = 4;
        return imagebuild::WritePng(spec, std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(12, 7)));
    }();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"unknown first byte", {'G', 'I', 'F', '8', '9', 'a'}},
        {"png cut in its header", std::vector<uint8_t>(png.begin(), png.begin() + 20)},
        {"png cut in its data", std::vector<uint8_t>(png.begin(), png.end() - 20)},
        {"jpeg marker and nothing else", {0xFF, 0xD8}},
        {"jpeg of garbage", {0xFF, 0x00, 0x11, 0x22, 0x33}},
    };
    for (const Case& c : cases)
    {
        TestTexture texture(16, 16, kTexFormatARGB32);
        ASSERT_TRUE(LoadImageIntoTexture(*texture, c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(),
                                         0, false))
            << c.name;
        ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24) << c.name;
        ASSERT_EQ(texture->GetDataWidth(), 8) << c.name;
        ASSERT_EQ(texture->GetDataHeight(), 8) << c.name;
        // The question mark's top row is red in columns 2 to 5, its gap row is all white.
        for (int32_t x = 0; x < 8; ++x)
        {
            const Rgba top = TexturePixel(*texture, x, 0);
            const bool red = x >= 2 && x <= 5;
            EXPECT_EQ(top.g, red ? 0 : 255) << c.name << " column " << x;
            EXPECT_EQ(TexturePixel(*texture, x, 5).g, 255) << c.name << " column " << x;
        }
        EXPECT_EQ(TexturePixel(*texture, 3, 7).g, 0) << c.name;
        EXPECT_EQ(TexturePixel(*texture, 2, 7).g, 255) << c.name;
    }
}

TEST(ImageLoad, SameSizeAndFormatFillsInPlaceAndNonReadableSticks)
{
    imagebuild::PngSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.colorType = 6;
    const std::vector<uint8_t> file =
        imagebuild::WritePng(spec, std::vector<std::vector<uint8_t>>(2, std::vector<uint8_t>(12, 0x44)));

    TestTexture texture(3, 2, kTexFormatARGB32);
    const uint8_t* before = texture->GetRawImageData();
    ASSERT_TRUE(LoadImageIntoTexture(*texture, file.data(), file.size(), 0, false));
    EXPECT_EQ(texture->GetRawImageData(), before) << "no re-initialisation";
    EXPECT_EQ(texture->GetRawImageData()[0], 0x44);
    EXPECT_TRUE(texture->IsReadable());

    TestTexture other(3, 2, kTexFormatRGBA32);
    ASSERT_TRUE(LoadImageIntoTexture(*other, file.data(), file.size(), 0, true));
    EXPECT_EQ(other->GetTextureFormat(), kTexFormatARGB32) << "another format re-initialises";
    EXPECT_FALSE(other->IsReadable());
}

TEST(ImageLoad, CompressedTargetFailsAndLeavesNoStaleBytes)
{
    ScopedCaps caps;
    caps->textureFormatSupport[kTexFormatDXT5] = true;
    imagebuild::PngSpec spec;
    spec.width = 8;
    spec.height = 8;
    const std::vector<uint8_t> file =
        imagebuild::WritePng(spec, std::vector<std::vector<uint8_t>>(8, std::vector<uint8_t>(24, 0x99)));

    TestTexture texture;
    EXPECT_FALSE(LoadImageIntoTexture(*texture, file.data(), file.size(), 2, false));
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatDXT5);
    ASSERT_TRUE(texture->HasCPUData());
    const uint8_t* blocks = texture->GetRawImageData();
    for (size_t i = 0; i + 4 < texture->GetRawImageDataSize(); ++i)
        ASSERT_EQ(blocks[i], 0) << "byte " << i;

    // Without device support the same flags decode as usual.
    caps->textureFormatSupport[kTexFormatDXT5] = false;
    TestTexture plain;
    EXPECT_TRUE(LoadImageIntoTexture(*plain, file.data(), file.size(), 2, false));
    EXPECT_EQ(plain->GetTextureFormat(), kTexFormatARGB32);
}

TEST(ImageDecoders, EveryTargetFormatGetsTheSameColoursInItsOwnOrder)
{
    // One opaque colour per pixel of a 4 x 2 picture: the PNG has alpha, so alpha is checked too.
    imagebuild::PngSpec spec;
    spec.width = 4;
    spec.height = 2;
    spec.colorType = 6;
    std::vector<std::vector<uint8_t>> rows(2);
    std::vector<uint8_t> rgbTop;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
        {
            const Rgba c = Colour(x, y);
            rows[y].insert(rows[y].end(), {c.r, c.g, c.b, c.a});
            rgbTop.insert(rgbTop.end(), {c.r, c.g, c.b});
        }
    const std::vector<uint8_t> png = imagebuild::WritePng(spec, rows);
    const std::vector<uint8_t> jpeg = imagebuild::WriteJpeg(4, 2, rgbTop, 95);
    std::vector<uint8_t> jpegReference;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(imagebuild::DecodeJpegRGB(jpeg, jpegReference, w, h));

    struct Case
    {
        const char* name;
        bool isPng;
        int32_t format;
        int channels;
        int r, g, b, a; // byte positions; a -1 when the format has no alpha
        bool decodes;
    };
    const Case cases[] = {
        {"png BGRA32", true, kTexFormatBGRA32, 4, 2, 1, 0, 3, true},
        {"png RGBA32", true, kTexFormatRGBA32, 4, 0, 1, 2, 3, true},
        {"png ARGB32", true, kTexFormatARGB32, 4, 1, 2, 3, 0, true},
        {"png RGB24 is refused", true, kTexFormatRGB24, 3, 0, 1, 2, -1, false},
        {"jpeg RGB24", false, kTexFormatRGB24, 3, 0, 1, 2, -1, true},
        {"jpeg RGBA32", false, kTexFormatRGBA32, 4, 0, 1, 2, 3, true},
        {"jpeg ARGB32", false, kTexFormatARGB32, 4, 1, 2, 3, 0, true},
        {"jpeg BGR24", false, kTexFormatBGR24, 3, 2, 1, 0, -1, true},
        {"jpeg BGRA32", false, kTexFormatBGRA32, 4, 2, 1, 0, 3, true},
        {"jpeg Alpha8 is refused", false, kTexFormatAlpha8, 1, 0, 0, 0, -1, false},
    };
    for (const Case& c : cases)
    {
        PngDecoder pngDecoder;
        JpegDecoder jpegDecoder;
        ImageDecoder& decoder = c.isPng ? static_cast<ImageDecoder&>(pngDecoder) : jpegDecoder;
        const std::vector<uint8_t>& file = c.isPng ? png : jpeg;
        decoder.SetMemorySource(file.data(), file.size());
        ASSERT_TRUE(decoder.Open(&decoder, &ImageDecoder::ReadFromMemory)) << c.name;
        ASSERT_EQ(decoder.GetWidth(), 4u);
        ASSERT_EQ(decoder.GetHeight(), 2u);
        std::vector<uint8_t> pixels(4 * 2 * 4 + 8, 0xEE); // rows of 16 bytes plus a guard
        decoder.Decode(pixels.data(), 16, false, c.format);
        EXPECT_EQ(decoder.HasError(), !c.decodes) << c.name;
        EXPECT_EQ(pixels[32], 0xEE) << c.name << ": nothing written past the rows";
        if (!c.decodes)
            continue;
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 4; ++x)
            {
                const uint8_t* p = pixels.data() + y * 16 + x * uint32_t(c.channels);
                const Rgba want = Colour(x, y);
                const uint8_t* ref = jpegReference.data() + (y * 4 + x) * 3;
                EXPECT_EQ(p[c.r], c.isPng ? want.r : ref[0]) << c.name << " " << x << "," << y;
                EXPECT_EQ(p[c.g], c.isPng ? want.g : ref[1]) << c.name;
                EXPECT_EQ(p[c.b], c.isPng ? want.b : ref[2]) << c.name;
                if (c.a >= 0)
                {
                    EXPECT_EQ(p[c.a], c.isPng ? want.a : 255) << c.name;
                }
            }
    }
}

// ---- encoders ----

TEST(ImageEncode, PngKeepsAlphaWhenTheFormatHasItAndStartsAtTheTopRow)
{
    struct Case
    {
        const char* name;
        int32_t format;
        bool alpha;
    };
    const Case cases[] = {
        {"RGB565", kTexFormatRGB565, false}, {"ARGB4444", kTexFormatARGB4444, true},
        {"RGB24", kTexFormatRGB24, false},   {"RGBA32", kTexFormatRGBA32, true},
        {"BGRA32", kTexFormatBGRA32, true},
    };
    for (const Case& c : cases)
    {
        // Bottom row (stored first) black, top row white: channel depths do not matter for these.
        Image image(3, 2, c.format);
        image.GetSubImage(0, 0, 3, 1).ClearImage(ColorRGBA32(0, 0, 0, 255), 3);
        image.GetSubImage(0, 1, 3, 1).ClearImage(ColorRGBA32(255, 255, 255, 0), 3);
        dynamic_array<uint8_t> out(kMemTempAlloc);
        ASSERT_TRUE(ConvertImageToPNGBuffer(image, out)) << c.name;

        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        bool hasAlpha = false;
        ASSERT_TRUE(imagebuild::DecodePngRGBA(std::vector<uint8_t>(out.begin(), out.end()), rgba, width,
                                              height, hasAlpha))
            << c.name;
        EXPECT_EQ(hasAlpha, c.alpha) << c.name;
        ASSERT_EQ(width, 3u);
        ASSERT_EQ(height, 2u);
        EXPECT_EQ(rgba[0], 255) << c.name << ": the file's first row is the top row";
        EXPECT_EQ(rgba[3], c.alpha ? 0 : 255) << c.name;
        EXPECT_EQ(rgba[12], 0) << c.name;
        EXPECT_EQ(rgba[15], 255) << c.name;
    }
    dynamic_array<uint8_t> out(kMemTempAlloc);
    EXPECT_FALSE(ConvertImageToPNGBuffer(ImageView(), out)) << "no pixels, no file";
}

TEST(ImageEncode, PngFilesAreWrittenThroughTheFileSystem)
{
    vemro_test::TempFolder folder;
    CreateFileSystem();
    Image image(2, 2, kTexFormatRGBA32);
    image.ClearImage(ColorRGBA32(10, 20, 30, 40), 3);
    const std::string path = folder.Path() + "/shot.png";
    ASSERT_TRUE(WriteImageToPNGFile(image, core::string(path.c_str())));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    bool alpha = false;
    ASSERT_TRUE(imagebuild::DecodePngRGBA(bytes, rgba, width, height, alpha));
    EXPECT_EQ(rgba[3], 40);

    EXPECT_FALSE(WriteImageToPNGFile(image, core::string((folder.Path() + "/missing/shot.png").c_str())))
        << "a folder that does not exist";
    EXPECT_FALSE(WriteImageToPNGFile(ImageView(), core::string((folder.Path() + "/empty.png").c_str())));
    DestroyFileSystem();
}

TEST(ImageEncode, JpegDecodesBackWithTheTopRowFirst)
{
    Image image(16, 16, kTexFormatRGBA32);
    image.GetSubImage(0, 0, 16, 8).ClearImage(ColorRGBA32(0, 0, 255, 255), 3);
    image.GetSubImage(0, 8, 16, 8).ClearImage(ColorRGBA32(255, 0, 0, 255), 3);
    dynamic_array<uint8_t> out(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToJPGBuffer(image, out, 90));
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(imagebuild::DecodeJpegRGB(std::vector<uint8_t>(out.begin(), out.end()), rgb, width, height));
    ASSERT_EQ(width, 16u);
    ASSERT_EQ(height, 16u);
    EXPECT_GT(rgb[0], 200) << "top row red";
    EXPECT_LT(rgb[2], 50);
    const uint8_t* bottom = rgb.data() + 15 * 16 * 3;
    EXPECT_LT(bottom[0], 50) << "bottom row blue";
    EXPECT_GT(bottom[2], 200);

    // A size the library refuses is an error, not the end of the process.
    std::vector<uint8_t> wide(size_t(70000) * 3);
    dynamic_array<uint8_t> refused(kMemTempAlloc);
    EXPECT_FALSE(
        ConvertImageToJPGBuffer(ImageView(70000, 1, 70000 * 3, kTexFormatRGB24, wide.data()), refused, 75));
}

struct ExrFile
{
    EXRHeader header;
    EXRImage image;
    bool loaded = false;

    explicit ExrFile(const dynamic_array<uint8_t>& bytes)
    {
        InitEXRHeader(&header);
        InitEXRImage(&image);
        EXRVersion version;
        const char* error = nullptr;
        if (ParseEXRVersionFromMemory(&version, bytes.data(), bytes.size()) != TINYEXR_SUCCESS ||
            ParseEXRHeaderFromMemory(&header, &version, bytes.data(), bytes.size(), &error) !=
                TINYEXR_SUCCESS)
        {
            FreeEXRErrorMessage(error);
            return;
        }
        for (int c = 0; c < header.num_channels; ++c)
            header.requested_pixel_types[c] = TINYEXR_PIXELTYPE_FLOAT;
        loaded =
            LoadEXRImageFromMemory(&image, &header, bytes.data(), bytes.size(), &error) == TINYEXR_SUCCESS;
        FreeEXRErrorMessage(error);
    }
    ~ExrFile()
    {
        FreeEXRImage(&image);
        FreeEXRHeader(&header);
    }
    float Value(int channel, int x, int yFromTop) const
    {
        return reinterpret_cast<const float*>(image.images[channel])[yFromTop * image.width + x];
    }
};

TEST(ImageEncode, ExrFlagsChooseCompressionAndStoredType)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        int compression, storedType;
    };
    const Case cases[] = {
        {"none", 0, TINYEXR_COMPRESSIONTYPE_NONE, TINYEXR_PIXELTYPE_HALF},
        {"ZIP and RLE choose ZIP", 6, TINYEXR_COMPRESSIONTYPE_ZIP, TINYEXR_PIXELTYPE_HALF},
        {"RLE", 4, TINYEXR_COMPRESSIONTYPE_RLE, TINYEXR_PIXELTYPE_HALF},
        {"PIZ with floats", 9, TINYEXR_COMPRESSIONTYPE_PIZ, TINYEXR_PIXELTYPE_FLOAT},
    };
    // Values halves hold exactly; the bottom row (stored first) differs from the top row.
    Image image(4, 2, kTexFormatRGBAFloat);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            float* p = reinterpret_cast<float*>(image.GetRowPtr(y)) + x * 4;
            p[0] = 0.5f * float(x);
            p[1] = y == 0 ? 2.0f : 4.0f;
            p[2] = 0.25f;
            p[3] = 1.0f - 0.125f * float(x);
        }
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        ASSERT_TRUE(ConvertImageToEXRBuffer(image, out, c.flags)) << c.name;
        ExrFile file(out);
        ASSERT_TRUE(file.loaded) << c.name;
        EXPECT_EQ(file.header.compression_type, c.compression) << c.name;
        ASSERT_EQ(file.header.num_channels, 4) << c.name;
        const char* names[4] = {"A", "B", "G", "R"};
        for (int ch = 0; ch < 4; ++ch)
        {
            EXPECT_STREQ(file.header.channels[ch].name, names[ch]) << c.name;
            EXPECT_EQ(file.header.pixel_types[ch], TINYEXR_PIXELTYPE_FLOAT)
                << c.name << " after loading as float";
        }
        EXPECT_EQ(file.Value(3, 3, 0), 1.5f) << c.name << ": R";
        EXPECT_EQ(file.Value(2, 1, 0), 4.0f) << c.name << ": G of the top row first";
        EXPECT_EQ(file.Value(2, 1, 1), 2.0f) << c.name;
        EXPECT_EQ(file.Value(1, 0, 0), 0.25f) << c.name << ": B";
        EXPECT_EQ(file.Value(0, 2, 1), 0.75f) << c.name << ": A";
    }

    // An 8-bit image without alpha becomes three float planes.
    Image rgb(2, 2, kTexFormatRGB24);
    rgb.ClearImage(ColorRGBA32(255, 0, 51, 255), 3);
    dynamic_array<uint8_t> out(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToEXRBuffer(rgb, out, 0));
    ExrFile file(out);
    ASSERT_TRUE(file.loaded);
    ASSERT_EQ(file.header.num_channels, 3);
    EXPECT_STREQ(file.header.channels[0].name, "B");
    EXPECT_STREQ(file.header.channels[2].name, "R");
    EXPECT_EQ(file.Value(2, 0, 0), 1.0f);
    EXPECT_NEAR(file.Value(0, 0, 0), 0.2f, 1e-3f);
}
} // namespace
