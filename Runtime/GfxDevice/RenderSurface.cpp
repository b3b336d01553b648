#include "Runtime/GfxDevice/RenderSurface.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/RenderTexture.h"

namespace
{
// Process-wide identifier counters; the first texture identifier is 11, the first compute buffer 1.
std::atomic<int32_t> gTextureIDCounter{10};
std::atomic<int32_t> gComputeBufferIDCounter{0};

RenderSurfaceHandle CreateRenderSurfaceRecord(GfxDevice& device, bool color, TextureID texture, int width,
                                              int height, int depth, int samples, TextureDimension dimension,
                                              uint32_t flags)
{
    RenderSurfaceBase* surface = device.AllocRenderSurface(color);
    if (surface == nullptr)
        return nullptr;
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->depth = depth;
    surface->samples = samples;
    surface->flags = flags;
    surface->dim = dimension;
    surface->backBuffer = false;
    return surface;
}
} // namespace

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool colorSurface) noexcept
{
    const size_t size = std::max(GetRenderSurfaceStructSize(colorSurface), sizeof(RenderSurfaceBase));
    void* memory = MallocWithLabel(size, kMemGfxDevice, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, size);
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(memory);
    surface->depth = 1;
    surface->colorSurface = colorSurface;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface) noexcept
{
    FreeWithLabel(surface, kMemGfxDevice);
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination,
                                      const RenderSurfaceBase* source) noexcept
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    std::memcpy(destination, source,
                std::max(GetRenderSurfaceStructSize(source->colorSurface), sizeof(RenderSurfaceBase)));
}

RenderSurfaceHandle GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int depth,
                                                        int samples, TextureDimension dimension, int format,
                                                        uint32_t flags) noexcept
{
    RenderSurfaceHandle surface =
        CreateRenderSurfaceRecord(*this, true, texture, width, height, depth, samples, dimension, flags);
    if (surface != nullptr && !CreateColorSurfacePlatform(surface, format))
        surface->flags |= kSurfaceCreateFailed;
    return surface;
}

RenderSurfaceHandle GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int depth,
                                                        int samples, TextureDimension dimension, int format,
                                                        uint32_t flags) noexcept
{
    RenderSurfaceHandle surface =
        CreateRenderSurfaceRecord(*this, false, texture, width, height, depth, samples, dimension, flags);
    if (surface != nullptr && !CreateDepthSurfacePlatform(surface, format))
        surface->flags |= kSurfaceCreateFailed;
    return surface;
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface) noexcept
{
    if (surface == nullptr || surface->backBuffer)
        return;
    // No geometry job may still write into the surface.
    if (IsGfxDevice())
        GetGfxDevice().WaitForPendingJobFences();
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

int GfxDevice::GetActiveRenderTargets(RenderSurfaceHandle* outColor,
                                      RenderSurfaceHandle* outDepth) const noexcept
{
    const int count = GetActiveRenderTargetCount();
    for (int i = 0; i < count && outColor != nullptr; ++i)
        outColor[i] = GetActiveRenderColorSurface(i);
    if (outDepth != nullptr)
        *outDepth = GetActiveRenderDepthSurface();
    return count;
}

int GfxDevice::GetCurrentTargetWidth() const noexcept
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int GfxDevice::GetCurrentTargetHeight() const noexcept
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

bool GfxDevice::IsCurrentTargetBackBuffer() const noexcept
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr && surface->backBuffer;
}

void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept
{
    if (m_BackBufferColorSurface != nullptr && color != nullptr)
    {
        CopyRenderSurfaceDesc(m_BackBufferColorSurface, color);
        m_BackBufferColorSurface->backBuffer = true;
    }
    if (m_BackBufferDepthSurface != nullptr && depth != nullptr)
    {
        CopyRenderSurfaceDesc(m_BackBufferDepthSurface, depth);
        m_BackBufferDepthSurface->backBuffer = true;
    }
}

bool GfxDevice::IsRenderTargetConfigValid(int width, int height) const noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr)
        return false;
    return width <= caps->maxRenderTextureSize && height <= caps->maxRenderTextureSize;
}

TextureID GfxDevice::GenerateTextureID() noexcept
{
    return TextureID(gTextureIDCounter.fetch_add(1) + 1);
}

ComputeBufferID GfxDevice::GenerateComputeBufferID() noexcept
{
    return ComputeBufferID(gComputeBufferIDCounter.fetch_add(1) + 1);
}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension) noexcept
{
    RegisterNativeTextureInRegistry(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture) noexcept
{
    UnregisterNativeTextureFromRegistry(texture);
}

bool SetRenderTargets(GfxDevice& device, const RenderTargetSetup& setup) noexcept
{
    if (setup.colorCount < 0 || setup.colorCount > kMaxSupportedRenderTargets)
    {
        ErrorString("SetRenderTargets: Cannot set more than 8 color render targets");
        return false;
    }
    for (int i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i] == nullptr)
        {
            ErrorString("SetRenderTargets: Cannot set a null color render target");
            return false;
        }
        if (!setup.color[i]->colorSurface)
        {
            ErrorString("SetRenderTargets: Cannot set a depth surface as a color render target");
            return false;
        }
    }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        ErrorString("SetRenderTargets: Cannot set a color surface as a depth render target");
        return false;
    }
    device.SetActiveTargetPlacement(setup.cubemapFace, setup.mipLevel, setup.depthSlice);
    device.SetRenderTargets(setup);
    return true;
}

RenderSurfaceBase* AliasRenderSurface(GfxDevice& device, TextureID textureID,
                                      const RenderSurfaceBase& source) noexcept
{
    RenderSurfaceBase* surface = device.AllocRenderSurface(source.colorSurface);
    if (surface == nullptr)
        return nullptr;
    device.CopyRenderSurfaceDesc(surface, &source);
    surface->textureID = textureID;
    device.AliasRenderSurfacePlatform(surface, source.textureID);
    return surface;
}

RectInt FlipRectVertically(const RectInt& rect, int32_t targetHeight) noexcept
{
    // 64-bit arithmetic: a rectangle far outside the target must clamp, not wrap.
    const int64_t top = int64_t(targetHeight) - rect.y - rect.height;
    const int64_t bottom = int64_t(targetHeight) - rect.y;
    const int64_t y = std::max<int64_t>(0, std::min(top, bottom));
    const int64_t height = std::max<int64_t>(0, std::max(top, bottom) - y);
    RectInt result = rect;
    result.y = int32_t(std::min<int64_t>(y, INT32_MAX));
    result.height = int32_t(std::min<int64_t>(height, INT32_MAX));
    return result;
}

void ReloadGfxResources(uint32_t flags) noexcept
{
    if (flags & kReloadTextures)
        ReloadAllTextures(true, true, 0);
    if (flags & kReloadShaders)
        ErrorString("Cannot reload shaders on this platform");
    if (flags & kReleaseRenderTextures)
        ReleaseAllRenderTextures();
}
