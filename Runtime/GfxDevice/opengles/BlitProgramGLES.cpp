#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/strings/String.h"

namespace
{
const char* const kBlitES2Defines = "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n"
                                    "#define VARYING_OUT varying\n#define FRAG_COLOR gl_FragColor\n"
                                    "#define SAMPLE_TEXTURE_2D texture2D\n";
const char* const kBlitDefines =
    "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
    "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n"
    "#define SAMPLE_TEXTURE_2D texture\n";
const char* const kBlitLinearToSRGB =
    "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - vec3(0.055), "
    "step(vec3(0.003130), c));\n}\n";
} // namespace

bool BlitProgramGLES::Create(GfxDeviceGLES& device, int variant, int sRGBMode) noexcept
{
    if (m_Program != 0)
        return true;
    GLESApi& api = device.GetApi();
    const int level = GetGraphicsCaps()->gles.contextLevel;
    const char* version =
        IsGLLevelDesktop(level) ? "#version 150\n" : (level >= 2 && level <= 4 ? "#version 300 es\n" : "");
    const char* defines = level == 1 ? kBlitES2Defines : kBlitDefines;
    core::string vertex = version;
    vertex += defines;
    vertex += "precision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
              "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
              "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
    core::string fragment = version;
    fragment += defines;
    fragment += "precision mediump float;\n";
    if (level != 1)
        fragment += "DECLARE_FRAG_COLOR;\n";
    fragment += "uniform sampler2D tex;\nVARYING_IN vec2 texCoord;\n";
    if (sRGBMode == 1)
        fragment += kBlitLinearToSRGB;
    fragment += "void main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = ";
    if (sRGBMode == 1)
        fragment += variant == 0 ? "vec4(LinearToSRGB(c.rgb), 1.0)" : "vec4(LinearToSRGB(c.rgb), c.a)";
    else
        fragment += variant == 0 ? "vec4(c.rgb, 1.0)" : "c";
    fragment += ";\n}\n";

    uint32_t vertexShader = api.CompileShader(0, vertex.c_str());
    uint32_t fragmentShader = api.CompileShader(4, fragment.c_str());
    m_Program = api.CreateGraphicsProgram(vertexShader, 0, 0, 0, fragmentShader);
    if (m_Program != 0)
    {
        api.gl.glBindAttribLocation(m_Program, 0, "vertex");
        api.LinkProgram(m_Program);
    }
    api.DeleteShader(vertexShader);
    api.DeleteShader(fragmentShader);
    if (m_Program == 0)
        return false;
    m_TextureLocation = api.gl.glGetUniformLocation(m_Program, "tex");
    m_OffsetScaleLocation = api.gl.glGetUniformLocation(m_Program, "uvOffsetAndScale");
    // One triangle over the viewport; the visible part maps to texture coordinates 0 to 1.
    const float vertices[12] = {-1.f, 3.f, 0.f, 2.f, -1.f, -1.f, 0.f, 0.f, 3.f, -1.f, 2.f, 0.f};
    const uint16_t indices[3] = {0, 1, 2};
    m_VertexBuffer = api.CreateBuffer(kGLBufferArray, sizeof(vertices), vertices, GL_STATIC_DRAW);
    m_IndexBuffer = api.CreateBuffer(kGLBufferElementArray, sizeof(indices), indices, GL_STATIC_DRAW);
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 0;
    m_DepthState = device.CreateDepthState(depth);
    m_StencilState = device.CreateStencilState(GfxStencilState());
    m_BlendState = device.CreateBlendState(GfxBlendState());
    GfxRasterState raster;
    raster.cullMode = 0;
    m_RasterState = device.CreateRasterState(raster);
    return true;
}

void BlitProgramGLES::Release() noexcept
{
    if (GLESApi* api = GetCurrentGLESApi())
    {
        api->DeleteProgram(m_Program);
        api->DeleteBuffer(m_VertexBuffer);
        api->DeleteBuffer(m_IndexBuffer);
    }
    m_Program = m_VertexBuffer = m_IndexBuffer = 0;
    m_TextureLocation = m_OffsetScaleLocation = 0;
    m_DepthState = nullptr;
    m_StencilState = nullptr;
    m_BlendState = nullptr;
    m_RasterState = nullptr;
}

void BlitProgramGLES::Draw(GfxDeviceGLES& device, TextureID texture) noexcept
{
    const float whole[4] = {0.f, 0.f, 1.f, 1.f};
    Draw(device, texture, whole);
}

void BlitProgramGLES::Draw(GfxDeviceGLES& device, TextureID texture, const float offsetAndScale[4]) noexcept
{
    if (m_Program == 0 || m_Program == kGLESInvalidName)
        return;
    GLESApi& api = device.GetApi();
    device.ApplyPendingFramebufferState();
    // The device's own program is bound again by its next draw.
    api.BindProgram(m_Program, false);
    device.ForgetBoundProgram();
    api.BindVertexAttrib(0, m_VertexBuffer, 0, 4, 0, 0, 0);
    for (int index = 1; index < GetGraphicsCaps()->gles.maxVertexAttribs; ++index)
        api.DisableVertexAttrib(index);
    api.BindElementArrayBuffer(m_IndexBuffer);
    const TextureEntryGLES* entry = device.FindTexture(texture);
    api.BindTextureUnit(0, entry != nullptr ? entry->name : 0,
                        entry != nullptr ? entry->target : GL_TEXTURE_2D);
    if (GetGraphicsCaps()->gles.hasSamplerObjects)
        api.BindSampler(0, 0);
    api.gl.glUniform1i(m_TextureLocation, 0);
    api.gl.glUniform4fv(m_OffsetScaleLocation, 1, offsetAndScale);
    device.SetBlendState(m_BlendState);
    device.SetDepthState(m_DepthState);
    device.SetStencilState(m_StencilState, 0);
    device.SetRasterState(m_RasterState);
    api.DrawElements(kPrimitiveTriangles, 0, 3, 0, 1);
    api.BindElementArrayBuffer(0);
}

void BlitProgramGLES::DrawRect(GfxDeviceGLES& device, int textureWidth, int textureHeight, TextureID texture,
                               int sourceX, int sourceY, int sourceWidth, int sourceHeight, int x, int y,
                               int width, int height) noexcept
{
    if (textureWidth <= 0 || textureHeight <= 0)
        return;
    const float offsetAndScale[4] = {
        float(sourceX) / float(textureWidth), float(sourceY) / float(textureHeight),
        float(sourceWidth) / float(textureWidth), float(sourceHeight) / float(textureHeight)};
    const bool scissor = device.IsScissorEnabled();
    const RectInt scissorRect = device.GetScissorRect();
    const RectInt viewport = device.GetViewport();
    device.SetViewport(RectInt{x, y, width, height});
    device.DisableScissor();
    Draw(device, texture, offsetAndScale);
    device.SetViewport(viewport);
    if (scissor)
        device.SetScissorRect(scissorRect);
}
