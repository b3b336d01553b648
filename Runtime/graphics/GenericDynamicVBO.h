#pragma once
// The dynamic VBO of devices whose memory is GfxBuffer objects: it keeps lists of vertex and index
// buffers that it creates, maps and reuses frame after frame, and draws chunks with the device's
// DrawBuffers. Mode 2 packs many chunks into large buffers (written unsynchronised, one offset
// after the other); mode 1 gives every chunk its own buffer of exactly its size.
//
// Used by the thread that owns the device (the render thread on a threaded device).
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/graphics/DynamicVBO.h"

class GfxDevice;
class GfxBuffer;

class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, uint32_t bufferMode, uint32_t minVertexBufferSize,
                      uint32_t minIndexBufferSize, bool ownedByRenderThread = false) noexcept;
    ~GenericDynamicVBO() noexcept override;

    void StartFrame(uint32_t frame) noexcept override;
    // Deletes every buffer through the device now; a device does so before it can no longer.
    void ReleaseBuffers() noexcept;

    // The buffers as they stand, for the device's statistics and checks.
    const dynamic_array<GfxBuffer*>& GetVertexBuffers() const noexcept { return m_VertexBuffers; }
    const dynamic_array<GfxBuffer*>& GetIndexBuffers() const noexcept { return m_IndexBuffers; }
    // Where a committed chunk's data begins in its buffers; false for a handle without a record.
    bool GetChunkPlacement(const DynamicChunkRef& handle, GfxBuffer*& vertexBuffer,
                           uint32_t& vertexByteOffset, GfxBuffer*& indexBuffer,
                           uint32_t& indexByteOffset) const noexcept;

protected:
    void CompletePendingGeometryJobs() noexcept override;
    DynamicChunkRecord* LookupChunkRecord(const DynamicChunkRef& handle, bool create) noexcept override;
    bool HasChunkRecord(const DynamicChunkRef& handle) const noexcept override;
    void* AllocateVertexSpace(uint32_t size, const DynamicChunkRef& handle) noexcept override;
    void* AllocateIndexSpace(uint32_t size, const DynamicChunkRef& handle) noexcept override;
    void EndChunkWrites(const DynamicChunkRef& handle, uint32_t vertexCount,
                        uint32_t indexCount) noexcept override;
    void SubmitChunkDraw(const DynamicChunkRef& handle, uint32_t shaderChannels, uint32_t availableChannels,
                         VertexDeclaration* vertexDeclaration, DrawBuffersRange* records, int recordCount,
                         uint32_t stride) noexcept override;

private:
    struct Record : DynamicChunkRecord
    {
        GfxBuffer* vertexBuffer = nullptr;
        GfxBuffer* indexBuffer = nullptr;
        uint32_t vertexByteOffset = 0;
        uint32_t indexByteOffset = 0;
    };
    // One list of buffers with its cursor and write offset.
    struct BufferList
    {
        dynamic_array<GfxBuffer*>& buffers;
        int32_t& cursor;
        uint32_t& offset;
        uint32_t minSize;
        uint32_t target;
    };

    dynamic_array<Record>& PoolOf(const DynamicChunkRef& handle) noexcept;
    const dynamic_array<Record>& PoolOf(const DynamicChunkRef& handle) const noexcept;
    void* AllocateSpace(BufferList list, uint32_t size, const DynamicChunkRef& handle, bool vertex) noexcept;
    bool ProvideBuffer(dynamic_array<GfxBuffer*>& buffers, int32_t i, uint32_t size,
                       uint32_t target) noexcept;

    GfxDevice& m_Device;
    uint32_t m_BufferMode;
    uint32_t m_MinVertexBufferSize;
    uint32_t m_MinIndexBufferSize;
    dynamic_array<Record> m_Pools[3]; // by frame parity; 2 for handles of the render side
    dynamic_array<GfxBuffer*> m_VertexBuffers;
    dynamic_array<GfxBuffer*> m_IndexBuffers;
    int32_t m_VertexCursor = -1;
    int32_t m_IndexCursor = -1;
    uint32_t m_VertexOffset = 0;
    uint32_t m_IndexOffset = 0;
};
