#include "Runtime/graphics/DynamicVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/SharedMeshData.h"

namespace
{
constexpr uint32_t kRenderSideTagBit = 0x80000000u;
constexpr uint32_t kNoChunk = 0xFFFFFFFFu;
constexpr int kStackDrawRecords = 62;

// The main side's counters are process-wide: every VBO on the main thread shares the player's frame.
std::atomic<uint32_t> gMainChunkCounter{0};
std::atomic<uint32_t> gMainFrame{0};

bool NeedsQuadExpansion(int32_t topology) noexcept
{
    return topology == kPrimitiveQuads && !GetGraphicsCaps()->hasNativeQuad;
}
} // namespace

uint32_t DynamicVBO::AdvanceMainFrame() noexcept
{
    gMainChunkCounter.store(0, std::memory_order_relaxed);
    return gMainFrame.fetch_add(1, std::memory_order_relaxed);
}

DynamicChunkRef DynamicVBO::IssueChunkRef() noexcept
{
    DynamicChunkRef handle;
    if (m_OwnedByRenderThread)
    {
        handle.chunkId = m_RenderChunkCounter.fetch_add(1, std::memory_order_relaxed);
        handle.frameTag = m_RenderFrame | kRenderSideTagBit;
    }
    else
    {
        handle.chunkId = gMainChunkCounter.fetch_add(1, std::memory_order_relaxed);
        handle.frameTag = gMainFrame.load(std::memory_order_relaxed) & ~kRenderSideTagBit;
    }
    return handle;
}

bool DynamicVBO::IsChunkRefCurrent(const DynamicChunkRef& handle) const noexcept
{
    if (handle.chunkId == kNoChunk)
        return false;
    // The top bit is ignored so that a main-side handle of frame N is current on the render side
    // while that side renders frame N.
    const uint32_t frame = m_OwnedByRenderThread ? m_RenderFrame : gMainFrame.load(std::memory_order_relaxed);
    return (handle.frameTag & ~kRenderSideTagBit) == (frame & ~kRenderSideTagBit);
}

bool DynamicVBO::AcquireChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices,
                              GfxPrimitiveType topology, DynamicChunkRef* handle) noexcept
{
    CompletePendingGeometryJobs();
    if (!IsChunkRefCurrent(*handle))
        *handle = IssueChunkRef();
    handle->vertexPtr = nullptr;
    handle->indexPtr = nullptr;
    DynamicChunkRecord* record = LookupChunkRecord(*handle, true);
    bool ok = record != nullptr;
    if (ok)
    {
        record->stride = stride;
        record->vertexCount = maxVertices;
        record->indexCount = maxIndices;
        record->topology = topology;
        record->indexed = maxIndices != 0;
    }

    uint32_t indexBytes = ok ? 2 * maxIndices : 0;
    if (ok && NeedsQuadExpansion(topology))
    {
        m_QuadIndexScratch.resize_uninitialized(maxIndices);
        handle->indexPtr = m_QuadIndexScratch.data();
        indexBytes = 0;
        ok = maxIndices == 0 || handle->indexPtr != nullptr;
    }
    const uint64_t vertexBytes = uint64_t(stride) * maxVertices;
    if (ok && (vertexBytes > 0xFFFFFFFFu || uint64_t(maxIndices) * 2 > 0xFFFFFFFFu))
        ok = false;
    if (ok && vertexBytes != 0)
    {
        handle->vertexPtr = AllocateVertexSpace(uint32_t(vertexBytes), *handle);
        ok = handle->vertexPtr != nullptr;
    }
    if (ok && indexBytes != 0)
    {
        handle->indexPtr = static_cast<uint16_t*>(AllocateIndexSpace(indexBytes, *handle));
        ok = handle->indexPtr != nullptr;
    }
    if (!ok)
    {
        if (record != nullptr)
        {
            EndChunkWrites(*handle, 0, 0);
            // Nothing was acquired: a commit or draw of this handle has nothing to take.
            record->vertexCount = 0;
            record->indexCount = 0;
        }
        m_QuadIndexScratch.clear_dealloc();
        handle->vertexPtr = nullptr;
        handle->indexPtr = nullptr;
    }
    m_LastChunkOk = ok;
    return ok;
}

void DynamicVBO::CommitChunk(const DynamicChunkRef& handle, uint32_t vertexCount,
                             uint32_t indexCount) noexcept
{
    if (!IsChunkRefCurrent(handle) || !HasChunkRecord(handle))
        return;
    DynamicChunkRecord& record = *LookupChunkRecord(handle, false);
    // A caller that says it wrote more than it asked for would make the draw read past its data.
    record.vertexCount = std::min(vertexCount, record.vertexCount);
    record.indexCount = std::min(indexCount, record.indexCount);
    if (NeedsQuadExpansion(record.topology))
    {
        TriangulateQuadChunk(handle, record);
        m_QuadIndexScratch.clear_dealloc();
    }
    EndChunkWrites(handle, record.vertexCount, record.indexCount);
}

void DynamicVBO::TriangulateQuadChunk(const DynamicChunkRef& handle, DynamicChunkRecord& record) noexcept
{
    const uint32_t n = record.indexed ? record.indexCount : record.vertexCount;
    if (n == 0)
        return;
    if (n >= 4)
    {
        uint16_t* output = static_cast<uint16_t*>(AllocateIndexSpace((n / 4) * 12, handle));
        if (output != nullptr)
            ExpandQuadIndices(output, record.indexed ? m_QuadIndexScratch.data() : nullptr, n);
        else
            record.vertexCount = 0; // no index room: draw nothing rather than unconverted quads
    }
    record.indexCount = (n / 4) * 6;
    record.topology = kPrimitiveTriangles;
    record.indexed = true;
}

void DynamicVBO::RenderChunk(const DynamicChunkRef& handle, uint32_t shaderChannels,
                             uint32_t availableChannels, VertexDeclaration* vertexDeclaration,
                             const ChunkDrawRange* ranges, int rangeCount) noexcept
{
    CompletePendingGeometryJobs();
    if (!IsChunkRefCurrent(handle) || !HasChunkRecord(handle))
        return;
    const DynamicChunkRecord& record = *LookupChunkRecord(handle, false);
    if ((record.indexed && record.indexCount == 0) || record.vertexCount == 0)
        return;
    ChunkDrawRange whole;
    if (ranges == nullptr || rangeCount <= 0)
    {
        whole = ChunkDrawRange{record.stride, 0, record.vertexCount, 0, record.indexCount};
        ranges = &whole;
        rangeCount = 1;
    }
    DrawBuffersRange stackRecords[kStackDrawRecords];
    DrawBuffersRange* records = stackRecords;
    if (rangeCount > kStackDrawRecords)
    {
        records = static_cast<DrawBuffersRange*>(
            MallocInternal(sizeof(DrawBuffersRange) * size_t(rangeCount), 4, kMemTempAlloc,
                           kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (records == nullptr)
            return;
    }
    for (int i = 0; i < rangeCount; ++i)
    {
        DrawBuffersRange& out = records[i];
        out = DrawBuffersRange();
        out.topology = GfxPrimitiveType(record.topology);
        out.vertexCount = ranges[i].vertexCount;
        if (record.indexed)
        {
            out.firstIndexByte = ranges[i].firstIndexByte;
            out.indexCount = ranges[i].indexCount;
            out.baseVertex = ranges[i].firstVertex;
        }
        else
            out.firstVertex = ranges[i].firstVertex;
    }
    SubmitChunkDraw(handle, shaderChannels, availableChannels, vertexDeclaration, records, rangeCount,
                    ranges[0].stride);
    if (records != stackRecords)
        FreeWithLabel(records, kMemTempAlloc);
}

void DynamicVBO::StartFrame(uint32_t frame) noexcept
{
    m_RenderChunkCounter.store(0, std::memory_order_relaxed);
    m_RenderFrame = frame + 1;
}

void ExpandQuadIndices(uint16_t* output, const uint16_t* source, uint32_t n) noexcept
{
    n &= ~3u;
    for (uint32_t k = 0; k < n; k += 4)
    {
        const uint16_t a = source != nullptr ? source[k] : uint16_t(k);
        const uint16_t b = source != nullptr ? source[k + 1] : uint16_t(k + 1);
        const uint16_t c = source != nullptr ? source[k + 2] : uint16_t(k + 2);
        const uint16_t d = source != nullptr ? source[k + 3] : uint16_t(k + 3);
        *output++ = a;
        *output++ = b;
        *output++ = c;
        *output++ = a;
        *output++ = c;
        *output++ = d;
    }
}

void ExpandStripAndQuadSubmeshes(SubMesh* submeshes, size_t submeshCount,
                                 dynamic_array<uint16_t>& indexCopy) noexcept
{
    for (size_t s = 0; s < submeshCount; ++s)
    {
        SubMesh& submesh = submeshes[s];
        const size_t first = submesh.nativeFirstByte / 2;
        const uint32_t count = submesh.nativeIndexCount;
        // A range that leaves the copy (the copy only grows) has nothing to expand.
        if (first > indexCopy.size() || count > indexCopy.size() - first)
            continue;
        const size_t before = indexCopy.size();
        if (submesh.topology == kPrimitiveTriangleStrip && count >= 3)
        {
            indexCopy.resize_uninitialized(before + size_t(3) * (count - 2));
            size_t written = before;
            for (uint32_t l = 0; l + 2 < count; ++l)
            {
                const uint16_t i0 = indexCopy[first + l], i1 = indexCopy[first + l + 1],
                               i2 = indexCopy[first + l + 2];
                if (i0 == i1 || i0 == i2 || i1 == i2)
                    continue;
                indexCopy[written++] = (l & 1) == 0 ? i0 : i1;
                indexCopy[written++] = (l & 1) == 0 ? i1 : i0;
                indexCopy[written++] = i2;
            }
            indexCopy.resize_uninitialized(written);
        }
        else if (submesh.topology == kPrimitiveQuads && count >= 4)
        {
            indexCopy.resize_uninitialized(before + size_t(count / 4) * 6);
            ExpandQuadIndices(indexCopy.data() + before, indexCopy.data() + first, count);
        }
        else
            continue;
        submesh.firstByte = uint32_t(2 * before);
        submesh.indexCount = uint32_t(indexCopy.size() - before);
    }
}
