#pragma once
// The device's dynamic vertex and index buffer: per-frame room that immediate drawing, dynamic
// batching and other CPU-built geometry map a chunk of, fill, release and draw. Each back end
// gives its own; this base holds what every one shares: the chunk handles and the frame tag.
//
// A chunk is mapped, filled and released by the thread that owns the device, or filled by jobs
// the owner waits for before it releases the chunk.
#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/containers/dynamic_array.h"

struct SubMesh;

// A mapped piece of the buffer (24 bytes). Valid while its number is not -1 and its tag is the
// buffer's current frame.
struct DynamicVBOChunk
{
    void* vertexPtr = nullptr;
    uint16_t* indexPtr = nullptr;
    int32_t chunkNumber = -1;
    uint32_t frameTag = 0;
};
static_assert(sizeof(DynamicVBOChunk) == 24, "two pointers, the chunk number and the frame tag");

// What part of a released chunk one draw takes.
struct DynamicVBOChunkDrawParams
{
    uint32_t vertexStride = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class DynamicVBO
{
public:
    DynamicVBO() noexcept = default;
    virtual ~DynamicVBO() noexcept = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Maps room for the given counts (16-bit indices); false, with the chunk left invalid, when
    // there is none.
    virtual bool GetChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t maxIndices,
                          GfxPrimitiveType topology, DynamicVBOChunk* outChunk) noexcept = 0;
    // Ends the writes; the counts say how much was written.
    virtual void ReleaseChunk(const DynamicVBOChunk& chunk, uint32_t actualVertices,
                              uint32_t actualIndices) noexcept = 0;
    // Draws a released chunk with the current state; without parameters the whole chunk.
    virtual void DrawChunk(const DynamicVBOChunk& chunk, uint32_t shaderChannelMask,
                           uint32_t availableChannels, VertexDeclaration* declaration,
                           const DynamicVBOChunkDrawParams* params, int paramCount) noexcept = 0;
    // Starts a new frame: storage of the earlier frames may be reused.
    virtual void SetFrame(uint32_t frame) noexcept { m_Frame = frame; }

    uint32_t GetFrame() const noexcept { return m_Frame; }
    bool IsHandleValid(const DynamicVBOChunk& chunk) const noexcept
    {
        return chunk.chunkNumber != -1 && chunk.frameTag == m_Frame;
    }

protected:
    // Fills the handle of a newly mapped chunk: the next process-wide number and this frame.
    void StampChunk(DynamicVBOChunk& chunk) noexcept;

private:
    uint32_t m_Frame = 0;
};

// Returns the dynamic-VBO frame counter and advances it.
uint32_t AdvanceDynamicVBOFrame() noexcept;

// Writes six triangle indices a, b, c, a, c, d per quad; n is cut to a multiple of 4; without a
// source the corners are the vertex numbers themselves.
void ExpandQuadIndices(uint16_t* output, const uint16_t* source, uint32_t n) noexcept;

// Appends triangle lists for strip and quad submeshes to the index copy (which starts as the
// mesh's indices) and points each such submesh's draw range there; the stored range and topology
// stay.
void ExpandStripAndQuadSubmeshes(SubMesh* submeshes, size_t submeshCount,
                                 dynamic_array<uint16_t>& indexCopy) noexcept;
