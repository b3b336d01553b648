// The six-face cube texture: its creation checks, the upload the device sees, mip rebuilding per face
// and its stored form with the source textures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
struct CubeUpload
{
    int32_t id, size, format, mipCount;
    size_t dataSize, faceSize;
    bool hasData;
    std::vector<uint8_t> bytes;
};

class CubeRecordingDevice : public vemro_test::RecordingGfxDevice
{
public:
    std::vector<CubeUpload> uploads;
    std::vector<int32_t> wraps;

    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                           int size, int format, int mipCount, uint32_t) noexcept override
    {
        uploads.push_back(CubeUpload{
            texture.m_ID, size, format, mipCount, dataSize, faceDataSize, data != nullptr,
            data != nullptr ? std::vector<uint8_t>(data, data + dataSize) : std::vector<uint8_t>()});
    }
    void SetTextureParams(TextureID, TextureDimension, int, int wrap, int, float, bool) noexcept override
    {
        wraps.push_back(wrap);
    }
};

class CubemapTest : public testing::Test
{
protected:
    CubemapTest()
        : m_Cube(static_cast<Cubemap*>(
              Object::Produce(Cubemap::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread)))
    {
        m_Cube->Reset();
        SetGfxDevice(&device);
    }
    ~CubemapTest() override
    {
        DeleteObjectInternal(m_Cube);
        SetGfxDevice(nullptr);
        ResetGlobalTextureState();
    }
    Cubemap& cube() { return *m_Cube; }

    CubeRecordingDevice device;
    ScopedCaps caps;

private:
    Cubemap* m_Cube;
};

TEST_F(CubemapTest, CreationRefusesFacesTheDeviceCannotHoldWithItsMessage)
{
    struct Case
    {
        int32_t width, height, mipCount, npot;
        const char* error; // null: six faces made
    };
    const Case cases[] = {
        {100, 100, 1, 0, "NPOT Cubemaps are not supported"},
        {100, 100, 3, 1, "NPOT Cubemaps are not supported"},
        {100, 100, 1, 1, nullptr},
        {100, 100, 3, 2, nullptr},
        {128, 64, 1, 2, "Cubemap faces must be square"},
        {64, 64, 1, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        caps->npotTextureSupport = c.npot;
        LogCapture log;
        // Whatever image count is asked, a cube holds six.
        const bool made =
            cube().InitTexture(c.width, c.height, kTexFormatRGBA32,
                               c.mipCount > 1 ? uint32_t(Texture2D::kMipmapMask) : 0u, 1, c.mipCount);
        const std::string text = log.Take();
        EXPECT_EQ(made, c.error == nullptr) << c.width << "x" << c.height << " " << text;
        if (c.error != nullptr)
        {
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
            continue;
        }
        ASSERT_NE(cube().GetSharedTextureData(), nullptr);
        EXPECT_EQ(cube().GetSharedTextureData()->GetImageCount(), 6);
        EXPECT_EQ(cube().GetImageCount(), 6);
        EXPECT_EQ(cube().GetDimension(), kTexDimCUBE);
        EXPECT_EQ(cube().GetDataHeight(), c.width);
    }
}

TEST_F(CubemapTest, UploadSendsTheSixFacesClampedWhateverWrapWasStored)
{
    caps->npotTextureSupport = 2;
    ASSERT_TRUE(cube().InitTexture(4, 4, kTexFormatAlpha8, Texture2D::kMipmapMask, 6, -1));
    SharedTextureData& block = *cube().GetSharedTextureData();
    for (size_t i = 0; i < block.GetDataSize(); ++i)
        block.GetData()[i] = uint8_t(i);
    cube().SetWrapMode(0);
    cube().SetIsReadable(false);
    LogCapture log;
    cube().UploadTexture();
    EXPECT_EQ(log.Take(), "");
    ASSERT_EQ(device.uploads.size(), 1u);
    const CubeUpload& up = device.uploads[0];
    EXPECT_EQ(up.size, 4);
    EXPECT_EQ(up.format, kTexFormatAlpha8);
    EXPECT_EQ(up.mipCount, 3);
    EXPECT_EQ(up.faceSize, size_t(16 + 4 + 1));
    ASSERT_EQ(up.dataSize, up.faceSize * 6);
    for (size_t i = 0; i < up.dataSize; ++i)
        ASSERT_EQ(up.bytes[i], uint8_t(i)) << i;
    ASSERT_FALSE(device.wraps.empty());
    EXPECT_EQ(device.wraps.back(), 1);
    EXPECT_TRUE(cube().IsUploaded());
    // Not readable: the CPU copy goes once uploaded.
    EXPECT_FALSE(cube().HasCPUData());
}

TEST_F(CubemapTest, ABlockWithoutSixFacesIsReportedAndUploadedWithoutData)
{
    caps->npotTextureSupport = 2;
    // A plain 2D init leaves one image where the cube needs six.
    ASSERT_TRUE(cube().Texture2D::InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, -1));
    LogCapture log;
    cube().UploadTexture();
    EXPECT_NE(log.Take().find("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6"), std::string::npos);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_FALSE(device.uploads[0].hasData);
    EXPECT_TRUE(cube().IsUploaded());

    LogCapture rebuild;
    cube().RebuildMipMap();
    EXPECT_NE(rebuild.Take().find("Cubemap must have 6 faces"), std::string::npos);
}

TEST_F(CubemapTest, MipsAreRebuiltFaceByFaceFromTheirOwnTopLevel)
{
    ASSERT_TRUE(cube().InitTexture(2, 2, kTexFormatAlpha8, Texture2D::kMipmapMask, 6, -1));
    SharedTextureData& block = *cube().GetSharedTextureData();
    ASSERT_EQ(block.GetImageSize(), 5);
    for (int face = 0; face < 6; ++face)
        std::memset(block.GetData() + face * 5, face * 40, 4);
    cube().RebuildMipMap();
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(cube().GetSharedTextureData()->GetData()[face * 5 + 4], face * 40) << face;

    LogCapture log;
    Cubemap& compressed = cube();
    ASSERT_TRUE(compressed.InitTexture(4, 4, kTexFormatDXT1, Texture2D::kMipmapMask, 6, -1));
    compressed.RebuildMipMap();
    EXPECT_NE(log.Take().find("Rebuilding mipmaps of compressed textures is not supported"),
              std::string::npos);
}

TEST_F(CubemapTest, SourceTexturesComeBackAfterThePixelsThroughBothReaders)
{
    EXPECT_EQ(cube().GetSourceTextures().size(), 6u);
    for (int32_t id : cube().GetSourceTextures())
        EXPECT_EQ(id, 0);
    ASSERT_TRUE(cube().InitTexture(2, 2, kTexFormatRGBA32, 0, 6, 1));
    SharedTextureData& block = *cube().GetSharedTextureData();
    for (size_t i = 0; i < block.GetDataSize(); ++i)
        block.GetData()[i] = uint8_t(i * 3);
    cube().SetSourceTexture(2, 1234);
    cube().SetSourceTexture(5, -88);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        static_cast<Object&>(cube()).TransferVirtual(writer);
        ASSERT_TRUE(writer.CompleteWriting());
    }
    TypeTree tree;
    GenerateTypeTree(cube(), tree, 0);
    for (bool checked : {false, true})
    {
        Cubemap read(kMemTexture);
        MemoryCacheReader source(bytes);
        if (checked)
        {
            TypeCheckedReader reader(source);
            reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc);
            static_cast<Object&>(read).TransferVirtual(reader);
        }
        else
        {
            BinaryStreamReader reader(0, source, 0, bytes.size());
            static_cast<Object&>(read).TransferVirtual(reader);
        }
        ASSERT_EQ(read.GetSourceTextures().size(), 6u) << checked;
        EXPECT_EQ(read.GetSourceTextures()[2], 1234) << checked;
        EXPECT_EQ(read.GetSourceTextures()[5], -88) << checked;
        ASSERT_NE(read.GetSharedTextureData(), nullptr) << checked;
        EXPECT_EQ(read.GetSharedTextureData()->GetImageCount(), 6);
        ASSERT_EQ(read.GetRawImageDataSize(), block.GetDataSize());
        const size_t faces = size_t(block.GetImageSize()) * 6;
        EXPECT_EQ(std::memcmp(read.GetSharedTextureData()->GetData(), block.GetData(), faces), 0) << checked;
        EXPECT_EQ(read.GetDimension(), kTexDimCUBE);
    }
}
} // namespace
