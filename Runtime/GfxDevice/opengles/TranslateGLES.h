#pragma once
// Every engine enumeration that reaches GL is translated here: comparison functions, stencil
// operations, blend factors and equations, topologies, capabilities, shader stages, vertex
// component types, buffer targets and the texture format table. The constant part is fixed; the
// rest is built once from the capabilities and the context level, so that the rest of the back
// end never tests capabilities to pick a GL enum. 0xBEEFBEEF marks a translation the device
// lacks. Built on the GL thread, read-only afterwards.
#include <cstdint>

#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"

struct GraphicsCaps;

constexpr uint32_t kGLESNoTranslation = 0xBEEFBEEFu;

enum GLESFormatFlags : uint32_t
{
    kGLFormatCompressed = 0x1,
    kGLFormatETC = 0x2,
    kGLFormatImmutable = 0x4,
    kGLFormatDepth = 0x8,
    kGLFormatStencil = 0x10,
    kGLFormatFloat = 0x20,
    kGLFormatHalf = 0x40,
    kGLFormatInteger = 0x80,
};

struct GLESFormatDesc
{
    uint32_t internalFormat;
    uint32_t externalFormat; // 0 for compressed and renderbuffer-only formats
    uint32_t type;
    uint32_t flags;
    uint32_t swizzle;
    uint32_t blockBytes; // one pixel, or one block of a compressed format
};
static_assert(sizeof(GLESFormatDesc) == 24, "six 32-bit fields");

enum
{
    kGLESFormatCount = 84,
    kGLESTextureFormatMapSize = 64,
    kGLESRenderTextureFormatCount = 26,
};

class TranslateGLES
{
public:
    TranslateGLES() noexcept;

    void Build(const GraphicsCaps& caps, int level) noexcept;

    const GLESFormatDesc& GetFormat(int index) const noexcept;
    int GetTextureFormatIndex(int textureFormat, bool sRGB) const noexcept;
    int GetRenderTextureFormatIndex(int renderTextureFormat, bool sRGB) const noexcept;
    const GLESFormatDesc& GetTextureFormat(int textureFormat, bool sRGB) const noexcept
    {
        return GetFormat(GetTextureFormatIndex(textureFormat, sRGB));
    }
    int GetDepthFormatIndex(int depthFormat) const noexcept;
    static int GetFormatIndexFromGL(uint32_t internalFormat) noexcept;
    static const GLenum* GetSwizzle(int index) noexcept;
    bool IsDepthStencilFormat(int index) const noexcept;
    bool IsFloatFormat(int index) const noexcept;
    bool IsIntegerFormat(int index) const noexcept;

    GLenum GetFramebufferTarget(int index) const noexcept { return m_FramebufferTargets[index & 1]; }
    GLenum GetTextureTarget(int dimension) const noexcept;
    int GetTextureDimension(GLenum target) const noexcept;
    int GetSamplerDimension(GLenum samplerType) const noexcept;
    GLenum GetVertexComponentType(int format) const noexcept;
    static GLenum GetBufferTarget(int index) noexcept;

    static GLenum GetComparison(int function) noexcept;
    static GLenum GetStencilOperation(int operation) noexcept;
    static GLenum GetBlendFactor(int factor) noexcept;
    static GLenum GetBlendEquation(int operation) noexcept;
    static GLenum GetShaderStage(int stage) noexcept;
    static GLenum GetTopology(int topology) noexcept;
    // Draw and read buffer selection: 0 none, 1 no translation (leave the selection), 2 the back
    // buffer, 3..10 colour attachments 0..7.
    static GLenum GetColorBuffer(int index) noexcept;
    // 0 colour, 1 depth, 2 stencil, 3 colour and depth.
    static GLbitfield GetBlitMask(int index) noexcept;
    static GLenum GetCapability(int capability) noexcept;

private:
    GLenum m_FramebufferTargets[2];
    GLenum m_TextureTargets[6]; // dimensions 2..7
    GLESFormatDesc m_Formats[kGLESFormatCount];
    int8_t m_TextureFormatMap[kGLESTextureFormatMapSize];
    int8_t m_RenderTextureFormatMap[kGLESRenderTextureFormatCount];
    int8_t m_DepthFormatMap[3];
    GLenum m_VertexComponentTypes[5];
    struct SamplerType
    {
        GLenum type;
        int32_t dimension;
    };
    SamplerType m_SamplerTypes[32];
    int m_SamplerTypeCount;
};
