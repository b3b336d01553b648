// Read-back and grabs on the Metal device: screenshots of the back buffer in RGBA order with the
// rows turned over, read-back into an image at a destination position, the resolve texture of a
// multisampled target and the named cube face, and grabs that stay on the GPU between equal pixel
// formats and convert into the destination's read-back format otherwise.
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/MetalSurfaces.h"
#include "Runtime/GfxDevice/tests/metal/MetalComputeDeviceFixture.h"
#include "Runtime/core/hash/HalfFloat.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
class MetalReadbackTest : public metal_test::MetalDeviceTest
{
protected:
    void TearDown() override
    {
        for (RenderSurfaceMetal* surface : m_Surfaces)
        {
            Device().DestroyRenderSurfacePlatform(surface);
            Device().DeallocRenderSurface(surface);
        }
        metal_test::MetalDeviceTest::TearDown();
    }

    RenderSurfaceMetal& BackBuffer()
    {
        return *static_cast<RenderSurfaceMetal*>(Device().GetBackBufferColorSurface());
    }
    RenderSurfaceMetal& Surface(int format, uint32_t flags, int samples = 1, TextureDimension dim = kTexDim2D,
                                int width = 16, int height = 8)
    {
        auto* surface = static_cast<RenderSurfaceMetal*>(Device().AllocRenderSurface(true));
        surface->width = width;
        surface->height = height;
        surface->samples = samples;
        surface->dim = dim;
        surface->flags = flags;
        m_Surfaces.push_back(surface);
        EXPECT_TRUE(Device().CreateColorSurfacePlatform(surface, format));
        return *surface;
    }
    void Target(RenderSurfaceMetal& surface, int face = -1)
    {
        RenderTargetSetup setup;
        setup.color[0] = &surface;
        setup.colorCount = 1;
        setup.cubemapFace = face;
        Device().SetRenderTargets(setup);
    }
    // Every pixel of the level and slice: four bytes made from its place.
    static void Fill(mtl::Texture& texture, uint32_t slice = 0, uint8_t tag = 200)
    {
        std::vector<uint8_t>& bytes = texture.image(0, slice);
        for (uint32_t row = 0; row < texture.height(); ++row)
            for (uint32_t x = 0; x < texture.width(); ++x)
            {
                uint8_t* pixel = bytes.data() + (row * texture.width() + x) * 4;
                pixel[0] = uint8_t(x);
                pixel[1] = uint8_t(row);
                pixel[2] = uint8_t(100 + x);
                pixel[3] = tag;
            }
    }

    std::vector<RenderSurfaceMetal*> m_Surfaces;
};

TEST_F(MetalReadbackTest, AScreenshotOfTheBackBufferIsRGBAWithTheRowsTurnedOver)
{
    RenderSurfaceMetal& back = BackBuffer();
    ASSERT_TRUE(back.texture);
    ASSERT_EQ(back.texture->pixelFormat(), 80u);
    const int height = back.height;
    Fill(*back.texture);
    Device().EnsureRenderPass();
    const mtl::CommandBufferPtr before = CommandBuffer();

    std::vector<uint8_t> pixels(8 * 2 * 4 + 4, 0xEE);
    EXPECT_TRUE(Device().CaptureScreenshot(3, 5, 8, 2, pixels.data()));
    // The first row is the bottom one, y 5, which is the texture's row height - 5 - 1.
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 8; ++x)
        {
            const uint8_t* pixel = pixels.data() + (row * 8 + x) * 4;
            const int textureRow = height - 6 - row;
            EXPECT_EQ(pixel[0], 103 + x) << row << "," << x;
            EXPECT_EQ(pixel[1], textureRow);
            EXPECT_EQ(pixel[2], 3 + x);
            EXPECT_EQ(pixel[3], 200);
        }
    EXPECT_EQ(pixels[64], 0xEE) << "64 bytes and no more";
    EXPECT_EQ(before->status(), mtl::CommandBufferStatusCompleted) << "the frame's work was waited for";
    ASSERT_TRUE(CommandBuffer());
    EXPECT_NE(CommandBuffer(), before) << "the frame goes on with a new command buffer";
    EXPECT_FALSE(Device().IsRenderPassOpen());
    EXPECT_EQ(back.loadAction, 0) << "the next pass loads what was drawn";
}

TEST_F(MetalReadbackTest, ReadbackWritesAtTheDestinationPositionAndOnlyInsideTheImage)
{
    Fill(*BackBuffer().texture);
    Target(BackBuffer());
    struct Case
    {
        int destX, destY;
        size_t first; // byte of the first pixel written
        int columns, rows;
    };
    for (const Case& c : {Case{10, 20, 20 * 400 + 40, 4, 3}, Case{98, 99, 99 * 400 + 98 * 4, 2, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.destX << "," << c.destY);
        std::vector<uint8_t> bytes(100 * 100 * 4 + 16, 0xEE);
        const ImageView image(100, 100, 400, kTexFormatRGBA32, bytes.data());
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, 4, 3, c.destX, c.destY));
        EXPECT_EQ(bytes[c.first - 1], 0xEE);
        // The bottom-left pixel of the back buffer: the texture's last row, column 0.
        EXPECT_EQ(bytes[c.first], 100);
        EXPECT_EQ(bytes[c.first + 1], BackBuffer().height - 1);
        size_t written = 0;
        for (uint8_t byte : bytes)
            written += byte != 0xEE ? 1 : 0;
        EXPECT_EQ(written, size_t(c.columns * c.rows * 4));
        EXPECT_EQ(bytes[100 * 100 * 4], 0xEE) << "nothing past the image";
    }
}

TEST_F(MetalReadbackTest, AMultisampledTargetReadsItsResolveTextureAndACubeTheNamedFace)
{
    Device().SetInvertProjectionMatrix(true); // rendering into textures: rows are not mirrored
    RenderSurfaceMetal& multisampled = Surface(7, 0, 4);
    ASSERT_TRUE(multisampled.resolveTexture);
    Fill(*multisampled.resolveTexture, 0, 11);
    Fill(*multisampled.texture, 0, 22);
    Target(multisampled);
    uint8_t pixel[4] = {};
    Device().ReadbackImage(ImageView(1, 1, 4, kTexFormatRGBA32, pixel), 5, 2, 1, 1, 0, 0);
    EXPECT_EQ(pixel[3], 11);
    EXPECT_EQ(pixel[0], 5) << "pixel format 70 reads back as RGBA32 unchanged";
    EXPECT_EQ(pixel[1], 2);

    RenderSurfaceMetal& cube = Surface(7, 0, 1, kTexDimCUBE, 8, 8);
    for (uint32_t face = 0; face < 6; ++face)
        Fill(*cube.texture, face, uint8_t(30 + face));
    Target(cube, 3);
    Device().ReadbackImage(ImageView(1, 1, 4, kTexFormatRGBA32, pixel), 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(pixel[3], 33);
    Device().SetInvertProjectionMatrix(false);
}

TEST_F(MetalReadbackTest, AGrabBetweenEqualFormatsBlitsTheFlippedRectangleInTheSameCommandBuffer)
{
    Fill(*BackBuffer().texture);
    RenderSurfaceMetal& destination = Surface(0, 0);
    ASSERT_EQ(destination.texture->pixelFormat(), 80u);
    Target(BackBuffer());
    Device().EnsureRenderPass();
    const mtl::CommandBufferPtr before = CommandBuffer();
    Device().GrabIntoRenderTexture(&destination, nullptr, 2, 5, 4, 3);
    EXPECT_EQ(CommandBuffer(), before);
    EXPECT_FALSE(before->committed());
    EXPECT_FALSE(Device().IsRenderPassOpen());
    // Row 0 of the destination is the source's row height - 5 - 3.
    std::vector<uint8_t> row(4 * 4);
    destination.texture->getBytes(row.data(), row.size(), 0, 0, 4, 1, 0);
    EXPECT_EQ(row[0], 2);
    EXPECT_EQ(row[1], BackBuffer().height - 8);
    EXPECT_EQ(row[12], 5);
    destination.texture->getBytes(row.data(), row.size(), 0, 3, 4, 1, 0);
    EXPECT_EQ(row[3], 0) << "only the 4 x 3 rectangle";
}

TEST_F(MetalReadbackTest, AGrabAcrossFormatsConvertsIntoTheDestinationsReadbackFormat)
{
    // Every source pixel is B 10, G 20, R 30, A 255.
    std::vector<uint8_t>& source = BackBuffer().texture->image(0, 0);
    for (size_t i = 0; i < source.size(); i += 4)
    {
        source[i] = 10;
        source[i + 1] = 20;
        source[i + 2] = 30;
        source[i + 3] = 255;
    }
    Target(BackBuffer());
    const auto half = [](const uint8_t* bytes, int channel)
    {
        uint16_t value;
        std::memcpy(&value, bytes + channel * 2, 2);
        return HalfToFloat(value);
    };
    const auto single = [](const uint8_t* bytes, int channel)
    {
        float value;
        std::memcpy(&value, bytes + channel * 4, 4);
        return value;
    };
    struct Case
    {
        int format;
        uint32_t flags;
        uint32_t pixelFormat;
    };
    for (const Case& c :
         {Case{7, 0, 70}, Case{7, 4, 71}, Case{0, 4, 81}, Case{2, 0, 115}, Case{11, 0, 125}, Case{25, 0, 30}})
    {
        SCOPED_TRACE(c.pixelFormat);
        RenderSurfaceMetal& destination = Surface(c.format, c.flags);
        ASSERT_EQ(destination.texture->pixelFormat(), c.pixelFormat);
        Device().GrabIntoRenderTexture(&destination, nullptr, 0, 0, 2, 2);
        EXPECT_TRUE(CommandBuffer()) << "a new command buffer after the wait";
        const std::vector<uint8_t>& bytes = destination.texture->image(0, 0);
        switch (c.pixelFormat)
        {
        case 70:
        case 71:
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
                      (std::vector<uint8_t>{30, 20, 10, 255}));
            break;
        case 81:
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
                      (std::vector<uint8_t>{10, 20, 30, 255}));
            break;
        case 115:
            EXPECT_NEAR(half(bytes.data(), 0), 30 / 255.f, 1e-3);
            EXPECT_NEAR(half(bytes.data(), 2), 10 / 255.f, 1e-3);
            EXPECT_EQ(half(bytes.data(), 3), 1.f);
            break;
        case 125:
            EXPECT_NEAR(single(bytes.data(), 1), 20 / 255.f, 1e-6);
            EXPECT_EQ(single(bytes.data(), 3), 1.f);
            break;
        default:
            EXPECT_EQ(bytes, std::vector<uint8_t>(bytes.size(), 0)) << "no conversion: left alone";
            break;
        }
    }
}
} // namespace
