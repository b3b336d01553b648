#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"
#include "Runtime/graphics/RenderTexture.h"
#include "TestSupport/LogCapture.h"

namespace
{
using RenderSurfaces = gfx_test::RecordingDeviceTest;

TEST_F(RenderSurfaces, CreateFillsTheRecordAndMarksABackEndFailure)
{
    RenderSurfaceHandle color =
        device->CreateRenderColorSurface(TextureID(40), 128, 64, 1, 4, kTexDim2D, 0, 0x10);
    RenderSurfaceHandle failed =
        device->CreateRenderDepthSurface(TextureID(41), 16, 16, 1, 1, kTexDim2D, -1, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(failed, nullptr) << "a failed creation still gives a record";
    EXPECT_EQ(color->textureID.m_ID, 40);
    EXPECT_EQ(color->width, 128);
    EXPECT_EQ(color->height, 64);
    EXPECT_EQ(color->samples, 4);
    EXPECT_EQ(color->flags, 0x10u);
    EXPECT_TRUE(color->colorSurface);
    EXPECT_FALSE(color->backBuffer);
    EXPECT_EQ(color->flags & kSurfaceCreateFailed, 0u);
    EXPECT_FALSE(failed->colorSurface);
    EXPECT_NE(failed->flags & kSurfaceCreateFailed, 0u);

    RenderSurfaceBase* alias = AliasRenderSurface(*device, TextureID(77), *color);
    EXPECT_EQ(alias->textureID.m_ID, 77);
    EXPECT_EQ(alias->width, 128);

    RenderSurfaceHandle backBuffer = device->GetBackBufferColorSurface();
    RenderSurfaceHandle none = nullptr;
    device->DestroyRenderSurface(backBuffer);
    device->DestroyRenderSurface(none);
    EXPECT_EQ(backBuffer, device->GetBackBufferColorSurface())
        << "the display's surfaces are never destroyed";
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(failed);
    device->DestroyRenderSurface(alias);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(device->CallsNamed("DestroyRenderSurfacePlatform").size(), 3u);
}

TEST_F(RenderSurfaces, SetRenderTargetsRefusesWrongKindsTooManyAndEmptySlots)
{
    RenderSurfaceHandle color = device->CreateRenderColorSurface(TextureID(1), 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(TextureID(1), 8, 8, 1, 1, kTexDim2D, 0, 0);
    struct Case
    {
        const char* name;
        int colorCount;
        RenderSurfaceBase* color0;
        RenderSurfaceBase* depth;
        const char* error; // null: bound
    };
    const Case cases[] = {
        {"depth as colour", 1, depth, depth,
         "SetRenderTargets: Cannot set a depth surface as a color render target"},
        {"colour as depth", 1, color, color,
         "SetRenderTargets: Cannot set a color surface as a depth render target"},
        {"nine targets", 9, color, depth, "SetRenderTargets: Cannot set more than 8 color render targets"},
        {"empty slot", 1, nullptr, depth, "SetRenderTargets: Cannot set a null color render target"},
        {"depth only", 0, nullptr, depth, nullptr},
        {"colour and depth", 1, color, depth, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device->ClearCalls();
        RenderTargetSetup setup;
        setup.colorCount = c.colorCount;
        for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
            setup.color[i] = c.color0;
        setup.depth = c.depth;
        setup.cubemapFace = 3;
        setup.mipLevel = 2;
        setup.depthSlice = 1;
        const int32_t faceBefore = device->GetActiveCubemapFace();
        LogCapture log;
        const bool bound = SetRenderTargets(*device, setup);
        EXPECT_EQ(bound, c.error == nullptr);
        EXPECT_EQ(device->CallsNamed("SetRenderTargets").size(), c.error == nullptr ? 1u : 0u);
        const std::string text = log.Take();
        if (c.error != nullptr)
        {
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
            EXPECT_EQ(device->GetActiveCubemapFace(), faceBefore) << "a refused setup changes nothing";
        }
        else
        {
            EXPECT_EQ(device->GetActiveCubemapFace(), 3);
            EXPECT_EQ(device->GetActiveMipLevel(), 2);
            EXPECT_EQ(device->GetActiveDepthSlice(), 1);
        }
    }
    EXPECT_EQ(device->GetActiveRenderTargetCount(), 1);
    EXPECT_EQ(device->GetCurrentTargetWidth(), 8);
    EXPECT_FALSE(device->IsCurrentTargetBackBuffer());
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
}

TEST_F(RenderSurfaces, ConfigsUpToTheMaximumRenderTextureSizeAreValid)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    const int32_t before = caps.maxRenderTextureSize;
    caps.maxRenderTextureSize = 2048;
    EXPECT_TRUE(device->IsRenderTargetConfigValid(2048, 2048));
    EXPECT_FALSE(device->IsRenderTargetConfigValid(2048, 2049));
    EXPECT_FALSE(device->IsRenderTargetConfigValid(2049, 1));
    caps.maxRenderTextureSize = before;
}

TEST(FlipRectVertically, TurnsBottomLeftIntoTopLeftClampedToTheTarget)
{
    struct Case
    {
        RectInt in;
        int32_t height;
        RectInt out;
    };
    const Case cases[] = {
        {{0, 0, 10, 20}, 100, {0, 80, 10, 20}},   {{5, 90, 10, 20}, 100, {5, 0, 10, 10}},
        {{0, -10, 10, 30}, 100, {0, 80, 10, 30}}, {{0, 200, 10, 20}, 100, {0, 0, 10, 0}},
        {{0, 0, 10, -20}, 100, {0, 100, 10, 20}},
    };
    for (const Case& c : cases)
    {
        const RectInt out = FlipRectVertically(c.in, c.height);
        EXPECT_EQ(out, c.out) << c.in.y << "+" << c.in.height << " in " << c.height << " gave " << out.y
                              << "+" << out.height;
    }
}

TEST_F(RenderSurfaces, NativeTexturesRegisterOnceReplaceAndRefuseTheMapsMarks)
{
    CreateNativeTextureRegistry();
    EXPECT_EQ(GetNativeTextureRegistryBucketCount(), 32u);
    device->RegisterNativeTexture(TextureID(12), 0x1000);
    device->RegisterNativeTexture(TextureID(12), 0x2000);
    EXPECT_EQ(GetNativeTextureRegistrySize(), 1u);
    EXPECT_EQ(LookupNativeTexture(TextureID(12)), 0x2000);
    {
        LogCapture log;
        device->RegisterNativeTexture(TextureID(-1), 0x3000);
        device->RegisterNativeTexture(TextureID(-2), 0x3000);
        EXPECT_NE(log.Take().find("cannot be registered"), std::string::npos);
    }
    EXPECT_EQ(GetNativeTextureRegistrySize(), 1u);
    EXPECT_EQ(LookupNativeTexture(TextureID(-1)), 0);
    device->UnregisterNativeTexture(TextureID(12));
    EXPECT_EQ(LookupNativeTexture(TextureID(12)), 0);

    // Growing past half the buckets and shrinking back keeps every entry reachable.
    for (int32_t id = 100; id < 200; ++id)
        device->RegisterNativeTexture(TextureID(id), id * 16);
    EXPECT_GT(GetNativeTextureRegistryBucketCount(), 128u);
    for (int32_t id = 100; id < 190; ++id)
        device->UnregisterNativeTexture(TextureID(id));
    EXPECT_EQ(GetNativeTextureRegistrySize(), 10u);
    for (int32_t id = 190; id < 200; ++id)
        EXPECT_EQ(LookupNativeTexture(TextureID(id)), id * 16);
    DestroyNativeTextureRegistry();
    EXPECT_EQ(LookupNativeTexture(TextureID(195)), 0);
}

TEST_F(RenderSurfaces, ReloadingResourcesReportsShadersThenBindsTheBackBuffer)
{
    LogCapture log;
    ReloadGfxResources(kReloadTextures | kReloadShaders | kReleaseRenderTextures);
    EXPECT_NE(log.Take().find("Cannot reload shaders on this platform"), std::string::npos);
    const auto binds = device->CallsNamed("SetRenderTargets");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0]->args[0], 1) << "one colour target: the back buffer";
    EXPECT_TRUE(device->IsCurrentTargetBackBuffer());
}
} // namespace
