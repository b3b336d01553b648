#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/TypeManager.h"
#include "TestSupport/LogCapture.h"

namespace
{
TEST(Texture2DClass, RegistersOverItsStandInBelowTheTextureBase)
{
    EXPECT_FALSE(GetTypeManager().IsProvisionalType(Texture2D::kClassID));
    EXPECT_EQ(ClassIDToRTTI(Texture2D::kClassID), Texture2D::GetTypeStatic());
    EXPECT_EQ(ClassIDToRTTI(Texture::kClassID), Texture::GetTypeStatic());
    EXPECT_TRUE(Texture2D::GetTypeStatic()->IsDerivedFrom(Texture::GetTypeStatic()));
    EXPECT_TRUE(Texture2D::GetTypeStatic()->IsDerivedFrom(NamedObject::GetTypeStatic()));
    EXPECT_TRUE(ClassIDToRTTI(89)->IsDerivedFrom(Texture2D::GetTypeStatic())) << "the cube map's stand-in";

    TestTexture texture;
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_TRUE(texture->IsDerivedFrom(Texture::GetTypeStatic()));
    EXPECT_EQ(texture->GetTextureFormat(), -1);
    EXPECT_FALSE(texture->HasCPUData());
}

TEST(Texture2D, InitRefusesSizesAndFormatsItCannotHold)
{
    struct Case
    {
        const char* name;
        int32_t width, height, format;
        const char* error;
    };
    const Case cases[] = {
        {"too wide", 16385, 4, kTexFormatRGBA32, "Texture has out of range width / height"},
        {"negative", 4, -1, kTexFormatRGBA32, "Texture has out of range width / height"},
        {"no format", 4, 4, 0, "TextureFormat is invalid!"},
        {"crunched", 4, 4, kTexFormatDXT1Crunched, "TextureFormat is invalid!"},
        {"unassigned", 4, 4, 38, "TextureFormat is invalid!"},
        {"half floats without device support", 4, 4, kTexFormatRGBAHalf,
         "TextureFormat 17 is not supported on this platform"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        TestTexture texture;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, 0, 1, -1)) << c.name;
        EXPECT_NE(log.Take().find(c.error), std::string::npos) << c.name;
        EXPECT_FALSE(texture->HasCPUData()) << c.name;
    }

    ScopedCaps caps;
    caps->textureFormatSupport[kTexFormatRGBAHalf] = true;
    TestTexture half;
    EXPECT_TRUE(half->InitTexture(4, 4, kTexFormatRGBAHalf, 0, 1, -1));
    TestTexture largest;
    EXPECT_TRUE(largest->InitTexture(16384, 1, kTexFormatAlpha8, 0, 1, -1));
}

TEST(Texture2D, NewStorageHoldsTheFillPatternAndTheMipChain)
{
    TestTexture texture(8, 4, kTexFormatRGBA32, true);
    EXPECT_EQ(texture->GetMipmapCount(), 4);
    EXPECT_TRUE(texture->HasMipMap());
    // 8x4 + 4x2 + 2x1 + 1x1 pixels, plus one spare pixel.
    EXPECT_EQ(texture->GetRawImageDataSize(), size_t((32 + 8 + 2 + 1) * 4 + 4));
    EXPECT_EQ(texture->GetRawImageData()[0], 0xCD);

    ImageView level;
    ASSERT_TRUE(texture->GetImageReference(level, 0, 2));
    EXPECT_EQ(level.GetWidth(), 2);
    EXPECT_EQ(level.GetHeight(), 1);
    EXPECT_EQ(level.GetImageData(), texture->GetRawImageData() + (32 + 8) * 4);
    EXPECT_FALSE(texture->GetImageReference(level, 0, 4));
    EXPECT_FALSE(texture->GetImageReference(level, 1, 0));

    TestTexture plain(8, 4, kTexFormatRGBA32);
    EXPECT_EQ(plain->GetMipmapCount(), 1);
    ScopedCaps caps;
    caps->npotTextureSupport = 2;
    TestTexture compressed(10, 6, kTexFormatDXT1);
    EXPECT_EQ(compressed->GetGPUWidth(), 12);
    EXPECT_EQ(compressed->GetGPUHeight(), 8);
    EXPECT_FALSE(compressed->GetImageReference(level, 0, 0)) << "compressed data has no pixel view";
    EXPECT_NE(compressed->GetRawImageData(), nullptr);
}

TEST(Texture2D, MipRebuildAveragesFromLevelZero)
{
    TestTexture texture(2, 2, kTexFormatAlpha8, true);
    ImageView top;
    ASSERT_TRUE(texture->GetWriteImageReference(top, 0, 0));
    const uint8_t values[4] = {0, 100, 200, 100};
    std::memcpy(top.GetImageData(), values, 4);
    texture->RebuildMipMap();
    ImageView bottom;
    ASSERT_TRUE(texture->GetImageReference(bottom, 0, 1));
    EXPECT_EQ(bottom.GetImageData()[0], 100);

    LogCapture log;
    TestTexture compressed(8, 8, kTexFormatDXT5, true);
    compressed->RebuildMipMap();
    EXPECT_NE(log.Take().find("Rebuilding mipmaps of compressed textures is not supported"),
              std::string::npos);
}

TEST(Texture2D, WritersGetTheirOwnCopyOfSharedPixels)
{
    TestTexture texture(2, 2, kTexFormatAlpha8);
    SharedTextureData* shared = texture->GetSharedTextureData();
    shared->AddRef(); // as the device holds it during an upload
    ImageView view;
    ASSERT_TRUE(texture->GetWriteImageReference(view, 0, 0));
    view.GetImageData()[0] = 42;
    EXPECT_NE(texture->GetSharedTextureData(), shared);
    EXPECT_EQ(shared->GetData()[0], 0xCD) << "the other holder's pixels are unchanged";
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release();

    SharedTextureData* own = texture->GetSharedTextureData();
    texture->UnshareTextureData();
    EXPECT_EQ(texture->GetSharedTextureData(), own) << "a block nobody else holds is kept";
}

TEST(Texture2D, UploadDropsTheCPUCopyOfAnUnreadableTexture)
{
    TestTexture readable(4, 4, kTexFormatRGBA32);
    readable->AfterLoad(kAfterLoadDefault);
    EXPECT_TRUE(readable->IsUploaded());
    EXPECT_TRUE(readable->HasCPUData());

    TestTexture texture(4, 4, kTexFormatRGBA32);
    texture->SetIsReadable(false);
    texture->AfterLoad(kAfterLoadDefault);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_FALSE(texture->HasCPUData());

    LogCapture log;
    Image image(4, 4, kTexFormatRGBA32);
    EXPECT_FALSE(texture->ExtractImage(image, kImageBlitBilinear, true, 0));
    EXPECT_NE(log.Take().find("Texture is not accessible."), std::string::npos);
    texture->UploadTexture();
    EXPECT_NE(log.Take().find("No texture data available to upload"), std::string::npos);
}

TEST(Texture2D, ExtractionPicksTheLevelNearestToTheDestination)
{
    TestTexture texture(4, 4, kTexFormatAlpha8, true);
    ImageView level;
    for (int mip = 0; mip < 3; ++mip)
    {
        ASSERT_TRUE(texture->GetWriteImageReference(level, 0, mip));
        std::memset(level.GetImageData(), 10 * (mip + 1), size_t(level.GetWidth() * level.GetHeight()));
    }
    Image small(2, 2, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ExtractImage(small, kImageBlitBilinear, true, 0));
    EXPECT_EQ(small.GetImageData()[3], 20) << "level 1 is 2 x 2";

    // Without scaling, a larger destination repeats the last column and row.
    Image large(3, 3, kTexFormatAlpha8);
    TestTexture tiny(2, 2, kTexFormatAlpha8);
    ASSERT_TRUE(tiny->GetWriteImageReference(level, 0, 0));
    const uint8_t values[4] = {1, 2, 3, 4};
    std::memcpy(level.GetImageData(), values, 4);
    ASSERT_TRUE(tiny->ExtractImage(large, kImageBlitCopy, false, 0));
    const uint8_t expected[9] = {1, 2, 2, 3, 4, 4, 3, 4, 4};
    EXPECT_EQ(std::memcmp(large.GetImageData(), expected, 9), 0);
}
} // namespace
