// Render textures on Mesa's OpenGL ES 3.2 through the engine's device: the default texture's
// surfaces and memory, and an 8-sample request that gets the driver's 4 samples and resolves into
// the texture with partly covered edge pixels.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"
#include "Runtime/player/ComponentRules.h"

namespace
{
const char* const kWhiteProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
    "void main() { gl_Position = in_POSITION0; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nout vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0); }\n#endif\n";

class MesaRenderTextures : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(m_Device->InitAtLevel(4));
        SetGfxDevice(m_Device);
        CreateRenderTextureRegistry();
        m_Ready = true;
    }
    void TearDown() override
    {
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfTypeInMap(RenderTexture::GetTypeStatic(), left, false);
        for (Object* object : left)
            DestroyObjectHighLevel(object, true);
        if (m_Program != nullptr)
        {
            m_Device->DestroyGpuProgram(m_Program);
            DeleteWithLabel(m_Output.parameters, kMemShader);
        }
        if (m_Vertices != nullptr)
            m_Device->DeleteBuffer(m_Vertices);
        DestroyRenderTextureRegistry();
        SetGfxDevice(nullptr);
        DeleteWithLabel(m_Device, kMemGfxDevice);
    }

    RenderTexture* MakeTexture(int size)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
        texture->Reset();
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->AfterLoad(4);
        return texture;
    }

    // The colour surface's pixels, rows bottom first.
    std::vector<uint8_t> ReadSurface(RenderSurfaceBase* surface)
    {
        RenderTargetSetup setup;
        setup.color[0] = surface;
        setup.colorCount = 1;
        EXPECT_TRUE(SetRenderTargets(*m_Device, setup));
        std::vector<uint8_t> pixels(size_t(surface->width) * size_t(surface->height) * 4);
        EXPECT_TRUE(m_Device->ReadbackImage(
            ImageView(surface->width, surface->height, surface->width * 4, kTexFormatRGBA32, pixels.data()),
            0, 0, surface->width, surface->height, 0, 0));
        return pixels;
    }

    // A white triangle over the lower left of the target, its long edge steep enough that pixels
    // along it are covered by different shares of their samples.
    void DrawWhiteCorner()
    {
        const float positions[9] = {-1.f, -1.f, 0.f, 1.4f, -1.f, 0.f, -1.f, 0.9f, 0.f};
        m_Vertices = m_Device->CreateBuffer(
            GfxBufferDesc{uint32_t(sizeof(positions)), kGfxBufferTargetVertex, 1}, positions);
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        m_Program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, kWhiteProgram, m_Output);
        std::vector<uint32_t> values{kValuesScopeEnd};
        for (size_t i = 0; i < m_Output.parameters->GetConstantBuffers().size(); ++i)
            values.push_back(kValuesScopeEnd);
        values.push_back(0);
        values.push_back(kValuesEnd);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, m_Output.parameters};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(values.data())};
        GfxRasterState noCull;
        noCull.cullMode = 0;
        m_Device->SetRasterState(m_Device->CreateRasterState(noCull));
        m_Device->SetShadersThreadable(programs, parameters, buffers);
        VertexStreamSource stream{m_Vertices, 12};
        DrawBuffersRange range;
        range.vertexCount = 3;
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(layout), 1u);
    }

    GfxDeviceGLES* m_Device = nullptr;
    bool m_Ready = false;
    GlslGpuProgramGLES* m_Program = nullptr;
    CreateGpuProgramOutput m_Output;
    GfxBuffer* m_Vertices = nullptr;
};

TEST_F(MesaRenderTextures, TheDefaultTextureRendersIntoFormat0WithA24BitDepthBuffer)
{
    RenderTexture* texture = MakeTexture(256);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetColorFormat(), 0);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    EXPECT_EQ(texture->GetGPUMemorySize(), 524288u);
    EXPECT_EQ(GetRenderTextureMemoryTotal(), 524288u);
    EXPECT_EQ(texture->GetCreatedSampleCount(), 1);
    EXPECT_TRUE(texture->DepthHasTexture()) << "OpenGL ES 3 samples depth surfaces";

    m_Device->BeginFrame();
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0, 0));
    EXPECT_EQ(RenderTexture::GetActive(0), texture);
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(1.f, 0.f, 0.f, 1.f), 1.f, 0);
    GLint depthBits = 0;
    m_Device->GetApi().gl.glGetFramebufferAttachmentParameteriv(
        GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    EXPECT_EQ(depthBits, 24);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    const std::vector<uint8_t> pixels = ReadSurface(texture->GetColorSurface());
    EXPECT_EQ((std::array<uint8_t, 4>{pixels[0], pixels[1], pixels[2], pixels[3]}),
              (std::array<uint8_t, 4>{255, 0, 0, 255}));
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    m_Device->EndFrame();
    texture->Release();
    EXPECT_EQ(GetRenderTextureMemoryTotal(), 0u);
}

TEST_F(MesaRenderTextures, EightSamplesBecomeTheDriversFourAndTheResolveShowsPartlyCoveredEdges)
{
    ASSERT_EQ(GetGraphicsCaps()->gles.maxSamples, 4) << "Mesa's software driver renders 4 samples";
    RenderTexture* texture = MakeTexture(32);
    texture->SetAntiAliasing(8);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetCreatedSampleCount(), 4);
    ASSERT_NE(texture->GetResolvedColorSurface(), nullptr);

    m_Device->BeginFrame();
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0, 0));
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 1.f, 0);
    DrawWhiteCorner();
    // Leaving the target resolves it into the texture.
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    const std::vector<uint8_t> pixels = ReadSurface(texture->GetResolvedColorSurface());
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    m_Device->EndFrame();

    auto red = [&pixels](int x, int y) { return int(pixels[(size_t(y) * 32 + size_t(x)) * 4]); };
    EXPECT_EQ(red(0, 0), 255) << "inside the triangle";
    EXPECT_EQ(red(31, 31), 0) << "outside it";
    int partial = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            partial += red(x, y) > 0 && red(x, y) < 255;
    EXPECT_GE(partial, 8) << "edge pixels mix the colours of their samples";
}
} // namespace
