#pragma once
// The few Metal back-end services the shell's Metal surfaces call, in the least form they need
// until the Metal back end grows around them: the command buffer of the frame being recorded, the
// texture-descriptor class the back end loaded, the engine records of Metal textures, and the
// blitter that copies a texture registered under an identifier into a destination texture.
//
// Main thread (the frame), except that the texture-identifier map is read under its lock.
#include <cstdint>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"

namespace host
{
class HostClass;
}

// The command buffer of the frame being recorded on the queue (made on first use in a frame; the
// caller gets its own reference). Null without a queue.
mtl::CommandBufferPtr GetCurrentCommandBufferMetal(mtl::CommandQueue* queue);
// Ends the frame's recording: its command buffer is committed and the next frame gets a new one.
void CommitCurrentCommandBufferMetal();

// The system's texture-descriptor class as the back end loaded it; null while Metal is absent.
const host::HostClass* GetMetalTextureDescriptorClass() noexcept;

// The surface flag that makes a depth surface resolve into single-sample textures.
constexpr uint32_t kSurfaceUseResolvedBuffer = 4;

// An engine record of a Metal texture: the core's fields, then the textures it keeps.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    mtl::TexturePtr texture;
    uint32_t surfaceFlags = 0;
    mtl::TexturePtr resolveTexture; // colour: what a multisampled texture resolves into
    mtl::TexturePtr stencilTexture; // depth: its stencil
    int32_t depthFormat = 0;        // depth: 0 none, 1 16-bit, 2 24-bit with stencil
    mtl::TexturePtr resolvedDepthTexture;
    mtl::TexturePtr resolvedStencilTexture;
};

// A new empty record (colour or depth), or null when memory runs out.
RenderSurfaceMetal* MetalCreateRenderSurface(bool isColor) noexcept;
void MetalDestroyRenderSurface(RenderSurfaceMetal* surface) noexcept;

// Copies textures into a kept destination: the pipeline follows the destination's pixel format.
class MetalBlitter
{
public:
    MetalBlitter() = default;
    MetalBlitter(const MetalBlitter&) = delete;
    MetalBlitter& operator=(const MetalBlitter&) = delete;

    // Keeps the destination; the pipeline is made again only for another pixel format.
    void Prepare(const mtl::TexturePtr& destination);
    // Draws the texture registered under the identifier over the whole destination (nearest
    // sampling). Nothing is drawn without a destination or a registered texture.
    void Draw(TextureID texture);

    uint32_t PipelineFormat() const noexcept { return m_PipelineFormat; }
    int PipelinesBuilt() const noexcept { return m_PipelinesBuilt; }

private:
    mtl::TexturePtr m_Destination;
    uint32_t m_PipelineFormat = 0;
    int m_PipelinesBuilt = 0;
};
