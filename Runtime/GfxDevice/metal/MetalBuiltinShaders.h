#pragma once
// The Metal device's own two shaders: a clear that draws a coloured quad when the core clears in the
// middle of a render pass, and a blit that copies a texture into a render target by drawing, for
// copies between formats a blit encoder cannot convert. Also the description of a texture copy.
// Device thread only.
#include <cstdint>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"

class GfxDeviceMetal;
class GpuProgramMetal;

extern const char* const kMetalClearShaderName; // "Hidden/InternalClearMetal"

// The clear's programs and parameter sets: made on the first clear inside a pass, kept with the
// device.
struct MetalClearShader
{
    MetalClearShader();
    ~MetalClearShader();
    MetalClearShader(const MetalClearShader&) = delete;
    MetalClearShader& operator=(const MetalClearShader&) = delete;

    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    GpuProgramParameters vertexParameters;
    GpuProgramParameters fragmentParameters;
};

// A shader blit into one destination at a time; the pipeline follows the destination's pixel format.
class MetalBlitShader
{
public:
    // Keeps the destination and makes the functions, quad and pipeline as needed; true when the
    // vertex function exists.
    bool Prepare(const mtl::TexturePtr& destination);
    // Draws the source's slice and level over the destination's slice and level, in an encoder of its
    // own on the device's command buffer (an open render encoder is ended first).
    void Blit(GfxDeviceMetal& device, const mtl::TexturePtr& source, uint32_t sourceSlice,
              uint32_t sourceLevel, uint32_t destinationSlice, uint32_t destinationLevel);

    const mtl::RenderPipelineStatePtr& Pipeline() const noexcept { return m_Pipeline; }
    const mtl::BufferPtr& QuadBuffer() const noexcept { return m_Quad; }
    const mtl::BufferPtr& IndexBuffer() const noexcept { return m_Indices; }

private:
    mtl::FunctionPtr m_VertexFunction;
    mtl::FunctionPtr m_FragmentFunction;
    mtl::BufferPtr m_Quad;
    mtl::BufferPtr m_Indices;
    mtl::VertexDescriptor m_VertexDescriptor;
    mtl::TexturePtr m_Destination;
    mtl::RenderPipelineStatePtr m_Pipeline;
    uint32_t m_PipelineFormat = 0;
    bool m_PipelineTried = false;
    bool m_Initialized = false;
};

// The one blit the texture copies share, made on first use and gone at exit.
MetalBlitShader& MetalProcessBlitShader();

// Source and destination of a texture copy; with `forceView`, or when the destination's format needs
// it, the destination becomes a view in the source's format so the blit encoder can copy.
struct MetalTextureCopyPair
{
    mtl::TexturePtr source;
    mtl::TexturePtr destination;
    uint32_t sliceCount = 0;
    uint32_t mipCount = 0;
    uint32_t minimumSize = 1;
    bool directCopy = false;
    bool valid = false;

    void Prepare(const MetalTextureTable& textures, TextureID sourceID, TextureID destinationID,
                 bool forceView);
};

// The side of the smallest block of a pixel format (1 for formats without blocks).
uint32_t MetalPixelFormatMinimumSize(uint32_t pixelFormat) noexcept;
