// The textures behind Metal render surfaces made through the device: multisampled colour with its
// resolve texture, depth with a separate stencil, the sRGB choice, resolved surfaces, and
// destruction with and without a texture ID.
#include <gtest/gtest.h>

#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalSurfaces.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
class MetalSurfacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mtl::InstallMetalFramework();
        ASSERT_TRUE(host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load());
        OverrideSelectedRenderingApi(apiMetal, mtl::GetSystemDefaultDevice());
        m_Device = static_cast<GfxDeviceMetal*>(CreateMetalGfxDevice());
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override
    {
        for (RenderSurfaceMetal* surface : m_Surfaces)
        {
            m_Device->DestroyRenderSurfacePlatform(surface);
            m_Device->DeallocRenderSurface(surface);
        }
        DeleteWithLabel(m_Device, kMemGfxDevice);
        ResetRenderingState();
        mtl::RemoveMetalFramework();
    }
    RenderSurfaceMetal& Surface(bool color, int samples, uint32_t flags = 0, int textureID = 0)
    {
        auto* surface = static_cast<RenderSurfaceMetal*>(m_Device->AllocRenderSurface(color));
        surface->width = 64;
        surface->height = 32;
        surface->samples = samples;
        surface->dim = kTexDim2D;
        surface->flags = flags;
        surface->textureID.m_ID = textureID;
        m_Surfaces.push_back(surface);
        return *surface;
    }

    GfxDeviceMetal* m_Device = nullptr;
    std::vector<RenderSurfaceMetal*> m_Surfaces;
};

TEST_F(MetalSurfacesTest, MultisampledColourHasASingleSampleResolveTexture)
{
    for (int requested : {4, 8})
    {
        SCOPED_TRACE(requested);
        RenderSurfaceMetal& surface = Surface(true, requested);
        ASSERT_TRUE(m_Device->CreateColorSurfacePlatform(&surface, 0));
        ASSERT_TRUE(surface.texture);
        EXPECT_EQ(surface.texture->textureType(), uint32_t(mtl::TextureType2DMultisample));
        EXPECT_EQ(surface.texture->sampleCount(), 4u);
        ASSERT_TRUE(surface.resolveTexture);
        EXPECT_EQ(surface.resolveTexture->textureType(), uint32_t(mtl::TextureType2D));
        EXPECT_EQ(surface.resolveTexture->sampleCount(), 1u);
        EXPECT_EQ(MetalSurfaceColorPixelFormat(surface), 80u);
    }
    RenderSurfaceMetal& single = Surface(true, 1);
    m_Device->CreateColorSurfacePlatform(&single, 0);
    EXPECT_FALSE(single.resolveTexture);
}

TEST_F(MetalSurfacesTest, ColourFormatsFollowTheTableAndTheSRGBFlag)
{
    struct Case
    {
        int format;
        uint32_t flags;
        uint32_t pixelFormat;
    };
    const Case cases[] = {{7, 4, 71}, {7, 0, 70}, {2, 4, 115}, {0, 4, 81}, {16, 4, 11}, {25, 0, 30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.format << " flags " << c.flags);
        RenderSurfaceMetal& surface = Surface(true, 1, c.flags);
        m_Device->CreateColorSurfacePlatform(&surface, c.format);
        ASSERT_TRUE(surface.texture);
        EXPECT_EQ(surface.texture->pixelFormat(), c.pixelFormat);
    }
    for (int none : {1, 3, 21})
    {
        RenderSurfaceMetal& surface = Surface(true, 1);
        EXPECT_TRUE(m_Device->CreateColorSurfacePlatform(&surface, none));
        EXPECT_FALSE(surface.texture) << none;
    }
}

TEST_F(MetalSurfacesTest, DepthWithStencilOwnsSeparateTexturesOfTheSameShape)
{
    RenderSurfaceMetal& surface = Surface(false, 4);
    m_Device->CreateDepthSurfacePlatform(&surface, 2);
    ASSERT_TRUE(surface.texture);
    ASSERT_TRUE(surface.stencilTexture);
    EXPECT_EQ(surface.texture->pixelFormat(), 252u);
    EXPECT_EQ(surface.stencilTexture->pixelFormat(), 253u);
    EXPECT_EQ(surface.stencilTexture->width(), surface.texture->width());
    EXPECT_EQ(surface.stencilTexture->sampleCount(), surface.texture->sampleCount());
    EXPECT_EQ(MetalSurfaceStencilPixelFormat(surface), 253u);

    RenderSurfaceMetal& noStencil = Surface(false, 1);
    m_Device->CreateDepthSurfacePlatform(&noStencil, 1);
    EXPECT_TRUE(noStencil.texture);
    EXPECT_FALSE(noStencil.stencilTexture);
    RenderSurfaceMetal& none = Surface(false, 1);
    m_Device->CreateDepthSurfacePlatform(&none, 0);
    EXPECT_FALSE(none.texture);
}

TEST_F(MetalSurfacesTest, AResolvingSurfaceMakesSingleSampleTextures)
{
    RenderSurfaceMetal& surface = Surface(false, 4);
    surface.surfaceFlags = kSurfaceUseResolvedBuffer;
    m_Device->CreateDepthSurfacePlatform(&surface, 2);
    ASSERT_TRUE(surface.texture);
    EXPECT_EQ(surface.texture->sampleCount(), 1u);
    ASSERT_TRUE(surface.resolvedDepthTexture)
        << "no depth resolve on this device: resolved buffers at creation";
    ASSERT_TRUE(surface.resolvedStencilTexture);
    EXPECT_EQ(surface.resolvedStencilTexture->pixelFormat(), 253u);
    EXPECT_EQ(surface.depthFormat, 2);
}

TEST_F(MetalSurfacesTest, DestroyingReleasesTexturesAndTheIdsEntry)
{
    RenderSurfaceMetal& withId = Surface(true, 1, 0, 900);
    m_Device->CreateColorSurfacePlatform(&withId, 0);
    EXPECT_TRUE(m_Device->GetTextureTable().Contains(TextureID{900})) << "materials can sample it";
    m_Device->DestroyRenderSurfacePlatform(&withId);
    EXPECT_FALSE(withId.texture);
    EXPECT_FALSE(m_Device->GetTextureTable().Contains(TextureID{900}));

    m_Device->UploadTexture(TextureID{901}, kTexDim2D, 4, nullptr, 0, 4, 4, 1, 1, 0);
    RenderSurfaceMetal& withoutId = Surface(true, 4);
    m_Device->CreateColorSurfacePlatform(&withoutId, 0);
    const size_t entries = m_Device->GetTextureTable().Size();
    m_Device->DestroyRenderSurfacePlatform(&withoutId);
    EXPECT_FALSE(withoutId.texture);
    EXPECT_FALSE(withoutId.resolveTexture);
    EXPECT_EQ(m_Device->GetTextureTable().Size(), entries);
}
} // namespace
