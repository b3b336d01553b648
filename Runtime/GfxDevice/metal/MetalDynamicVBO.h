#pragma once
// The Metal device's dynamic vertex buffer: chunk data goes into ranges of the device's shared
// pool (writing never waits on the GPU), and a chunk is drawn by wrapping its ranges in temporary
// buffers for the device's buffer draw. Vertex and index data start on a multiple of the vertex
// stride, so a chunk's first vertex is a whole number of strides into its pool chunk.
//
// Used by the thread that runs the device.
#include <cstdint>

#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/graphics/DynamicVBO.h"

class GfxDevice;

class MetalDynamicVBO : public DynamicVBO
{
public:
    MetalDynamicVBO(GfxDevice& device, MetalScratchBuffer& pool, const MetalFrameCounters& counters) noexcept;
    ~MetalDynamicVBO() noexcept override = default;

    void StartFrame(uint32_t frame) noexcept override;

    struct Record : DynamicChunkRecord
    {
        MetalBufferRange vertexRange;
        MetalBufferRange indexRange;
    };
    // The record of a current handle; null for none.
    const Record* FindRecord(const DynamicChunkRef& handle) const noexcept;

protected:
    DynamicChunkRecord* LookupChunkRecord(const DynamicChunkRef& handle, bool create) noexcept override;
    bool HasChunkRecord(const DynamicChunkRef& handle) const noexcept override;
    void* AllocateVertexSpace(uint32_t size, const DynamicChunkRef& handle) noexcept override;
    void* AllocateIndexSpace(uint32_t size, const DynamicChunkRef& handle) noexcept override;
    void SubmitChunkDraw(const DynamicChunkRef& handle, uint32_t shaderChannels, uint32_t availableChannels,
                         VertexDeclaration* vertexDeclaration, DrawBuffersRange* records, int recordCount,
                         uint32_t stride) noexcept override;

private:
    dynamic_array<Record>& ListOf(const DynamicChunkRef& handle) noexcept;
    const dynamic_array<Record>& ListOf(const DynamicChunkRef& handle) const noexcept;
    void* AllocateInto(MetalBufferRange& range, uint32_t size, uint32_t alignment) noexcept;

    GfxDevice& m_Device;
    MetalScratchBuffer& m_Pool;
    const MetalFrameCounters& m_Counters;
    // By bit 0 of the frame id; the last for handles of the render side.
    dynamic_array<Record> m_Lists[3];
};
