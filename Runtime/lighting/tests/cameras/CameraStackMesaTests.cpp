// Camera stacks drawn on Mesa through the OpenGL ES device and read back: cameras of one rect draw
// one over the other into the back buffer; an image filter on the last camera sends the stack
// through one intermediate that the filter writes into the back buffer; a render-texture target and
// a half-screen rect receive exactly what the camera drew.
//
// The scene has no geometry: the test's forward loop clears the camera's target as the real loop
// does and marks the left half of camera "B"'s rect green, so each pixel shows which camera drew it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "TestSupport/GLESDrawHarness.h"

namespace
{
using Rgba = std::array<uint8_t, 4>;
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};
const Rgba kMagenta{255, 0, 255, 255}, kCyan{0, 255, 255, 255};

const char* const kSampleProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nout vec2 uv;\n"
    "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nuniform sampler2D _MainTex;\nin vec2 uv;\n"
    "out vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, uv); }\n#endif\n";
const char* const kInvertProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nout vec2 uv;\n"
    "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nuniform sampler2D _MainTex;\nin vec2 uv;\n"
    "out vec4 fragColor;\nvoid main() { fragColor = vec4(vec3(1.0) - texture(_MainTex, uv).rgb, 1.0); }\n"
    "#endif\n";

class CameraStackMesaTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        s_Test = this;
        if (!JobQueueExists())
        {
            CreateJobQueue("Vemro Job System", "Worker Thread", 2);
            m_MadeJobQueue = true;
        }
        CreateNativeTextureRegistry();
        m_Device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(m_Device->InitAtLevel(4));
        SetGfxDevice(m_Device);
        CreateRenderTextureRegistry();
        InitializeRenderBufferManager();
        ShaderPassContext::CreateDefault();
        // Camera rects are measured on the screen: make it the back buffer's size.
        const RenderSurfaceBase* back = m_Device->GetBackBufferColorSurface();
        m_Width = back->width;
        m_Height = back->height;
        SetScreenSize(m_Width, m_Height);
        m_Sample = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, kSampleProgram, m_SampleOutput);
        m_Invert = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, kInvertProgram, m_InvertOutput);
        m_Triangle.Create(*m_Device);

        RenderLoopOperations loop;
        loop.forwardLoop = [](RenderLoopContext& context, RenderObjectList&, CullResults&, bool opaque)
        {
            if (opaque && s_Test != nullptr)
                s_Test->DrawScene(*context.camera);
        };
        m_PreviousLoop = SetRenderLoopOperations(loop);
        m_PreviousOperations = GetCameraRenderOperations();
        InstallCameraRendering();
    }
    void TearDown() override
    {
        CameraFixture::TearDown();
        if (m_Target != nullptr)
            DestroyObjectHighLevel(m_Target, true);
        SetRenderLoopOperations(m_PreviousLoop);
        SetCameraRenderOperations(m_PreviousOperations);
        if (m_Device != nullptr)
        {
            m_Triangle.Release(*m_Device);
            for (GlslGpuProgramGLES* program : {m_Sample, m_Invert})
                if (program != nullptr)
                    m_Device->DestroyGpuProgram(program);
        }
        DeleteWithLabel(m_SampleOutput.parameters, kMemShader);
        DeleteWithLabel(m_InvertOutput.parameters, kMemShader);
        CleanupRenderBufferManager();
        DestroyRenderTextureRegistry();
        SetGfxDevice(nullptr);
        DeleteWithLabel(m_Device, kMemGfxDevice);
        DestroyNativeTextureRegistry();
        if (m_MadeJobQueue)
            DestroyJobQueue();
        SetScreenSize(kTestScreenWidth, kTestScreenHeight);
        s_Test = nullptr;
    }

    void DrawScene(Camera& camera)
    {
        camera.ClearNoSkybox(false);
        if (std::string(camera.GetName()) != "B")
            return;
        const RectInt viewport = m_Device->GetViewport();
        m_Device->SetScissorRect(RectInt{viewport.x, viewport.y, viewport.width / 2, viewport.height});
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0.f, 1.f, 0.f, 1.f), 1.f, 0);
        m_Device->DisableScissor();
    }

    // Draws the texture over the bound target's viewport through the program.
    void DrawTexture(GlslGpuProgramGLES* program, const CreateGpuProgramOutput& output, TextureID texture)
    {
        const uint32_t values[] = {kValuesScopeEnd, 1, 0, 0, uint32_t(texture.m_ID), kValuesEnd};
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, output.parameters};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(values)};
        GfxRasterState noCull;
        noCull.cullMode = 0;
        m_Device->SetRasterState(m_Device->CreateRasterState(noCull));
        m_Device->SetShadersThreadable(programs, parameters, buffers);
        m_Triangle.Draw(*m_Device);
    }

    // The image filter: the source inverted into the destination (null: the back buffer).
    static void InvertFilter(void*, RenderTexture* source, RenderTexture* destination)
    {
        ++s_Test->m_FilterRuns;
        RenderTexture::SetActive(destination, 0, -1, 0, 0);
        const int width = destination != nullptr ? destination->GetWidth() : s_Test->m_Width;
        const int height = destination != nullptr ? destination->GetHeight() : s_Test->m_Height;
        s_Test->m_Device->SetViewport(RectInt{0, 0, width, height});
        s_Test->DrawTexture(s_Test->m_Invert, s_Test->m_InvertOutput, source->GetTextureID());
    }

    Camera& MakeColorCamera(const char* name, float depth, uint32_t clearFlags, const ColorRGBAf& color)
    {
        Camera& camera = MakeCamera(name);
        camera.SetDepth(depth);
        camera.SetClearFlags(clearFlags);
        camera.SetBackgroundColor(color);
        return camera;
    }

    // Renders the on-screen cameras in one frame over a black back buffer and reads it back.
    vemro_test::BackBufferPixels RenderFrame(bool offscreen = false)
    {
        m_Device->BeginFrame();
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        m_Device->SetViewport(RectInt{0, 0, m_Width, m_Height});
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 1.f, 0);
        if (offscreen)
            GetRenderManagerPtr()->RenderOffscreenCameras();
        else
            GetRenderManagerPtr()->RenderCameras(0);
        vemro_test::BackBufferPixels frame = vemro_test::ReadMainFramebuffer(*m_Device);
        m_Device->EndFrame();
        return frame;
    }
    static std::array<Rgba, 2> Halves(const vemro_test::BackBufferPixels& frame)
    {
        return {frame.Pixel(frame.width / 4, frame.height / 2),
                frame.Pixel(frame.width * 3 / 4, frame.height / 2)};
    }

    GfxDeviceGLES* m_Device = nullptr;
    bool m_MadeJobQueue = false;
    int m_Width = 0;
    int m_Height = 0;
    GlslGpuProgramGLES* m_Sample = nullptr;
    GlslGpuProgramGLES* m_Invert = nullptr;
    CreateGpuProgramOutput m_SampleOutput;
    CreateGpuProgramOutput m_InvertOutput;
    vemro_test::FullScreenTriangle m_Triangle;
    RenderLoopOperations m_PreviousLoop;
    CameraRenderOperations m_PreviousOperations;
    RenderTexture* m_Target = nullptr;
    int m_FilterRuns = 0;
    static CameraStackMesaTest* s_Test;
};
CameraStackMesaTest* CameraStackMesaTest::s_Test = nullptr;

TEST_F(CameraStackMesaTest, TwoCamerasWithOneRectDrawIntoTheBackBufferTheSecondOverTheFirst)
{
    MakeColorCamera("A", 0.f, kCameraClearSolidColor, ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    MakeColorCamera("B", 1.f, kCameraClearDepth, ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    EXPECT_EQ(Halves(RenderFrame()), (std::array<Rgba, 2>{kGreen, kRed}));
    EXPECT_EQ(GetRenderBufferManager().GetCreatedCount(), 0) << "no intermediate";
}

TEST_F(CameraStackMesaTest, AnInvertingFilterOnTheSecondResolvesOneIntermediateIntoTheBackBuffer)
{
    MakeColorCamera("A", 0.f, kCameraClearSolidColor, ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    Camera& second = MakeColorCamera("B", 1.f, kCameraClearDepth, ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    second.GetImageFilters().AddImageFilter(ImageFilterEntry{&second, &InvertFilter, 0, 0});
    EXPECT_EQ(Halves(RenderFrame()), (std::array<Rgba, 2>{kMagenta, kCyan}));
    EXPECT_EQ(m_FilterRuns, 1);
    EXPECT_EQ(GetRenderBufferManager().GetCreatedCount(), 1) << "one intermediate for the stack";
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

TEST_F(CameraStackMesaTest, ACameraWithARenderTextureTargetDrawsIntoItAndNotTheBackBuffer)
{
    m_Target = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    m_Target->Reset();
    m_Target->SetWidth(64);
    m_Target->SetHeight(32);
    m_Target->AfterLoad(4);
    Camera& camera = MakeColorCamera("A", 0.f, kCameraClearSolidColor, ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    camera.SetEnabled(false);
    camera.SetTargetTextureID(m_Target->GetInstanceID());
    camera.SetEnabled(true);
    EXPECT_EQ(Halves(RenderFrame(true)), (std::array<Rgba, 2>{kBlack, kBlack}));
    ASSERT_TRUE(m_Target->IsCreated());
    m_Device->BeginFrame();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    m_Device->SetViewport(RectInt{0, 0, m_Width, m_Height});
    DrawTexture(m_Sample, m_SampleOutput, m_Target->GetTextureID());
    const vemro_test::BackBufferPixels frame = vemro_test::ReadMainFramebuffer(*m_Device);
    m_Device->EndFrame();
    EXPECT_EQ(Halves(frame), (std::array<Rgba, 2>{kBlue, kBlue}));
}

// The player's frame render: the render manager renders the off-screen cameras and then those of
// display 0 into the back buffer.
TEST_F(CameraStackMesaTest, ThePlayersFrameRenderDrawsTheOffscreenAndTheOnscreenCameras)
{
    m_Target = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    m_Target->Reset();
    m_Target->SetWidth(64);
    m_Target->SetHeight(32);
    m_Target->AfterLoad(4);
    Camera& offscreen = MakeColorCamera("A", 0.f, kCameraClearSolidColor, ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    offscreen.SetEnabled(false);
    offscreen.SetTargetTextureID(m_Target->GetInstanceID());
    offscreen.SetEnabled(true);
    MakeColorCamera("C", 0.f, kCameraClearSolidColor, ColorRGBAf(1.f, 0.f, 0.f, 1.f));

    m_Device->BeginFrame();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    m_Device->SetViewport(RectInt{0, 0, m_Width, m_Height});
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 1.f, 0);
    ::RenderFrame(false);
    EXPECT_EQ(Halves(vemro_test::ReadMainFramebuffer(*m_Device)), (std::array<Rgba, 2>{kRed, kRed}));
    m_Device->EndFrame();
    ASSERT_TRUE(m_Target->IsCreated()) << "the off-screen camera rendered";
    m_Device->BeginFrame();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    m_Device->SetViewport(RectInt{0, 0, m_Width, m_Height});
    DrawTexture(m_Sample, m_SampleOutput, m_Target->GetTextureID());
    const vemro_test::BackBufferPixels frame = vemro_test::ReadMainFramebuffer(*m_Device);
    m_Device->EndFrame();
    EXPECT_EQ(Halves(frame), (std::array<Rgba, 2>{kBlue, kBlue}));
}

TEST_F(CameraStackMesaTest, ARightHalfRectDrawsTheRightHalfOnly)
{
    Camera& camera = MakeColorCamera("A", 0.f, kCameraClearSolidColor, ColorRGBAf(0.f, 1.f, 0.f, 1.f));
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.f, 0.5f, 1.f));
    const vemro_test::BackBufferPixels frame = RenderFrame();
    EXPECT_EQ(Halves(frame), (std::array<Rgba, 2>{kBlack, kGreen}));
    EXPECT_EQ(frame.Pixel(m_Width / 2 - 1, 0), kBlack) << "the last column left of the rect";
    EXPECT_EQ(frame.Pixel(m_Width / 2, m_Height - 1), kGreen) << "the first column of the rect";
}
} // namespace
