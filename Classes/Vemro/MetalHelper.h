#pragma once
// The Metal half of a display's surface: the layer's set-up, the off-screen target
// ("targetColorRT"), the multisampled target ("targetAAColorRT"), depth and stencil textures, the
// engine's records of them, and each frame's drawable. The Metal twins of the OpenGL ES surface
// functions; the display connection calls one or the other by the surface's API.
//
// Main thread (the display link's frame and surface re-creation).
#include <cstdint>

#include "Classes/Vemro/GlesHelper.h"
#include "Platform/metal/Metal.h"

struct VemroDisplaySurfaceMTL : VemroDisplaySurfaceBase
{
    mtl::MetalLayer* layer;
    mtl::Device* device;
    mtl::CommandQueuePtr commandQueue;
    mtl::DrawablePtr drawable; // the current frame's; null outside a frame
    mtl::TexturePtr systemColorTexture;
    mtl::TexturePtr targetColorTexture;
    mtl::TexturePtr targetAAColorTexture;
    mtl::TexturePtr depthTexture;
    mtl::TexturePtr stencilTexture;
    uint32_t colorFormat; // 81 with sRGB, else 80
    uint32_t depthFormat;
};

// A zeroed surface of the display connection (the C++ members start empty); freed with
// DeleteDisplaySurfaceMTL.
VemroDisplaySurfaceMTL* NewDisplaySurfaceMTL();
void DeleteDisplaySurfaceMTL(VemroDisplaySurfaceMTL* surface) noexcept;

bool IsTextureUsageSupportedMTL() noexcept;
// Once, when Metal graphics start: multisampling is allowed, and the descriptor class is asked
// whether it has the "usage" property.
void DetectTextureDescriptorUsage() noexcept;
bool SupportsTextureSampleCount(const mtl::Device& device, uint32_t count) noexcept;

void BuildScreenBuffersMTL(VemroDisplaySurfaceMTL* surface);
void ReleaseScreenBuffersMTL(VemroDisplaySurfaceMTL* surface) noexcept;
void BuildOffscreenTargetMTL(VemroDisplaySurfaceMTL* surface);
void ReleaseOffscreenTargetMTL(VemroDisplaySurfaceMTL* surface) noexcept;
void BuildDepthBufferMTL(VemroDisplaySurfaceMTL* surface);
void ReleaseDepthBufferMTL(VemroDisplaySurfaceMTL* surface) noexcept;
void BuildEngineSurfacesMTL(VemroDisplaySurfaceMTL* surface);
void ReleaseEngineSurfacesMTL(VemroDisplaySurfaceMTL* surface) noexcept;
void BeginDisplayFrameMTL(VemroDisplaySurfaceMTL* surface);
void FinishDisplayFrameMTL(VemroDisplaySurfaceMTL* surface) noexcept;
void PreparePresentMTL(VemroDisplaySurfaceMTL* surface);
void PresentScreenMTL(VemroDisplaySurfaceMTL* surface);
