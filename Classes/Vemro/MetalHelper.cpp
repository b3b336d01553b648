#include "Classes/Vemro/MetalHelper.h"

#include "Classes/RenderPluginDelegate.h"
#include "Classes/Vemro/CVTextureCache.h"
#include "Classes/Vemro/DisplaySurfaceBridge.h"
#include "Classes/VemroAppController.h"
#include "Runtime/GfxDevice/metal/MetalFrameServices.h"

namespace
{
bool s_TextureUsageSupported = false;

uint32_t SurfaceColorFormatMTL(const VemroDisplaySurfaceMTL* surface) noexcept
{
    return surface->srgb != 0 ? mtl::PixelFormatBGRA8Unorm_sRGB : mtl::PixelFormatBGRA8Unorm;
}

void SetUsageMTL(mtl::TextureDescriptor& descriptor, uint32_t usage) noexcept
{
    if (!s_TextureUsageSupported)
        return;
    descriptor.usage = usage;
    descriptor.usageSet = true;
}

// The multisample set-up of a descriptor.
void SetUpMultisampleMTL(const VemroDisplaySurfaceMTL* surface, mtl::TextureDescriptor& descriptor) noexcept
{
    if (surface->msaaSamples <= 1)
        return;
    descriptor.textureType = mtl::TextureType2DMultisample;
    descriptor.sampleCount = uint32_t(surface->msaaSamples);
    if (!SupportsTextureSampleCount(*surface->device, descriptor.sampleCount))
        descriptor.sampleCount = 4;
}

RenderSurfaceDesc TargetDescMTL(const VemroDisplaySurfaceMTL* surface) noexcept
{
    return RenderSurfaceDesc{int32_t(surface->targetWidth), int32_t(surface->targetHeight), 1,
                             surface->msaaSamples, true};
}

RenderSurfaceDesc SystemDescMTL(const VemroDisplaySurfaceMTL* surface) noexcept
{
    return RenderSurfaceDesc{int32_t(surface->systemWidth), int32_t(surface->systemHeight), 1, 1, true};
}
} // namespace

VemroDisplaySurfaceMTL* NewDisplaySurfaceMTL()
{
    return new VemroDisplaySurfaceMTL{};
}

void DeleteDisplaySurfaceMTL(VemroDisplaySurfaceMTL* surface) noexcept
{
    delete surface;
}

bool IsTextureUsageSupportedMTL() noexcept
{
    return s_TextureUsageSupported;
}

void DetectTextureDescriptorUsage() noexcept
{
    SetMultisampleSupported(true);
    s_TextureUsageSupported =
        GetMetalTextureDescriptorClass() != nullptr && mtl::TextureDescriptorClassHasProperty("usage");
}

bool SupportsTextureSampleCount(const mtl::Device& device, uint32_t count) noexcept
{
    if (device.respondsToSupportsTextureSampleCount())
        return device.supportsTextureSampleCount(count);
    return count == 1 || count == 4;
}

void BuildScreenBuffersMTL(VemroDisplaySurfaceMTL* surface)
{
    surface->systemColorTexture.reset();
    surface->colorFormat = SurfaceColorFormatMTL(surface);
    if (mtl::MetalLayer* layer = surface->layer)
    {
        layer->presentsWithTransaction = false;
        layer->drawsAsynchronously = true;
        const float opaqueBlack[4] = {0.f, 0.f, 0.f, 1.f};
        std::copy(opaqueBlack, opaqueBlack + 4, layer->backgroundColor);
        layer->device = surface->device;
        layer->pixelFormat = surface->colorFormat;
        layer->framebufferOnly = false;
        layer->drawableWidth = surface->systemWidth;
        layer->drawableHeight = surface->systemHeight;
    }
}

void ReleaseScreenBuffersMTL(VemroDisplaySurfaceMTL* surface) noexcept
{
    surface->systemColorTexture.reset();
}

void BuildOffscreenTargetMTL(VemroDisplaySurfaceMTL* surface)
{
    ReleaseOffscreenTargetMTL(surface);
    const uint32_t format = SurfaceColorFormatMTL(surface);
    if (surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight ||
        surface->useTextureCache != 0)
    {
        if (surface->useTextureCache != 0)
            surface->textureCache = CreateCVTextureCache();
        if (surface->textureCache != nullptr)
        {
            CVPixelBufferHost* pixels = nullptr;
            CVTextureHost* texture =
                CreateReadableRTFromCVTextureCache(static_cast<CVTextureCacheHost*>(surface->textureCache),
                                                   surface->targetWidth, surface->targetHeight, &pixels);
            surface->cacheTexture = texture;
            surface->cachePixelBuffer = pixels;
            surface->targetColorTexture = GetMetalTextureFromCVTextureCache(texture);
        }
        if (!surface->targetColorTexture)
        {
            mtl::TextureDescriptor descriptor;
            descriptor.textureType = mtl::TextureType2D;
            descriptor.width = surface->targetWidth;
            descriptor.height = surface->targetHeight;
            descriptor.depth = 1;
            descriptor.pixelFormat = format;
            descriptor.arrayLength = 1;
            descriptor.mipmapLevelCount = 1;
            SetUsageMTL(descriptor, mtl::TextureUsageShaderRead | mtl::TextureUsageShaderWrite |
                                        mtl::TextureUsageRenderTarget);
            surface->targetColorTexture = surface->device->newTexture(descriptor);
        }
        surface->targetColorTexture->setLabel("targetColorRT");
    }
    if (surface->msaaSamples > 1)
    {
        mtl::TextureDescriptor descriptor;
        descriptor.textureType = mtl::TextureType2DMultisample;
        descriptor.width = surface->targetWidth;
        descriptor.height = surface->targetHeight;
        descriptor.depth = 1;
        descriptor.pixelFormat = format;
        descriptor.arrayLength = 1;
        descriptor.mipmapLevelCount = 1;
        descriptor.sampleCount = uint32_t(surface->msaaSamples);
        SetUsageMTL(descriptor, mtl::TextureUsageRenderTarget);
        SetUpMultisampleMTL(surface, descriptor);
        surface->targetAAColorTexture = surface->device->newTexture(descriptor);
        surface->targetAAColorTexture->setLabel("targetAAColorRT");
    }
}

void ReleaseOffscreenTargetMTL(VemroDisplaySurfaceMTL* surface) noexcept
{
    surface->targetColorTexture.reset();
    surface->targetAAColorTexture.reset();
    ReleaseCVTexture(static_cast<CVTextureHost*>(surface->cacheTexture));
    ReleaseCVPixelBuffer(static_cast<CVPixelBufferHost*>(surface->cachePixelBuffer));
    ReleaseCVTextureCache(static_cast<CVTextureCacheHost*>(surface->textureCache));
    surface->cacheTexture = nullptr;
    surface->cachePixelBuffer = nullptr;
    surface->textureCache = nullptr;
}

void BuildDepthBufferMTL(VemroDisplaySurfaceMTL* surface)
{
    ReleaseDepthBufferMTL(surface);
    // Made also without depth and stencil: the engine's depth record always has its textures.
    for (uint32_t format : {uint32_t(mtl::PixelFormatDepth32Float), uint32_t(mtl::PixelFormatStencil8)})
    {
        auto descriptor =
            mtl::TextureDescriptor::Texture2D(format, surface->targetWidth, surface->targetHeight, false);
        SetUsageMTL(*descriptor, mtl::TextureUsageRenderTarget);
        SetUpMultisampleMTL(surface, *descriptor);
        (format == mtl::PixelFormatDepth32Float ? surface->depthTexture : surface->stencilTexture) =
            surface->device->newTexture(*descriptor);
    }
}

void ReleaseDepthBufferMTL(VemroDisplaySurfaceMTL* surface) noexcept
{
    surface->depthTexture.reset();
    surface->stencilTexture.reset();
}

void BuildEngineSurfacesMTL(VemroDisplaySurfaceMTL* surface)
{
    const RenderSurfaceDesc target = TargetDescMTL(surface);
    const RenderSurfaceDesc system = SystemDescMTL(surface);
    if (surface->targetAAColorTexture)
        surface->engineColorBuffer = CreateMetalColorSurface(
            surface->engineColorBuffer, surface->targetAAColorTexture, surface->targetColorTexture, target);
    else if (surface->targetColorTexture)
        surface->engineColorBuffer =
            CreateMetalColorSurface(surface->engineColorBuffer, surface->targetColorTexture, nullptr, target);
    else
        // The drawable's texture is attached at each frame's start.
        surface->engineColorBuffer = InitDisplayRenderSurfaceMetal(surface->engineColorBuffer, true, system);
    surface->engineDepthBuffer = CreateMetalDepthSurface(surface->engineDepthBuffer, surface->depthTexture,
                                                         surface->stencilTexture, target);
    surface->systemColorBuffer = InitDisplayRenderSurfaceMetal(surface->systemColorBuffer, true, system);
    surface->systemDepthBuffer = InitDisplayRenderSurfaceMetal(surface->systemDepthBuffer, false, system);
}

void ReleaseEngineSurfacesMTL(VemroDisplaySurfaceMTL* surface) noexcept
{
    for (RenderSurfaceBase** record : {&surface->engineColorBuffer, &surface->systemColorBuffer,
                                       &surface->engineDepthBuffer, &surface->systemDepthBuffer})
    {
        DestroyDisplayRenderSurfaceMetal(*record);
        *record = nullptr;
    }
}

void BeginDisplayFrameMTL(VemroDisplaySurfaceMTL* surface)
{
    surface->drawable.reset();
    surface->drawable = surface->layer != nullptr ? surface->layer->nextDrawable() : nullptr;
    if (!surface->drawable)
        return;
    surface->systemColorTexture = surface->drawable->texture();
    if (!surface->systemColorTexture)
    {
        DisplayDisconnected(surface->engineColorBuffer, surface->engineDepthBuffer);
        return;
    }
    const RenderSurfaceDesc system = SystemDescMTL(surface);
    surface->systemColorBuffer =
        CreateMetalColorSurface(surface->systemColorBuffer, surface->systemColorTexture, nullptr, system);
    if (!surface->targetColorTexture)
    {
        const RenderSurfaceDesc target = TargetDescMTL(surface);
        if (surface->targetAAColorTexture)
            surface->engineColorBuffer =
                CreateMetalColorSurface(surface->engineColorBuffer, surface->targetAAColorTexture,
                                        surface->systemColorTexture, target);
        else
            surface->engineColorBuffer = CreateMetalColorSurface(
                surface->engineColorBuffer, surface->systemColorTexture, nullptr, target);
    }
}

void FinishDisplayFrameMTL(VemroDisplaySurfaceMTL* surface) noexcept
{
    surface->systemColorTexture.reset();
    surface->drawable.reset();
}

void PreparePresentMTL(VemroDisplaySurfaceMTL* surface)
{
    if (surface->targetColorTexture)
        BlitToDisplay(surface->engineColorBuffer, surface->systemColorBuffer, surface->systemDepthBuffer);
    VemroAppController* controller = VemroAppController::Shared();
    RenderPluginDelegate* plugin = controller != nullptr ? controller->renderDelegate() : nullptr;
    if (plugin != nullptr && (plugin->RespondsTo() & kOnFrameResolved) != 0)
        plugin->onFrameResolved();
}

void PresentScreenMTL(VemroDisplaySurfaceMTL* surface)
{
    if (!surface->drawable)
        return;
    if (mtl::CommandBufferPtr buffer = GetCurrentCommandBufferMetal(surface->commandQueue.get()))
        buffer->presentDrawable(surface->drawable);
}
