// Cameras grouped into stacks by where they draw, the target each stack decides on, and what the
// cameras of a stack bind while they draw: straight into the back buffer or a render texture, or
// into one intermediate texture that the last camera's final image filters resolve.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/CameraStacks.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
class CameraStackTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        s_Test = this;
        ShaderPassContext::CreateDefault();
        InitializeRenderBufferManager();
        // The recording device makes surfaces for whatever the capabilities allow.
        GraphicsCaps& caps = *GetGraphicsCaps();
        std::copy(std::begin(caps.renderTextureFormatSupport), std::end(caps.renderTextureFormatSupport),
                  m_SavedFormats);
        std::fill(std::begin(caps.renderTextureFormatSupport), std::end(caps.renderTextureFormatSupport),
                  true);
        m_SavedNpot = caps.npotRenderTextureSupport;
        m_SavedMaxSize = caps.maxRenderTextureSize;
        caps.npotRenderTextureSupport = 2;
        caps.maxRenderTextureSize = 4096;
        RenderLoopOperations loop;
        loop.forwardLoop = [](RenderLoopContext& context, RenderObjectList&, CullResults&, bool opaque)
        {
            if (opaque && s_Test != nullptr)
                s_Test->OnDraw(*context.camera);
        };
        m_PreviousLoop = SetRenderLoopOperations(loop);
        m_PreviousOperations = GetCameraRenderOperations();
        InstallCameraRendering();
    }
    void TearDown() override
    {
        CameraFixture::TearDown();
        for (RenderTexture* texture : m_Textures)
            DestroyObjectHighLevel(texture, true);
        SetRenderLoopOperations(m_PreviousLoop);
        SetCameraRenderOperations(m_PreviousOperations);
        CleanupRenderBufferManager();
        GraphicsCaps& caps = *GetGraphicsCaps();
        std::copy(std::begin(m_SavedFormats), std::end(m_SavedFormats), caps.renderTextureFormatSupport);
        caps.npotRenderTextureSupport = m_SavedNpot;
        caps.maxRenderTextureSize = m_SavedMaxSize;
        s_Test = nullptr;
    }

public:
    RenderTexture& MakeTexture(int width, int height, int antiAliasing = 1)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetAntiAliasing(antiAliasing);
        texture->AfterLoad(4);
        m_Textures.push_back(texture);
        return *texture;
    }

protected:
    void OnDraw(Camera& camera)
    {
        Draw draw;
        draw.camera = camera.GetName();
        if (IsGfxDevice())
        {
            draw.color = GetGfxDevice().GetActiveRenderColorSurface(0);
            draw.viewport = GetGfxDevice().GetViewport();
        }
        m_Draws.push_back(draw);
    }
    static std::vector<CameraStack> Stacks(std::initializer_list<Camera*> cameras)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        for (Camera* camera : cameras)
            ids.push_back(camera->GetInstanceID());
        dynamic_array<CameraStack> found(kMemTempAlloc);
        FindCameraStacks(ids, found);
        return std::vector<CameraStack>(found.begin(), found.end());
    }
    static int32_t TypeOf(const CameraStack& stack)
    {
        CameraStackRenderingState state;
        state.Setup(stack, true);
        return state.GetTargetType();
    }

    struct Draw
    {
        std::string camera;
        RenderSurfaceBase* color = nullptr;
        RectInt viewport{};
    };
    std::vector<Draw> m_Draws;
    bool m_SavedFormats[kGraphicsCapsRenderTextureFormatCount] = {};
    int32_t m_SavedNpot = 0;
    int32_t m_SavedMaxSize = 0;
    std::vector<RenderTexture*> m_Textures;
    RenderLoopOperations m_PreviousLoop;
    CameraRenderOperations m_PreviousOperations;
    static CameraStackTest* s_Test;
};
CameraStackTest* CameraStackTest::s_Test = nullptr;

// What a filter saw: the texture it read and the one it wrote (null: the back buffer).
struct FilterCall
{
    RenderTexture* source;
    RenderTexture* destination;
};
std::vector<FilterCall> gFilterCalls;
void RecordFilter(void*, RenderTexture* source, RenderTexture* destination)
{
    gFilterCalls.push_back({source, destination});
}

TEST_F(CameraStackTest, CamerasGroupByTargetAndTheStackPicksDirectOrIntermediateTargets)
{
    struct Case
    {
        const char* rule;
        std::function<void(Camera& first, Camera& second, CameraStackTest& test)> arrange;
        std::vector<size_t> stackSizes;
        std::vector<int32_t> types;
    };
    const Case cases[] = {
        {"two plain cameras with one rect draw into the back buffer",
         [](Camera&, Camera&, CameraStackTest&) {},
         {2},
         {kCameraTargetBackBuffer}},
        {"an image filter on the second needs an intermediate for both",
         [](Camera&, Camera& second, CameraStackTest&) {
             second.GetImageFilters().AddImageFilter(ImageFilterEntry{&second, &RecordFilter, 0, 0});
         },
         {2},
         {kCameraTargetIntermediate}},
        {"forcing into a render texture needs an intermediate",
         [](Camera& first, Camera&, CameraStackTest&) { first.SetForceIntoRT(true); },
         {2},
         {kCameraTargetIntermediate}},
        {"another rect starts a new stack",
         [](Camera&, Camera& second, CameraStackTest&)
         { second.SetNormalizedViewportRect(Rectf(0.5f, 0.f, 0.5f, 1.f)); },
         {1, 1},
         {kCameraTargetBackBuffer, kCameraTargetBackBuffer}},
        {"a disabled camera joins no stack",
         [](Camera& first, Camera&, CameraStackTest&) { first.SetEnabled(false); },
         {1},
         {kCameraTargetBackBuffer}},
        {"HDR without the tier's HDR draws directly",
         [](Camera& first, Camera&, CameraStackTest&) { first.SetHDR(true); },
         {2},
         {kCameraTargetBackBuffer}},
        {"a render texture target is drawn into directly",
         [](Camera& first, Camera& second, CameraStackTest& test)
         {
             RenderTexture& texture = test.MakeTexture(64, 32);
             first.SetTargetTextureID(texture.GetInstanceID());
             second.SetTargetTextureID(texture.GetInstanceID());
         },
         {2},
         {kCameraTargetTexture}},
        {"a deferred camera into a multisampled texture goes through an intermediate",
         [](Camera& first, Camera&, CameraStackTest& test)
         {
             RenderTexture& texture = test.MakeTexture(64, 32, 4);
             first.SetTargetTextureID(texture.GetInstanceID());
             first.SetRenderingPath(3);
         },
         {1, 1},
         {kCameraTargetIntermediate, kCameraTargetBackBuffer}},
    };
    GraphicsCaps& caps = *GetGraphicsCaps();
    const bool hadDeferred = caps.hasDeferredRenderLoop;
    caps.hasDeferredRenderLoop = true;
    for (const Case& c : cases)
    {
        Camera& first = MakeCamera("A");
        Camera& second = MakeCamera("B");
        c.arrange(first, second, *this);
        const std::vector<CameraStack> stacks = Stacks({&first, &second});
        ASSERT_EQ(stacks.size(), c.stackSizes.size()) << c.rule;
        for (size_t s = 0; s < stacks.size(); ++s)
        {
            EXPECT_EQ(stacks[s].cameras.size(), c.stackSizes[s]) << c.rule;
            EXPECT_EQ(TypeOf(stacks[s]), c.types[s]) << c.rule << ", stack " << s;
        }
        CameraFixture::TearDown();
    }
    caps.hasDeferredRenderLoop = hadDeferred;
}

TEST_F(CameraStackTest, TwoCamerasWithOneRectDrawStraightIntoTheBackBufferInDepthOrder)
{
    Camera& first = MakeCamera("A");
    Camera& second = MakeCamera("B");
    second.SetDepth(1.f);
    first.SetDepth(0.f);
    vemro_test::RecordingGfxDevice device;
    SetGfxDevice(&device);
    GetRenderManagerPtr()->RenderCameras(0);
    SetGfxDevice(nullptr);
    ASSERT_EQ(m_Draws.size(), 2u);
    EXPECT_EQ(m_Draws[0].camera, "A");
    EXPECT_EQ(m_Draws[1].camera, "B");
    for (const Draw& draw : m_Draws)
        EXPECT_EQ(draw.color, device.GetBackBufferColorSurface());
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetCreatedCount(), 0) << "no intermediate is made";
}

TEST_F(CameraStackTest, AnImageFilterOnTheLastCameraResolvesOneIntermediateIntoTheBackBuffer)
{
    Camera& first = MakeCamera("A");
    Camera& second = MakeCamera("B");
    second.GetImageFilters().AddImageFilter(ImageFilterEntry{&second, &RecordFilter, 0, 0});
    gFilterCalls.clear();
    vemro_test::RecordingGfxDevice device;
    SetGfxDevice(&device);
    GetRenderManagerPtr()->RenderCameras(0);
    SetGfxDevice(nullptr);
    ASSERT_EQ(m_Draws.size(), 2u);
    EXPECT_NE(m_Draws[0].color, device.GetBackBufferColorSurface());
    EXPECT_EQ(m_Draws[0].color, m_Draws[1].color) << "both cameras draw into the one intermediate";
    ASSERT_EQ(gFilterCalls.size(), 1u) << "only the last camera runs its filter";
    ASSERT_NE(gFilterCalls[0].source, nullptr);
    EXPECT_EQ(gFilterCalls[0].source->GetColorSurface(), m_Draws[1].color);
    EXPECT_EQ(gFilterCalls[0].destination, nullptr) << "the filter writes the back buffer";
    EXPECT_EQ(gFilterCalls[0].source->GetWidth(), kTestScreenWidth);
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetCreatedCount(), 1);
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u) << "the intermediate goes back to the pool";
    EXPECT_EQ(first.GetCurrentTargetTexture(), nullptr);
}

TEST_F(CameraStackTest, ACameraWithARenderTextureTargetDrawsIntoItOverItsWholeSize)
{
    Camera& camera = MakeCamera("A");
    vemro_test::RecordingGfxDevice device;
    SetGfxDevice(&device);
    RenderTexture& texture = MakeTexture(64, 32);
    // The manager files a camera as off-screen when it joins with a target texture.
    camera.SetEnabled(false);
    camera.SetTargetTextureID(texture.GetInstanceID());
    camera.SetEnabled(true);
    GetRenderManagerPtr()->RenderOffscreenCameras();
    SetGfxDevice(nullptr);
    ASSERT_EQ(m_Draws.size(), 1u);
    ASSERT_NE(texture.GetColorSurface(), nullptr) << "the target is created for the draw";
    EXPECT_EQ(m_Draws[0].color, texture.GetColorSurface());
    EXPECT_EQ(m_Draws[0].viewport, (RectInt{0, 0, 64, 32}));
    EXPECT_EQ(camera.GetCurrentTargetTexture(), &texture);
}

TEST_F(CameraStackTest, BuiltinTemporariesAreMadeOncePerStackAndAFailedOneWarns)
{
    Camera& camera = MakeCamera("A");
    vemro_test::RecordingGfxDevice device;
    SetGfxDevice(&device);
    CameraStackRenderingState state;
    state.SetupSingleCamera(camera);
    RenderTexture* made = state.GetBuiltinTemporaryRT(3, 16, 16, 0, 7, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(state.GetBuiltinTemporaryRT(3, 32, 32, 0, 7, 0), made) << "the stack reuses its temporary";
    EXPECT_EQ(state.FindBuiltinTemporaryRT(4), nullptr);
    {
        LogCapture log;
        EXPECT_EQ(state.GetBuiltinTemporaryRT(5, 15, 16, 0, 7, kTempBufferCube), nullptr);
        EXPECT_NE(
            log.Take().find("Failed to create temporary builtin render texture (type 5 size 15x16 color "
                            "format 7 depth format 0)"),
            std::string::npos);
    }
    state.ReleaseTemporaries();
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u);
    SetGfxDevice(nullptr);
}
} // namespace

namespace
{
// Notes every grab of the active target into a render texture.
class GrabRecordingDevice : public vemro_test::RecordingGfxDevice
{
public:
    struct Grab
    {
        RenderSurfaceBase* into;
        RectInt rect;
    };
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                               int height) noexcept override
    {
        grabs.push_back({color, RectInt{x, y, width, height}});
    }
    std::vector<Grab> grabs;
};

TEST_F(CameraStackTest, AFirstCameraKeepingTheTargetStartsFromACopyOfTheBackBufferInItsRect)
{
    struct Case
    {
        const char* rule;
        uint32_t firstClearFlags;
        size_t grabs;
    };
    const Case cases[] = {
        {"clearing depth only keeps what is there", kCameraClearDepth, 1},
        {"clearing nothing keeps what is there", kCameraClearNothing, 1},
        {"a solid colour clear needs no copy", kCameraClearSolidColor, 0},
    };
    for (const Case& c : cases)
    {
        Camera& first = MakeCamera("A");
        Camera& second = MakeCamera("B");
        for (Camera* camera : {&first, &second})
            camera->SetNormalizedViewportRect(Rectf(0.5f, 0.f, 0.5f, 1.f));
        first.SetClearFlags(c.firstClearFlags);
        second.SetClearFlags(kCameraClearDepth); // not first: never copies
        second.GetImageFilters().AddImageFilter(ImageFilterEntry{&second, &RecordFilter, 0, 0});
        GrabRecordingDevice device;
        SetGfxDevice(&device);
        m_Draws.clear();
        GetRenderManagerPtr()->RenderCameras(0);
        SetGfxDevice(nullptr);
        ASSERT_EQ(device.grabs.size(), c.grabs) << c.rule;
        ASSERT_EQ(m_Draws.size(), 2u) << c.rule;
        if (c.grabs == 1)
        {
            EXPECT_EQ(device.grabs[0].rect, (RectInt{500, 0, 500, 500}))
                << c.rule << ": the camera's pixel rect";
            EXPECT_NE(device.grabs[0].into, m_Draws[0].color)
                << c.rule << ": the back buffer is grabbed into a temporary, then copied";
        }
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u) << c.rule;
        CameraFixture::TearDown();
    }
}
} // namespace

namespace
{
TEST_F(CameraStackTest, HDRStacksTakeTheirFormatFromTheTierAndTheDevice)
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    GraphicsSettings* made = nullptr;
    if (settings == nullptr)
    {
        made = static_cast<GraphicsSettings*>(
            Object::Produce(GraphicsSettings::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        SetManagerInTable(ManagerContext::kGraphicsSettings, made);
        settings = made;
    }
    ASSERT_NE(settings, nullptr);
    GraphicsCaps& caps = *GetGraphicsCaps();
    TierGraphicsSettings& tier = settings->GetTierSettingsForEdit(caps.activeTier);
    const TierGraphicsSettings savedTier = tier;

    struct Case
    {
        const char* rule;
        bool tierHDR;
        int32_t hdrMode;
        bool supports22;
        bool hdr;
        bool allowDefault;
        int32_t format;
    };
    const Case cases[] = {
        {"mode 1 takes half floats", true, 1, true, true, true, 2},
        {"mode 2 takes the packed float format", true, 2, true, true, true, 22},
        {"mode 2 without it falls back to half floats", true, 2, false, true, true, 2},
        {"no HDR wanted and no default allowed: 10-bit colour", true, 1, true, false, false, 8},
        {"no HDR wanted: the default", true, 1, true, false, true, kRTFormatDefault},
        {"the tier without HDR: the default", false, 1, true, true, true, kRTFormatDefault},
    };
    for (const Case& c : cases)
    {
        tier.useHDR = c.tierHDR;
        tier.hdrMode = c.hdrMode;
        caps.renderTextureFormatSupport[22] = c.supports22;
        EXPECT_EQ(GetIntermediateColorFormat(c.hdr, false, c.allowDefault), c.format) << c.rule;
    }
    caps.renderTextureFormatSupport[22] = true;

    // An HDR camera keeps an HDR texture as its target but goes through an intermediate for a plain one.
    tier.useHDR = true;
    tier.hdrMode = 1;
    for (const auto& [format, type] :
         {std::pair{0, kCameraTargetIntermediate}, std::pair{2, kCameraTargetTexture},
          std::pair{int(kRTFormatDefaultHDR), kCameraTargetTexture}})
    {
        Camera& camera = MakeCamera("A");
        camera.SetHDR(true);
        RenderTexture& texture = MakeTexture(64, 32);
        texture.SetColorFormat(format);
        camera.SetTargetTextureID(texture.GetInstanceID());
        const std::vector<CameraStack> stacks = Stacks({&camera});
        ASSERT_EQ(stacks.size(), 1u);
        EXPECT_TRUE(stacks[0].flags.hdr);
        EXPECT_EQ(TypeOf(stacks[0]), type) << "target format " << format;
        CameraFixture::TearDown();
    }
    tier = savedTier;
    if (made != nullptr)
    {
        SetManagerInTable(ManagerContext::kGraphicsSettings, nullptr);
        DeleteObjectInternal(made);
    }
}
} // namespace
