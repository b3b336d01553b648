// Texture settings and uploads as they reach a recording device: anisotropy and wrap rules, the
// converted and unscaled copies of sizes the device cannot take, the master texture limit and the
// device's maximum size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
struct TextureUpload
{
    int32_t id, width, height, format, mipCount;
    std::vector<uint8_t> bytes;
};

struct TextureParams
{
    int32_t id, filter, wrap, aniso;
};

class TextureRecordingDevice : public vemro_test::RecordingGfxDevice
{
public:
    std::vector<TextureUpload> uploads;
    std::vector<TextureParams> params;
    std::vector<int32_t> deleted;

    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, size_t dataSize, int width,
                         int height, int format, int mipCount, uint32_t) noexcept override
    {
        uploads.push_back(TextureUpload{texture.m_ID, width, height, format, mipCount,
                                        data != nullptr ? std::vector<uint8_t>(data, data + dataSize)
                                                        : std::vector<uint8_t>()});
    }
    void SetTextureParams(TextureID texture, TextureDimension, int filter, int wrap, int aniso, float,
                          bool) noexcept override
    {
        params.push_back(TextureParams{texture.m_ID, filter, wrap, aniso});
    }
    void DeleteTexture(TextureID texture) noexcept override { deleted.push_back(texture.m_ID); }
};

// Installs the recorder as the device for one test and puts the global texture state back.
class TextureDeviceTest : public testing::Test
{
protected:
    TextureDeviceTest() { SetGfxDevice(&device); }
    ~TextureDeviceTest() override
    {
        SetGfxDevice(nullptr);
        ResetGlobalTextureState();
    }
    TextureRecordingDevice device;
    ScopedCaps caps;
};

TEST_F(TextureDeviceTest, AnisotropyAndWrapFollowTheGlobalLimitsAndTheDevice)
{
    caps->npotTextureSupport = 2;
    TestTexture texture(4, 4, kTexFormatRGBA32);
    struct Case
    {
        int32_t mode, filter, aniso, applied;
    };
    const Case cases[] = {{1, 0, 8, 1}, {1, 1, 8, 8}, {2, 1, 8, 9}, {0, 1, 8, 1}, {2, 1, 0, 1}};
    for (const Case& c : cases)
    {
        Texture::SetAnisotropicFilteringMode(c.mode);
        texture->SetFilterMode(c.filter);
        texture->SetAnisoLevel(c.aniso);
        device.params.clear();
        texture->ApplySettings();
        ASSERT_EQ(device.params.size(), 1u);
        EXPECT_EQ(device.params[0].aniso, c.applied) << c.mode << " " << c.filter << " " << c.aniso;
    }
    device.params.clear();
    texture->SetWrapMode(1);
    texture->SetWrapMode(1);
    EXPECT_EQ(device.params.size(), 1u) << "an unchanged value applies nothing";

    // A non-power-of-two texture clamps on a device with restricted support only.
    TestTexture npot(6, 4, kTexFormatRGBA32);
    for (int32_t support : {1, 2})
    {
        caps->npotTextureSupport = support;
        device.params.clear();
        npot->ApplySettings();
        ASSERT_FALSE(device.params.empty());
        EXPECT_EQ(device.params[0].wrap, support == 1 ? 1 : 0) << support;
    }
    EXPECT_EQ(npot->GetSettings().m_WrapMode, 0);

    LogCapture log;
    Texture::SetGlobalAnisoLimits(0, 17);
    const std::string text = log.Take();
    EXPECT_NE(text.find("gUserMinAniso < 1"), std::string::npos);
    EXPECT_NE(text.find("gUserMaxAniso > 16"), std::string::npos);
    int32_t low = 0, high = 0;
    Texture::GetGlobalAnisoLimits(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 17);
}

TEST_F(TextureDeviceTest, LoadedSettingsAreClampedIntoRange)
{
    TestTexture texture(4, 4, kTexFormatRGBA32);
    texture->SetFilterMode(7);
    texture->SetWrapMode(-3);
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0);
}

TEST_F(TextureDeviceTest, BlocksWithoutNonPowerOfTwoGetAConvertedMainAndAnUnscaledCopy)
{
    caps->npotTextureSupport = 0;
    TestTexture texture(100, 60, kTexFormatDXT1);
    ASSERT_EQ(texture->GetGPUWidth(), 128);
    ASSERT_EQ(texture->GetGPUHeight(), 64);
    uint8_t* blocks = texture->GetWriteRawImageData();
    for (size_t b = 0; b < size_t(CalculateImageSize(100, 60, kTexFormatDXT1)); ++b)
        blocks[b] = uint8_t(b * 7);
    texture->UploadTexture();
    ASSERT_EQ(device.uploads.size(), 2u);
    const TextureUpload& main = device.uploads[0];
    EXPECT_EQ(main.id, texture->GetTextureID().m_ID);
    EXPECT_EQ(main.format, kTexFormatRGBA32);
    EXPECT_EQ(main.width, 128);
    EXPECT_EQ(main.height, 64);
    const TextureUpload& unscaled = device.uploads[1];
    EXPECT_EQ(unscaled.id, texture->GetUnscaledTextureID().m_ID);
    EXPECT_NE(unscaled.id, main.id);
    EXPECT_EQ(unscaled.format, kTexFormatDXT1);
    EXPECT_EQ(unscaled.width, 128);
    // The source's 25 blocks a row start each of the 32-block rows; the rest is cleared.
    ASSERT_EQ(unscaled.bytes.size(), size_t(32 * 16 * 8));
    EXPECT_EQ(std::memcmp(unscaled.bytes.data() + 32 * 8, blocks + 25 * 8, 25 * 8), 0);
    EXPECT_EQ(unscaled.bytes[31 * 8], 0);
    float x = 0, y = 0;
    texture->GetTexelSize(x, y);
    EXPECT_FLOAT_EQ(x, 1.0f / 100);
    EXPECT_FLOAT_EQ(y, 1.0f / 60);

    // With full support the texture's own data goes up unchanged.
    caps->npotTextureSupport = 2;
    device.uploads.clear();
    TestTexture own(100, 60, kTexFormatDXT1);
    own->UploadTexture();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 100);
    EXPECT_EQ(device.uploads[0].format, kTexFormatDXT1);
}

TEST_F(TextureDeviceTest, UnscaledPixelsRepeatTheirLastColumnAndRow)
{
    caps->npotTextureSupport = 0;
    TestTexture texture(3, 2, kTexFormatAlpha8);
    ImageView level;
    ASSERT_TRUE(texture->GetWriteImageReference(level, 0, 0));
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(level.GetImageData(), pixels, 6);
    texture->UploadTexture();
    ASSERT_EQ(device.uploads.size(), 2u);
    const std::vector<uint8_t> expected = {1, 2, 3, 3, 4, 5, 6, 6};
    EXPECT_EQ(device.uploads[1].bytes, expected);
    EXPECT_EQ(device.uploads[0].width, 4) << "the main copy is resampled to the GPU size";
}

TEST_F(TextureDeviceTest, MasterLimitAndMaximumSizeSkipTopLevels)
{
    caps->npotTextureSupport = 2;
    caps->maxTextureSize = 2048;
    Texture::SetMasterTextureLimit(2, false);
    TestTexture limited(64, 16, kTexFormatRGBA32, true);
    ASSERT_EQ(limited->GetMipmapCount(), 7);
    limited->UploadTexture();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 32) << "16 >> 2 is below 8, so only one level is skipped";
    EXPECT_EQ(device.uploads[0].height, 8);
    EXPECT_EQ(device.uploads[0].mipCount, 6);
    EXPECT_EQ(device.uploads[0].bytes.size(), size_t(CalculateImageMipMapSize(32, 8, kTexFormatRGBA32, 6)));
    Texture::SetMasterTextureLimit(0, false);

    device.uploads.clear();
    TestTexture large(4096, 4096, kTexFormatAlpha8, true);
    large->UploadTexture();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 2048);

    device.uploads.clear();
    TestTexture single(4096, 4096, kTexFormatAlpha8);
    single->UploadTexture();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].format, kTexFormatARGB32);
    EXPECT_EQ(device.uploads[0].width, 1);
    EXPECT_EQ(device.uploads[0].bytes, (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF}));
}

TEST_F(TextureDeviceTest, MutableStorageNeverUploadsLevelsTheDataLacks)
{
    // On OpenGL ES without immutable storage the uploaded mip count is raised to the full chain,
    // but only levels the pixel block holds may be sent.
    caps->npotTextureSupport = 2;
    caps->gles.hasTextureStorage = false;
    TestTexture texture;
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 2));
    ASSERT_EQ(texture->GetMipmapCount(), 2);
    texture->UploadTexture();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].mipCount, 2);
    EXPECT_EQ(device.uploads[0].bytes.size(), size_t(CalculateImageMipMapSize(8, 8, kTexFormatRGBA32, 2)));
    EXPECT_LE(device.uploads[0].bytes.size() + 4, texture->GetRawImageDataSize());
}

TEST_F(TextureDeviceTest, MadeUnreadableTexturesLoseTheirPixelsAndStayThroughReloads)
{
    caps->npotTextureSupport = 2;
    TestTexture texture(4, 4, kTexFormatRGBA32);
    texture->Apply(false, true);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_FALSE(texture->HasCPUData());
    EXPECT_FALSE(texture->CanReload());
    device.uploads.clear();
    device.deleted.clear();
    Texture::ReloadAll(true, true, false);
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_TRUE(device.deleted.empty());
    Texture::ReloadAll(true, false, true);
    EXPECT_EQ(device.deleted.size(), 1u) << "a forced unload still deletes it";
    EXPECT_FALSE(texture->IsUploaded());

    LogCapture log;
    EXPECT_FALSE(texture->Resize(8, 8, kTexFormatRGBA32, false));
    EXPECT_NE(log.Take().find("Texture is not readable."), std::string::npos);
    TestTexture other(4, 4, kTexFormatRGBA32);
    EXPECT_FALSE(other->Resize(8, 8, kTexFormatDXT5, false));
    EXPECT_NE(log.Take().find("Can't resize to a compressed texture format"), std::string::npos);
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture.get());
}
// The stored texture with its stream path set: the path is the layout's last field.
dynamic_array<uint8_t> StoredTextureWithStreamPath(Texture2D& texture, const std::string& path)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(texture).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    int32_t length = 0;
    std::memcpy(&length, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(length, 0) << "written with an empty path";
    bytes.resize_uninitialized(bytes.size() - 4);
    length = int32_t(path.size());
    const uint8_t* lengthBytes = reinterpret_cast<const uint8_t*>(&length);
    bytes.insert(bytes.end(), lengthBytes, lengthBytes + 4);
    bytes.insert(bytes.end(), path.begin(), path.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

TEST_F(TextureDeviceTest, StreamedPixelsAreNotUploadedFromTheObjectsOwnBytes)
{
    caps->npotTextureSupport = 2;
    TestTexture source(4, 4, kTexFormatRGBA32);
    struct Case
    {
        const char* path;
        size_t uploads;
        bool keepsPixels;
        const char* message;
    };
    const Case cases[] = {
        {"", 1, true, nullptr},
        {"archive:/stadium.resS", 0, false,
         "No texture data available. Please mark the texture readable or don't instantiate it."},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes = StoredTextureWithStreamPath(*source, c.path);
        TestTexture read;
        MemoryCacheReader reader(bytes);
        BinaryStreamReader stream(0, reader, 0, bytes.size());
        static_cast<Object&>(*read).TransferVirtual(stream);
        device.uploads.clear();
        LogCapture log;
        read->AfterLoad(0);
        EXPECT_EQ(device.uploads.size(), c.uploads) << c.path;
        EXPECT_EQ(read->HasCPUData(), c.keepsPixels) << c.path;
        EXPECT_EQ(Texture::FindTextureByID(read->GetTextureID()), read.get()) << c.path;
        if (c.message != nullptr)
        {
            EXPECT_NE(log.Take().find(c.message), std::string::npos) << c.path;
        }
    }
}
} // namespace

namespace
{
TEST(StreamPathsOfArchives, AnArchivesTextureNamesOnlyNodesOfItsOwnArchive)
{
    const char* const own = "archive:/CAB-home/CAB-home";
    struct Case
    {
        const char* file;
        const char* stream;
        bool allowed;
    };
    const Case cases[] = {
        {own, "archive:/CAB-home/CAB-home.resS", true},
        {own, "archive:/CAB-home/textures/CAB-home.resS", true},
        {own, "archive:/CAB-homeward/CAB-homeward.resS", false}, // a folder that merely starts alike
        {own, "archive:/CAB-away/CAB-away.resS", false},
        {own, "archive:/CAB-home/", false},
        {own, "archive:/CAB-home/../CAB-away/CAB-away.resS", false},
        {own, "archive:/CAB-home/sub/..", false},
        {own, "archive:/CAB-home/..\\CAB-away.resS", false},
        {own, "CAB-home.resS", false},
        {own, "/var/data/CAB-home.resS", false},
        {"archive:/no-folder", "archive:/no-folder.resS", false},
        // Files outside archives keep their stream files beside them, wherever those are.
        {"/data/sharedassets0.assets", "sharedassets0.assets.resS", true},
        {"", "archive:/CAB-home/CAB-home.resS", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsStreamPathInOwnArchive(c.file, c.stream), c.allowed) << c.file << " -> " << c.stream;
}
} // namespace
