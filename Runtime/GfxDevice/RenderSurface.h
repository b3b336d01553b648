#pragma once
// Render surfaces: one record per colour or depth target (render textures and the display's back
// buffer). The device allocates each record at the size its back end asks for; this common part
// comes first. Created, bound and destroyed on the thread that owns the device.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

enum RenderSurfaceFlags : uint32_t
{
    kSurfaceCreateFailed = 0x40, // the back end could not create the surface
};

struct RenderSurfaceBase
{
    TextureID textureID; // 0: no texture
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t depth; // depth or slice count; 1 after allocation
    uint32_t flags;
    int32_t dim; // TextureDimension
    uint8_t loadAction;
    uint8_t backendByte;
    bool colorSurface;
    bool backBuffer; // the display's surfaces are never destroyed through DestroyRenderSurface
};
static_assert(sizeof(RenderSurfaceBase) == 32, "seven 32-bit fields and four bytes");

typedef RenderSurfaceBase* RenderSurfaceHandle;

enum
{
    kMaxSupportedRenderTargets = 8,
};

struct RenderTargetSetup
{
    RenderSurfaceBase* color[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1;
    int32_t depthSlice = 0;
    uint32_t flags = 0;
};

// Checks the setup, stores its face, mip and slice in the device and binds it with the back end.
// Binding nothing (with an error) when a colour slot holds a depth surface or is empty, when more
// than eight colour targets are asked for, or when the depth slot holds a colour surface; the
// previous binding then stays. True when the setup was handed to the back end.
bool SetRenderTargets(GfxDevice& device, const RenderTargetSetup& setup) noexcept;

// A new record of the source's kind and size with the source's description under another texture;
// the back end aliases its resources.
RenderSurfaceBase* AliasRenderSurface(GfxDevice& device, TextureID textureID,
                                      const RenderSurfaceBase& source) noexcept;

// Turns a rectangle with a bottom-left origin into one with a top-left origin inside a target of
// the given height, clamped to the target.
RectInt FlipRectVertically(const RectInt& rect, int32_t targetHeight) noexcept;

enum ReloadGfxResourcesFlags : uint32_t
{
    kReleaseRenderTextures = 1,
    kReloadShaders = 2,
    kReloadTextures = 4,
};

// After a lost context: textures re-upload (4), shaders cannot reload (2, an error), render textures
// are released and the back buffer bound (1); in the order 4, 2, 1.
void ReloadGfxResources(uint32_t flags) noexcept;
