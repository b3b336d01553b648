#include "Runtime/GfxDevice/metal/MetalFrameServices.h"

#include <new>

#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalFramework.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace
{
mtl::CommandBufferPtr s_FrameCommandBuffer;
mtl::CommandQueue* s_FrameQueue = nullptr;
} // namespace

mtl::CommandBufferPtr GetCurrentCommandBufferMetal(mtl::CommandQueue* queue)
{
    // With a Metal device running, its command buffer is the frame's.
    if (const MetalCommandState* state = GetMetalDeviceCommandState())
        return state->CommandBuffer();
    if (queue == nullptr)
        return nullptr;
    if (!s_FrameCommandBuffer || s_FrameQueue != queue)
    {
        s_FrameCommandBuffer = queue->commandBuffer();
        s_FrameQueue = queue;
    }
    return s_FrameCommandBuffer;
}

void CommitCurrentCommandBufferMetal()
{
    if (s_FrameCommandBuffer)
        s_FrameCommandBuffer->commit();
    s_FrameCommandBuffer.reset();
    s_FrameQueue = nullptr;
}

const host::HostClass* GetMetalTextureDescriptorClass() noexcept
{
    return host::ClassFromName("MTLTextureDescriptor");
}

RenderSurfaceMetal* MetalCreateRenderSurface(bool isColor) noexcept
{
    void* memory = MallocWithLabel(sizeof(RenderSurfaceMetal), kMemGfxDevice, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    RenderSurfaceMetal* surface = new (memory) RenderSurfaceMetal();
    surface->depth = 1;
    surface->colorSurface = isColor;
    return surface;
}

void MetalDestroyRenderSurface(RenderSurfaceMetal* surface) noexcept
{
    if (surface == nullptr)
        return;
    surface->~RenderSurfaceMetal();
    FreeWithLabel(surface, kMemGfxDevice);
}

void MetalBlitter::Prepare(const mtl::TexturePtr& destination)
{
    m_Destination = destination;
    if (destination && destination->pixelFormat() != m_PipelineFormat)
    {
        m_PipelineFormat = destination->pixelFormat();
        ++m_PipelinesBuilt;
    }
}

void MetalBlitter::Draw(TextureID texture)
{
    if (!m_Destination)
        return;
    // The map holds the texture object itself; the lookup takes the map's lock.
    const auto* source = reinterpret_cast<const mtl::Texture*>(LookupNativeTexture(texture));
    if (source == nullptr)
        return;
    const uint32_t bytes = mtl::BytesPerPixel(m_Destination->pixelFormat());
    if (bytes == 0 || mtl::BytesPerPixel(source->pixelFormat()) != bytes)
        return;
    std::vector<uint8_t>& to = m_Destination->bytes();
    const std::vector<uint8_t>& from = source->bytes();
    const uint32_t width = m_Destination->width();
    const uint32_t height = m_Destination->height();
    for (uint32_t y = 0; y < height; ++y)
    {
        const uint32_t sy = uint32_t(uint64_t(y) * source->height() / height);
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t sx = uint32_t(uint64_t(x) * source->width() / width);
            for (uint32_t b = 0; b < bytes; ++b)
                to[(size_t(y) * width + x) * bytes + b] =
                    from[(size_t(sy) * source->width() + sx) * bytes + b];
        }
    }
}
