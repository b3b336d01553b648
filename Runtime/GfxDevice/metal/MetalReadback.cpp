// Pixels out of rendered targets on Metal: screenshots of the back buffer, read-back of the current
// target into an image, and grabs of the current target into a render texture. Textures live where
// the CPU can read them, so a read-back ends the open pass, hands the command buffer to the GPU,
// waits for it and lets the frame go on with a new command buffer; the pass that follows loads
// what was drawn. A grab between textures of one pixel format stays on the GPU.
#include <algorithm>
#include <new>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
RenderSurfaceMetal* MetalSurfaceOf(RenderSurfaceBase* surface) noexcept
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

const mtl::TexturePtr& ReadableTexture(const RenderSurfaceMetal& surface) noexcept
{
    return surface.resolveTexture ? surface.resolveTexture : surface.texture;
}

// The formats a grab converts into: the read-back format of the destination's pixel format. Other
// pixel formats have no conversion and their destinations are left alone (0).
int32_t GrabConversionFormat(uint32_t pixelFormat) noexcept
{
    switch (pixelFormat)
    {
    case 70:
    case 71:
    case 80:
    case 81:
    case 115:
    case 125:
        return MetalReadbackFormat(pixelFormat);
    default:
        return 0;
    }
}
} // namespace

namespace
{
// The next pass keeps what was drawn: the current colour target 0 and depth target load.
void KeepContentsOf(const RenderTargetSetup& targets) noexcept
{
    if (targets.colorCount > 0 && targets.color[0] != nullptr)
        targets.color[0]->loadAction = 0;
    if (targets.depth != nullptr)
        targets.depth->loadAction = 0;
}
} // namespace

ImageView GfxDeviceMetal::ReadbackSurface(RenderSurfaceBase* base, int x, int y, int width,
                                          int height) noexcept
{
    KeepContentsOf(m_Targets);
    RenderSurfaceMetal* surface = MetalSurfaceOf(base);
    if (m_CommandState.RenderEncoder())
    {
        m_CommandState.EndRender();
        m_PassOpen = false;
    }
    m_CommandState.Commit(true);
    if (surface == nullptr || width <= 0 || height <= 0)
        return ImageView();
    const mtl::TexturePtr& texture = ReadableTexture(*surface);
    if (!texture)
        return ImageView();
    // Textures keep their top row first; rendering into the back buffer counts rows from the bottom.
    if (!GetInvertProjectionMatrix())
        y = surface->height - y - height;
    const int32_t format = MetalReadbackFormat(texture->pixelFormat());
    const int32_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    auto* pixels = new (std::nothrow) uint8_t[size_t(rowBytes) * size_t(height)]();
    if (pixels == nullptr)
        return ImageView();
    // Outside the texture nothing is read (a negative start would wrap around).
    const uint32_t left = uint32_t(std::max(x, 0));
    const uint32_t top = uint32_t(std::max(y, 0));
    const int32_t skipX = int32_t(left) - x;
    const int32_t skipY = int32_t(top) - y;
    if (skipX < width && skipY < height)
    {
        uint8_t* start = pixels + size_t(skipY) * size_t(rowBytes) + size_t(skipX) * size_t(rowBytes / width);
        const uint32_t slice = texture->textureType() == mtl::TextureTypeCube && m_Targets.cubemapFace != -1
                                   ? uint32_t(std::clamp(m_Targets.cubemapFace, 0, 5))
                                   : 0u;
        texture->getBytes(start, size_t(rowBytes), left, top, uint32_t(width - skipX),
                          uint32_t(height - skipY), 0, slice);
    }
    return ImageView(width, height, rowBytes, format, pixels);
}

bool GfxDeviceMetal::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) noexcept
{
    if (rgba32 != nullptr && width > 0 && height > 0)
    {
        const ImageView destination(width, height, width * 4, kTexFormatRGBA32, rgba32);
        const ImageView read = ReadbackSurface(GetBackBufferColorSurface(), left, bottom, width, height);
        if (read.GetImageData() != nullptr)
        {
            read.FlipImageY();
            destination.BlitImage(read);
        }
        delete[] read.GetImageData();
    }
    OpenCommandBuffer();
    return true;
}

bool GfxDeviceMetal::ReadbackImage(const ImageView& image, int left, int bottom, int width, int height,
                                   int destX, int destY) noexcept
{
    KeepContentsOf(m_Targets);
    // Only what fits the image from the destination position is written.
    width = std::min(width, image.GetWidth() - destX);
    height = std::min(height, image.GetHeight() - destY);
    if (image.GetImageData() != nullptr && destX >= 0 && destY >= 0 && width > 0 && height > 0)
    {
        uint8_t* start = image.GetImageData() + ptrdiff_t(image.GetRowBytes()) * destY +
                         GetRowBytesFromWidthAndFormat(destX, image.GetFormat());
        const ImageView destination(width, height, image.GetRowBytes(), image.GetFormat(), start);
        const ImageView read = ReadbackSurface(GetActiveRenderColorSurface(0), left, bottom, width, height);
        if (read.GetImageData() != nullptr)
        {
            read.FlipImageY();
            destination.BlitImage(read);
        }
        delete[] read.GetImageData();
    }
    OpenCommandBuffer();
    m_PassOpen = false;
    InvalidateState();
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y,
                                           int width, int height) noexcept
{
    EnsureRenderPass();
    if (!m_CommandState.RenderEncoder())
        return;
    RenderSurfaceMetal* current = MetalSurfaceOf(GetActiveRenderColorSurface(0));
    RenderSurfaceMetal* target = MetalSurfaceOf(color);
    if (current == nullptr || target == nullptr || !ReadableTexture(*current) || !target->texture ||
        width <= 0 || height <= 0)
        return;
    const mtl::TexturePtr source = ReadableTexture(*current);
    const mtl::TexturePtr destination = target->texture;
    KeepContentsOf(m_Targets);
    if (source->pixelFormat() == destination->pixelFormat())
    {
        m_CommandState.EndRender();
        if (mtl::BlitCommandEncoderPtr blit = m_CommandState.CommandBuffer()->blitCommandEncoder())
        {
            const int top = int(source->height()) - y - height;
            if (x >= 0 && top >= 0)
                blit->copyFromTexture(source, 0, 0, uint32_t(x), uint32_t(top),
                                      mtl::Size{uint32_t(width), uint32_t(height), 1}, destination, 0, 0, 0,
                                      0);
            blit->endEncoding();
        }
    }
    else
    {
        const ImageView read = ReadbackSurface(current, x, y, width, height);
        const int32_t format = GrabConversionFormat(destination->pixelFormat());
        if (read.GetImageData() != nullptr && format != 0)
        {
            Image converted(width, height, format);
            if (converted.GetImageData() != nullptr)
            {
                converted.BlitImage(read);
                destination->replaceRegion(0, 0, 0, uint32_t(width), uint32_t(height), 0, 0,
                                           converted.GetImageData(), size_t(converted.GetRowBytes()));
            }
        }
        delete[] read.GetImageData();
        OpenCommandBuffer();
    }
    m_PassOpen = false;
    InvalidateState();
}
