// Texture copies: every argument check with its message, the memory copy of readable pixels beside the
// GPU copy the device is asked for, and the volume and padded-texture layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/CopyTexture.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
class CopyRecordingDevice : public vemro_test::RecordingGfxDevice
{
public:
    std::vector<std::string> copies;

    void CopyTexture(TextureID, TextureID) noexcept override { copies.push_back("whole"); }
    void CopyTextureElement(TextureID, int element, int mip, TextureID, int dstElement,
                            int dstMip) noexcept override
    {
        copies.push_back("element " + std::to_string(element) + "." + std::to_string(mip) + ">" +
                         std::to_string(dstElement) + "." + std::to_string(dstMip));
    }
    void CopyTextureRegion(TextureID, int, int, int, int, int, int, TextureID, int, int, int,
                           int) noexcept override
    {
        copies.push_back("region");
    }
};

template <class T>
class Made
{
public:
    Made()
        : m_Object(static_cast<T*>(Object::Produce(T::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread)))
    {
        m_Object->Reset();
    }
    ~Made() { DeleteObjectInternal(m_Object); }
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    T* operator->() const { return m_Object; }
    T* get() const { return m_Object; }

private:
    T* m_Object;
};

void Fill(Texture2D& texture, uint8_t seed)
{
    SharedTextureData& block = *texture.GetSharedTextureData();
    for (size_t i = 0; i < block.GetDataSize(); ++i)
        block.GetData()[i] = uint8_t(seed + i);
}

class CopyTextureTest : public testing::Test
{
protected:
    CopyTextureTest() { SetGfxDevice(&device); }
    ~CopyTextureTest() override
    {
        SetGfxDevice(nullptr);
        ResetGlobalTextureState();
    }
    CopyRecordingDevice device;
    ScopedCaps caps;
};

TEST_F(CopyTextureTest, EveryFailedCheckLogsItsMessageAndCopiesNothing)
{
    caps->npotTextureSupport = 2;
    TestTexture a(64, 16, kTexFormatRGBA32, true);
    TestTexture b(64, 16, kTexFormatRGBA32, true);
    TestTexture small(4, 1, kTexFormatRGBA32, false);
    TestTexture oneMip(64, 16, kTexFormatRGBA32, false);
    TestTexture rgb(64, 16, kTexFormatRGB24, true);
    Made<Cubemap> cube;
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask, 6, -1));
    struct Case
    {
        const char* name;
        std::function<bool()> copy;
        const char* message; // null: succeeds
    };
    const Case cases[] = {
        {"null source", [&] { return CopyTexture(nullptr, a.get()); },
         "Graphics.CopyTexture called with null source texture"},
        {"null destination", [&] { return CopyTexture(a.get(), 0, 0, nullptr, 0, 0); },
         "Graphics.CopyTexture called with null destination texture"},
        {"types", [&] { return CopyTexture(a.get(), cube.get()); },
         "Graphics.CopyTexture called with mismatching texture types (src=2 dst=4)"},
        {"sizes", [&] { return CopyTexture(a.get(), small.get()); },
         "Graphics.CopyTexture called with mismatching texture sizes (src 64x16x1 dst 4x1x1)"},
        {"mip counts", [&] { return CopyTexture(a.get(), oneMip.get()); },
         "Graphics.CopyTexture called with mismatching mip counts (src 7 dst 1)"},
        {"itself", [&] { return CopyTexture(a.get(), a.get()); },
         "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture."},
        {"data sizes", [&] { return CopyTexture(a.get(), rgb.get()); },
         "Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? "
         "(srcsize=5468 dstsize=4101)"},
        {"source mip", [&] { return CopyTexture(a.get(), 0, 7, b.get(), 0, 0); },
         "Graphics.CopyTexture called with invalid source mip level (got 7, have 7 mips)"},
        {"destination mip", [&] { return CopyTexture(a.get(), 0, 0, b.get(), 0, -1); },
         "Graphics.CopyTexture called with invalid destination mip level (got -1, have 7 mips)"},
        {"source element", [&] { return CopyTexture(a.get(), -1, 0, b.get(), 0, 0); },
         "Graphics.CopyTexture called with invalid source element index (got -1, have 1 elements/layers)"},
        {"destination element", [&] { return CopyTexture(a.get(), 0, b.get(), 1); },
         "Graphics.CopyTexture called with invalid destination element index (got 1, have 1 "
         "elements/layers)"},
        {"same element", [&] { return CopyTexture(cube.get(), 2, 1, cube.get(), 2, 1); },
         "Graphics.CopyTexture called with identical source and destination element (srcElement 2, srcMip 1, "
         "dstElement 2, dstMip 1)."},
        {"other element", [&] { return CopyTexture(cube.get(), 2, 1, cube.get(), 3, 1); }, nullptr},
        {"mip sizes", [&] { return CopyTexture(a.get(), 0, 1, b.get(), 0, 0); },
         "Graphics.CopyTexture called with mismatching sizes (src 32x8 dst 64x16)"},
        {"mip 4 onto a 4x1", [&] { return CopyTexture(a.get(), 0, 4, small.get(), 0, 0); }, nullptr},
        {"mip data sizes", [&] { return CopyTexture(a.get(), 0, 0, rgb.get(), 0, 0); },
         "Graphics.CopyTexture called with mismatching mip data sizes, perhaps formats are incompatible? "
         "(srcsize=4096 dstsize=3072)"},
        {"element mip counts", [&] { return CopyTexture(a.get(), 0, oneMip.get(), 0); },
         "Graphics.CopyTexture called with mismatching mip counts (src 7 dst 1)"},
        {"negative region", [&] { return CopyTexture(a.get(), 0, 0, 0, -1, 4, 4, b.get(), 0, 0, 0, 0); },
         "Graphics.CopyTexture called with negative region coordinate or size (srcX 0, srcY -1, srcWidth 4, "
         "srcHeight 4, dstX 0, dstY 0)"},
        {"right edge fits", [&] { return CopyTexture(a.get(), 0, 1, 28, 0, 4, 8, b.get(), 0, 0, 0, 0); },
         nullptr},
        {"one past the edge", [&] { return CopyTexture(a.get(), 0, 1, 29, 0, 4, 8, b.get(), 0, 0, 0, 0); },
         "Graphics.CopyTexture called with region not fitting in source element (srcX 29, srcY 0, srcWidth "
         "4, "
         "srcHeight 8, srcMip 1)"},
        {"destination fit", [&] { return CopyTexture(a.get(), 0, 0, 0, 0, 8, 8, b.get(), 0, 2, 9, 0); },
         "Graphics.CopyTexture called with region not fitting in destination element (dstX 9, dstY 0, "
         "srcWidth 8, "
         "srcHeight 8, dstMip 2)"},
        {"wrapping region",
         [&] { return CopyTexture(a.get(), 0, 0, 0x7fffffff, 0, 2, 1, b.get(), 0, 0, 0, 0); },
         "region not fitting in source element"},
    };
    for (const Case& c : cases)
    {
        device.copies.clear();
        LogCapture log;
        const bool copied = c.copy();
        const std::string text = log.Take();
        EXPECT_EQ(copied, c.message == nullptr) << c.name << ": " << text;
        if (c.message != nullptr)
        {
            EXPECT_NE(text.find(c.message), std::string::npos) << c.name << ": " << text;
            EXPECT_TRUE(device.copies.empty()) << c.name;
        }
        else
        {
            EXPECT_EQ(text, "") << c.name;
            EXPECT_EQ(device.copies.size(), 1u) << c.name;
        }
    }
}

TEST_F(CopyTextureTest, ReadablePixelsAreCopiedBesideTheGPUCopy)
{
    TestTexture a(8, 4, kTexFormatRGBA32, true);
    TestTexture b(8, 4, kTexFormatRGBA32, true);
    Fill(*a, 1);
    Fill(*b, 100);
    ASSERT_TRUE(CopyTexture(a.get(), b.get()));
    const size_t bytes = size_t(a->GetSharedTextureData()->GetImageSize());
    EXPECT_EQ(std::memcmp(a->GetSharedTextureData()->GetData(), b->GetSharedTextureData()->GetData(), bytes),
              0);
    EXPECT_EQ(device.copies, std::vector<std::string>{"whole"});

    // All mips of one element, level by level.
    Fill(*b, 100);
    device.copies.clear();
    ASSERT_TRUE(CopyTexture(a.get(), 0, b.get(), 0));
    EXPECT_EQ(std::memcmp(a->GetSharedTextureData()->GetData(), b->GetSharedTextureData()->GetData(), bytes),
              0);
    EXPECT_EQ(device.copies, (std::vector<std::string>{"element 0.0>0.0", "element 0.1>0.1",
                                                       "element 0.2>0.2", "element 0.3>0.3"}));

    // A region lands at its place in the destination mip, converting formats.
    TestTexture rgb(8, 4, kTexFormatRGB24, false);
    Fill(*rgb, 0);
    Fill(*a, 0);
    ASSERT_TRUE(CopyTexture(rgb.get(), 0, 0, 1, 1, 2, 1, a.get(), 0, 1, 2, 1));
    const uint8_t* mip1 = a->GetSharedTextureData()->GetData() + 8 * 4 * 4;
    const uint8_t* source = rgb->GetSharedTextureData()->GetData() + (1 * 8 + 1) * 3;
    const uint8_t* placed = mip1 + (1 * 4 + 2) * 4;
    EXPECT_EQ(placed[0], source[0]);
    EXPECT_EQ(placed[2], source[2]);
    EXPECT_EQ(placed[3], 255); // opaque alpha from a format without it
    EXPECT_EQ(placed[4], source[3]);
    // The pixel after the region keeps what Fill wrote there.
    EXPECT_EQ(placed[8], uint8_t(placed + 8 - a->GetSharedTextureData()->GetData()));
}

TEST_F(CopyTextureTest, CompressedRegionsCopyOnTheGPUOnlyWithOneWarning)
{
    TestTexture a(8, 8, kTexFormatDXT1, false);
    TestTexture b(8, 8, kTexFormatDXT1, false);
    Fill(*a, 1);
    Fill(*b, 50);
    std::vector<uint8_t> before(b->GetSharedTextureData()->GetData(),
                                b->GetSharedTextureData()->GetData() +
                                    b->GetSharedTextureData()->GetDataSize());
    LogCapture log;
    ASSERT_TRUE(CopyTexture(a.get(), 0, 0, 0, 0, 4, 4, b.get(), 0, 0, 4, 4));
    const std::string text = log.Take();
    const std::string warning = "Graphics.CopyTexture with a region will not copy readable texture data for "
                                "compressed formats (source texture format 10)";
    ASSERT_NE(text.find(warning), std::string::npos) << text;
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << text;
    EXPECT_EQ(std::memcmp(before.data(), b->GetSharedTextureData()->GetData(), before.size()), 0);
    EXPECT_EQ(device.copies, std::vector<std::string>{"region"});
}

TEST_F(CopyTextureTest, VolumeElementsAreSlicesOfTheLevelAsked)
{
    caps->npotTextureSupport = 2;
    Made<Texture3D> volume;
    ASSERT_TRUE(volume->Init(2, 2, 4, kTexFormatAlpha8, true));
    for (uint32_t i = 0; i < volume->GetDataSize(); ++i)
        volume->GetData()[i] = uint8_t(i);
    TestTexture flat(1, 1, kTexFormatAlpha8, false);
    Fill(*flat, 200);
    // Level 1 is 1x1x2 after level 0's 2x2x4 = 16 bytes: slice 1 of it is byte 17.
    ASSERT_TRUE(CopyTexture(volume.get(), 1, 1, flat.get(), 0, 0));
    EXPECT_EQ(flat->GetSharedTextureData()->GetData()[0], 17);
    // Slice 3 is past level 1's depth of 2: nothing in memory to copy, the GPU copy still goes.
    Fill(*flat, 200);
    device.copies.clear();
    ASSERT_TRUE(CopyTexture(volume.get(), 3, 1, flat.get(), 0, 0));
    EXPECT_EQ(flat->GetSharedTextureData()->GetData()[0], 200);
    EXPECT_EQ(device.copies.size(), 1u);
}

TEST_F(CopyTextureTest, ARegionPastTheDataOfAPaddedTextureSkipsTheMemoryCopy)
{
    // Without non-power-of-two support a 6x6 texture is 8x8 on the GPU but 6x6 in memory.
    caps->npotTextureSupport = 0;
    TestTexture padded(6, 6, kTexFormatAlpha8, false);
    TestTexture other(8, 8, kTexFormatAlpha8, false);
    ASSERT_EQ(padded->GetGPUWidth(), 8);
    Fill(*padded, 0);
    Fill(*other, 0);
    std::vector<uint8_t> before(padded->GetSharedTextureData()->GetData(),
                                padded->GetSharedTextureData()->GetData() + 36);
    LogCapture log;
    ASSERT_TRUE(CopyTexture(other.get(), 0, 0, 0, 0, 8, 8, padded.get(), 0, 0, 0, 0));
    EXPECT_EQ(log.Take(), "");
    EXPECT_EQ(std::memcmp(before.data(), padded->GetSharedTextureData()->GetData(), 36), 0);
    EXPECT_EQ(device.copies, std::vector<std::string>{"region"});
}
} // namespace
