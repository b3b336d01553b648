// Render textures against a recording device: creation with its checks and messages, samples
// chosen from the device's masks, setters refused once created, memory counted, the active
// target, the stored form and stereo pairs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

using RenderTextureCreation = RecordingRTFixture;

TEST_F(RenderTextureCreation, DefaultTextureIsColourFormat0With24BitDepthAndCountsBothBuffers)
{
    RenderTexture* texture = MakeTexture();
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_EQ(texture->GetHeight(), 256);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1) << "render textures clamp";
    m_Device->ClearCalls();
    ASSERT_TRUE(texture->Create());
    ASSERT_TRUE(texture->IsCreated());
    const std::vector<const vemro_test::RecordedCall*> colors =
        m_Device->CallsNamed("CreateColorSurfacePlatform");
    const std::vector<const vemro_test::RecordedCall*> depths =
        m_Device->CallsNamed("CreateDepthSurfacePlatform");
    ASSERT_EQ(colors.size(), 1u) << "no resolve surface without multisampling";
    ASSERT_EQ(depths.size(), 1u);
    EXPECT_EQ(colors[0]->args[1], 0) << "colour format";
    EXPECT_EQ(depths[0]->args[1], 2) << "24-bit depth";
    EXPECT_EQ(texture->GetColorSurface()->textureID, texture->GetTextureID());
    EXPECT_EQ(texture->GetDepthSurface()->textureID, texture->GetDepthTextureID()) << "depth can be sampled";
    EXPECT_EQ(texture->GetGPUMemorySize(), 524288u);
    EXPECT_EQ(GetRenderTextureMemoryTotal(), 524288u);
    EXPECT_EQ(FindRenderTexture(texture->GetDepthTextureID()), texture);
    EXPECT_TRUE(texture->Create()) << "already created";
    EXPECT_EQ(m_Device->CallsNamed("CreateColorSurfacePlatform").size(), 1u);

    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(GetRenderTextureMemoryTotal(), 0u);
    EXPECT_EQ(m_Device->CallsNamed("DestroyRenderSurfacePlatform").size(), 2u);
    EXPECT_TRUE(texture->Create()) << "a released texture can be created again";
    EXPECT_EQ(Logged(), "");
}

TEST_F(RenderTextureCreation, RefusedDescriptorsLogTheirMessageAndLeaveNothingCreated)
{
    struct Case
    {
        const char* message;
        std::function<void(RenderTexture&, GraphicsCaps&)> prepare;
    };
    const Case cases[] = {
        {"RenderTexture.Create failed: width & height must be larger than 0",
         [](RenderTexture& t, GraphicsCaps&) { t.SetWidth(0); }},
        {"RenderTexture.Create failed: cube maps must be power of two and width must match height",
         [](RenderTexture& t, GraphicsCaps&)
         {
             t.SetWidth(100);
             t.SetHeight(50);
             t.SetDimension(kTexDimCUBE);
         }},
        {"RenderTexture.Create failed: cubemap not supported.",
         [](RenderTexture& t, GraphicsCaps&)
         {
             t.SetWidth(64);
             t.SetHeight(64);
             t.SetDimension(kTexDimCUBE);
             t.SetColorFormat(kRTFormatDepth);
         }},
        {"RenderTexture.Create failed: requested size is too large.",
         [](RenderTexture& t, GraphicsCaps& caps)
         {
             caps.maxRenderTextureSize = 256;
             t.SetWidth(300);
         }},
        {"RenderTexture.Create failed: maxRenderTextureSize(3) is too small",
         [](RenderTexture& t, GraphicsCaps& caps) { caps.maxRenderTextureSize = 3; }},
        {"RenderTexture.Create failed: format unsupported - 20.",
         [](RenderTexture& t, GraphicsCaps&) { t.SetColorFormat(20); }},
        {"RenderTexture.Create failed: format unsupported for random writes - 0.",
         [](RenderTexture& t, GraphicsCaps& caps)
         {
             caps.randomWriteFormatSupport[0] = false;
             t.SetFlags(t.GetFlags() | kRTRandomWrite);
         }},
        {"RenderTexture.Create failed: non-power-of-two sizes not supported.",
         [](RenderTexture& t, GraphicsCaps& caps)
         {
             caps.npotRenderTextureSupport = 0;
             t.SetWidth(100);
         }},
        {"RenderTexture.Create failed: volume texture not supported.",
         [](RenderTexture& t, GraphicsCaps& caps)
         {
             caps.hasRenderTo3DTextures = false;
             t.SetDimension(kTexDim3D);
         }},
        {"RenderTexture.Create failed: CubeArray textures are not supported.",
         [](RenderTexture& t, GraphicsCaps&) { t.SetDimension(kTexDimCubeArray); }},
    };
    for (const Case& c : cases)
    {
        SetPlainRenderTextureCaps(*GetGraphicsCaps());
        RenderTexture* texture = MakeTexture();
        c.prepare(*texture, *GetGraphicsCaps());
        Logged();
        EXPECT_FALSE(texture->Create()) << c.message;
        EXPECT_FALSE(texture->IsCreated()) << c.message;
        EXPECT_EQ(GetRenderTextureMemoryTotal(), 0u) << c.message;
        const std::string log = Logged();
        EXPECT_EQ(Count(log, c.message), 1u) << log;
        EXPECT_EQ(Count(log, "(Filename:"), 1u) << "one entry, nothing else: " << log;
        DestroyObjectHighLevel(texture, true);
    }
}

TEST_F(RenderTextureCreation, FormatsAndDimensionsOutsideTheirRangeAreRefusedNotUsedAsIndices)
{
    // A descriptor copies values before the setters check them, as a file read does.
    struct Case
    {
        RenderTextureDesc desc;
        const char* message;
    };
    RenderTextureDesc badColor, badDepth, badDimension;
    badColor.colorFormat = 4000;
    badDepth.depthFormat = -7;
    badDimension.dimension = 90;
    const Case cases[] = {
        {badColor, "RenderTexture.Create failed: format unsupported - 4000."},
        {badDepth, "RenderTexture.Create failed: format unsupported - -7."},
        {badDimension, "Setting unsupported RenderTexture dimension 90"},
    };
    for (const Case& c : cases)
    {
        RenderTexture* texture = MakeTexture();
        texture->SetRenderTextureDesc(c.desc);
        Logged();
        EXPECT_FALSE(texture->Create());
        EXPECT_NE(Logged().find(c.message), std::string::npos) << c.message;
        EXPECT_FALSE(texture->IsCreated());
        EXPECT_EQ(GetRenderTextureMemorySize(16, 16, 1, 4000, -7, 90, false), 0u) << "no table read outside";
        DestroyObjectHighLevel(texture, true);
    }
}

TEST_F(RenderTextureCreation, PowerOfTwoSizesHalveUntilTheDeviceTakesThemAndStopAtFourByFour)
{
    GetGraphicsCaps()->maxRenderTextureSize = 256;
    RenderTexture* texture = MakeTexture();
    texture->SetWidth(2048);
    texture->SetHeight(16);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_EQ(texture->GetHeight(), 4) << "never below 4";
    EXPECT_EQ(Logged(), "");
}

class RefusingDeviceCreation : public RecordingRTFixture
{
protected:
    RefusingDeviceCreation() { m_Device = new RefusingSizeDevice(); }
};

TEST_F(RefusingDeviceCreation, ADeviceRefusingEvenFourByFourFailsInsteadOfHalvingForever)
{
    RenderTexture* texture = MakeTexture();
    EXPECT_FALSE(texture->Create());
    EXPECT_EQ(texture->GetWidth(), 4);
    EXPECT_EQ(Count(Logged(), "RenderTexture.Create failed: requested size is too large."), 1u);
}

TEST_F(RenderTextureCreation, DepthOnlyTexturesGetADepthBufferAndKeepTheTextureOnIt)
{
    RenderTexture* texture = MakeTexture();
    texture->SetColorFormat(kRTFormatDepth);
    texture->SetDepthFormat(0);
    ASSERT_TRUE(texture->Create());
    EXPECT_NE(Logged().find("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth "
                            "buffer. Changing to a 16 bit depth buffer."),
              std::string::npos);
    EXPECT_EQ(texture->GetDepthFormat(), 1);
    EXPECT_EQ(texture->GetColorSurface()->textureID.m_ID, 0);
    EXPECT_EQ(texture->GetDepthSurface()->textureID, texture->GetTextureID());
    EXPECT_FALSE(texture->DepthHasTexture());
    EXPECT_EQ(texture->GetGPUMemorySize(), 256u * 256u * 2u) << "no colour bytes for a depth-only texture";
}

TEST_F(RenderTextureCreation, SampleCountsHalveUntilBothMasksHoldThem)
{
    struct Case
    {
        uint32_t colorMask, depthMask;
        int32_t requested, expected;
    };
    const Case cases[] = {
        {0x16, 0x16, 8, 4}, // masks 1, 2, 4
        {0x16, 0x06, 8, 2}, // the depth format takes 2 at most
        {0x02, 0x02, 8, 1}, // none of 8, 4, 2
        {0x116, 0x116, 8, 8}, {0x16, 0x16, 1, 1},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps& caps = *GetGraphicsCaps();
        for (int i = 0; i < 2 * kGraphicsCapsRenderTextureFormatCount; ++i)
            caps.renderTextureSampleCounts[i] = c.colorMask;
        for (int i = 0; i < 3; ++i)
            caps.renderTextureSampleCounts[2 * kGraphicsCapsRenderTextureFormatCount + i] = c.depthMask;
        RenderTexture* texture = MakeTexture();
        texture->SetMipMap(true);
        texture->SetAntiAliasing(c.requested);
        ASSERT_TRUE(texture->Create());
        EXPECT_EQ(texture->GetCreatedSampleCount(), c.expected)
            << c.requested << " with mask " << c.colorMask;
        if (c.expected > 1)
        {
            EXPECT_EQ(texture->GetMipmapCount(), 1) << "a multisampled texture has no mips";
            ASSERT_NE(texture->GetResolvedColorSurface(), nullptr);
            EXPECT_EQ(texture->GetResolvedColorSurface()->samples, 1);
            EXPECT_EQ(texture->GetResolvedColorSurface()->textureID, texture->GetTextureID())
                << "the resolve surface holds the texture";
            EXPECT_EQ(texture->GetColorSurface()->textureID.m_ID, 0);
            EXPECT_EQ(texture->GetGPUMemorySize(), 524288u * uint64_t(c.requested));
        }
        else
        {
            EXPECT_EQ(texture->GetResolvedColorSurface(), nullptr);
            EXPECT_EQ(texture->GetMipmapCount(), 9);
        }
        DestroyObjectHighLevel(texture, true);
    }
}

using RenderTextureSetters = RecordingRTFixture;

TEST_F(RenderTextureSetters, ACreatedTextureRefusesEveryDescriptorChange)
{
    struct Case
    {
        const char* message;
        std::function<void(RenderTexture&)> change;
    };
    const Case cases[] = {
        {"Setting width of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetWidth(8); }},
        {"Setting height of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetHeight(8); }},
        {"Setting color format of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetColorFormat(2); }},
        {"Setting depth format of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetDepthFormat(1); }},
        {"Setting anti-aliasing of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetAntiAliasing(2); }},
        {"Setting volume depth of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetVolumeDepth(3); }},
        {"Setting dimension of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetDimension(kTexDim3D); }},
        {"Setting mipmap mode of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetMipMap(true); }},
        {"Setting mipmap generation of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetAutoGenerateMips(false); }},
        {"Setting VR usage of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetVRUsage(1); }},
        {"Setting eye texture of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetEyeTexture(true); }},
        {"Setting allocate with VR device of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetAllocateWithVRDevice(true); }},
        {"Setting render texture desc of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetRenderTextureDesc(RenderTextureDesc()); }},
    };
    RenderTexture* texture = MakeTexture();
    ASSERT_TRUE(texture->Create());
    const RenderTextureDesc before = texture->GetRenderTextureDesc();
    for (const Case& c : cases)
    {
        c.change(*texture);
        EXPECT_EQ(Count(Logged(), c.message), 1u) << c.message;
        const RenderTextureDesc after = texture->GetRenderTextureDesc();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0) << c.message;
    }
    texture->SetDepthFormat(2);
    texture->SetDimension(kTexDim2D);
    EXPECT_EQ(Logged(), "") << "setting the current value is no change";
}

TEST_F(RenderTextureSetters, InvalidValuesAreRefusedAndTheDefaultFormatIsStoredAsTheDevicesOwn)
{
    RenderTexture* texture = MakeTexture();
    texture->SetColorFormat(26);
    EXPECT_EQ(Count(Logged(), "Invalid RenderTextureFormat!"), 1u);
    texture->SetDepthFormat(3);
    EXPECT_EQ(Count(Logged(), "Invalid DepthBufferFormat!"), 1u);
    texture->SetAntiAliasing(3);
    EXPECT_EQ(Count(Logged(), "Invalid antiAliasing value (must be 1, 2, 4 or 8)"), 1u);
    texture->SetDimension(1);
    EXPECT_EQ(Count(Logged(), "Setting unsupported RenderTexture dimension 1 (only 2D, Cube, 3D, 2DArray, "
                              "CubeArray are supported)"),
              1u);
    const RenderTextureDesc unchanged;
    EXPECT_EQ(texture->GetColorFormat(), unchanged.colorFormat);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    texture->SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(texture->GetColorFormat(), GetGfxDevice().GetDefaultRenderTextureFormat());
    texture->SetColorFormat(kRTFormatShadowMap);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 0) << "depth formats sample without anisotropy";
}

TEST(RenderTextureMemory, SizesCountEveryImageAndTheDepthBuffer)
{
    struct Case
    {
        int32_t width, height, volume, format, depth, dimension;
        bool mips;
        uint64_t bytes;
    };
    const Case cases[] = {
        {256, 256, 1, 0, 2, kTexDim2D, false, 524288},
        {32, 32, 16, 0, 0, kTexDim3D, false, 32 * 32 * 4 * 16},
        {16, 16, 1, 2, 1, kTexDimCUBE, false, 16 * 16 * 8 * 6 + 16 * 16 * 2},
        {64, 64, 1, 16, 0, kTexDim2D, true, 64 * 64 + 64 * 64 / 3},
        {4, 4, 3, 11, 0, kTexDim2DArray, false, 4 * 4 * 16 * 3},
    };
    GraphicsCaps& caps = *GetGraphicsCaps();
    const bool hadMips = caps.hasMipmaps;
    caps.hasMipmaps = true;
    for (const Case& c : cases)
        EXPECT_EQ(
            GetRenderTextureMemorySize(c.width, c.height, c.volume, c.format, c.depth, c.dimension, c.mips),
            c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
    caps.hasMipmaps = hadMips;
}

using RenderTextureTargets = RecordingRTFixture;

TEST_F(RenderTextureTargets, SetActiveCreatesBindsAndNamesTheTargetAndReleasingItFallsBackToTheBackBuffer)
{
    RenderTexture* texture = MakeTexture();
    texture->SetFlags(texture->GetFlags() | kRTCreateOnDemand);
    texture->SetWidth(64);
    texture->SetHeight(32);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0, 0));
    EXPECT_TRUE(texture->IsCreated()) << "created on first use";
    EXPECT_EQ(GetGfxDevice().GetActiveRenderColorSurface(0), texture->GetColorSurface());
    EXPECT_EQ(RenderTexture::GetActive(0), texture);
    EXPECT_EQ(GetGfxDevice().GetViewport(), (RectInt{0, 0, 64, 32}));

    texture->Release();
    EXPECT_EQ(Count(Logged(), "Releasing render texture that is set to be RenderTexture.active!"), 1u);
    EXPECT_EQ(GetGfxDevice().GetActiveRenderColorSurface(0), GetGfxDevice().GetBackBufferColorSurface());
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    EXPECT_EQ(GetGfxDevice().GetViewport(), (RectInt{0, 0, kRTTestScreenWidth, kRTTestScreenHeight}))
        << "the back buffer takes the screen's size without a camera";

    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0, 0));
    texture->Release();
    Logged();
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0, 0));
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(Logged(), "") << "everything is released after the back buffer is bound";
}

TEST_F(RenderTextureTargets, CamerasRenderingIntoAReleasedTextureFallBackToTheScreen)
{
    RenderTexture* texture = MakeTexture();
    texture->SetWidth(64);
    texture->SetHeight(32);
    ASSERT_TRUE(texture->Create());
    Camera* camera = static_cast<Camera*>(
        Object::Produce(Camera::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    camera->Reset();
    camera->SetNormalizedViewportRect(Rectf(0.f, 0.f, 1.f, 1.f));
    camera->SetTargetBuffers(texture->GetColorSurface(), texture->GetDepthSurface());
    EXPECT_EQ(camera->GetScreenViewportRect(false).width, 64.f);
    texture->Release();
    EXPECT_EQ(camera->GetScreenViewportRect(false).width, float(kRTTestScreenWidth))
        << "the camera no longer reads the destroyed surface";
    DestroyObjectHighLevel(camera, true);
}

TEST_F(RenderTextureTargets, GrabRectanglesAreClampedToTheTexture)
{
    RenderTexture* texture = MakeTexture();
    struct Case
    {
        int x, y, width, height;
        int ex, ey, ewidth, eheight;
    };
    const Case cases[] = {
        {-10, 0, 50, 20, 0, 0, 40, 20},
        {0, -300, 10, 400, 0, 0, 10, 100},
        {5, 5, 1000, 1000, 5, 5, 256, 256},
    };
    for (const Case& c : cases)
    {
        int x = c.x, y = c.y, width = c.width, height = c.height;
        texture->ClampRectToSize(x, y, width, height);
        EXPECT_EQ((std::vector<int>{x, y, width, height}),
                  (std::vector<int>{c.ex, c.ey, c.ewidth, c.eheight}));
    }
}

TEST_F(RenderTextureTargets, StereoPairsTakeOneOrTwoTemporariesAndComplainWhenMisused)
{
    RenderTextureDesc desc;
    desc.width = desc.height = 32;
    struct Case
    {
        int32_t vrUsage;
        bool twoTextures;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}})
    {
        desc.vrUsage = c.vrUsage;
        StereoRenderTexture stereo;
        EXPECT_TRUE(stereo.IsNull());
        stereo.Allocate(desc);
        ASSERT_FALSE(stereo.IsNull());
        EXPECT_EQ(stereo.GetEye(0) != stereo.GetEye(1), c.twoTextures) << c.vrUsage;
        stereo.Allocate(desc);
        EXPECT_EQ(Count(Logged(), "StereoRenderTexture already allocated."), 1u);
        stereo.Release();
        EXPECT_TRUE(stereo.IsNull());
        stereo.Release();
        EXPECT_EQ(Count(Logged(), "Can't release a temp StereoRenderTexture that is not allocated."), 1u);
    }
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);

    // The pool's clean-up may destroy a pair's textures first; the pair's release then finds none.
    desc.vrUsage = 1;
    StereoRenderTexture held;
    held.Allocate(desc);
    GetRenderBufferManager().Cleanup();
    EXPECT_EQ(held.GetEye(0), nullptr);
    held.Release();
    EXPECT_EQ(Logged(), "");
    EXPECT_EQ(GetRenderBufferManager().GetFreeCount(), 0);
}

using RenderTextureStoredForm = RecordingRTFixture;

TEST_F(RenderTextureStoredForm, FieldsComeBackAndOutOfRangeValuesAreRepairedOnLoad)
{
    RenderTexture* texture = MakeTexture();
    texture->SetWidth(128);
    texture->SetHeight(0);
    texture->SetDepthFormat(1);
    texture->SetColorFormat(2);
    texture->SetMipMap(true);
    texture->SetAutoGenerateMips(false);
    texture->SetVolumeDepth(-4);
    texture->SetFilterMode(0);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        static_cast<Object&>(*texture).TransferVirtual(writer);
        ASSERT_TRUE(writer.CompleteWriting());
    }
    RenderTexture* read = MakeTexture();
    read->SetFlags(read->GetFlags() | kRTEyeTexture);
    {
        MemoryCacheReader source(bytes);
        BinaryStreamReader reader(0, source, 0, bytes.size());
        static_cast<Object&>(*read).TransferVirtual(reader);
    }
    EXPECT_EQ(read->GetWidth(), 128);
    EXPECT_EQ(read->GetHeight(), 0) << "stored straight, repaired on load";
    EXPECT_EQ(read->GetDepthFormat(), 1);
    EXPECT_EQ(read->GetColorFormat(), 2);
    EXPECT_EQ(read->GetFlags(), kRTMipMap | kRTFlipProjection | kRTEyeTexture)
        << "the three stored bits are set or cleared, the others kept";
    EXPECT_EQ(read->GetSettings().m_FilterMode, 0);
    read->AfterLoad(0);
    EXPECT_EQ(read->GetHeight(), 1);
    EXPECT_EQ(read->GetVolumeDepth(), 1);
    EXPECT_EQ(read->GetMipmapCount(), 8) << "128 x 1 with mips";

    TypeTree tree;
    GenerateTypeTree(*texture, tree, 0);
    TypeTreeIterator field = tree.Root().FirstChild().NextSibling();
    for (const char* name :
         {"m_Width", "m_Height", "m_AntiAliasing", "m_DepthFormat", "m_ColorFormat", "m_MipMap",
          "m_GenerateMips", "m_SRGB", "m_TextureSettings", "m_Dimension", "m_VolumeDepth"})
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Name(), name);
        field = field.NextSibling();
    }
    EXPECT_TRUE(field.IsNull());
}
} // namespace
