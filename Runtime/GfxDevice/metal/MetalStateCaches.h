#pragma once
// Metal bakes blending, attachment formats and sample count into immutable pipeline objects and
// depth and stencil behaviour into depth-stencil objects, while the engine sets them as separate
// mutable states. These caches turn the current combination into Metal objects once per distinct
// combination; a combination that fails to build is remembered as nil, so it is reported once and
// its draws are skipped. Device thread only.
#include <cstdint>
#include <cstring>
#include <map>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/graphics/VertexChannelLayout.h"

class GpuProgramMetal;

// Engine codes to Metal values. Depth compares are reversed against stencil ones: the device's
// depth runs from 1 at the near plane to 0 at the far plane.
uint32_t MetalBlendFactor(uint32_t code) noexcept;
uint32_t MetalBlendOperation(uint32_t code) noexcept;
uint32_t MetalStencilCompare(uint32_t code) noexcept;
uint32_t MetalDepthCompare(uint32_t code) noexcept;
uint32_t MetalStencilOperation(uint32_t code) noexcept;
uint32_t MetalCullMode(uint32_t code) noexcept;
// A channel's format and dimension (1..4) as a vertex format; Invalid where Metal has none.
uint32_t MetalVertexFormat(uint32_t channelFormat, uint32_t dimension) noexcept;

// The stream a channel the mesh lacks reads from: a constant (1, 1, 1, 1) the draw binds.
constexpr uint32_t kMetalDefaultStream = 4;

class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelLayout& channels) noexcept : layout(channels) {}

    VertexChannelLayout layout;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    VertexDeclarationCacheMetal() noexcept = default;
    ~VertexDeclarationCacheMetal() noexcept override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) noexcept override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) noexcept override;
};

// Zero-filled and compared byte by byte, so build it with Clear() first.
struct MetalPipelineKey
{
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    const VertexChannelLayout* channels; // the declaration's layout

    const DeviceBlendState* blendState;
    uint32_t inputMask;
    uint8_t streamStrides[4];
    uint32_t colorFormats[8];
    uint32_t depthFormat;
    uint32_t stencilFormat;
    int32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t usesDefaultStream;
    int32_t firstVertexBuffer;

    void Clear() noexcept { std::memset(this, 0, sizeof(*this)); }
};

class MetalStateCaches
{
public:
    explicit MetalStateCaches(mtl::Device& device) noexcept : m_Device(device) {}

    // Null for a key without both programs (nothing is cached), or for a cached failure.
    // `colorCount` is the current render-target set's colour count.
    mtl::RenderPipelineState* GetRenderPipeline(const MetalPipelineKey& key, int colorCount);
    // `swapFaces`: the caps ask for the stencil faces to swap when the projection is inverted.
    mtl::DepthStencilState* GetDepthStencil(const DeviceDepthState* depth, const DeviceStencilState* stencil,
                                            bool invertedProjection, bool hasDepth, bool hasStencil,
                                            bool swapFaces);
    mtl::ComputePipelineState* GetComputePipeline(const mtl::FunctionPtr& function);
    // The same, as a reference the caller keeps (null for a failure).
    mtl::ComputePipelineStatePtr RetainComputePipeline(const mtl::FunctionPtr& function);
    // Every entry whose pipeline this is goes (a compute program is destroyed).
    void ForgetComputePipeline(const mtl::ComputePipelineState* pipeline) noexcept;
    size_t ComputePipelineCount() const noexcept { return m_ComputePipelines.size(); }

    // A program going away takes every pipeline built with it along.
    void ForgetProgram(const GpuProgramMetal* program) noexcept;

    size_t RenderPipelineCount() const noexcept { return m_Pipelines.size(); }
    size_t DepthStencilCount() const noexcept { return m_DepthStencil.size(); }

private:
    struct DepthStencilKey
    {
        const DeviceDepthState* depth;
        const DeviceStencilState* stencil;
        uint8_t invertedProjection;
        uint8_t hasDepth;
        uint8_t hasStencil;
    };
    template <class Key>
    struct BytewiseLess
    {
        bool operator()(const Key& a, const Key& b) const noexcept
        {
            return std::memcmp(&a, &b, sizeof(Key)) < 0;
        }
    };

    mtl::RenderPipelineStatePtr CreateRenderPipeline(const MetalPipelineKey& key, int colorCount);
    mtl::DepthStencilStatePtr CreateDepthStencil(const DepthStencilKey& key, bool swapFaces);

    mtl::Device& m_Device;
    std::map<MetalPipelineKey, mtl::RenderPipelineStatePtr, BytewiseLess<MetalPipelineKey>> m_Pipelines;
    std::map<DepthStencilKey, mtl::DepthStencilStatePtr, BytewiseLess<DepthStencilKey>> m_DepthStencil;
    std::map<mtl::Function*, mtl::ComputePipelineStatePtr> m_ComputePipelines;
    std::map<mtl::Function*, mtl::FunctionPtr> m_ComputeFunctions; // keeps the keys' functions alive
};
