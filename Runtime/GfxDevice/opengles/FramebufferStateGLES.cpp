#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GLESContextManager.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

FramebufferStateGLES::FramebufferStateGLES(GfxDeviceGLES& device, GLESApi& api, GLESContextManager& contexts,
                                           uint64_t context) noexcept
    : m_Cache(kMemGfxDevice), m_Default(), m_Current(),
      m_CurrentFramebuffer(contexts.GetDefaultFramebuffer(context)), m_ViewportShadow(), m_ScissorShadow(),
      m_Bound(false), m_Active(), m_ActiveFramebuffer(m_CurrentFramebuffer), m_Viewport(), m_Scissor(),
      m_ActiveValid(true), m_Dirty(true), m_ContextChanged(false), m_Device(device), m_Api(api),
      m_Contexts(contexts), m_Context(context), m_BlitProgram(nullptr), m_ForgottenTextures(kMemGfxDevice),
      m_ForgottenRenderbuffers(kMemGfxDevice)
{
    MakeDefaultSetup(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    m_Current = m_Default;
    m_Active = m_Default;
    if (m_Active.color[0] != nullptr)
        m_Viewport = RectInt{0, 0, m_Active.color[0]->width, m_Active.color[0]->height};
    ClearShadows();
}

void FramebufferStateGLES::MakeDefaultSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept
{
    m_Default = RenderTargetSetup();
    m_Default.color[0] = color;
    m_Default.colorCount = 1;
    m_Default.depth = depth;
}

void FramebufferStateGLES::ClearShadows() noexcept
{
    // GL refuses negative sizes, so no request matches the cleared shadow: even an empty rectangle
    // asked for right after a reset reaches GL.
    m_ViewportShadow = RectInt{0, 0, -1, -1};
    m_ScissorShadow = RectInt{0, 0, -1, -1};
}

void FramebufferStateGLES::ApplyViewport(const RectInt& rect) noexcept
{
    if (rect == m_ViewportShadow)
        return;
    m_ViewportShadow = rect;
    m_Api.gl.glViewport(rect.x, rect.y, rect.width, rect.height);
}

void FramebufferStateGLES::ApplyScissor(const RectInt& rect) noexcept
{
    if (rect == m_ScissorShadow)
        return;
    m_ScissorShadow = rect;
    m_Api.gl.glScissor(rect.x, rect.y, rect.width, rect.height);
}

FramebufferStateGLES::~FramebufferStateGLES() noexcept
{
    if (m_BlitProgram != nullptr)
        DeleteWithLabel(m_BlitProgram, kMemGfxDevice);
}

RenderTargetDescGLES FramebufferStateGLES::Describe(const RenderTargetSetup& setup) noexcept
{
    RenderTargetDescGLES desc;
    desc.colorCount = setup.colorCount < 0                            ? 0
                      : setup.colorCount > kMaxSupportedRenderTargets ? int32_t(kMaxSupportedRenderTargets)
                                                                      : setup.colorCount;
    if (desc.colorCount == 1 && IsPlaceholderSurface(setup.color[0]))
        desc.colorCount = 0;
    for (int i = 0; i < desc.colorCount; ++i)
        if (const RenderSurfaceGLES* color = static_cast<const RenderSurfaceGLES*>(setup.color[i]))
        {
            desc.colorTexture[i] = uint32_t(color->textureID.m_ID);
            desc.colorRenderbuffer[i] = color->renderbuffer;
        }
    const RenderSurfaceGLES* depth = static_cast<const RenderSurfaceGLES*>(setup.depth);
    desc.hasDepth = depth != nullptr && !IsPlaceholderSurface(depth);
    if (desc.hasDepth)
    {
        desc.depthTexture = uint32_t(depth->textureID.m_ID);
        desc.depthRenderbuffer = depth->renderbuffer;
        desc.stencilRenderbuffer = depth->stencilRenderbuffer;
    }
    desc.mipLevel = setup.mipLevel;
    desc.cubeFace = setup.cubemapFace;
    desc.slice = setup.depthSlice;
    return desc;
}

uint32_t FramebufferStateGLES::GetFramebuffer(const RenderTargetSetup& setup) noexcept
{
    bool backBuffer = setup.depth == nullptr || setup.depth->backBuffer;
    for (int i = 0; backBuffer && i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i)
        backBuffer = setup.color[i] == nullptr || setup.color[i]->backBuffer;
    if (backBuffer)
        return m_Contexts.GetDefaultFramebuffer(m_Context);
    const RenderTargetDescGLES desc = Describe(setup);
    for (const CachedFramebuffer& cached : m_Cache)
        if (!cached.textureOnly && cached.desc == desc)
            return cached.name;
    return CreateFramebuffer(setup, desc);
}

uint32_t FramebufferStateGLES::CreateFramebuffer(const RenderTargetSetup& setup,
                                                 const RenderTargetDescGLES& desc) noexcept
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const TranslateGLES& translate = m_Api.GetTranslation();
    const GLESNameWithContext previous = m_Api.GetFramebufferBinding(0);
    const uint32_t framebuffer = m_Api.CreateFramebuffer();
    m_Api.BindFramebuffer(0, framebuffer, m_Context);
    const GLenum target = translate.GetFramebufferTarget(0);
    GLenum drawBuffers[kMaxSupportedRenderTargets];
    for (int i = 0; i < desc.colorCount; ++i)
    {
        const RenderSurfaceGLES* surface = static_cast<const RenderSurfaceGLES*>(setup.color[i]);
        drawBuffers[i] = GL_NONE;
        if (surface == nullptr || IsPlaceholderSurface(surface))
            continue;
        drawBuffers[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
        const TextureEntryGLES* entry = m_Device.FindTexture(surface->textureID);
        // A multisampled surface draws into its renderbuffer and is resolved into its texture.
        if (entry != nullptr && entry->name != 0 && entry->name != kGLESInvalidName &&
            surface->formatIndex != 0 && surface->renderbuffer == 0)
            m_Api.AttachSurfaceTexture(GLenum(GL_COLOR_ATTACHMENT0 + i), entry->name, surface->dim,
                                       setup.mipLevel, setup.cubemapFace, setup.depthSlice, surface->samples);
        else
            m_Api.gl.glFramebufferRenderbuffer(target, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_RENDERBUFFER,
                                               surface->renderbuffer);
    }
    if (desc.hasDepth)
    {
        const RenderSurfaceGLES* depth = static_cast<const RenderSurfaceGLES*>(setup.depth);
        const bool depthStencil = translate.IsDepthStencilFormat(depth->formatIndex);
        const TextureEntryGLES* entry =
            depth->renderbuffer == 0 ? m_Device.FindTexture(depth->textureID) : nullptr;
        if (entry != nullptr && entry->name != 0 && entry->name != kGLESInvalidName)
        {
            m_Api.AttachSurfaceTexture(GL_DEPTH_ATTACHMENT, entry->name, depth->dim, setup.mipLevel,
                                       setup.cubemapFace, setup.depthSlice, depth->samples);
            if (depthStencil && !caps.gles.noDepthCubeMaps)
            {
                if (depth->stencilRenderbuffer != 0)
                    m_Api.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                       depth->stencilRenderbuffer);
                else
                    m_Api.AttachSurfaceTexture(GL_STENCIL_ATTACHMENT, entry->name, depth->dim, setup.mipLevel,
                                               setup.cubemapFace, setup.depthSlice, depth->samples);
            }
            else
                m_Api.gl.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        }
        else if (depth->renderbuffer != 0)
        {
            m_Api.gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                               depth->renderbuffer);
            const uint32_t stencil = depth->stencilRenderbuffer != 0 ? depth->stencilRenderbuffer
                                     : depthStencil                  ? depth->renderbuffer
                                                                     : 0;
            m_Api.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        }
    }
    // Every colour target is drawn to, not only the first; a target without colour draws none.
    if (caps.gles.hasDrawBuffers && m_Api.gl.glDrawBuffers != nullptr)
    {
        if (desc.colorCount > 0)
        {
            if (desc.colorCount == 1 && IsGLLevelDesktop(m_Device.GetContextLevel()) &&
                m_Api.gl.glDrawBuffer != nullptr)
                m_Api.gl.glDrawBuffer(drawBuffers[0]);
            else
                m_Api.gl.glDrawBuffers(desc.colorCount, drawBuffers);
        }
        else
        {
            const GLenum none = GL_NONE;
            m_Api.gl.glDrawBuffers(1, &none);
        }
    }
    if (caps.gles.hasDebugLabel)
        LabelFramebuffer(framebuffer, setup, desc);
    // A binding whose framebuffer was deleted is not restored (it would be an error); whoever uses
    // a framebuffer next binds it.
    if (previous.name != kGLESInvalidName)
        m_Api.BindFramebuffer(0, previous.name, previous.context);
    m_Cache.push_back(CachedFramebuffer{desc, framebuffer, false});
    return framebuffer;
}

void FramebufferStateGLES::LabelFramebuffer(uint32_t framebuffer, const RenderTargetSetup& setup,
                                            const RenderTargetDescGLES& desc) noexcept
{
    // A framebuffer whose attachments all carry one name is shown under that name in GL debuggers.
    char common[128] = {};
    bool first = true;
    auto agree = [&](const RenderSurfaceBase* surface) -> bool
    {
        const RenderSurfaceGLES* gles = static_cast<const RenderSurfaceGLES*>(surface);
        const TextureEntryGLES* entry =
            gles->renderbuffer == 0 ? m_Device.FindTexture(surface->textureID) : nullptr;
        char label[128] = {};
        int length = 0;
        if (entry != nullptr)
            m_Api.GetObjectLabel(7, entry->name, sizeof(label), &length, label);
        else
            m_Api.GetObjectLabel(8, gles->renderbuffer, sizeof(label), &length, label);
        if (first)
        {
            std::memcpy(common, label, sizeof(common));
            first = false;
            return true;
        }
        return std::strncmp(common, label, sizeof(common)) == 0;
    };
    for (int i = 0; i < desc.colorCount; ++i)
        if (setup.color[i] != nullptr && !IsPlaceholderSurface(setup.color[i]) && !agree(setup.color[i]))
            return;
    if (desc.hasDepth && !agree(setup.depth))
        return;
    if (!first && common[0] != '\0')
        m_Api.ObjectLabel(9, framebuffer, common);
}

uint32_t FramebufferStateGLES::GetColorFramebuffer(RenderSurfaceBase* color) noexcept
{
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    return GetFramebuffer(setup);
}

uint32_t FramebufferStateGLES::GetDepthFramebuffer(RenderSurfaceBase* depth) noexcept
{
    RenderTargetSetup setup;
    setup.depth = depth;
    return GetFramebuffer(setup);
}

uint32_t FramebufferStateGLES::GetTextureFramebuffer(RenderSurfaceBase* surface) noexcept
{
    RenderTargetSetup setup;
    setup.color[0] = surface;
    setup.colorCount = 1;
    const RenderTargetDescGLES desc = Describe(setup);
    for (const CachedFramebuffer& cached : m_Cache)
        if (cached.textureOnly && cached.desc == desc)
            return cached.name;
    const TextureEntryGLES* entry = m_Device.FindTexture(surface->textureID);
    if (entry == nullptr)
        return 0;
    const uint32_t framebuffer = m_Api.CreateFramebuffer();
    m_Api.BindFramebuffer(0, framebuffer, m_Context);
    m_Api.gl.glFramebufferTexture2D(m_Api.GetTranslation().GetFramebufferTarget(0), GL_COLOR_ATTACHMENT0,
                                    GL_TEXTURE_2D, entry->name, 0);
    m_Cache.push_back(CachedFramebuffer{desc, framebuffer, true});
    return framebuffer;
}

void FramebufferStateGLES::RegisterFramebuffer(const RenderTargetSetup& setup, uint32_t framebuffer) noexcept
{
    const RenderTargetDescGLES desc = Describe(setup);
    for (CachedFramebuffer& cached : m_Cache)
        if (!cached.textureOnly && cached.desc == desc)
        {
            cached.name = framebuffer;
            return;
        }
    m_Cache.push_back(CachedFramebuffer{desc, framebuffer, false});
}

void FramebufferStateGLES::SetDefaultSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                              uint32_t framebuffer) noexcept
{
    m_Contexts.GetRecord(m_Context).defaultFramebuffer = framebuffer;
    MakeDefaultSetup(color, depth);
    ActivateDefault();
}

void FramebufferStateGLES::SetDefaultFramebuffer(uint32_t framebuffer) noexcept
{
    SetDefaultSurfaces(m_Default.color[0], m_Default.depth, framebuffer);
}

void FramebufferStateGLES::SetDefaultSurfacesOffscreen(RenderSurfaceBase* color,
                                                       RenderSurfaceBase* depth) noexcept
{
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    // Made here even for surfaces flagged as the back buffer: the lookup would answer the old
    // default framebuffer for them.
    const RenderTargetDescGLES desc = Describe(setup);
    uint32_t framebuffer = 0;
    bool cached = false;
    for (const CachedFramebuffer& entry : m_Cache)
        if (!entry.textureOnly && entry.desc == desc)
        {
            framebuffer = entry.name;
            cached = true;
            break;
        }
    if (!cached)
        framebuffer = CreateFramebuffer(setup, desc);
    SetDefaultSurfaces(color, depth, framebuffer);
}

void FramebufferStateGLES::ActivateDefault() noexcept
{
    m_Active = m_Default;
    m_ActiveFramebuffer = m_Contexts.GetDefaultFramebuffer(m_Context);
    m_ActiveValid = true;
    if (m_Active.color[0] != nullptr)
        m_Viewport = RectInt{0, 0, m_Active.color[0]->width, m_Active.color[0]->height};
    m_Dirty = true;
}

bool FramebufferStateGLES::SetupHolds(const RenderTargetSetup& setup,
                                      const RenderSurfaceBase* surface) noexcept
{
    if (surface == nullptr)
        return false;
    if (setup.depth == surface)
        return true;
    for (RenderSurfaceBase* color : setup.color)
        if (color == surface)
            return true;
    return false;
}

bool FramebufferStateGLES::IsActive(const RenderSurfaceBase* surface) const noexcept
{
    return SetupHolds(m_Active, surface);
}

void FramebufferStateGLES::EnsureBound() noexcept
{
    if (!m_Bound)
    {
        if (!m_ActiveValid)
            ActivateDefault();
        m_Api.BindFramebuffer(0, m_ActiveFramebuffer, m_Api.GetCurrentContext());
        m_Current = m_Active;
        m_CurrentFramebuffer = m_ActiveFramebuffer;
        m_Bound = true;
    }
    else if (!m_ActiveValid)
        ActivateDefault();
}

bool FramebufferStateGLES::SetRenderTarget(const RenderTargetSetup& setup) noexcept
{
    bool same = m_ActiveValid && !m_ContextChanged && (setup.flags & 0x10) == 0 &&
                setup.colorCount == m_Active.colorCount && setup.depth == m_Active.depth &&
                setup.mipLevel == m_Active.mipLevel && setup.cubemapFace == m_Active.cubemapFace &&
                setup.depthSlice == m_Active.depthSlice;
    for (int i = 0; same && i < setup.colorCount; ++i)
        same = setup.color[i] == m_Active.color[i];
    if (same)
        return false;
    // Contents that were discarded while bound are dropped as the target is left, while its
    // framebuffer is still the bound one.
    uint32_t invalidColors = 0;
    bool invalidDepth = false;
    for (int i = 0; i < m_Current.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (m_Current.color[i] != nullptr && m_Current.color[i]->backendByte == kSurfaceStoreInvalidate)
        {
            m_Current.color[i]->backendByte = 0;
            invalidColors |= 1u << i;
        }
    if (m_Current.depth != nullptr && m_Current.depth->backendByte == kSurfaceStoreInvalidate)
    {
        m_Current.depth->backendByte = 0;
        invalidDepth = true;
    }
    if ((invalidColors != 0 || invalidDepth) && m_Bound &&
        m_Api.GetFramebufferBinding(0).name == m_CurrentFramebuffer)
        Invalidate(invalidColors, invalidDepth);
    m_ContextChanged = false;
    m_Active = RenderTargetSetup();
    m_Active.mipLevel = setup.mipLevel;
    m_Active.cubemapFace = setup.cubemapFace;
    m_Active.depthSlice = setup.depthSlice;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_Active.color[i] = i < setup.colorCount ? setup.color[i] : nullptr;
    m_Active.colorCount = setup.colorCount;
    m_Active.depth = setup.depth;
    m_ActiveValid = true;
    m_ActiveFramebuffer = GetFramebuffer(setup);
    if (RenderSurfaceBase* surface = setup.colorCount > 0 ? setup.color[0] : setup.depth)
    {
        // A mip level is smaller than the surface.
        const int mip = setup.mipLevel > 0 && setup.mipLevel < 31 ? setup.mipLevel : 0;
        m_Viewport = RectInt{0, 0, surface->width >> mip > 0 ? surface->width >> mip : 1,
                             surface->height >> mip > 0 ? surface->height >> mip : 1};
    }
    m_Dirty = true;
    return true;
}

bool FramebufferStateGLES::ApplyPending(bool scissorEnabled) noexcept
{
    if (!m_Dirty)
        return false;
    m_Dirty = false;
    m_Current = m_Active;
    m_CurrentFramebuffer = m_ActiveFramebuffer;
    m_Bound = true;
    m_Api.BindFramebuffer(0, m_CurrentFramebuffer, m_Api.GetCurrentContext());
    ApplyViewport(m_Viewport);
    if (scissorEnabled)
        ApplyScissor(m_Scissor);
    return true;
}

void FramebufferStateGLES::SetViewport(const RectInt& rect) noexcept
{
    m_Viewport = rect;
    if (!m_Dirty)
        ApplyViewport(rect);
}

void FramebufferStateGLES::SetScissor(const RectInt& rect) noexcept
{
    m_Scissor = rect;
    if (!m_Dirty)
        ApplyScissor(rect);
}

void FramebufferStateGLES::InvalidateShadows() noexcept
{
    m_Dirty = true;
    const GLESNameWithContext binding = m_Api.GetFramebufferBinding(0);
    if (binding.name != kGLESInvalidName)
        m_CurrentFramebuffer = binding.name;
    ClearShadows();
}

void FramebufferStateGLES::BeginFrame(FrameSetup which, bool discard) noexcept
{
    RenderTargetSetup setup = which == kFrameActive    ? m_Active
                              : which == kFrameCurrent ? m_Current
                                                       : m_Default;
    setup.flags |= 0x10;
    if (discard)
    {
        if (setup.color[0] != nullptr)
            setup.color[0]->loadAction = 2;
        if (setup.depth != nullptr)
            setup.depth->loadAction = 2;
    }
    SetRenderTarget(setup);
}

GLbitfield FramebufferStateGLES::ApplyLoadActions() noexcept
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    uint32_t dontCareColors = 0;
    int colorTargets = 0;
    for (int i = 0; i < m_Active.colorCount && i < kMaxSupportedRenderTargets; ++i)
    {
        RenderSurfaceBase* color = m_Active.color[i];
        if (color == nullptr || IsPlaceholderSurface(color))
            continue;
        ++colorTargets;
        if (color->loadAction == 2)
            dontCareColors |= 1u << i;
        color->loadAction = 0;
    }
    bool dontCareDepth = false;
    if (m_Active.depth != nullptr)
    {
        dontCareDepth = m_Active.depth->loadAction == 2 && !IsPlaceholderSurface(m_Active.depth);
        m_Active.depth->loadAction = 0;
    }
    if (gles.invalidateDontCareAttachments && (dontCareColors != 0 || dontCareDepth))
        Invalidate(dontCareColors, dontCareDepth);
    if (!gles.clearDontCareAttachments)
        return 0;
    // One clear reaches every draw buffer, so colour is cleared only when no target keeps contents.
    GLbitfield bits = 0;
    if (dontCareColors != 0 && __builtin_popcount(dontCareColors) == colorTargets)
        bits |= GL_COLOR_BUFFER_BIT;
    if (dontCareDepth)
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    return bits;
}

void FramebufferStateGLES::Clear(uint32_t flags, const ColorRGBAf& color, float depth,
                                 uint32_t stencil) noexcept
{
    // A clear of the whole target makes the clear of don't-care contents redundant, but only for
    // the buffers it clears: depth left out of it must still not show an earlier frame.
    RenderSurfaceBase* firstColor = m_Active.color[0];
    if (m_Dirty && GetGraphicsCaps()->gles.clearDontCareAttachments && firstColor != nullptr &&
        m_Viewport.x == 0 && m_Viewport.y == 0 && m_Viewport.width == firstColor->width &&
        m_Viewport.height == firstColor->height)
    {
        if ((flags & kGfxClearColor) != 0)
            firstColor->loadAction = 0;
        if (m_Active.depth != nullptr &&
            (flags & (kGfxClearDepth | kGfxClearStencil)) == (kGfxClearDepth | kGfxClearStencil))
            m_Active.depth->loadAction = 0;
    }
    m_Device.ApplyPendingFramebufferState();
    const bool colorWritable = m_Active.color[0] == nullptr || !IsPlaceholderSurface(m_Active.color[0]);
    const bool depthWritable = m_Active.depth != nullptr && !IsPlaceholderSurface(m_Active.depth);
    if (!colorWritable)
        flags &= ~uint32_t(kGfxClearColor);
    if (!depthWritable)
        flags &= ~uint32_t(kGfxClearDepth | kGfxClearStencil);
    m_Device.ClearBoundTargets(flags, color, depth, stencil);
}

void FramebufferStateGLES::Invalidate(uint32_t colorMask, bool depthAndStencil) noexcept
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    if (!gles.hasInvalidateFramebuffer || m_Api.gl.glInvalidateFramebuffer == nullptr)
        return;
    // GL's own default framebuffer names its buffers, framebuffer objects their attachment points.
    const bool systemFramebuffer = m_Api.GetFramebufferBinding(0).name == 0;
    GLenum attachments[kMaxSupportedRenderTargets + 2];
    int count = 0;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        if ((colorMask & (1u << i)) != 0)
        {
            if (systemFramebuffer)
            {
                attachments[count++] = GL_COLOR;
                break;
            }
            attachments[count++] = GLenum(GL_COLOR_ATTACHMENT0 + i);
        }
    const RenderSurfaceGLES* defaultDepth =
        static_cast<const RenderSurfaceGLES*>(m_Device.GetBackBufferDepthSurface());
    if (depthAndStencil &&
        (!systemFramebuffer || (defaultDepth != nullptr && defaultDepth->formatIndex != 0)))
    {
        attachments[count++] = systemFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        attachments[count++] = systemFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    }
    if (count != 0)
        m_Api.gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

void FramebufferStateGLES::InvalidateDepthStencil(bool backBufferOnly) noexcept
{
    if (backBufferOnly && m_CurrentFramebuffer != m_Contexts.GetDefaultFramebuffer(m_Context))
        return;
    Invalidate(0, true);
}

void FramebufferStateGLES::DiscardContents(RenderSurfaceBase* surface) noexcept
{
    if (surface == nullptr)
        return;
    surface->loadAction = 2;
    // A discarded target that is bound now is also dropped once rendering leaves it.
    bool bound = surface == m_Active.depth;
    for (int i = 0; !bound && i < m_Active.colorCount && i < kMaxSupportedRenderTargets; ++i)
        bound = m_Active.color[i] == surface;
    surface->backendByte =
        bound && GetGraphicsCaps()->gles.hasInvalidateFramebuffer ? kSurfaceStoreInvalidate : 0;
}

bool FramebufferStateGLES::DestroySurface(const RenderSurfaceBase* surface) noexcept
{
    if (surface->backBuffer)
        return false;
    const bool wasActive = m_ActiveValid && IsActive(surface);
    const uint32_t bound = m_CurrentFramebuffer;
    bool lostBound = false;
    bool lostActive = false;
    for (size_t i = 0; i < m_Cache.size();)
    {
        if (!m_Cache[i].desc.Contains(surface))
        {
            ++i;
            continue;
        }
        lostBound = lostBound || m_Cache[i].name == bound;
        lostActive = lostActive || m_Cache[i].name == m_ActiveFramebuffer;
        m_Api.DeleteFramebuffer(m_Cache[i].name, m_Context);
        m_Cache.erase(m_Cache.begin() + i);
    }
    m_CurrentFramebuffer = m_Api.GetFramebufferBinding(0).name;
    if (lostBound || SetupHolds(m_Current, surface))
        m_Bound = false;
    if (wasActive)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        m_ActiveValid = false;
    }
    else if (lostActive)
    {
        // An alias sharing the storage may still be the target: its framebuffer is made again.
        m_ActiveFramebuffer = GetFramebuffer(m_Active);
        m_Dirty = true;
    }
    EnsureBound();
    return wasActive;
}

// Takes the surface out of the set-up, moving later colour surfaces up; true when it was in it.
static bool RemoveSurfaceFromFramebufferSetup(RenderTargetSetup& setup,
                                              const RenderSurfaceBase* surface) noexcept
{
    bool changed = false;
    if (setup.depth == surface)
    {
        setup.depth = nullptr;
        changed = true;
    }
    int kept = 0;
    const int count =
        setup.colorCount < kMaxSupportedRenderTargets ? setup.colorCount : kMaxSupportedRenderTargets;
    for (int i = 0; i < count; ++i)
    {
        if (setup.color[i] == surface)
        {
            changed = true;
            continue;
        }
        setup.color[kept++] = setup.color[i];
    }
    for (int i = kept; i < kMaxSupportedRenderTargets; ++i)
        setup.color[i] = nullptr;
    if (count > 0)
        setup.colorCount = kept;
    return changed;
}

void FramebufferStateGLES::ForgetSurface(const RenderSurfaceBase* surface) noexcept
{
    if (surface == nullptr || surface->backBuffer)
        return;
    const RenderSurfaceGLES* gles = static_cast<const RenderSurfaceGLES*>(surface);
    if (surface->textureID.m_ID != 0)
        m_ForgottenTextures.push_back(uint32_t(surface->textureID.m_ID));
    for (uint32_t name : {gles->renderbuffer, gles->stencilRenderbuffer})
        if (name != 0 && name != kGLESInvalidName)
            m_ForgottenRenderbuffers.push_back(name);
    if (RemoveSurfaceFromFramebufferSetup(m_Active, surface))
        m_ActiveValid = false;
    if (RemoveSurfaceFromFramebufferSetup(m_Current, surface))
        m_Bound = false;
}

bool FramebufferStateGLES::HoldsForgotten(const RenderTargetDescGLES& desc) const noexcept
{
    auto forgottenTexture = [this](uint32_t texture)
    {
        return texture != 0 && std::find(m_ForgottenTextures.begin(), m_ForgottenTextures.end(), texture) !=
                                   m_ForgottenTextures.end();
    };
    auto forgottenRenderbuffer = [this](uint32_t name)
    {
        return name != 0 && name != kGLESInvalidName &&
               std::find(m_ForgottenRenderbuffers.begin(), m_ForgottenRenderbuffers.end(), name) !=
                   m_ForgottenRenderbuffers.end();
    };
    for (int i = 0; i < desc.colorCount; ++i)
        if (forgottenTexture(desc.colorTexture[i]) || forgottenRenderbuffer(desc.colorRenderbuffer[i]))
            return true;
    return desc.hasDepth &&
           (forgottenTexture(desc.depthTexture) || forgottenRenderbuffer(desc.depthRenderbuffer) ||
            forgottenRenderbuffer(desc.stencilRenderbuffer));
}

void FramebufferStateGLES::Reset() noexcept
{
    MakeDefaultSetup(m_Default.color[0], m_Default.depth);
    m_Dirty = true;
    m_ContextChanged = true;
    m_CurrentFramebuffer = m_Api.GetFramebufferBinding(0).name;
    ClearShadows();
    // Framebuffers of surfaces destroyed meanwhile go before anything is bound, so that nothing
    // bound is deleted under the binding.
    if (!m_ForgottenTextures.empty() || !m_ForgottenRenderbuffers.empty())
    {
        for (size_t i = 0; i < m_Cache.size();)
        {
            if (!HoldsForgotten(m_Cache[i].desc))
            {
                ++i;
                continue;
            }
            if (m_Cache[i].name == m_CurrentFramebuffer)
                m_Bound = false;
            m_Api.DeleteFramebuffer(m_Cache[i].name, m_Context);
            m_Cache.erase(m_Cache.begin() + i);
        }
        m_ForgottenTextures.clear();
        m_ForgottenRenderbuffers.clear();
        m_CurrentFramebuffer = m_Api.GetFramebufferBinding(0).name;
    }
    EnsureBound();
}

BlitProgramGLES& FramebufferStateGLES::GetBlitProgram() noexcept
{
    if (m_BlitProgram == nullptr)
        m_BlitProgram = VEMRO_NEW(BlitProgramGLES, kMemGfxDevice)();
    return *m_BlitProgram;
}

void FramebufferStateGLES::ReleaseAll() noexcept
{
    if (m_BlitProgram != nullptr)
        m_BlitProgram->Release();
    for (CachedFramebuffer& cached : m_Cache)
        m_Api.DeleteFramebuffer(cached.name, m_Context);
    m_Cache.clear();
    // Nothing of the cache may be bound again: the next reset binds the back buffer.
    m_ActiveValid = false;
    m_Bound = false;
}
