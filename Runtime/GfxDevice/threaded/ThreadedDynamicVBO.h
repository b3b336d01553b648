#pragma once
// The threaded client's dynamic vertex buffer: chunks live in client memory and their contents
// travel in the command stream to the render thread, which fills a chunk of the real device's
// buffer and draws it. While the client writes nothing (it holds the real device, or runs without
// a render thread and records nothing), every call goes straight to the real device's buffer.
// Used only by the thread that records commands.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/graphics/DynamicVBO.h"

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) noexcept;
    ~ThreadedDynamicVBO() noexcept override = default;

    bool AcquireChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t maxIndices,
                      GfxPrimitiveType topology, DynamicChunkRef* outChunk) noexcept override;
    void CommitChunk(const DynamicChunkRef& chunk, uint32_t actualVertices,
                     uint32_t actualIndices) noexcept override;
    void RenderChunk(const DynamicChunkRef& chunk, uint32_t shaderChannelMask, uint32_t availableChannels,
                     VertexDeclaration* declaration, const ChunkDrawRange* params,
                     int paramCount) noexcept override;

private:
    bool WritesCommands() const noexcept;
    void FreeStaging() noexcept;

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_VertexStaging;
    dynamic_array<uint16_t> m_IndexStaging;
    uint32_t m_MaxVertices = 0; // asked for by the current chunk
    uint32_t m_MaxIndices = 0;
    uint32_t m_LastVertexCount = 0;
    uint32_t m_LastIndexCount = 0;
    uint32_t m_Stride = 0;
    int32_t m_Topology = 0;
    bool m_ChunkValid = false;
};
