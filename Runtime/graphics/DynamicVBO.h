#pragma once
// The device's dynamic vertex and index buffer: per-frame room that immediate drawing, dynamic
// batching and other CPU-built geometry acquire a chunk of, fill, commit and render once per pass.
// This base carries the whole chunk protocol (handles and their frames, quad conversion, draw
// ranges); each back end supplies the memory, the chunk records and the final draw.
//
// Handles are issued from any thread of one side (atomic counters). A VBO with its records is used
// by one thread at a time: the main thread on a direct device, the render thread on a threaded one.
// Handles die at the next StartFrame of their side.
#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/containers/dynamic_array.h"

struct SubMesh;

// A caller's reference to one chunk (24 bytes); start from the default value before the first
// AcquireChunk.
struct DynamicChunkRef
{
    void* vertexPtr = nullptr;
    uint16_t* indexPtr = nullptr;
    uint32_t chunkId = 0xFFFFFFFFu; // index of the record in its pool; all bits set = none
    uint32_t frameTag = 0;          // frame of issue; top bit set when issued on the render side
};
static_assert(sizeof(DynamicChunkRef) == 24, "two pointers, the chunk id and the frame tag");

// What part of a committed chunk one draw takes; only the first range's stride counts.
struct ChunkDrawRange
{
    uint32_t stride = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndexByte = 0; // inside the chunk's index data
    uint32_t indexCount = 0;
};
static_assert(sizeof(ChunkDrawRange) == 20, "five 32-bit fields");

// The VBO's record of one chunk. Counts are the maxima after AcquireChunk and what was written
// after CommitChunk.
struct DynamicChunkRecord
{
    bool indexed = false;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t topology = -1; // GfxPrimitiveType; -1 while the record holds no chunk
};

class DynamicVBO
{
public:
    explicit DynamicVBO(bool ownedByRenderThread = false) noexcept
        : m_OwnedByRenderThread(ownedByRenderThread)
    {
    }
    virtual ~DynamicVBO() noexcept = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Maps room for the given counts (16-bit indices; 0 indices = a non-indexed chunk); false, with
    // both pointers null, when any memory request fails.
    virtual bool AcquireChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices,
                              GfxPrimitiveType topology, DynamicChunkRef* handle) noexcept;
    // Ends the writes with the counts written; counts above what was acquired are cut to it.
    virtual void CommitChunk(const DynamicChunkRef& handle, uint32_t vertexCount,
                             uint32_t indexCount) noexcept;
    // Draws a committed chunk with the current pass; without ranges the whole chunk.
    virtual void RenderChunk(const DynamicChunkRef& handle, uint32_t shaderChannels,
                             uint32_t availableChannels, VertexDeclaration* vertexDeclaration,
                             const ChunkDrawRange* ranges, int rangeCount) noexcept;
    // Starts the render side's next frame; the handles of the ended frame die.
    virtual void StartFrame(uint32_t frame) noexcept;

    // Main-side frame change at the end of a rendered frame: returns the frame that ended.
    static uint32_t AdvanceMainFrame() noexcept;

    DynamicChunkRef IssueChunkRef() noexcept;
    bool IsChunkRefCurrent(const DynamicChunkRef& handle) const noexcept;

    bool IsOwnedByRenderThread() const noexcept { return m_OwnedByRenderThread; }
    // A device whose VBO moves to or from its render thread says so before the next chunk.
    void SetOwnedByRenderThread(bool owned) noexcept { m_OwnedByRenderThread = owned; }
    bool LastChunkOk() const noexcept { return m_LastChunkOk; }
    uint32_t GetRenderFrame() const noexcept { return m_RenderFrame; }

protected:
    // The hooks of the shared protocol. A VBO that replaces the protocol itself (one that records
    // commands for another thread) leaves them as they are: without records every chunk fails.
    // Finishes a geometry-job chunk of the device still pending, so its memory is not reused under it.
    virtual void CompletePendingGeometryJobs() noexcept {}
    // With create, the record is made (pools grow) and its back-end fields reset.
    virtual DynamicChunkRecord* LookupChunkRecord(const DynamicChunkRef&, bool) noexcept { return nullptr; }
    virtual void* AllocateVertexSpace(uint32_t, const DynamicChunkRef&) noexcept { return nullptr; }
    virtual void* AllocateIndexSpace(uint32_t, const DynamicChunkRef&) noexcept { return nullptr; }
    virtual void EndChunkWrites(const DynamicChunkRef&, uint32_t, uint32_t) noexcept {}
    virtual void SubmitChunkDraw(const DynamicChunkRef&, uint32_t, uint32_t, VertexDeclaration*,
                                 DrawBuffersRange*, int, uint32_t) noexcept
    {
    }
    // Whether the handle names a record that an AcquireChunk of this frame made (bounds included).
    virtual bool HasChunkRecord(const DynamicChunkRef&) const noexcept { return false; }

private:
    void TriangulateQuadChunk(const DynamicChunkRef& handle, DynamicChunkRecord& record) noexcept;

    bool m_OwnedByRenderThread;
    bool m_LastChunkOk = false;
    std::atomic<uint32_t> m_RenderChunkCounter{0};
    uint32_t m_RenderFrame = 0;
    // Quads without native support: indices are written here and expanded at commit.
    dynamic_array<uint16_t> m_QuadIndexScratch{kMemDynamicGeometry};
};

// Writes six triangle indices a, b, c, a, c, d per quad; n is cut to a multiple of 4; without a
// source the corners are the vertex numbers themselves.
void ExpandQuadIndices(uint16_t* output, const uint16_t* source, uint32_t n) noexcept;

// Appends triangle lists for strip and quad submeshes to the index copy (which starts as the
// mesh's indices) and points each such submesh's draw range there; the stored range and topology
// stay.
void ExpandStripAndQuadSubmeshes(SubMesh* submeshes, size_t submeshCount,
                                 dynamic_array<uint16_t>& indexCopy) noexcept;
