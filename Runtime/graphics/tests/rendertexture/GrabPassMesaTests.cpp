// Grab passes on Mesa: a grab copies the active target into a temporary texture bound under the
// pass's name, and a following pass that samples that name sees the copy. A named grab copies once
// per camera rendering; the default name copies at every grab.
#include <gtest/gtest.h>

#include <array>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/shaders/GrabPasses.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/GLESDrawHarness.h"

namespace
{
using Rgba = std::array<uint8_t, 4>;
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

const char* const kSampleProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nout vec2 uv;\n"
    "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nuniform sampler2D _MainTex;\nin vec2 uv;\n"
    "out vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, uv); }\n#endif\n";

class MesaGrabPasses : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(m_Device->InitAtLevel(4));
        SetGfxDevice(m_Device);
        CreateRenderTextureRegistry();
        InitializeRenderBufferManager();
        ResetGrabPassTextures();
        m_Program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, kSampleProgram, m_Output);
        m_Triangle.Create(*m_Device);
        m_Sheet = ShaderPropertySheet::Create(kMemTest);
        m_Context.properties = m_Sheet;
        m_Camera = static_cast<Camera*>(
            Object::Produce(Camera::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        m_Camera->Reset();
    }
    void TearDown() override
    {
        ReleaseGrabPassTextures();
        GetRenderManagerPtr()->SetCurrentCameraOnly(nullptr);
        DestroyObjectHighLevel(m_Camera, true);
        for (Pass* pass : {m_Named, m_Default})
            if (pass != nullptr)
                pass->Release();
        m_Sheet->Release();
        m_Triangle.Release(*m_Device);
        m_Device->DestroyGpuProgram(m_Program);
        DeleteWithLabel(m_Output.parameters, kMemShader);
        CleanupRenderBufferManager();
        if (m_Target != nullptr)
            DestroyObjectHighLevel(m_Target, true);
        DestroyRenderTextureRegistry();
        SetGfxDevice(nullptr);
        DeleteWithLabel(m_Device, kMemGfxDevice);
    }

    // Binds the 32 x 32 target and fills it: the left half `left`, the right half `right`.
    void FillTarget(const ColorRGBAf& left, const ColorRGBAf& right)
    {
        if (m_Target == nullptr)
        {
            m_Target = static_cast<RenderTexture*>(
                Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
            m_Target->Reset();
            m_Target->SetWidth(32);
            m_Target->SetHeight(32);
            m_Target->SetDepthFormat(0);
            m_Target->AfterLoad(4);
        }
        ASSERT_TRUE(RenderTexture::SetActive(m_Target, 0, -1, 0, 0));
        m_Device->Clear(kGfxClearColor, left, 1.f, 0);
        m_Device->SetScissorRect(RectInt{16, 0, 16, 32});
        m_Device->Clear(kGfxClearColor, right, 1.f, 0);
        m_Device->DisableScissor();
    }

    TextureID Bound(int32_t nameID) const
    {
        return ShaderPropertySheet::LookupTextureWithDimension(m_Sheet, nullptr, nullptr, nameID, kTexDimAny)
            .textureID;
    }

    // What a pass sampling the texture draws at the left and at the right of the back buffer.
    std::array<Rgba, 2> Sample(TextureID texture)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        const vemro_test::BackBufferPixels frame =
            vemro_test::DrawTexturedFrame(*m_Device, m_Program, m_Output.parameters, texture, m_Triangle);
        return {frame.Pixel(frame.width / 4, frame.height / 2),
                frame.Pixel(frame.width * 3 / 4, frame.height / 2)};
    }

    void Apply(Pass& pass) { pass.ApplyPass(*m_Device, nullptr, 0, m_Context, nullptr, nullptr); }

    GfxDeviceGLES* m_Device = nullptr;
    GlslGpuProgramGLES* m_Program = nullptr;
    CreateGpuProgramOutput m_Output;
    vemro_test::FullScreenTriangle m_Triangle;
    ShaderPropertySheet* m_Sheet = nullptr;
    ShaderPassContext m_Context;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Target = nullptr;
    Pass* m_Named = nullptr;
    Pass* m_Default = nullptr;
};

TEST_F(MesaGrabPasses, FollowingPassesSampleTheCopyANamedOneOncePerCameraTheDefaultOneEveryTime)
{
    const int32_t sceneName = ShaderPropertyName::GetID("_SceneGrab");
    m_Named = Pass::Create(kPassKindGrab);
    m_Named->SetGrabTextureName(sceneName);
    m_Default = Pass::Create(kPassKindGrab);
    m_Default->SetGrabTextureName(-1);

    m_Device->BeginFrame();
    FillTarget(ColorRGBAf(1.f, 0.f, 0.f, 1.f), ColorRGBAf(0.f, 1.f, 0.f, 1.f));
    Apply(*m_Named);
    EXPECT_EQ(Bound(sceneName).m_ID, 0) << "no camera is rendering: nothing is grabbed";
    m_Device->EndFrame();

    GetRenderManagerPtr()->SetCurrentCameraOnly(m_Camera);
    m_Device->BeginFrame();
    FillTarget(ColorRGBAf(1.f, 0.f, 0.f, 1.f), ColorRGBAf(0.f, 1.f, 0.f, 1.f));
    Apply(*m_Named);
    Apply(*m_Default);
    const TextureID named = Bound(sceneName);
    const TextureID firstDefault = Bound(gGrabTextureName.index);
    ASSERT_NE(named.m_ID, 0);
    ASSERT_NE(firstDefault.m_ID, 0);
    RenderTexture* namedTexture = FindRenderTexture(named);
    ASSERT_NE(namedTexture, nullptr);
    EXPECT_STREQ(namedTexture->GetName(), "GrabPass Temp");
    EXPECT_EQ(namedTexture->GetWidth(), 32) << "the active target's size";

    // The target changes; the named grab keeps this camera's copy, the default one copies again.
    FillTarget(ColorRGBAf(0.f, 0.f, 1.f, 1.f), ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    Apply(*m_Named);
    Apply(*m_Default);
    EXPECT_EQ(Bound(sceneName), named);
    m_Device->EndFrame();
    EXPECT_EQ(Sample(named), (std::array<Rgba, 2>{kRed, kGreen}));
    EXPECT_EQ(Sample(Bound(gGrabTextureName.index)), (std::array<Rgba, 2>{kBlue, kBlue}));

    // After the camera has rendered the textures go back to the pool and the next grab copies anew.
    ReleaseGrabPassTextures();
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    m_Device->BeginFrame();
    FillTarget(ColorRGBAf(0.f, 1.f, 0.f, 1.f), ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    Apply(*m_Named);
    m_Device->EndFrame();
    EXPECT_EQ(Sample(Bound(sceneName)), (std::array<Rgba, 2>{kGreen, kRed}));

    // The pool's clean-up destroys grab textures still named by this camera's grabs: the next
    // grab makes a new texture and the release finds nothing to return.
    GetRenderBufferManager().Cleanup();
    m_Device->BeginFrame();
    FillTarget(ColorRGBAf(0.f, 0.f, 1.f, 1.f), ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    Apply(*m_Named);
    m_Device->EndFrame();
    EXPECT_EQ(Sample(Bound(sceneName)), (std::array<Rgba, 2>{kBlue, kBlue}));
    ReleaseGrabPassTextures();
    GetRenderBufferManager().Cleanup();
    ReleaseGrabPassTextures();
    EXPECT_EQ(GetRenderBufferManager().GetFreeCount(), 0);
}
} // namespace
