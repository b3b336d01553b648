// The GL side of render surfaces (storage, aliases, placeholders), the framebuffer description that
// keys the framebuffer cache, invalidation of attachments, depth resolves, stereo draw buffers,
// sampler objects, buffer textures and sparse textures of GfxDeviceGLES.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESContextManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
constexpr int kBufferTextureDimension = 7;

int FullMipChainOfSurface(int width, int height, int depth) noexcept
{
    int largest = width > height ? width : height;
    largest = depth > largest ? depth : largest;
    int levels = 1;
    while (largest > 1)
        largest >>= 1, ++levels;
    return levels;
}
} // namespace

bool RenderTargetDescGLES::Contains(const RenderSurfaceBase* surface) const noexcept
{
    if (surface == nullptr)
        return false;
    const RenderSurfaceGLES* gles = static_cast<const RenderSurfaceGLES*>(surface);
    const uint32_t texture = uint32_t(surface->textureID.m_ID);
    auto matchesRenderbuffer = [gles](uint32_t name)
    {
        return name != 0 && name != kGLESInvalidName &&
               (name == gles->renderbuffer || name == gles->stencilRenderbuffer);
    };
    for (int i = 0; i < colorCount; ++i)
        if ((texture != 0 && colorTexture[i] == texture) || matchesRenderbuffer(colorRenderbuffer[i]))
            return true;
    return hasDepth && ((texture != 0 && depthTexture == texture) || matchesRenderbuffer(depthRenderbuffer) ||
                        matchesRenderbuffer(stencilRenderbuffer));
}

bool GfxDeviceGLES::CreateSurfaceStorage(RenderSurfaceGLES* surface, bool colorSurface) noexcept
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const TranslateGLES& translate = m_Api.GetTranslation();
    surface->refCount = nullptr;
    if (!surface->backBuffer)
    {
        surface->refCount =
            static_cast<int32_t*>(MallocWithLabel(sizeof(int32_t), kMemGfxDevice, 4, __FILE__, __LINE__));
        if (surface->refCount != nullptr)
            *surface->refCount = 1;
    }
    surface->renderbuffer = 0;
    surface->stencilRenderbuffer = 0;
    if (surface->samples < 1)
        surface->samples = 1;
    if (surface->samples > caps.gles.maxSamples)
        surface->samples = caps.gles.maxSamples > 1 ? caps.gles.maxSamples : 1;
    if (IsPlaceholderSurface(surface) || surface->formatIndex == 0)
        return true;
    if (surface->width <= 0 || surface->height <= 0)
        return false;
    const bool multisampled = surface->samples > 1 && caps.hasMultiSample && !caps.hasMultiSampleAutoResolve;
    const bool textured =
        surface->textureID.m_ID != 0 && (colorSurface || (caps.hasDepthTextures && !multisampled));
    if (textured)
    {
        const GLenum target = translate.GetTextureTarget(surface->dim);
        if (target == kGLESNoTranslation || target == GL_TEXTURE_BUFFER)
            return false;
        TextureEntryGLES* entry = GetOrCreateTexture(surface->textureID, target);
        if (entry == nullptr)
            return false;
        // An identifier used again gets storage of its new size and format.
        m_Api.DeleteTexture(entry->name);
        entry->name = m_Api.GenTexture();
        entry->target = target;
        const int layers = surface->dim == kTexDim3D || surface->dim == kTexDim2DArray ? surface->depth
                           : surface->dim == kTexDimCubeArray                          ? surface->depth * 6
                                                                                       : 1;
        const int mips = (surface->flags & 0x2) != 0
                             ? FullMipChainOfSurface(surface->width, surface->height,
                                                     surface->dim == kTexDim3D ? surface->depth : 1)
                             : 1;
        entry->mipCount = m_Api.TextureStorage(entry->name, target, surface->formatIndex, mips,
                                               surface->width, surface->height, layers < 1 ? 1 : layers);
        entry->formatIndex = surface->formatIndex;
        entry->width = surface->width;
        entry->height = surface->height;
        entry->depth = surface->dim == kTexDimCUBE ? 6 : (layers < 1 ? 1 : layers);
        entry->internalFormat = translate.GetFormat(surface->formatIndex).internalFormat;
        m_Api.BindTextureUnit(0, entry->name, target);
        const bool mipmapped = entry->mipCount > 1;
        // Depth textures filter only when they compare: a filtered plain one would be incomplete.
        const bool shadowMap = !colorSurface && (surface->flags & 0x8) != 0 && surface->samples < 2 &&
                               caps.hasShadowCompareSampling;
        const bool filtered = colorSurface || shadowMap;
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                                 filtered ? (mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) : GL_NEAREST);
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filtered ? GL_LINEAR : GL_NEAREST);
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_Api.gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (shadowMap)
        {
            m_Api.gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            m_Api.gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        // A multisampled colour target is drawn into a renderbuffer and resolved into the texture.
        if (colorSurface && multisampled)
            surface->renderbuffer = m_Api.CreateRenderbuffer(surface->samples, surface->formatIndex,
                                                             surface->width, surface->height);
        return true;
    }
    surface->renderbuffer =
        m_Api.CreateRenderbuffer(surface->samples, surface->formatIndex, surface->width, surface->height);
    return true;
}

void GfxDeviceGLES::ReleaseSurfaceStorage(RenderSurfaceGLES* surface) noexcept
{
    if (surface->refCount != nullptr)
    {
        if (std::atomic_ref<int32_t>(*surface->refCount).fetch_sub(1) - 1 > 0)
        {
            // Other aliases still draw with the storage: only this identifier's record goes.
            if (TextureEntryGLES* entry = FindTexture(surface->textureID))
                RemoveTextureEntry(surface->textureID, entry);
            surface->refCount = nullptr;
            return;
        }
        FreeWithLabel(surface->refCount, kMemGfxDevice);
        surface->refCount = nullptr;
    }
    if (surface->textureID.m_ID != 0)
        DeleteTexture(surface->textureID);
    m_Api.DeleteRenderbuffer(surface->renderbuffer);
    m_Api.DeleteRenderbuffer(surface->stencilRenderbuffer);
}

void GfxDeviceGLES::AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID sourceTexture) noexcept
{
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    if (gles->refCount != nullptr)
        std::atomic_ref<int32_t>(*gles->refCount).fetch_add(1);
    if (surface->textureID.m_ID == 0 || surface->textureID == sourceTexture)
        return;
    const TextureEntryGLES* source = FindTexture(sourceTexture);
    if (source == nullptr || !HasNativeTextureRegistry())
        return;
    (void)AddTextureEntry(surface->textureID, VEMRO_NEW(TextureEntryGLES, kMemGfxDevice)(*source));
}

RenderSurfaceBase* GfxDeviceGLES::CreatePlaceholderSurface(RenderSurfaceBase* surface, bool colorSurface,
                                                           int width, int height, bool backBuffer) noexcept
{
    if (surface == nullptr)
        surface = AllocRenderSurface(colorSurface);
    if (surface == nullptr)
        return nullptr;
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    std::memset(static_cast<void*>(gles), 0, sizeof(RenderSurfaceGLES));
    gles->dim = kTexDim2D;
    gles->colorSurface = colorSurface;
    gles->width = width;
    gles->height = height;
    gles->depth = 1;
    gles->backBuffer = backBuffer;
    gles->samples = 1;
    gles->flags = kSurfacePlaceholder;
    CreateSurfaceStorage(gles, colorSurface);
    return surface;
}

RenderSurfaceBase* GfxDeviceGLES::CreateSurfaceFromNativeGLES(RenderSurfaceBase* surface, bool colorSurface,
                                                              TextureID texture, int dimension,
                                                              uint32_t renderbuffer, uint32_t internalFormat,
                                                              int width, int height, int samples,
                                                              uint32_t flags, bool backBuffer) noexcept
{
    if (surface == nullptr)
        surface = AllocRenderSurface(colorSurface);
    if (surface == nullptr)
        return nullptr;
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    std::memset(static_cast<void*>(gles), 0, sizeof(RenderSurfaceGLES));
    const int maxSamples = GetGraphicsCaps()->gles.maxSamples;
    gles->textureID = texture;
    gles->dim = dimension;
    gles->colorSurface = colorSurface;
    gles->width = width;
    gles->height = height;
    gles->depth = 1;
    gles->samples = samples < 1 ? 1 : (samples > maxSamples && maxSamples > 0 ? maxSamples : samples);
    gles->flags = flags;
    gles->backBuffer = backBuffer;
    gles->renderbuffer = renderbuffer;
    gles->formatIndex = TranslateGLES::GetFormatIndexFromGL(internalFormat);
    // Back buffers are never destroyed through their records (and the core copies them whole), so
    // they hold no count that could be freed twice.
    if (!backBuffer)
    {
        gles->refCount =
            static_cast<int32_t*>(MallocWithLabel(sizeof(int32_t), kMemGfxDevice, 4, __FILE__, __LINE__));
        if (gles->refCount != nullptr)
            *gles->refCount = 1;
    }
    if (TextureEntryGLES* entry = FindTexture(texture))
    {
        entry->formatIndex = gles->formatIndex;
        entry->width = width;
        entry->height = height;
        entry->depth = 1;
        entry->mipCount = 1;
    }
    return surface;
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) noexcept
{
    const RenderSurfaceGLES* destination = static_cast<const RenderSurfaceGLES*>(depth);
    if (destination == nullptr || !GetGraphicsCaps()->gles.hasBlitFramebuffer)
        return;
    const TextureEntryGLES* entry = FindTexture(destination->textureID);
    if (entry == nullptr || entry->name == 0 || entry->name == kGLESInvalidName)
        return;
    ApplyPendingFramebuffer();
    const uint64_t context = m_Api.GetCurrentContext();
    const uint32_t target = m_FramebufferState->GetDepthFramebuffer(depth);
    m_Api.BlitWhole(GLESNameWithContext{m_FramebufferState->GetCurrentFramebuffer(), context}, 1,
                    GLESNameWithContext{target, context}, destination->width, destination->height, 1);
    m_FramebufferState->InvalidateShadows();
}

void GfxDeviceGLES::SetStereoTarget(int eye) noexcept
{
    ApplyPendingFramebuffer();
    // Left and right back buffers exist only in GL's own default framebuffer: a framebuffer object
    // would take either name as an error.
    if (m_Api.GetFramebufferBinding(0).name != 0)
        return;
    const GLenum buffer = eye == 0 ? GLenum(GL_BACK_LEFT) : GLenum(GL_BACK_RIGHT);
    if (IsGLLevelDesktop(GetContextLevel()) && m_Api.gl.glDrawBuffer != nullptr)
        m_Api.gl.glDrawBuffer(buffer);
    else if (m_Api.gl.glDrawBuffers != nullptr)
        m_Api.gl.glDrawBuffers(1, &buffer);
}

void GfxDeviceGLES::InvalidateDepthStencil(int) noexcept
{
    ApplyPendingFramebuffer();
    m_FramebufferState->InvalidateDepthStencil(false);
}

void GfxDeviceGLES::BindTextureWithSampler(uint32_t name, GLenum target, int unit, int samplerKind) noexcept
{
    if (unit < 0 || unit >= GLESApi::kMaxTextureUnits)
        return;
    m_Api.BindTextureUnit(unit, name, target);
    if (!GetGraphicsCaps()->gles.hasSamplerObjects)
        return;
    uint32_t sampler = 0;
    if (samplerKind >= 0 && samplerKind <= 3)
    {
        uint32_t& slot = m_DefaultSamplers[samplerKind];
        if (slot == 0 || slot == kGLESInvalidName)
            slot = m_Api.CreateSampler(samplerKind & 1, samplerKind < 2 ? 1 : 0, 0);
        sampler = slot;
    }
    m_Api.BindSampler(unit, sampler);
}

bool GfxDeviceGLES::SetTextureBuffer(TextureID texture, int format, uint32_t buffer) noexcept
{
    const GLenum target = m_Api.GetTranslation().GetTextureTarget(kBufferTextureDimension);
    if (target == kGLESNoTranslation)
        return false;
    const int formatIndex = m_Api.GetTranslation().GetTextureFormatIndex(format, false);
    TextureEntryGLES* entry = GetOrCreateTexture(texture, target);
    if (entry == nullptr || formatIndex == 0)
        return false;
    entry->target = target;
    entry->formatIndex = formatIndex;
    return m_Api.TexBuffer(entry->name, formatIndex, buffer);
}

void GfxDeviceGLES::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                        int& outTileWidth, int& outTileHeight) noexcept
{
    outTileWidth = outTileHeight = 1;
    for (size_t i = 0; i < m_SparseTextures.size(); ++i)
        if (m_SparseTextures[i].textureID == texture.m_ID)
        {
            m_SparseTextures.erase(m_SparseTextures.begin() + i);
            break;
        }
    const int formatIndex = m_Api.GetTranslation().GetTextureFormatIndex(format, false);
    TextureEntryGLES* entry = GetOrCreateTexture(texture, GL_TEXTURE_2D);
    if (entry == nullptr || formatIndex == 0 || width <= 0 || height <= 0)
        return;
    entry->formatIndex = formatIndex;
    entry->width = width;
    entry->height = height;
    entry->depth = 1;
    entry->mipCount = mipCount > 0 ? mipCount : 1;
    m_Api.BindTextureUnit(0, entry->name, entry->target);
    int tileWidth = 0, tileHeight = 0, tailStart = 0;
    if (!m_Api.CreateSparseTexture(GL_TEXTURE_2D, formatIndex, entry->mipCount, width, height, tileWidth,
                                   tileHeight, tailStart))
        return;
    m_SparseTextures.push_back(
        SparseTextureGLES{texture.m_ID, width, height, tileWidth, tileHeight, tailStart, formatIndex});
    outTileWidth = tileWidth;
    outTileHeight = tileHeight;
}

void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip,
                                            const uint8_t* data, size_t dataSize, int stride) noexcept
{
    const SparseTextureGLES* sparse = nullptr;
    for (const SparseTextureGLES& candidate : m_SparseTextures)
        if (candidate.textureID == texture.m_ID)
            sparse = &candidate;
    const TextureEntryGLES* entry = FindTexture(texture);
    if (sparse == nullptr || entry == nullptr || mip < 0 || tileX < 0 || tileY < 0)
        return;
    m_Api.BindTextureUnit(0, entry->name, entry->target);
    const int x = tileX * sparse->tileWidth;
    const int y = tileY * sparse->tileHeight;
    if (mip < sparse->sparseLevels)
        m_Api.CommitSparsePages(GL_TEXTURE_2D, mip, x, y, 0, sparse->tileWidth, sparse->tileHeight, 1,
                                data != nullptr);
    if (data == nullptr)
        return;
    const int mipWidth = sparse->width >> mip > 0 ? sparse->width >> mip : 1;
    const int mipHeight = sparse->height >> mip > 0 ? sparse->height >> mip : 1;
    if (x >= mipWidth || y >= mipHeight)
        return;
    const int width = x + sparse->tileWidth > mipWidth ? mipWidth - x : sparse->tileWidth;
    const int height = y + sparse->tileHeight > mipHeight ? mipHeight - y : sparse->tileHeight;
    const GLESFormatDesc& desc = m_Api.GetTranslation().GetFormat(sparse->formatIndex);
    // The tile's rows are stride bytes apart; a short buffer is not read past its end.
    const size_t rowBytes = size_t(width) * desc.blockBytes;
    if ((desc.flags & kGLFormatCompressed) != 0 || desc.blockBytes == 0 || stride <= 0 ||
        size_t(stride) < rowBytes || size_t(stride) % desc.blockBytes != 0 ||
        size_t(stride) * size_t(height - 1) + rowBytes > dataSize)
        return;
    m_Api.gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / int(desc.blockBytes));
    m_Api.gl.glTexSubImage2D(GL_TEXTURE_2D, mip, x, y, width, height, desc.externalFormat, desc.type, data);
    m_Api.gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}
