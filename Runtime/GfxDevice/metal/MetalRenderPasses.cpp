// How the core's render targets, clears and rectangles become Metal render passes: a pass opens on
// demand or on a clear (which then costs nothing: it becomes the attachments' load actions), and
// ends when the targets change, at present, or when the back buffer changes.
#include <algorithm>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalSurfaces.h"
#include "Runtime/core/log/LogAssert.h"

namespace
{
constexpr uint32_t kCreateAutoMips = 128;

RenderSurfaceMetal* MetalSurface(RenderSurfaceBase* surface) noexcept
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

bool UseResolved(const RenderSurfaceMetal& surface) noexcept
{
    return (surface.surfaceFlags & kSurfaceUseResolvedBuffer) != 0 &&
           !GetGraphicsCaps()->metal.hasStoreAndMultisampleResolve;
}

void PlaceAttachment(mtl::RenderPassAttachment& attachment, const RenderSurfaceBase& surface,
                     const RenderTargetSetup& targets) noexcept
{
    attachment.level = 0;
    if (attachment.texture)
        attachment.level = uint32_t(
            std::clamp<int64_t>(targets.mipLevel, 0, int64_t(attachment.texture->mipmapLevelCount()) - 1));
    attachment.slice = 0;
    attachment.depthPlane = 0;
    switch (surface.dim)
    {
    case kTexDim3D:
        attachment.depthPlane = uint32_t(std::max(targets.depthSlice, 0));
        break;
    case kTexDim2DArray:
        attachment.slice = uint32_t(std::max(targets.depthSlice, 0));
        break;
    case kTexDimCUBE:
        attachment.slice = uint32_t(std::clamp(targets.cubemapFace, 0, 5));
        break;
    default:
        break;
    }
}

// The surface's pending load action (0 load, 1 clear, 2 don't care) as a Metal load action.
uint32_t LoadActionFor(bool clear, uint8_t pending) noexcept
{
    if (clear || pending == 1)
        return mtl::LoadActionClear;
    return pending == 2 ? mtl::LoadActionDontCare : mtl::LoadActionLoad;
}

bool SameTargets(const RenderTargetSetup& a, const RenderTargetSetup& b) noexcept
{
    if (a.colorCount != b.colorCount || a.depth != b.depth || a.mipLevel != b.mipLevel ||
        a.cubemapFace != b.cubemapFace || a.depthSlice != b.depthSlice)
        return false;
    for (int i = 0; i < a.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (a.color[i] != b.color[i])
            return false;
    return true;
}
} // namespace

void GfxDeviceMetal::SetRenderTargets(const RenderTargetSetup& setup) noexcept
{
    if (SameTargets(setup, m_Targets))
        return;
    InvalidateState();
    if (GetGraphicsCaps()->metal.clearResolvedFlagsOnTargetChange)
    {
        for (int i = 0; i < m_Targets.colorCount && i < kMaxSupportedRenderTargets; ++i)
        {
            RenderSurfaceMetal* surface = MetalSurface(m_Targets.color[i]);
            if (surface != nullptr && surface->samples > 1 &&
                (i >= setup.colorCount || setup.color[i] != surface))
                surface->surfaceFlags = 0;
        }
        RenderSurfaceMetal* depth = MetalSurface(m_Targets.depth);
        if (depth != nullptr && depth->samples > 1 && setup.depth != depth)
            depth->surfaceFlags = 0;
    }
    EndRenderPass();
    m_Targets = setup;
    const RenderSurfaceBase* first = setup.colorCount > 0 ? setup.color[0] : nullptr;
    const int width = first != nullptr ? std::max(1, first->width >> std::max(0, setup.mipLevel)) : 0;
    const int height = first != nullptr ? std::max(1, first->height >> std::max(0, setup.mipLevel)) : 0;
    m_AppliedViewport = m_AppliedScissor = RectInt{0, 0, width, height};
}

void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                                     uint32_t stencil) noexcept
{
    auto descriptor = std::make_shared<mtl::RenderPassDescriptor>();
    const bool storeAndResolve = GetGraphicsCaps()->metal.hasStoreAndMultisampleResolve;
    for (int i = 0; i < m_Targets.colorCount && i < int(mtl::RenderPassDescriptor::kColorAttachments); ++i)
    {
        RenderSurfaceMetal* surface = MetalSurface(m_Targets.color[i]);
        if (surface == nullptr || !surface->texture)
            continue;
        mtl::RenderPassAttachment& attachment = descriptor->colorAttachments[i];
        attachment.texture = surface->texture;
        mtl::TexturePtr resolve;
        if (surface->samples >= 2 && surface->resolveTexture)
        {
            if (UseResolved(*surface))
                attachment.texture = surface->resolveTexture;
            else
                resolve = surface->resolveTexture;
        }
        PlaceAttachment(attachment, *surface, m_Targets);
        attachment.clearColor[0] = color.r;
        attachment.clearColor[1] = color.g;
        attachment.clearColor[2] = color.b;
        attachment.clearColor[3] = color.a;
        attachment.loadAction = LoadActionFor((clearFlags & kGfxClearColor) != 0, surface->loadAction);
        attachment.storeAction = resolve ? (storeAndResolve ? mtl::StoreActionStoreAndMultisampleResolve
                                                            : mtl::StoreActionMultisampleResolve)
                                         : mtl::StoreActionStore;
        attachment.resolveTexture = resolve;
        surface->loadAction = 0;
    }

    if (RenderSurfaceMetal* surface = MetalSurface(m_Targets.depth))
    {
        if (surface->samples > 1 && UseResolved(*surface) && !surface->resolvedDepthTexture)
            MetalCreateResolvedBuffers(
                *this, *surface, surface->depthFormat != 0 ? surface->depthFormat : m_DefaultDepthFormat);
        // Multisampled depth is never stored.
        const bool storeDepth = surface->samples <= 1;
        const bool resolved = UseResolved(*surface);
        if (surface->texture)
        {
            mtl::RenderPassAttachment& attachment = descriptor->depthAttachment;
            attachment.texture =
                resolved && surface->resolvedDepthTexture ? surface->resolvedDepthTexture : surface->texture;
            PlaceAttachment(attachment, *surface, m_Targets);
            attachment.clearDepth = 1.0 - depth; // the depth runs reversed
            attachment.loadAction = LoadActionFor((clearFlags & kGfxClearDepth) != 0, surface->loadAction);
            attachment.storeAction = storeDepth ? mtl::StoreActionStore : mtl::StoreActionDontCare;
            if (surface->resolvedDepthTexture && (surface->surfaceFlags & kSurfaceUseResolvedBuffer) == 0 &&
                GetGraphicsCaps()->metal.hasDepthMultisampleResolve && !storeAndResolve)
            {
                attachment.storeAction = mtl::StoreActionMultisampleResolve;
                attachment.resolveTexture = surface->resolvedDepthTexture;
            }
        }
        if (surface->stencilTexture)
        {
            mtl::RenderPassAttachment& attachment = descriptor->stencilAttachment;
            attachment.texture = resolved && surface->resolvedStencilTexture ? surface->resolvedStencilTexture
                                                                             : surface->stencilTexture;
            PlaceAttachment(attachment, *surface, m_Targets);
            attachment.clearStencil = stencil;
            attachment.loadAction = LoadActionFor((clearFlags & kGfxClearStencil) != 0, surface->loadAction);
            attachment.storeAction = storeDepth ? mtl::StoreActionStore : mtl::StoreActionDontCare;
            if (surface->resolvedStencilTexture && (surface->surfaceFlags & kSurfaceUseResolvedBuffer) != 0 &&
                GetGraphicsCaps()->metal.hasDepthMultisampleResolve && !storeAndResolve)
                attachment.loadAction = mtl::LoadActionClear;
        }
        surface->loadAction = 0;
    }

    OpenCommandBuffer();
    m_CommandState.BeginRender(descriptor);
    InvalidateState();
    m_PassOpen = true;
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::EnsureRenderPass() noexcept
{
    if (!m_PassOpen)
        BeginRenderPass(0, ColorRGBAf(0.f, 0.f, 0.f, 0.f), 1.f, 0);
}

void GfxDeviceMetal::EndRenderPass() noexcept
{
    if (!m_PassOpen)
    {
        // An encoder a plug-in or blit left open still goes.
        m_CommandState.EndRender();
        return;
    }
    m_CommandState.EndRender();
    for (int i = 0; i < m_Targets.colorCount && i < kMaxSupportedRenderTargets; ++i)
    {
        RenderSurfaceMetal* surface = MetalSurface(m_Targets.color[i]);
        const uint32_t autoMips = kMetalSurfaceCreateMipmaps | kCreateAutoMips;
        if (surface != nullptr && surface->texture && (surface->flags & autoMips) == autoMips)
            surface->texture->generateMipmaps();
    }
    m_Targets.color[0] = GetBackBufferColorSurface();
    m_Targets.depth = GetBackBufferDepthSurface();
    m_Targets.mipLevel = 0;
    const RenderSurfaceBase* back = GetBackBufferColorSurface();
    const RectInt whole{0, 0, back != nullptr ? back->width : 0, back != nullptr ? back->height : 0};
    m_AppliedViewport = m_AppliedScissor = whole;
    m_PassOpen = false;
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                           uint32_t stencil) noexcept
{
    // Before anything is drawn the clear costs nothing: it becomes the pass's load actions.
    if (m_PassOpen)
    {
        ClearInsidePass(clearFlags, color);
        return;
    }
    BeginRenderPass(clearFlags, color, depth, stencil);
}

RectInt GfxDeviceMetal::ForTarget(const RectInt& rect) noexcept
{
    const RenderSurfaceBase* first = m_Targets.colorCount > 0 ? m_Targets.color[0] : nullptr;
    if (first != nullptr && first == GetBackBufferColorSurface())
        return FlipRectVertically(rect, first->height);
    return rect;
}

void GfxDeviceMetal::ApplyViewportAndScissor() noexcept
{
    mtl::RenderCommandEncoder* encoder = m_CommandState.RenderEncoder().get();
    if (encoder == nullptr)
        return;
    encoder->setViewport(mtl::Viewport{double(m_AppliedViewport.x), double(m_AppliedViewport.y),
                                       double(m_AppliedViewport.width), double(m_AppliedViewport.height), 0.0,
                                       1.0});
    if (m_ScissorEnabled)
        encoder->setScissorRect(mtl::ScissorRect{
            uint32_t(std::max(0, m_AppliedScissor.x)), uint32_t(std::max(0, m_AppliedScissor.y)),
            uint32_t(std::max(0, m_AppliedScissor.width)), uint32_t(std::max(0, m_AppliedScissor.height))});
}

void GfxDeviceMetal::SetViewport(const RectInt& rect) noexcept
{
    m_Viewport = rect;
    m_AppliedViewport = ForTarget(rect);
    if (m_PassOpen)
        if (mtl::RenderCommandEncoder* encoder = m_CommandState.RenderEncoder().get())
            encoder->setViewport(mtl::Viewport{double(m_AppliedViewport.x), double(m_AppliedViewport.y),
                                               double(m_AppliedViewport.width),
                                               double(m_AppliedViewport.height), 0.0, 1.0});
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect) noexcept
{
    m_Scissor = rect;
    m_AppliedScissor = ForTarget(rect);
    m_ScissorEnabled = true;
    if (m_PassOpen)
        ApplyViewportAndScissor();
}

void GfxDeviceMetal::DisableScissor() noexcept
{
    const RenderSurfaceBase* first = m_Targets.colorCount > 0 ? m_Targets.color[0] : nullptr;
    m_AppliedScissor =
        RectInt{0, 0, first != nullptr ? first->width : 0, first != nullptr ? first->height : 0};
    m_ScissorEnabled = true;
    if (m_PassOpen)
        ApplyViewportAndScissor();
    m_ScissorEnabled = false;
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool invert) noexcept
{
    if (invert == GetInvertProjectionMatrix())
        return;
    GfxThreadableDevice::SetInvertProjectionMatrix(invert);
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetSurfaceFlags(RenderSurfaceHandle handle, uint32_t flags, uint32_t keepFlags) noexcept
{
    RenderSurfaceMetal* surface = MetalSurface(handle);
    if (surface == nullptr)
        return;
    uint32_t value = (surface->surfaceFlags & keepFlags) | flags;
    if ((value & kSurfaceUseResolvedBuffer) != 0 && !GetGraphicsCaps()->metal.hasStoreAndMultisampleResolve)
    {
        bool attached = m_Targets.depth == surface;
        for (int i = 0; i < m_Targets.colorCount && i < kMaxSupportedRenderTargets; ++i)
            attached |= m_Targets.color[i] == surface;
        if (attached)
        {
            ErrorString(
                "Metal: Can't set kSurfaceUseResolvedBuffer surface flag after it has been set as an encoder "
                "attachment if MTLStoreActionStoreAndMultisampleResolve is unsupported\n");
            value &= ~kSurfaceUseResolvedBuffer;
        }
    }
    surface->surfaceFlags = value;
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& surface) noexcept
{
    if (surface != nullptr)
        surface->loadAction = 2;
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) noexcept
{
    RenderSurfaceMetal* from = MetalSurface(source);
    RenderSurfaceMetal* to = MetalSurface(destination);
    if (from == nullptr || to == nullptr || !from->resolveTexture)
        return;
    // The store action already resolved: the destination takes the resolved texture.
    to->texture = from->resolveTexture;
    if (to->textureID.m_ID != 0)
        RegisterNativeTexture(to->textureID, reinterpret_cast<intptr_t>(to->texture.get()));
}

void GfxDeviceMetal::SetBackBufferColorDepthSurface(RenderSurfaceBase* color,
                                                    RenderSurfaceBase* depth) noexcept
{
    GfxThreadableDevice::SetBackBufferColorDepthSurface(color, depth);
    EndRenderPass();
}

void GfxDeviceMetal::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle depth) noexcept
{
    // Blit work ends only the encoder: the next draw re-opens a pass on the same targets.
    m_CommandState.EndRender();
    m_PassOpen = false;
    RenderSurfaceMetal* from = MetalSurface(m_Targets.depth);
    RenderSurfaceMetal* to = MetalSurface(depth);
    if (from == nullptr || to == nullptr || !from->texture || !to->texture)
        return;
    std::vector<uint8_t>& source = from->texture->image(0, 0);
    std::vector<uint8_t>& destination = to->texture->image(0, 0);
    if (from->texture->pixelFormat() == to->texture->pixelFormat() && source.size() == destination.size())
        destination = source;
}

void GfxDeviceMetal::GenerateMips(TextureID texture) noexcept
{
    const MetalTextureEntry entry = m_Textures.Find(texture);
    if (!entry.texture || entry.texture->mipmapLevelCount() < 2)
        return;
    m_CommandState.EndRender();
    m_PassOpen = false;
    entry.texture->generateMipmaps();
}
