// Sparse textures: the stored form restores the descriptor and leaves no GPU storage, and
// unloading deletes the device texture only when one was created, once.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/SparseTexture.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
class DeleteRecordingDevice : public vemro_test::RecordingGfxDevice
{
public:
    void DeleteTexture(TextureID texture) noexcept override { deleted.push_back(texture.m_ID); }
    std::vector<int32_t> deleted;
};

class SparseTextureTest : public testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&device); }
    void TearDown() override { SetGfxDevice(nullptr); }
    DeleteRecordingDevice device;
};

TEST_F(SparseTextureTest, UnloadDeletesOnlyACreatedTextureAndOnlyOnce)
{
    SparseTexture texture(kMemTexture);
    texture.UnloadFromGfxDevice(false);
    EXPECT_TRUE(device.deleted.empty()) << "never created";

    texture.MarkCreated();
    texture.UnloadFromGfxDevice(false);
    texture.UnloadFromGfxDevice(false);
    EXPECT_EQ(device.deleted, std::vector<int32_t>{texture.GetTextureID().m_ID});
    EXPECT_FALSE(texture.IsCreated());
}

TEST_F(SparseTextureTest, StoredFormRestoresTheDescriptorWithoutGPUStorage)
{
    SparseTexture written(kMemTexture);
    written.SetName("Terrain");
    written.SetFilterMode(0);
    written.SetStoredColorSpaceNoApply(1);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        static_cast<Object&>(written).TransferVirtual(writer);
        ASSERT_TRUE(writer.CompleteWriting());
    }
    // Name (4 + 7 + pad 1), then width, height, mip count, format, colour space and settings.
    ASSERT_EQ(bytes.size(), 12u + 5 * 4 + 16);
    const int32_t fields[5] = {512, 256, 10, 63, 1};
    std::memcpy(bytes.data() + 12, fields, sizeof(fields));

    SparseTexture read(kMemTexture);
    {
        MemoryCacheReader source(bytes);
        BinaryStreamReader reader(0, source, 0, bytes.size());
        static_cast<Object&>(read).TransferVirtual(reader);
    }
    EXPECT_EQ(read.GetDataWidth(), 512);
    EXPECT_EQ(read.GetDataHeight(), 256);
    EXPECT_EQ(read.GetMipmapCount(), 10);
    EXPECT_EQ(read.GetFormat(), 63);
    EXPECT_EQ(read.GetStoredColorSpace(), 1);
    EXPECT_EQ(read.GetSettings().m_FilterMode, 0);
    EXPECT_EQ(read.GetDimension(), kTexDim2D);
    EXPECT_FALSE(read.IsCreated());
    read.UnloadFromGfxDevice(false);
    EXPECT_TRUE(device.deleted.empty());

    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    TypeTreeIterator field = tree.Root().FirstChild().NextSibling();
    for (const char* name :
         {"m_Width", "m_Height", "m_MipCount", "m_Format", "m_ColorSpace", "m_TextureSettings"})
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Name(), name);
        field = field.NextSibling();
    }
    EXPECT_TRUE(field.IsNull());
}
} // namespace
