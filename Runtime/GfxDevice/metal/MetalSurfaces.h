#pragma once
// The Metal textures behind render surfaces: a colour surface owns its texture and, when
// multisampled, a single-sample resolve texture; a depth surface owns a Depth32Float texture, a
// separate Stencil8 texture for the format with stencil, and resolved single-sample copies when it
// resolves. Run on the thread that runs the device.
#include <cstdint>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/metal/MetalFrameServices.h"

class GfxDeviceMetal;

enum : uint32_t
{
    kMetalSurfaceCreateMipmaps = 2,
    kMetalSurfaceCreateSRGB = 4,
    kMetalSurfaceCreateNoTexture = 0x40,
};

// The colour pixel format of a render texture format (0 for none).
uint32_t MetalRenderTextureFormatToPixelFormat(int format, bool sRGB) noexcept;

// Builds the surface's texture descriptor, creating (and registering under its texture ID) the
// surface texture when it has none.
mtl::TextureDescriptor MetalSurfaceTextureDescriptor(GfxDeviceMetal& device, RenderSurfaceMetal& surface,
                                                     uint32_t pixelFormat);
// A single-sample 2D texture from a copy of the descriptor, labelled after the surface texture.
mtl::TexturePtr MetalCreateResolveTexture(mtl::Device& device, const RenderSurfaceMetal& surface,
                                          const mtl::TextureDescriptor& descriptor);
// The resolved depth and stencil textures of a depth surface that resolves.
void MetalCreateResolvedBuffers(GfxDeviceMetal& device, RenderSurfaceMetal& surface, int depthFormat);

uint32_t MetalSurfaceColorPixelFormat(const RenderSurfaceMetal& surface) noexcept;
uint32_t MetalSurfaceStencilPixelFormat(const RenderSurfaceMetal& surface) noexcept;
bool MetalSurfaceHasNoTexture(const RenderSurfaceBase& surface) noexcept;
