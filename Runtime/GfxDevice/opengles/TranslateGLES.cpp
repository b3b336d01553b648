#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
const GLenum kTranslateSwizzles[9][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},   {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED},
    {GL_GREEN, GL_BLUE, GL_ALPHA, GL_RED},
};

// The format table as it stands with texture storage on an ES 3 or desktop level; Build adjusts
// the entries that depend on the device.
const GLESFormatDesc kTranslateFormats[kGLESFormatCount] = {
    {0, 0, 0, 0, 0, 0},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 0, 3, 3},
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0, 3, 3},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 4, 4},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 4, 4},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 0, 5, 3},
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0, 5, 3},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 6, 4},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 6, 4},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 8, 4},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, 8, 4},
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 0, 4, 4},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0, 1, 1},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0, 7, 1},
    {GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, 0, 7, 2},
    {GL_RG16_EXT, GL_RG, GL_UNSIGNED_SHORT, 0, 2, 4},
    {GL_RGBA16_EXT, GL_RGBA, GL_UNSIGNED_SHORT, 0, 4, 8},
    {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0, 3, 2},
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 0, 4, 2},
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0, 4, 2},
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0, 6, 2},
    {GL_R16F, GL_RED, GL_HALF_FLOAT, kGLFormatHalf, 1, 2},
    {GL_RG16F, GL_RG, GL_HALF_FLOAT, kGLFormatHalf, 2, 4},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, kGLFormatHalf, 4, 8},
    {GL_R32F, GL_RED, GL_FLOAT, kGLFormatFloat, 1, 4},
    {GL_RG32F, GL_RG, GL_FLOAT, kGLFormatFloat, 2, 8},
    {GL_RGB32F, GL_RGB, GL_FLOAT, kGLFormatFloat, 3, 12},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, kGLFormatFloat, 4, 16},
    {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, 0, 3, 4},
    {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 0, 3, 4},
    {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, kGLFormatInteger, 4, 8},
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 0, 2, 2},
    {GL_R32I, GL_RED_INTEGER, GL_INT, kGLFormatInteger, 1, 4},
    {GL_RG32I, GL_RG_INTEGER, GL_INT, kGLFormatInteger, 2, 8},
    {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, kGLFormatInteger, 4, 16},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, kGLFormatDepth, 4, 2},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, kGLFormatDepth | kGLFormatStencil, 4, 3},
    {GL_STENCIL_INDEX8, 0, 0, kGLFormatStencil, 4, 1},
    {GL_COVERAGE_COMPONENT4_NV, 0, 0, 0, 4, 0},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, kGLFormatCompressed, 3, 8},
    {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0, kGLFormatCompressed, 3, 8},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_RED_RGTC1_EXT, 0, 0, kGLFormatCompressed, 1, 8},
    {GL_COMPRESSED_RED_GREEN_RGTC2_EXT, 0, 0, kGLFormatCompressed, 2, 16},
    {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT_EXT, 0, 0, kGLFormatCompressed, 3, 16},
    {GL_COMPRESSED_RGBA_BPTC_UNORM_EXT, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, kGLFormatCompressed, 3, 32},
    {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, 0, 0, kGLFormatCompressed, 3, 32},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, kGLFormatCompressed, 3, 32},
    {GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, 0, 0, kGLFormatCompressed, 3, 32},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, kGLFormatCompressed, 4, 32},
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, 0, 0, kGLFormatCompressed, 4, 32},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, kGLFormatCompressed, 4, 32},
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, 0, 0, kGLFormatCompressed, 4, 32},
    {GL_ATC_RGB_AMD, 0, 0, kGLFormatCompressed, 3, 8},
    {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGB8_ETC2, 0, 0, kGLFormatCompressed | kGLFormatETC, 3, 16},
    {GL_COMPRESSED_SRGB8_ETC2, 0, 0, kGLFormatCompressed | kGLFormatETC, 3, 16},
    {GL_COMPRESSED_RGB8_ETC2, 0, 0, kGLFormatCompressed | kGLFormatETC, 3, 8},
    {GL_COMPRESSED_SRGB8_ETC2, 0, 0, kGLFormatCompressed | kGLFormatETC, 3, 8},
    {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, kGLFormatCompressed | kGLFormatETC, 4, 8},
    {GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, kGLFormatCompressed | kGLFormatETC, 4, 8},
    {GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, kGLFormatCompressed | kGLFormatETC, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, kGLFormatCompressed | kGLFormatETC, 4, 16},
    {GL_COMPRESSED_R11_EAC, 0, 0, kGLFormatCompressed | kGLFormatETC, 1, 8},
    {GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, kGLFormatCompressed | kGLFormatETC, 1, 8},
    {GL_COMPRESSED_RG11_EAC, 0, 0, kGLFormatCompressed | kGLFormatETC, 2, 16},
    {GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, kGLFormatCompressed | kGLFormatETC, 2, 16},
    {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, kGLFormatCompressed, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 0, 0, kGLFormatCompressed, 4, 16},
};

const int8_t kTranslateTextureFormatMap[kGLESTextureFormatMapSize] = {
    0,  13, 20, 1,  3,  9,  27, 17, 5,  14, 39, 41, 43, 19, 7,  21, 22, 23, 24, 25, 27, 0,
    28, 26, 47, 48, 45, 46, 0,  0,  50, 54, 52, 56, 60, 58, 59, 0,  0,  0,  0,  68, 69, 70,
    71, 62, 64, 66, 72, 74, 76, 78, 80, 82, 72, 74, 76, 78, 80, 82, 0,  0,  31, 12,
};

const int8_t kTranslateRenderTextureFormatMap[kGLESRenderTextureFormatCount] = {
    3, 0, 23, 0, 17, 19, 18, 0, 11, 0, 16, 27, 25, 22, 24, 21, 12, 34, 33, 32, 7, -1, 29, 15, 30, 31,
};

int TranslateSRGBPair(int index) noexcept
{
    switch (index)
    {
    case 1:
    case 3:
    case 5:
    case 7:
    case 9:
    case 39:
    case 41:
    case 43:
    case 48:
    case 50:
    case 52:
    case 54:
    case 56:
    case 60:
    case 62:
    case 64:
    case 66:
    case 72:
    case 74:
    case 76:
    case 78:
    case 80:
    case 82:
        return index + 1;
    default:
        return index;
    }
}

const GLenum kTranslateSamplerTypes[6][7] = {
    {GL_SAMPLER_2D, GL_SAMPLER_2D_SHADOW, GL_SAMPLER_2D_MULTISAMPLE, GL_INT_SAMPLER_2D,
     GL_INT_SAMPLER_2D_MULTISAMPLE, GL_UNSIGNED_INT_SAMPLER_2D, GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE},
    {GL_SAMPLER_3D, GL_INT_SAMPLER_3D, GL_UNSIGNED_INT_SAMPLER_3D, 0, 0, 0, 0},
    {GL_SAMPLER_CUBE, GL_SAMPLER_CUBE_SHADOW, GL_INT_SAMPLER_CUBE, GL_UNSIGNED_INT_SAMPLER_CUBE, 0, 0, 0},
    {GL_SAMPLER_2D_ARRAY, 0, 0, 0, 0, 0, 0},
    {GL_SAMPLER_CUBE_MAP_ARRAY, 0, 0, 0, 0, 0, 0},
    {GL_SAMPLER_BUFFER, GL_INT_SAMPLER_BUFFER, GL_UNSIGNED_INT_SAMPLER_BUFFER, 0, 0, 0, 0},
};
} // namespace

TranslateGLES::TranslateGLES() noexcept
    : m_FramebufferTargets{GL_FRAMEBUFFER, GL_FRAMEBUFFER}, m_TextureTargets(), m_Formats(),
      m_TextureFormatMap(), m_RenderTextureFormatMap(), m_DepthFormatMap{0, 35, 36},
      m_VertexComponentTypes{GL_FLOAT, GL_HALF_FLOAT, GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_INT},
      m_SamplerTypes(), m_SamplerTypeCount(0)
{
    std::memcpy(m_Formats, kTranslateFormats, sizeof(m_Formats));
    std::memcpy(m_TextureFormatMap, kTranslateTextureFormatMap, sizeof(m_TextureFormatMap));
    std::memcpy(m_RenderTextureFormatMap, kTranslateRenderTextureFormatMap, sizeof(m_RenderTextureFormatMap));
    for (GLenum& target : m_TextureTargets)
        target = kGLESNoTranslation;
    m_TextureTargets[0] = GL_TEXTURE_2D;
}

void TranslateGLES::Build(const GraphicsCaps& caps, int level) noexcept
{
    const GraphicsCapsGLES& gles = caps.gles;
    std::memcpy(m_TextureFormatMap, kTranslateTextureFormatMap, sizeof(m_TextureFormatMap));
    std::memcpy(m_RenderTextureFormatMap, kTranslateRenderTextureFormatMap, sizeof(m_RenderTextureFormatMap));
    m_DepthFormatMap[0] = 0;
    m_DepthFormatMap[1] = 35;
    m_DepthFormatMap[2] = 36;
    std::memcpy(m_Formats, kTranslateFormats, sizeof(m_Formats));

    const bool es2 = level == 1;
    const bool oldES2 = es2 && !gles.hasTextureStorage; // unsized formats
    const bool desktop = level >= 5 && level <= 12;
    if (oldES2)
    {
        m_Formats[2] = {GL_SRGB_EXT, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0, 3, 3};
        m_Formats[4] = {GL_SRGB_ALPHA_EXT, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0, 4, 4};
        m_Formats[6] = {GL_SRGB_EXT, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0, 5, 3};
        m_Formats[8].internalFormat = GL_SRGB_ALPHA_EXT;
        m_Formats[10].internalFormat = GL_SRGB_ALPHA_EXT;
        m_Formats[60].internalFormat = GL_ETC1_RGB8_OES;
        m_Formats[61].internalFormat = GL_ETC1_RGB8_OES;
    }
    if (es2)
        for (int i = 21; i <= 23; ++i)
            m_Formats[i].type = GL_HALF_FLOAT_OES;
    if (!caps.hasSRGBReadWrite)
    {
        const int linearOf[] = {40, 42, 44, 49, 51, 53, 55, 57};
        for (int index : linearOf)
            m_Formats[index].internalFormat = m_Formats[index - 1].internalFormat;
        if (oldES2)
        {
            m_Formats[2].externalFormat = GL_RGB;
            m_Formats[4].externalFormat = GL_RGBA;
            m_Formats[6].externalFormat = GL_RGB;
        }
    }
    if (gles.textureSwizzleSupport == 1)
    {
        if (desktop)
            m_Formats[7].externalFormat = GL_BGRA_EXT;
        else if (gles.hasTextureStorage)
            m_Formats[7].internalFormat = GL_BGRA8_EXT, m_Formats[7].externalFormat = GL_BGRA_EXT;
        else
            m_Formats[7].internalFormat = GL_BGRA_EXT, m_Formats[7].externalFormat = GL_BGRA_EXT;
        m_Formats[8].externalFormat = GL_BGRA_EXT;
    }
    else if (oldES2)
        m_Formats[7].internalFormat = GL_RGBA;
    if (gles.textureSwizzleSupport == 2)
        m_Formats[13] = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0, 7, 1};
    if (gles.hasDepthNonlinear)
        m_Formats[35].internalFormat = GL_DEPTH_COMPONENT16_NONLINEAR_NV;
    if (!gles.hasPackedDepthStencil)
    {
        if (gles.hasDepth24)
            m_Formats[36] = {
                GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, kGLFormatDepth, 4, 3};
        else
            m_Formats[36] = {
                m_Formats[35].internalFormat, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, kGLFormatDepth, 4, 3};
    }
    if (gles.hasTextureStorage)
    {
        for (int i = 1; i < kGLESFormatCount; ++i)
            if (i != 13)
                m_Formats[i].flags |= kGLFormatImmutable;
        if (level != 1 && gles.textureSwizzleSupport != 0)
            m_Formats[13].flags |= kGLFormatImmutable;
    }
    if (gles.isVivanteCopy)
        for (int i = 39; i <= 44; ++i)
            m_Formats[i].flags &= ~uint32_t(kGLFormatImmutable);

    m_FramebufferTargets[0] = gles.hasMultisampleResolve ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_FramebufferTargets[1] = gles.hasMultisampleResolve ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_TextureTargets[0] = GL_TEXTURE_2D;
    m_TextureTargets[1] = caps.has3DTextures ? GL_TEXTURE_3D : kGLESNoTranslation;
    m_TextureTargets[2] = GL_TEXTURE_CUBE_MAP;
    m_TextureTargets[3] = caps.has2DArrayTextures ? GL_TEXTURE_2D_ARRAY : kGLESNoTranslation;
    m_TextureTargets[4] = caps.hasCubeArrayTextures ? GL_TEXTURE_CUBE_MAP_ARRAY : kGLESNoTranslation;
    m_TextureTargets[5] = gles.hasTextureBuffer ? GL_TEXTURE_BUFFER : kGLESNoTranslation;
    m_VertexComponentTypes[1] = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;

    // Sorted by type for the bisection; an existing type takes the new dimension.
    m_SamplerTypeCount = 0;
    for (int dimension = 2; dimension <= 7; ++dimension)
    {
        if (m_TextureTargets[dimension - 2] == kGLESNoTranslation)
            continue;
        for (GLenum type : kTranslateSamplerTypes[dimension - 2])
        {
            if (type == 0)
                break;
            int position = 0;
            while (position < m_SamplerTypeCount && m_SamplerTypes[position].type < type)
                ++position;
            if (position < m_SamplerTypeCount && m_SamplerTypes[position].type == type)
            {
                m_SamplerTypes[position].dimension = dimension;
                continue;
            }
            for (int i = m_SamplerTypeCount; i > position; --i)
                m_SamplerTypes[i] = m_SamplerTypes[i - 1];
            m_SamplerTypes[position] = {type, dimension};
            ++m_SamplerTypeCount;
        }
    }
}

const GLESFormatDesc& TranslateGLES::GetFormat(int index) const noexcept
{
    return m_Formats[index >= 0 && index < kGLESFormatCount ? index : 0];
}

int TranslateGLES::GetTextureFormatIndex(int textureFormat, bool sRGB) const noexcept
{
    if (textureFormat < 0 || textureFormat >= kGLESTextureFormatMapSize)
        return 0;
    const int index = m_TextureFormatMap[textureFormat];
    return sRGB ? TranslateSRGBPair(index) : index;
}

int TranslateGLES::GetRenderTextureFormatIndex(int renderTextureFormat, bool sRGB) const noexcept
{
    if (renderTextureFormat < 0 || renderTextureFormat >= kGLESRenderTextureFormatCount)
        return -1;
    const int index = m_RenderTextureFormatMap[renderTextureFormat];
    return sRGB && index >= 0 ? TranslateSRGBPair(index) : index;
}

int TranslateGLES::GetDepthFormatIndex(int depthFormat) const noexcept
{
    return depthFormat >= 0 && depthFormat < 3 ? m_DepthFormatMap[depthFormat] : 0;
}

int TranslateGLES::GetFormatIndexFromGL(uint32_t internalFormat) noexcept
{
    switch (internalFormat)
    {
    case GL_ALPHA:
        return 13;
    case GL_RGB8:
        return 1;
    case GL_RGBA4:
        return 19;
    case GL_RGB5_A1:
        return 18;
    case GL_RGBA8:
        return 3;
    case GL_RGB10_A2:
        return 11;
    case GL_RGBA16_EXT:
        return 16;
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT16_NONLINEAR_NV:
        return 35;
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH24_STENCIL8:
        return 36;
    case GL_R16_EXT:
    case GL_R16F:
        return 21;
    case GL_RG16_EXT:
        return 15;
    case GL_RG16F:
        return 22;
    case GL_R32F:
        return 24;
    case GL_RG32F:
        return 25;
    case GL_RGBA32F:
        return 27;
    case GL_RGB32F:
        return 26;
    case GL_RGBA16F:
        return 23;
    case GL_SRGB8:
        return 2;
    case GL_SRGB8_ALPHA8:
    case GL_SRGB_ALPHA_EXT:
        return 4;
    case GL_R11F_G11F_B10F:
        return 29;
    case GL_RGB9_E5:
        return 28;
    case GL_RGB565:
        return 17;
    case GL_BGRA8_EXT:
        return 7;
    case GL_ETC1_RGB8_OES:
        return 60;
    case GL_COMPRESSED_RGB8_ETC2:
        return 62;
    case GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2:
        return 64;
    case GL_COMPRESSED_RGBA8_ETC2_EAC:
        return 66;
    case GL_COMPRESSED_R11_EAC:
        return 68;
    case GL_COMPRESSED_SIGNED_R11_EAC:
        return 69;
    case GL_COMPRESSED_RG11_EAC:
        return 70;
    case GL_COMPRESSED_SIGNED_RG11_EAC:
        return 71;
    default:
        break;
    }
    // The compressed families of the table each name their own entry.
    for (int index = 39; index <= 59; ++index)
        if (kTranslateFormats[index].internalFormat == internalFormat)
            return index;
    for (int index = 72; index < kGLESFormatCount; ++index)
        if (kTranslateFormats[index].internalFormat == internalFormat)
            return index;
    return 3;
}

const GLenum* TranslateGLES::GetSwizzle(int index) noexcept
{
    return kTranslateSwizzles[index >= 0 && index < 9 ? index : 4];
}

bool TranslateGLES::IsDepthStencilFormat(int index) const noexcept
{
    const uint32_t flags = GetFormat(index).flags;
    return (flags & kGLFormatDepth) != 0 && (flags & kGLFormatStencil) != 0;
}

bool TranslateGLES::IsFloatFormat(int index) const noexcept
{
    return (GetFormat(index).flags & (kGLFormatFloat | kGLFormatHalf)) != 0;
}

bool TranslateGLES::IsIntegerFormat(int index) const noexcept
{
    return (GetFormat(index).flags & kGLFormatInteger) != 0;
}

GLenum TranslateGLES::GetTextureTarget(int dimension) const noexcept
{
    return dimension >= 2 && dimension <= 7 ? m_TextureTargets[dimension - 2] : kGLESNoTranslation;
}

int TranslateGLES::GetTextureDimension(GLenum target) const noexcept
{
    for (int i = 0; i < 6; ++i)
        if (m_TextureTargets[i] == target)
            return i + 2;
    return -1;
}

int TranslateGLES::GetSamplerDimension(GLenum samplerType) const noexcept
{
    int low = 0;
    int high = m_SamplerTypeCount;
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (m_SamplerTypes[middle].type < samplerType)
            low = middle + 1;
        else
            high = middle;
    }
    return low < m_SamplerTypeCount && m_SamplerTypes[low].type == samplerType ? m_SamplerTypes[low].dimension
                                                                               : -1;
}

GLenum TranslateGLES::GetVertexComponentType(int format) const noexcept
{
    return format >= 0 && format < 5 ? m_VertexComponentTypes[format] : GL_FLOAT;
}

GLenum TranslateGLES::GetBufferTarget(int index) noexcept
{
    static const GLenum targets[] = {GL_ELEMENT_ARRAY_BUFFER,     GL_ARRAY_BUFFER,
                                     GL_COPY_WRITE_BUFFER,        GL_COPY_READ_BUFFER,
                                     GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,
                                     GL_UNIFORM_BUFFER,           GL_TRANSFORM_FEEDBACK_BUFFER,
                                     GL_SHADER_STORAGE_BUFFER,    GL_ATOMIC_COUNTER_BUFFER};
    return index >= 0 && index < 10 ? targets[index] : GL_ARRAY_BUFFER;
}

GLenum TranslateGLES::GetComparison(int function) noexcept
{
    static const GLenum functions[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function >= 0 && function < 9 ? functions[function] : GL_ALWAYS;
}

GLenum TranslateGLES::GetStencilOperation(int operation) noexcept
{
    static const GLenum operations[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                        GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return operation >= 0 && operation < 8 ? operations[operation] : GL_KEEP;
}

GLenum TranslateGLES::GetBlendFactor(int factor) noexcept
{
    static const GLenum factors[] = {GL_ZERO,
                                     GL_ONE,
                                     GL_DST_COLOR,
                                     GL_SRC_COLOR,
                                     GL_ONE_MINUS_DST_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_COLOR,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA,
                                     GL_SRC_ALPHA_SATURATE,
                                     GL_ONE_MINUS_SRC_ALPHA};
    return factor >= 0 && factor < 11 ? factors[factor] : GL_ONE;
}

GLenum TranslateGLES::GetBlendEquation(int operation) noexcept
{
    static const GLenum basic[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    static const GLenum advanced[] = {
        GL_MULTIPLY_KHR,   GL_SCREEN_KHR,    GL_OVERLAY_KHR,        GL_DARKEN_KHR,    GL_LIGHTEN_KHR,
        GL_COLORDODGE_KHR, GL_COLORBURN_KHR, GL_HARDLIGHT_KHR,      GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR,
        GL_EXCLUSION_KHR,  GL_HSL_HUE_KHR,   GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR};
    if (operation >= 0 && operation < 5)
        return basic[operation];
    if (operation >= 21 && operation <= 35)
        return advanced[operation - 21];
    return kGLESNoTranslation;
}

GLenum TranslateGLES::GetShaderStage(int stage) noexcept
{
    static const GLenum stages[] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                    GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
    return stage >= 0 && stage < 6 ? stages[stage] : GL_VERTEX_SHADER;
}

GLenum TranslateGLES::GetTopology(int topology) noexcept
{
    static const GLenum topologies[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kGLESNoTranslation,
                                        GL_LINES,     GL_LINE_STRIP,     GL_POINTS};
    return topology >= 0 && topology < 6 ? topologies[topology] : GL_TRIANGLES;
}

GLenum TranslateGLES::GetColorBuffer(int index) noexcept
{
    if (index == 0)
        return GL_NONE;
    if (index == 2)
        return GL_BACK;
    if (index >= 3 && index <= 10)
        return GLenum(GL_COLOR_ATTACHMENT0 + (index - 3));
    return kGLESNoTranslation;
}

GLbitfield TranslateGLES::GetBlitMask(int index) noexcept
{
    static const GLbitfield masks[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                       GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
    return index >= 0 && index < 4 ? masks[index] : GL_COLOR_BUFFER_BIT;
}

GLenum TranslateGLES::GetCapability(int capability) noexcept
{
    static const GLenum capabilities[] = {GL_BLEND,
                                          GL_CULL_FACE,
                                          GL_DEBUG_OUTPUT,
                                          GL_DEBUG_OUTPUT_SYNCHRONOUS,
                                          GL_DEPTH_TEST,
                                          GL_DITHER,
                                          GL_FRAMEBUFFER_SRGB,
                                          GL_LINE_SMOOTH,
                                          GL_MULTISAMPLE,
                                          GL_POLYGON_OFFSET_FILL,
                                          GL_POLYGON_OFFSET_LINE,
                                          GL_RASTERIZER_DISCARD,
                                          GL_SAMPLE_ALPHA_TO_COVERAGE,
                                          GL_SCISSOR_TEST,
                                          GL_STENCIL_TEST,
                                          GL_TEXTURE_CUBE_MAP_SEAMLESS,
                                          GL_PROGRAM_POINT_SIZE};
    return capability >= 0 && capability < 17 ? capabilities[capability] : GL_BLEND;
}
