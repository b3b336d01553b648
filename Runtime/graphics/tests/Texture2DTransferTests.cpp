#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/LogCapture.h"

namespace
{
dynamic_array<uint8_t> WriteTexture(Texture2D& texture)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(texture).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

void ReadTexture(Texture2D& texture, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(texture).TransferVirtual(reader);
}

// Offsets in the written layout after the empty name's four bytes.
constexpr size_t kWidthAt = 4, kImageSizeAt = 12, kMipCountAt = 20, kByteCountAt = 60;

int32_t StoredInt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST(Texture2DLayout, PixelsAndSettingsComeBackThroughWriteAndRead)
{
    TestTexture texture(4, 2, kTexFormatRGBA32, true);
    ImageView level;
    ASSERT_TRUE(texture->GetWriteImageReference(level, 0, 0));
    for (int i = 0; i < 32; ++i)
        level.GetImageData()[i] = uint8_t(i);
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    dynamic_array<uint8_t> bytes = WriteTexture(*texture);
    int32_t stored;
    std::memcpy(&stored, bytes.data() + kMipCountAt, 4);
    EXPECT_EQ(stored, 3);
    std::memcpy(&stored, bytes.data() + kImageSizeAt, 4);
    EXPECT_EQ(stored, (8 + 2 + 1) * 4);

    TestTexture read;
    ReadTexture(*read, bytes);
    EXPECT_EQ(read->GetDataWidth(), 4);
    EXPECT_EQ(read->GetMipmapCount(), 3);
    EXPECT_EQ(read->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(read->GetSettings().m_WrapMode, 1);
    ASSERT_TRUE(read->GetImageReference(level, 0, 0));
    EXPECT_EQ(level.GetImageData()[31], 31);

    // The type tree names the fields as stored files know them.
    TypeTree tree;
    GenerateTypeTree(*texture, tree, 0);
    TypeTreeIterator field = tree.Root().FirstChild().NextSibling();
    for (const char* name :
         {"m_Width", "m_Height", "m_CompleteImageSize", "m_TextureFormat", "m_MipCount", "m_IsReadable",
          "m_ImageCount", "m_TextureDimension", "m_TextureSettings", "m_LightmapFormat", "m_ColorSpace"})
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Name(), name);
        field = field.NextSibling();
    }
}

TEST(Texture2DLayout, ByteCountsThatDoNotMatchTheDescriptionKeepNoPixels)
{
    TestTexture texture(4, 4, kTexFormatRGBA32);
    const dynamic_array<uint8_t> good = WriteTexture(*texture);
    struct Case
    {
        const char* name;
        size_t offset;
        int32_t value;
    };
    const Case cases[] = {
        {"width larger than the bytes", kWidthAt, 8},
        {"image size larger than the bytes", kImageSizeAt, 128},
        {"more mips than the size has", kMipCountAt, 9},
        {"negative width", kWidthAt, -4},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(good.begin(), good.end());
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        LogCapture log;
        TestTexture read;
        ReadTexture(*read, bytes);
        EXPECT_FALSE(read->HasCPUData()) << c.name;
        EXPECT_NE(log.Take().find("the pixels are not kept"), std::string::npos) << c.name;
    }
}

// A mip-mapped texture with sides that are not powers of two, made where the device pads them
// (restricted support), counts its levels from the padded size: 12x5 has five levels of 16x8 while
// its own sides give four. That chain must load back, on either kind of device.
TEST(Texture2DLayout, PaddedMipChainOfANonPowerOfTwoTextureLoadsBack)
{
    ScopedCaps caps;
    caps->npotTextureSupport = 1;
    TestTexture texture(12, 5, kTexFormatRGBA32, true);
    ASSERT_EQ(texture->GetMipmapCount(), 5);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    for (int32_t mip = 0; mip < 5; ++mip)
    {
        ImageView level;
        ASSERT_TRUE(texture->GetWriteImageReference(level, 0, mip));
        for (int32_t i = 0; i < level.GetHeight() * level.GetRowBytes(); ++i)
            level.GetImageData()[i] = uint8_t(mip * 64 + i);
    }
    const dynamic_array<uint8_t> bytes = WriteTexture(*texture);
    // 12x5, 6x2, 3x1, 1x1 and 1x1 pixels of four bytes.
    ASSERT_EQ(StoredInt(bytes, kImageSizeAt), (60 + 12 + 3 + 1 + 1) * 4);
    ASSERT_EQ(StoredInt(bytes, kByteCountAt), StoredInt(bytes, kImageSizeAt));

    for (const int32_t support : {1, 2})
    {
        caps->npotTextureSupport = support;
        dynamic_array<uint8_t> copy(kMemTempAlloc);
        copy.assign(bytes.begin(), bytes.end());
        LogCapture log;
        TestTexture read;
        ReadTexture(*read, copy);
        EXPECT_EQ(log.Take(), "") << "support " << support;
        EXPECT_EQ(read->GetMipmapCount(), 5) << "support " << support;
        for (int32_t mip = 0; mip < 5; ++mip)
        {
            ImageView original, level;
            ASSERT_TRUE(texture->GetImageReference(original, 0, mip));
            ASSERT_TRUE(read->GetImageReference(level, 0, mip)) << "support " << support << " mip " << mip;
            ASSERT_EQ(level.GetWidth(), original.GetWidth());
            ASSERT_EQ(level.GetHeight(), original.GetHeight());
            EXPECT_EQ(std::memcmp(level.GetImageData(), original.GetImageData(),
                                  size_t(level.GetHeight() * level.GetRowBytes())),
                      0)
                << "support " << support << " mip " << mip;
        }
    }

    // A sixth level is beyond what any device pads 12x5 to: refused even when the image size and
    // the byte count agree with it.
    const size_t dataEnd = kByteCountAt + 4 + size_t(StoredInt(bytes, kByteCountAt));
    dynamic_array<uint8_t> longer(kMemTempAlloc);
    longer.resize_initialized(bytes.size() + 4, uint8_t(7));
    std::memcpy(longer.data(), bytes.data(), dataEnd);
    std::memcpy(longer.data() + dataEnd + 4, bytes.data() + dataEnd, bytes.size() - dataEnd);
    for (const auto& [offset, value] : {std::pair<size_t, int32_t>{kMipCountAt, 6},
                                        {kImageSizeAt, StoredInt(bytes, kImageSizeAt) + 4},
                                        {kByteCountAt, StoredInt(bytes, kByteCountAt) + 4}})
        std::memcpy(longer.data() + offset, &value, 4);
    LogCapture log;
    TestTexture read;
    ReadTexture(*read, longer);
    EXPECT_FALSE(read->HasCPUData());
    EXPECT_NE(log.Take().find("the pixels are not kept"), std::string::npos);
}
} // namespace
