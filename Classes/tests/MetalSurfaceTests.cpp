#include <gtest/gtest.h>

#include <memory>

#include "Classes/Vemro/DisplayManager.h"
#include "Classes/Vemro/DisplaySurfaceBridge.h"
#include "Classes/Vemro/MetalHelper.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/Screen.h"
#include "Platform/ios/View.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/metal/MetalFrameServices.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/graphics/LowerResBlitTexture.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ScreenManager.h"

namespace
{
// A display connection on a Metal device, with the framework present and loaded as the shell loads
// it. The view is 960 x 540 points on the main screen (scale 2): 1920 x 1080 pixels.
class MetalSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override { StartMetal(true); }
    void StartMetal(bool descriptorHasUsage)
    {
        mtl::InstallMetalFramework(descriptorHasUsage);
        ASSERT_TRUE(host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load());
        m_Device = mtl::GetSystemDefaultDevice();
        m_Device->setSupportedSampleCounts({1, 4}, true);
        if (!HasNativeTextureRegistry())
        {
            CreateNativeTextureRegistry();
            m_OwnRegistry = true;
        }
        OverrideSelectedRenderingApi(apiMetal, m_Device);
        DetectTextureDescriptorUsage();
        m_Connection = std::make_unique<DisplayConnection>(host::Screen::Main());
        m_Connection->createWithWindowAndView(nullptr,
                                              std::make_shared<host::View>(host::Rect{0, 0, 960, 540}));
    }
    void TearDown() override
    {
        m_Connection.reset();
        CommitCurrentCommandBufferMetal();
        OverrideSelectedRenderingApi(apiNone, nullptr);
        SetMultisampleSupported(false);
        mtl::RemoveMetalFramework();
        if (m_OwnRegistry)
            DestroyNativeTextureRegistry();
    }

    VemroDisplaySurfaceMTL& Surface() { return *m_Connection->surfaceMTL(); }

    mtl::Device* m_Device = nullptr;
    std::unique_ptr<DisplayConnection> m_Connection;
    bool m_OwnRegistry = false;
};

TEST_F(MetalSurfaceTest, ASampleCountTheDeviceLacksBecomesFourOnEveryMultisampledTexture)
{
    struct Case
    {
        const char* name;
        bool deviceAnswers;
    };
    for (const Case& c : {Case{"device answers for 1 and 4", true}, Case{"device cannot be asked", false}})
    {
        SCOPED_TRACE(c.name);
        m_Device->setSupportedSampleCounts({1, 4}, c.deviceAnswers);
        m_Connection->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
        m_Connection->recreateSurface(RenderingSurfaceParams{2, 1280, 720, 0, 0, 0});
        EXPECT_EQ(Surface().msaaSamples, 2);
        ASSERT_TRUE(Surface().targetAAColorTexture);
        EXPECT_EQ(Surface().targetAAColorTexture->sampleCount(), 4u);
        EXPECT_EQ(Surface().targetAAColorTexture->textureType(), uint32_t(mtl::TextureType2DMultisample));
        EXPECT_EQ(Surface().targetAAColorTexture->label(), "targetAAColorRT");
        EXPECT_EQ(Surface().depthTexture->sampleCount(), 4u);
        EXPECT_EQ(Surface().stencilTexture->sampleCount(), 4u);
        EXPECT_EQ(Surface().targetColorTexture->label(), "targetColorRT");
        EXPECT_EQ(Surface().targetColorTexture->sampleCount(), 1u);
    }
}

TEST_F(MetalSurfaceTest, SRGBTurnsTheLayerAndBothTargetsToFormat81)
{
    m_Connection->recreateSurface(RenderingSurfaceParams{4, 1280, 720, 1, 0, 0});
    EXPECT_EQ(Surface().colorFormat, 81u);
    EXPECT_EQ(m_Connection->metalLayer().pixelFormat, 81u);
    EXPECT_FALSE(m_Connection->metalLayer().framebufferOnly);
    EXPECT_EQ(Surface().targetColorTexture->pixelFormat(), 81u);
    EXPECT_EQ(Surface().targetAAColorTexture->pixelFormat(), 81u);

    m_Connection->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
    EXPECT_EQ(m_Connection->metalLayer().pixelFormat, 80u);
}

TEST_F(MetalSurfaceTest, EachFramesDrawableIsPresentedOnThatFramesCommandBuffer)
{
    m_Connection->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
    std::vector<mtl::DrawablePtr> drawables;
    for (int frame = 0; frame < 2; ++frame)
    {
        BeginDisplayFrameMTL(&Surface());
        ASSERT_TRUE(Surface().drawable);
        drawables.push_back(Surface().drawable);
        // Without a target the engine renders straight into the drawable.
        EXPECT_FALSE(Surface().targetColorTexture);
        EXPECT_EQ(static_cast<RenderSurfaceMetal*>(Surface().engineColorBuffer)->texture,
                  Surface().drawable->texture());
        m_Connection->present();
        const mtl::CommandBufferPtr buffer = GetCurrentCommandBufferMetal(Surface().commandQueue.get());
        ASSERT_EQ(buffer->presentedDrawables().size(), 1u);
        EXPECT_EQ(buffer->presentedDrawables()[0], Surface().drawable);
        FinishDisplayFrameMTL(&Surface());
        EXPECT_FALSE(Surface().drawable);
        CommitCurrentCommandBufferMetal();
        EXPECT_TRUE(drawables.back()->presented());
    }
    EXPECT_NE(drawables[0], drawables[1]);
    EXPECT_EQ(Surface().commandQueue->commandBuffers().size(), 2u);
}

TEST_F(MetalSurfaceTest, WithoutADrawableNothingIsPresented)
{
    m_Connection->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
    m_Connection->metalLayer().drawablesAvailable = false;
    BeginDisplayFrameMTL(&Surface());
    m_Connection->present();
    EXPECT_TRUE(Surface().commandQueue->commandBuffers().empty());
}

// What the copy samples through: the screen manager's blit texture, made in a small object model.
class BlitTextureScope
{
public:
    BlitTextureScope()
    {
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterLowerResBlitTextureClass);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitScreenManager();
    }
    ~BlitTextureScope()
    {
        ReleaseScreenManager();
        ObjectModelRuntimeCleanup();
    }
};

TEST_F(MetalSurfaceTest, PresentCopiesTheTargetIntoTheDrawable)
{
    BlitTextureScope blitTexture;
    m_Connection->recreateSurface(RenderingSurfaceParams{0, 960, 540, 0, 0, 0});
    std::vector<uint8_t>& target = Surface().targetColorTexture->bytes();
    for (size_t i = 0; i < target.size(); i += 4)
    {
        target[i] = 10;
        target[i + 1] = 20;
        target[i + 2] = 30;
        target[i + 3] = 255;
    }
    BeginDisplayFrameMTL(&Surface());
    m_Connection->present();
    const mtl::TexturePtr drawn = Surface().drawable->texture();
    EXPECT_EQ(drawn->width(), 1920u);
    const std::vector<uint8_t>& screen = drawn->bytes();
    int wrong = 0;
    for (size_t i = 0; i < screen.size(); i += 4)
        wrong += screen[i] != 10 || screen[i + 1] != 20 || screen[i + 2] != 30 || screen[i + 3] != 255;
    EXPECT_EQ(wrong, 0);
    float texelX = 0.f, texelY = 0.f;
    GetScreenManager().GetLowerResBlitTexture()->GetTexelSize(texelX, texelY);
    EXPECT_FLOAT_EQ(texelY, -1.0f / 540.0f);
}

TEST_F(MetalSurfaceTest, SwitchingTheTextureCacheOffLeavesNoCacheObjectsBehind)
{
    m_Connection->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 1});
    EXPECT_NE(Surface().textureCache, nullptr);
    EXPECT_NE(Surface().cacheTexture, nullptr);
    EXPECT_NE(Surface().cachePixelBuffer, nullptr);
    ASSERT_TRUE(Surface().targetColorTexture);
    EXPECT_EQ(Surface().targetColorTexture->label(), "targetColorRT");

    m_Connection->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
    EXPECT_EQ(Surface().textureCache, nullptr);
    EXPECT_EQ(Surface().cacheTexture, nullptr);
    EXPECT_EQ(Surface().cachePixelBuffer, nullptr);
    EXPECT_FALSE(Surface().targetColorTexture);
}

TEST_F(MetalSurfaceTest, ADescriptorClassWithoutUsageSetsNoUsage)
{
    TearDown();
    StartMetal(false);
    EXPECT_FALSE(IsTextureUsageSupportedMTL());
    m_Connection->recreateSurface(RenderingSurfaceParams{4, 1280, 720, 0, 0, 0});
    for (const mtl::TexturePtr& texture : {Surface().targetColorTexture, Surface().targetAAColorTexture,
                                           Surface().depthTexture, Surface().stencilTexture})
    {
        ASSERT_TRUE(texture);
        EXPECT_FALSE(texture->usageSet());
    }
}
} // namespace
