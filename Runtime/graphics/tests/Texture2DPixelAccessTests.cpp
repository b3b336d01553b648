// Pixel reads and writes on a texture's CPU copy: the order of the checks and their messages, the
// once-only reports of textures without pixels, read-backs from a recording device, and encodings.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"
#include "tools/imagebuild/ImageFixtures.h"

namespace
{
bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

TEST(Texture2DPixels, TexturesWithoutPixelsReportOnceAndReadWhite)
{
    struct Case
    {
        const char* name;
        int32_t width; // -1: no data at all
        bool readable;
        const char* message;
    };
    const Case cases[] = {
        {"degenerate", 0, true, "is degenerate (dimensions 0x4)"},
        {"no data", -1, true, "has no data"},
        {"no data, not readable", -1, false,
         "is not readable, the texture memory can not be accessed from scripts"},
    };
    for (const Case& c : cases)
    {
        TestTexture texture;
        texture->SetName("Probe");
        if (c.width >= 0)
        {
            ASSERT_TRUE(texture->InitTexture(c.width, 4, kTexFormatRGBA32, 0, 1, -1));
        }
        texture->SetIsReadable(c.readable);
        LogCapture log;
        const ColorRGBAf colour = texture->GetPixelBilinear(0, 0.5f, 0.5f);
        EXPECT_EQ(colour.r, 1.0f) << c.name;
        EXPECT_EQ(colour.a, 1.0f) << c.name;
        const std::string first = log.Take();
        EXPECT_TRUE(Contains(first, c.message)) << c.name << ": " << first;
        EXPECT_TRUE(Contains(first, "'Probe'")) << c.name;
        ColorRGBAf block[4] = {};
        EXPECT_FALSE(texture->GetPixels(0, 0, 2, 2, 0, block, 0)) << c.name;
        EXPECT_EQ(log.Take(), "") << c.name << ": the same text is not logged again";
    }
}

TEST(Texture2DPixels, BadArgumentsAreRefusedWithTheirMessages)
{
    TestTexture texture(8, 8, kTexFormatRGBA32, true);
    TestTexture blocks(8, 8, kTexFormatDXT1);
    std::vector<ColorRGBAf> colours(64, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    ColorRGBAf out[4];
    std::memset(out, 0, sizeof(out));
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* message; // nullptr: nothing logged
    };
    const Case cases[] = {
        {"empty block write", [&] { texture->SetPixels(0, 0, 0, 0, 5, 64, colours.data(), 0); }, nullptr},
        {"write past the mips", [&] { texture->SetPixels(0, 0, 0, 2, 2, 64, colours.data(), 4); },
         "Invalid mip level"},
        {"write to image 1", [&] { texture->SetPixels(1, 0, 0, 2, 2, 64, colours.data(), 0); },
         "SetPixels called on an undefined image (valid values are 0 - 0"},
        {"read past the mips", [&] { EXPECT_FALSE(texture->GetPixels(0, 0, 2, 2, 4, out, 0)); },
         "Invalid mip level"},
        {"read image 2", [&] { EXPECT_FALSE(texture->GetPixels(0, 0, 2, 2, 0, out, 2)); },
         "GetPixels called on an undefined image (valid values are 0 - 0"},
        {"pixel of image 1", [&] { texture->SetPixel(1, 0, 0, colours[0]); },
         "SetPixel called on an undefined image (valid values are 0 - 0"},
        {"pixel of blocks", [&] { blocks->SetPixel(0, 0, 0, colours[0]); },
         "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats"},
        {"bilinear of image 1", [&] { EXPECT_EQ(texture->GetPixelBilinear(1, 0, 0).g, 1.0f); },
         "GetPixelBilinear called on an undefined image (valid values are 0 - 0"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        c.call();
        const std::string text = log.Take();
        if (c.message == nullptr)
            EXPECT_EQ(text, "") << c.name;
        else
            EXPECT_TRUE(Contains(text, c.message)) << c.name << ": " << text;
    }
    for (const ColorRGBAf& colour : out)
        EXPECT_EQ(colour.r, 0.0f) << "refused reads leave the colours alone";

    // The accepted paths: a block written into mip 1 reads back, a pixel lands where it is put.
    texture->SetPixels(0, 1, 1, 2, 2, 4, colours.data(), 1);
    ASSERT_TRUE(texture->GetPixels(1, 1, 2, 2, 1, out, 0));
    EXPECT_NEAR(out[3].b, 0.75f, 1.0f / 255);
    texture->SetPixel(0, 9, 0, ColorRGBAf(1, 0, 0, 1)); // repeat wrap: column 1
    ColorRGBA32 pixel;
    ASSERT_TRUE(texture->GetPixels32Block(1, 0, 1, 1, 0, &pixel, 0));
    EXPECT_EQ(pixel.r, 255);
    EXPECT_EQ(pixel.g, 0);
}

TEST(Texture2DPixels, WholeLevelReadsNeedRoomForTheLevelOrItsBlocks)
{
    ScopedCaps caps;
    struct Case
    {
        const char* name;
        int32_t format, mip, count;
        bool result;
        const char* message;
    };
    // Format 32 decodes in 8 x 8 blocks: mip 3 of 16 x 16 (2 x 2) is read as one block of 64 colours.
    const Case cases[] = {
        {"plain level", kTexFormatRGBA32, 1, 64, true, nullptr},
        {"plain level, short buffer", kTexFormatRGBA32, 1, 63, false,
         "GetPixels32 failed: insufficent pixel buffer size (63), must be at least 8 x 8"},
        {"small level of big blocks", 32, 3, 64, true, nullptr},
        {"small level of big blocks, short buffer", 32, 3, 63, false,
         "insufficent pixel buffer size (63), must be at least 8 x 8"},
        {"blocks without a decoder", kTexFormatBC4, 0, 256, true, nullptr},
    };
    for (const Case& c : cases)
    {
        TestTexture texture(16, 16, c.format, true);
        std::vector<ColorRGBA32> colours(size_t(c.count) + 1, ColorRGBA32(0xAB, 0xAB, 0xAB, 0xAB));
        LogCapture log;
        EXPECT_EQ(texture->GetPixels32(c.mip, colours.data(), c.count), c.result) << c.name;
        const std::string text = log.Take();
        if (c.message != nullptr)
            EXPECT_TRUE(Contains(text, c.message)) << c.name << ": " << text;
        else
            EXPECT_EQ(text, "") << c.name;
        EXPECT_EQ(colours.back().r, 0xAB) << c.name << ": nothing past count";
        if (c.format == kTexFormatBC4)
        {
            EXPECT_EQ(colours[0].r, 0) << c.name << ": undecodable blocks read as zeroes";
        }
        if (c.format == kTexFormatRGBA32 && c.result)
        {
            EXPECT_EQ(colours[0].r, 0xCD) << c.name << ": the new texture's fill";
        }
    }
    TestTexture texture(4, 4, kTexFormatRGBA32);
    std::vector<ColorRGBA32> colours(17);
    LogCapture log;
    EXPECT_FALSE(texture->GetPixels32Exact(0, colours.data(), 17));
    EXPECT_TRUE(texture->GetPixels32Exact(0, colours.data(), 16));
    EXPECT_EQ(log.Take(), "");
}

// Fills read-backs with the target's coordinates: red = source column, green = source row.
class ReadbackDevice : public vemro_test::RecordingGfxDevice
{
public:
    using GfxDevice::SetInsideFrame;
    using GfxDevice::SetRenderer;
    using RecordingGfxDevice::RecordingGfxDevice;
    struct Read
    {
        int left, bottom, width, height, destX, destY;
    };
    std::vector<Read> reads;
    bool backBuffer = false;

    bool IsCurrentTargetBackBuffer() const noexcept override { return backBuffer; }
    bool ReadbackImage(const ImageView& image, int left, int bottom, int width, int height, int destX,
                       int destY) noexcept override
    {
        reads.push_back(Read{left, bottom, width, height, destX, destY});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                WritePixel32(image.GetRowPtr(destY + y) +
                                 (destX + x) * GetBytesFromTextureFormat(image.GetFormat()),
                             ColorRGBA32(uint8_t(left + x), uint8_t(bottom + y), 0, 255), image.GetFormat());
        return true;
    }
};

class Texture2DReadPixels : public testing::Test
{
protected:
    Texture2DReadPixels() { SetGfxDevice(&device); }
    ~Texture2DReadPixels() override { SetGfxDevice(nullptr); }
    ReadbackDevice device;
};

TEST_F(Texture2DReadPixels, RectanglesAreCheckedAndClippedToTheTexture)
{
    TestTexture texture(64, 32, kTexFormatRGBA32);
    device.SetInsideFrame(true);
    struct Case
    {
        const char* name;
        int x, y, width, height, destX, destY;
        const char* message;
        int readLeft, readWidth, readHeight; // -1: no read
    };
    const Case cases[] = {
        {"left of the target", -10, 0, 50, 4, 0, 0, nullptr, 0, 40, 4},
        {"past the right edge", 0, 0, 50, 4, 30, 0, nullptr, 0, 34, 4},
        {"past the top", 5, -2, 4, 40, 0, 10, nullptr, 5, 4, 22},
        {"wholly left of the target", -60, 0, 50, 4, 0, 0, nullptr, -1, 0, 0},
        {"destination at the width", 0, 0, 4, 4, 64, 0, "Trying to read pixels out of bounds", -1, 0, 0},
        {"negative destination", 0, 0, 4, 4, 0, -1, "Trying to read pixels out of bounds", -1, 0, 0},
        {"negative width", 0, 0, -4, 4, 0, 0, "Negative read pixels rectangle width|height", -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        device.reads.clear();
        LogCapture log;
        texture->ReadPixels(0, c.x, c.y, c.width, c.height, c.destX, c.destY, false, false);
        const std::string text = log.Take();
        if (c.message != nullptr)
            EXPECT_TRUE(Contains(text, c.message)) << c.name << ": " << text;
        else
            EXPECT_EQ(text, "") << c.name;
        if (c.readLeft < 0)
        {
            EXPECT_TRUE(device.reads.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(device.reads.size(), 1u) << c.name;
        EXPECT_EQ(device.reads[0].left, c.readLeft) << c.name;
        EXPECT_EQ(device.reads[0].width, c.readWidth) << c.name;
        EXPECT_EQ(device.reads[0].height, c.readHeight) << c.name;
    }
}

TEST_F(Texture2DReadPixels, FormatsFollowTheRendererAndFlipTurnsTheRectangle)
{
    struct Case
    {
        const char* name;
        int32_t format;
        GfxDeviceRenderer renderer;
        bool read;
    };
    const Case cases[] = {
        {"RGB24", kTexFormatRGB24, kGfxRendererOpenGLESExtra, true},
        {"Alpha8 on renderer 11", kTexFormatAlpha8, kGfxRendererOpenGLES3x, true},
        {"Alpha8 on renderer 17", kTexFormatAlpha8, kGfxRendererOpenGLESExtra, false},
        {"RGB565", kTexFormatRGB565, kGfxRendererOpenGLES3x, false},
    };
    device.SetInsideFrame(true);
    for (const Case& c : cases)
    {
        device.SetRenderer(c.renderer);
        device.reads.clear();
        TestTexture texture(8, 8, c.format);
        LogCapture log;
        texture->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
        EXPECT_EQ(device.reads.size(), c.read ? 1u : 0u) << c.name;
        EXPECT_EQ(Contains(log.Take(), "Unsupported texture format for ReadPixels"), !c.read) << c.name;
    }

    // Outside a frame on the back buffer the read is reported but still happens.
    device.SetInsideFrame(false);
    device.backBuffer = true;
    device.reads.clear();
    TestTexture texture(8, 8, kTexFormatRGBA32);
    LogCapture log;
    texture->ReadPixels(0, 2, 0, 3, 4, 1, 2, true, false);
    EXPECT_TRUE(Contains(log.Take(), "while not inside drawing frame."));
    ASSERT_EQ(device.reads.size(), 1u);
    // Flipped: the rectangle's bottom destination row holds the top source row.
    ColorRGBA32 bottom, top, outside;
    ASSERT_TRUE(texture->GetPixels32Block(1, 2, 1, 1, 0, &bottom, 0));
    ASSERT_TRUE(texture->GetPixels32Block(1, 5, 1, 1, 0, &top, 0));
    ASSERT_TRUE(texture->GetPixels32Block(0, 2, 1, 1, 0, &outside, 0));
    EXPECT_EQ(bottom.r, 2);
    EXPECT_EQ(bottom.g, 3);
    EXPECT_EQ(top.g, 0);
    EXPECT_EQ(outside.r, 0xCD) << "pixels outside the rectangle stay";
}

TEST(Texture2DEncode, KindsCheckTheFormatAndDecodeBack)
{
    ScopedCaps caps;
    caps->textureFormatSupport[kTexFormatRGBAFloat] = true;
    struct Case
    {
        const char* name;
        int32_t format;
        Texture2D::EncodeKind kind;
        const char* message; // nullptr: encodes
    };
    const Case cases[] = {
        {"PNG of RGBA32", kTexFormatRGBA32, Texture2D::kEncodePNG, nullptr},
        {"JPG of RGB24", kTexFormatRGB24, Texture2D::kEncodeJPG, nullptr},
        {"EXR of RGBAFloat", kTexFormatRGBAFloat, Texture2D::kEncodeEXR, nullptr},
        {"PNG of DXT5", kTexFormatDXT5, Texture2D::kEncodePNG,
         "Texture2D::EncodeTo functions do not support compressed texture formats."},
        {"EXR of RGBA32", kTexFormatRGBA32, Texture2D::kEncodeEXR,
         "Texture2D::EncodeToEXR needs an uncompressed HDR texture format."},
    };
    for (const Case& c : cases)
    {
        TestTexture texture(4, 4, c.format);
        dynamic_array<uint8_t> out(kMemTempAlloc);
        LogCapture log;
        const bool encoded = texture->EncodeTo(c.kind, out, 75);
        const std::string text = log.Take();
        EXPECT_EQ(encoded, c.message == nullptr) << c.name;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(Contains(text, c.message)) << c.name << ": " << text;
            continue;
        }
        const std::vector<uint8_t> bytes(out.begin(), out.end());
        std::vector<uint8_t> pixels;
        uint32_t width = 0, height = 0;
        bool alpha = false;
        if (c.kind == Texture2D::kEncodePNG)
            EXPECT_TRUE(imagebuild::DecodePngRGBA(bytes, pixels, width, height, alpha)) << c.name;
        else if (c.kind == Texture2D::kEncodeJPG)
            EXPECT_TRUE(imagebuild::DecodeJpegRGB(bytes, pixels, width, height)) << c.name;
        else
        {
            EXPECT_EQ(std::memcmp(bytes.data(), "\x76\x2f\x31\x01", 4), 0)
                << c.name << ": the EXR magic number";
            continue;
        }
        EXPECT_EQ(width, 4u) << c.name;
        EXPECT_EQ(pixels[0], 0xCD) << c.name;
    }
}
} // namespace
