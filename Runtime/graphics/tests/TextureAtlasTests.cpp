#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/graphics/TextureAtlas.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
// An RGBA32 texture of one colour.
std::unique_ptr<TestTexture> SolidTexture(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b,
                                          bool mips = false)
{
    auto texture = std::make_unique<TestTexture>(width, height, kTexFormatRGBA32, mips);
    uint8_t* data = (*texture)->GetWriteRawImageData();
    for (size_t i = 0; i + 4 <= (*texture)->GetRawImageDataSize(); i += 4)
    {
        data[i] = r;
        data[i + 1] = g;
        data[i + 2] = b;
        data[i + 3] = 255;
    }
    return texture;
}

// A DXT texture whose blocks carry their index in their first byte and the marker in the second.
std::unique_ptr<TestTexture> BlockTexture(int32_t width, int32_t height, int32_t format, uint8_t marker)
{
    auto texture = std::make_unique<TestTexture>(width, height, format);
    uint8_t* data = (*texture)->GetWriteRawImageData();
    const size_t blockBytes = size_t(GetCompressedBlockBytes(format));
    for (size_t block = 0; block * blockBytes < size_t(CalculateImageSize(width, height, format)); ++block)
    {
        std::memset(data + block * blockBytes, 0, blockBytes);
        data[block * blockBytes] = uint8_t(block);
        data[block * blockBytes + 1] = marker;
    }
    return texture;
}

ColorRGBAf AtlasPixel(const Texture2D& atlas, float u, float v)
{
    ImageView view;
    EXPECT_TRUE(atlas.GetImageReference(view, 0, 0));
    const int32_t x = int32_t(u * float(atlas.GetDataWidth()));
    const int32_t y = int32_t(v * float(atlas.GetDataHeight()));
    return ReadPixelFloat(view.GetRowPtr(y) + x * GetBytesFromTextureFormat(view.GetFormat()),
                          view.GetFormat());
}

TEST(TextureAtlas, OneSourceFillsTheAtlas)
{
    auto source = SolidTexture(64, 64, 255, 0, 0);
    TestTexture atlas;
    Texture2D* sources[] = {source->get()};
    Rectf rect;
    ASSERT_TRUE(PackTextures(*atlas, 2048, 1, sources, &rect, 0, false, false));
    EXPECT_EQ(atlas->GetDataWidth(), 64);
    EXPECT_EQ(atlas->GetDataHeight(), 64);
    EXPECT_EQ(rect, Rectf(0, 0, 1, 1));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(AtlasPixel(*atlas, 0.5f, 0.5f).r, 1.0f);
}

TEST(TextureAtlas, FourSquaresShareATwiceAsLargeAtlas)
{
    std::vector<std::unique_ptr<TestTexture>> textures;
    const uint8_t colors[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (const auto& c : colors)
        textures.push_back(SolidTexture(64, 64, c[0], c[1], c[2]));
    // The second red is the same texture as the first; the null gets nothing.
    Texture2D* sources[6] = {textures[0]->get(), textures[1]->get(), nullptr,
                             textures[2]->get(), textures[3]->get(), textures[0]->get()};
    Rectf rects[6];
    TestTexture atlas;
    ASSERT_TRUE(PackTextures(*atlas, 2048, 6, sources, rects, 0, false, false));
    EXPECT_EQ(atlas->GetDataWidth(), 128);
    EXPECT_EQ(atlas->GetDataHeight(), 128);
    EXPECT_EQ(rects[2], Rectf(0, 0, 0, 0));
    EXPECT_EQ(rects[5], rects[0]);
    const int colorOf[6] = {0, 1, -1, 2, 3, 0};
    for (int i = 0; i < 6; ++i)
    {
        if (colorOf[i] < 0)
            continue;
        EXPECT_EQ(rects[i].width, 0.5f) << i;
        EXPECT_EQ(rects[i].height, 0.5f) << i;
        const ColorRGBAf pixel = AtlasPixel(*atlas, rects[i].x + 0.25f, rects[i].y + 0.25f);
        EXPECT_EQ(pixel.r, colors[colorOf[i]][0] / 255.0f) << i;
        EXPECT_EQ(pixel.g, colors[colorOf[i]][1] / 255.0f) << i;
        EXPECT_EQ(pixel.b, colors[colorOf[i]][2] / 255.0f) << i;
    }
    const int distinct[4] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i)
    {
        for (int j = i + 1; j < 4; ++j)
        {
            const Rectf& a = rects[distinct[i]];
            const Rectf& b = rects[distinct[j]];
            EXPECT_FALSE(a.x == b.x && a.y == b.y)
                << distinct[i] << " and " << distinct[j] << " share a place";
        }
    }
}

TEST(TextureAtlas, SourcesLargerThanTheLimitAreHalvedAndPackedUncompressed)
{
    ScopedCaps caps;
    caps->maxTextureSize = 64;
    auto big = BlockTexture(256, 128, kTexFormatDXT1, 1);
    Texture2D* sources[] = {big->get()};
    Rectf rect;
    TestTexture atlas;
    LogCapture log;
    ASSERT_TRUE(PackTextures(*atlas, 2048, 1, sources, &rect, 0, false, false));
    // Each side is halved on its own until it fits the device's largest texture: 64 x 64.
    EXPECT_EQ(atlas->GetDataWidth(), 64);
    EXPECT_EQ(atlas->GetDataHeight(), 64);
    EXPECT_EQ(rect, Rectf(0, 0, 1, 1));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32) << "a halved source switches block copies off";
    log.Take(); // its blocks cannot be decoded yet: the area stays cleared

    // Two sources that do not fit at the limit shrink to three quarters per round: 64 and 32 twice.
    auto small = BlockTexture(32, 32, kTexFormatDXT1, 2);
    Texture2D* both[] = {big->get(), small->get()};
    Rectf rects[2];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, both, rects, 0, false, false));
    EXPECT_EQ(rects[0].width * 64.0f, 36.0f);
    EXPECT_EQ(rects[1].width * 64.0f, 18.0f);
    log.Take();
}

TEST(TextureAtlas, BlockCompressedSourcesAreCopiedBlockByBlock)
{
    auto first = BlockTexture(64, 64, kTexFormatDXT1, 1);
    auto second = BlockTexture(64, 64, kTexFormatDXT1, 2);
    Texture2D* sources[] = {first->get(), second->get()};
    Rectf rects[2];
    TestTexture atlas;
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, sources, rects, 0, false, false));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT1);
    ASSERT_EQ(atlas->GetDataWidth(), 128);
    ASSERT_EQ(atlas->GetDataHeight(), 64);
    const uint8_t* data = atlas->GetRawImageData();
    for (int i = 0; i < 2; ++i)
    {
        // Block (bx, by) of source i sits at block (x / 4 + bx, y / 4 + by) of the atlas's 32-block rows.
        const int32_t left = int32_t(rects[i].x * 128) / 4;
        const int32_t bottom = int32_t(rects[i].y * 64) / 4;
        for (int32_t by : {0, 7, 15})
            for (int32_t bx : {0, 9, 15})
            {
                const uint8_t* block = data + size_t((bottom + by) * 32 + left + bx) * 8;
                EXPECT_EQ(block[0], uint8_t(by * 16 + bx)) << i;
                EXPECT_EQ(block[1], i + 1) << i;
            }
    }

    // A DXT1 source next to a DXT5 one: DXT5 atlas, the DXT1 blocks behind an opaque alpha half.
    auto alpha = BlockTexture(64, 64, kTexFormatDXT5, 3);
    Texture2D* mixed[] = {first->get(), alpha->get()};
    TestTexture atlas5;
    ASSERT_TRUE(PackTextures(*atlas5, 2048, 2, mixed, rects, 0, false, false));
    ASSERT_EQ(atlas5->GetTextureFormat(), kTexFormatDXT5);
    const int32_t left = int32_t(rects[0].x * 128) / 4;
    const int32_t bottom = int32_t(rects[0].y * 64) / 4;
    const uint8_t* block = atlas5->GetRawImageData() + size_t((bottom + 1) * 32 + left + 2) * 16;
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(block[k], 0xFF) << k;
    EXPECT_EQ(block[8], 16 + 2);
    EXPECT_EQ(block[9], 1);
}

TEST(TextureAtlas, CompressedSourceWithoutDataIsReportedAndLeftClear)
{
    auto kept = BlockTexture(32, 32, kTexFormatDXT1, 1);
    auto dropped = BlockTexture(32, 32, kTexFormatDXT1, 2);
    (*dropped)->SetName("grass");
    (*dropped)->SetIsReadable(false);
    (*dropped)->AfterLoad(kAfterLoadDefault);
    ASSERT_FALSE((*dropped)->HasCPUData());
    Texture2D* sources[] = {kept->get(), dropped->get()};
    Rectf rects[2];
    TestTexture atlas;
    LogCapture log;
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, sources, rects, 0, false, false));
    EXPECT_NE(log.Take().find(
                  "Could not read texture data for texture 'grass'. Make sure that Read/Write access is "
                  "enabled in the texture importer advanced settings"),
              std::string::npos);
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT1);
    const int32_t rowBlocks = atlas->GetDataWidth() / 4;
    const int32_t left = int32_t(rects[1].x * float(atlas->GetDataWidth())) / 4;
    const int32_t bottom = int32_t(rects[1].y * float(atlas->GetDataHeight())) / 4;
    const uint8_t* block = atlas->GetRawImageData() + size_t(bottom * rowBlocks + left + 3) * 8;
    EXPECT_EQ(block[1], 0);
}

TEST(TextureAtlas, SixteenBitSourcesGetASixteenBitAtlasTheDeviceSupports)
{
    struct Case
    {
        bool support2;
        bool support13;
        int32_t expected;
    };
    const Case cases[] = {{true, true, kTexFormatARGB4444},
                          {false, true, kTexFormatRGBA4444},
                          {false, false, kTexFormatARGB32}};
    TestTexture first(16, 16, kTexFormatARGB4444);
    TestTexture second(16, 16, kTexFormatRGBA4444);
    Texture2D* sources[] = {first.get(), second.get()};
    for (const Case& c : cases)
    {
        ScopedCaps caps;
        caps->textureFormatSupport[kTexFormatARGB4444] = c.support2;
        caps->textureFormatSupport[kTexFormatRGBA4444] = c.support13;
        Rectf rects[2];
        TestTexture atlas;
        ASSERT_TRUE(PackTextures(*atlas, 2048, 2, sources, rects, 0, false, false));
        EXPECT_EQ(atlas->GetTextureFormat(), c.expected);
    }
}

TEST(TextureAtlas, MixedMipMapsAndFinishing)
{
    auto withMips = SolidTexture(32, 32, 0, 255, 0, true);
    auto without = SolidTexture(16, 16, 0, 0, 255);
    Texture2D* sources[] = {withMips->get(), without->get()};
    Rectf rects[2];
    TestTexture atlas;
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, sources, rects, 2, true, true));
    EXPECT_TRUE(atlas->HasMipMap()) << "one source with mip maps gives the atlas mip maps";
    EXPECT_TRUE(atlas->IsUploaded());
    EXPECT_FALSE(atlas->IsReadable());
    EXPECT_FALSE(atlas->HasCPUData()) << "an unreadable atlas drops its pixels once uploaded";

    // Finishing also happens without sources.
    TestTexture empty;
    empty->InitTexture(4, 4, kTexFormatARGB32, 0, 1, -1);
    Texture2D* none[] = {nullptr};
    ASSERT_TRUE(PackTextures(*empty, 2048, 1, none, rects, 0, true, false));
    EXPECT_EQ(rects[0], Rectf(0, 0, 0, 0));
    EXPECT_TRUE(empty->IsUploaded());
}

TEST(TextureAtlas, TooManySourcesForTheLimitFailAfterTheShrinkRounds)
{
    // Ten 4 x 4 sources cannot fit an 8 x 8 atlas and are too small to shrink.
    std::vector<std::unique_ptr<TestTexture>> textures;
    std::vector<Texture2D*> sources;
    for (int i = 0; i < 10; ++i)
    {
        textures.push_back(SolidTexture(4, 4, 1, 2, 3));
        sources.push_back(textures.back()->get());
    }
    std::vector<Rectf> rects(10);
    TestTexture atlas(2, 2, kTexFormatRGBA32);
    EXPECT_FALSE(PackTextures(*atlas, 8, 10, sources.data(), rects.data(), 0, true, false));
    EXPECT_EQ(atlas->GetDataWidth(), 2) << "a failed packing leaves the atlas untouched";
    EXPECT_FALSE(atlas->IsUploaded());
}
} // namespace
