#include "Runtime/GfxDevice/metal/MetalSurfaces.h"

#include <algorithm>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
constexpr uint32_t kDepth32Float = 252;
constexpr uint32_t kStencil8 = 253;

uint32_t DepthPixelFormat(int depthFormat) noexcept
{
    return depthFormat == 1 || depthFormat == 2 ? kDepth32Float : 0;
}
} // namespace

uint32_t MetalRenderTextureFormatToPixelFormat(int format, bool sRGB) noexcept
{
    static const uint32_t kLinear[26] = {80, 0,  115, 0,  40,  42,  41, 70, 90, 92, 110, 125, 105,
                                         65, 55, 25,  10, 123, 103, 53, 80, 0,  92, 60,  113, 30};
    if (format < 0 || format >= 26)
        return 0;
    if (sRGB)
        switch (format)
        {
        case 0:
        case 20:
            return 81;
        case 7:
            return 71;
        case 16:
            return 11;
        case 25:
            return 31;
        default:
            break;
        }
    return kLinear[format];
}

mtl::TextureDescriptor MetalSurfaceTextureDescriptor(GfxDeviceMetal& device, RenderSurfaceMetal& surface,
                                                     uint32_t pixelFormat)
{
    const uint32_t samples =
        (surface.surfaceFlags & kSurfaceUseResolvedBuffer) != 0 ? 1u : uint32_t(std::max(1, surface.samples));
    mtl::TextureDescriptor descriptor;
    descriptor.arrayLength = 1;
    descriptor.depth = 1;
    switch (surface.dim)
    {
    case kTexDim3D:
        descriptor.textureType = mtl::TextureType3D;
        descriptor.depth = uint32_t(std::max(1, surface.depth));
        break;
    case kTexDimCUBE:
        descriptor.textureType = mtl::TextureTypeCube;
        break;
    case kTexDim2DArray:
        descriptor.textureType = mtl::TextureType2DArray;
        descriptor.arrayLength = uint32_t(std::max(1, surface.depth));
        break;
    default:
        descriptor.textureType = samples > 1 ? mtl::TextureType2DMultisample : mtl::TextureType2D;
        break;
    }
    descriptor.width = uint32_t(std::max(1, surface.width));
    descriptor.height = uint32_t(std::max(1, surface.height));
    descriptor.pixelFormat = pixelFormat;
    descriptor.mipmapLevelCount =
        (surface.flags & kMetalSurfaceCreateMipmaps) != 0
            ? uint32_t(CalculateMipMapCount3D(surface.width, surface.height,
                                              surface.dim == kTexDim3D ? surface.depth : 1))
            : 1u;
    descriptor.sampleCount = std::min(samples, 4u);
    if (GetGraphicsCaps()->metal.hasTextureUsage)
    {
        descriptor.usage = 7;
        descriptor.usageSet = true;
    }
    if (!surface.texture)
    {
        surface.texture = static_cast<mtl::Device*>(device.GetNativeGfxDevice())->newTexture(descriptor);
        if (surface.texture && surface.textureID.m_ID != 0)
            device.RegisterNativeTexture(surface.textureID,
                                         reinterpret_cast<intptr_t>(surface.texture.get()));
    }
    return descriptor;
}

mtl::TexturePtr MetalCreateResolveTexture(mtl::Device& device, const RenderSurfaceMetal& surface,
                                          const mtl::TextureDescriptor& descriptor)
{
    mtl::TextureDescriptor copy = descriptor;
    copy.sampleCount = 1;
    copy.textureType = mtl::TextureType2D;
    mtl::TexturePtr texture = device.newTexture(copy);
    if (texture && surface.texture && !surface.texture->label().empty())
        texture->setLabel(surface.texture->label() + " resolved");
    return texture;
}

void MetalCreateResolvedBuffers(GfxDeviceMetal& device, RenderSurfaceMetal& surface, int depthFormat)
{
    surface.depthFormat = depthFormat;
    if ((surface.flags & kMetalSurfaceCreateNoTexture) != 0 ||
        (surface.surfaceFlags & kSurfaceUseResolvedBuffer) == 0)
        return;
    mtl::Device& metal = *static_cast<mtl::Device*>(device.GetNativeGfxDevice());
    mtl::TextureDescriptor descriptor =
        MetalSurfaceTextureDescriptor(device, surface, DepthPixelFormat(depthFormat));
    surface.resolvedDepthTexture = metal.newTexture(descriptor);
    if (surface.resolvedDepthTexture && surface.texture && !surface.texture->label().empty())
        surface.resolvedDepthTexture->setLabel(surface.texture->label());
    if (depthFormat == 2)
    {
        descriptor.pixelFormat = kStencil8;
        surface.resolvedStencilTexture = metal.newTexture(descriptor);
        if (surface.resolvedStencilTexture && surface.stencilTexture &&
            !surface.stencilTexture->label().empty())
            surface.resolvedStencilTexture->setLabel(surface.stencilTexture->label());
    }
}

uint32_t MetalSurfaceColorPixelFormat(const RenderSurfaceMetal& surface) noexcept
{
    if (MetalSurfaceHasNoTexture(surface) || !surface.texture)
        return 0;
    return surface.texture->pixelFormat();
}

uint32_t MetalSurfaceStencilPixelFormat(const RenderSurfaceMetal& surface) noexcept
{
    if (MetalSurfaceHasNoTexture(surface) || surface.colorSurface || !surface.stencilTexture)
        return 0;
    return surface.stencilTexture->pixelFormat();
}

bool MetalSurfaceHasNoTexture(const RenderSurfaceBase& surface) noexcept
{
    return (surface.flags & kMetalSurfaceCreateNoTexture) != 0;
}

bool GfxDeviceMetal::CreateColorSurfacePlatform(RenderSurfaceBase* base, int format) noexcept
{
    auto& surface = *static_cast<RenderSurfaceMetal*>(base);
    const uint32_t pixelFormat =
        MetalRenderTextureFormatToPixelFormat(format, (surface.flags & kMetalSurfaceCreateSRGB) != 0);
    if (MetalSurfaceHasNoTexture(surface))
        return true;
    const mtl::TextureDescriptor descriptor = MetalSurfaceTextureDescriptor(*this, surface, pixelFormat);
    surface.resolveTexture.reset();
    if (descriptor.sampleCount > 1)
        surface.resolveTexture = MetalCreateResolveTexture(*m_Device, surface, descriptor);
    return true;
}

bool GfxDeviceMetal::CreateDepthSurfacePlatform(RenderSurfaceBase* base, int format) noexcept
{
    auto& surface = *static_cast<RenderSurfaceMetal*>(base);
    const bool depthResolve = GetGraphicsCaps()->metal.hasDepthMultisampleResolve;
    if (!MetalSurfaceHasNoTexture(surface))
    {
        mtl::TextureDescriptor descriptor =
            MetalSurfaceTextureDescriptor(*this, surface, DepthPixelFormat(format));
        surface.stencilTexture.reset();
        surface.resolvedDepthTexture.reset();
        surface.resolvedStencilTexture.reset();
        const bool multisampled = descriptor.sampleCount > 1;
        if (multisampled && depthResolve)
            surface.resolvedDepthTexture = MetalCreateResolveTexture(*m_Device, surface, descriptor);
        if (format == 2)
        {
            descriptor.pixelFormat = kStencil8;
            surface.stencilTexture = m_Device->newTexture(descriptor);
            if (multisampled && depthResolve)
                surface.resolvedStencilTexture = MetalCreateResolveTexture(*m_Device, surface, descriptor);
        }
    }
    if (!depthResolve)
        MetalCreateResolvedBuffers(*this, surface, format);
    else
        surface.depthFormat = format;
    return true;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* base) noexcept
{
    if (base == nullptr)
        return;
    auto& surface = *static_cast<RenderSurfaceMetal*>(base);
    if (surface.textureID.m_ID != 0)
    {
        DeleteTexture(surface.textureID);
        UnregisterNativeTexture(surface.textureID);
    }
    surface.texture.reset();
    surface.resolveTexture.reset();
    surface.stencilTexture.reset();
    surface.resolvedDepthTexture.reset();
    surface.resolvedStencilTexture.reset();
}
