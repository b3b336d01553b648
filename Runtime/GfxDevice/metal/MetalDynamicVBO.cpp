#include "Runtime/GfxDevice/metal/MetalDynamicVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/graphics/VertexFormat.h"

namespace
{
constexpr uint32_t kRenderSideHandleBit = 0x80000000u;
constexpr size_t kReservedRecords = 64;
constexpr int kStreamSlots = 4;

uint32_t VerticesIn(uint32_t bytes, uint32_t stride) noexcept
{
    return stride != 0 ? (bytes + stride - 1) / stride : 0;
}
} // namespace

MetalDynamicVBO::MetalDynamicVBO(GfxDevice& device, MetalScratchBuffer& pool,
                                 const MetalFrameCounters& counters) noexcept
    // Handles take their frame from StartFrame, as the device core calls it for this VBO.
    : DynamicVBO(true), m_Device(device), m_Pool(pool),
      m_Counters(counters), m_Lists{dynamic_array<Record>(kMemRenderer), dynamic_array<Record>(kMemRenderer),
                                    dynamic_array<Record>(kMemRenderer)}
{
    for (dynamic_array<Record>& list : m_Lists)
        list.reserve(kReservedRecords);
}

dynamic_array<MetalDynamicVBO::Record>& MetalDynamicVBO::ListOf(const DynamicChunkRef& handle) noexcept
{
    return m_Lists[(handle.frameTag & kRenderSideHandleBit) != 0 ? 2 : (handle.frameTag & 1)];
}

const dynamic_array<MetalDynamicVBO::Record>&
MetalDynamicVBO::ListOf(const DynamicChunkRef& handle) const noexcept
{
    return m_Lists[(handle.frameTag & kRenderSideHandleBit) != 0 ? 2 : (handle.frameTag & 1)];
}

DynamicChunkRecord* MetalDynamicVBO::LookupChunkRecord(const DynamicChunkRef& handle, bool create) noexcept
{
    dynamic_array<Record>& list = ListOf(handle);
    if (create)
    {
        if (list.size() < size_t(handle.chunkId) + 1)
            list.resize_initialized(size_t(handle.chunkId) + 1, Record());
        // A reused record must not keep the ranges of the chunk it held before.
        list[handle.chunkId] = Record();
    }
    return handle.chunkId < list.size() ? &list[handle.chunkId] : nullptr;
}

bool MetalDynamicVBO::HasChunkRecord(const DynamicChunkRef& handle) const noexcept
{
    return FindRecord(handle) != nullptr;
}

const MetalDynamicVBO::Record* MetalDynamicVBO::FindRecord(const DynamicChunkRef& handle) const noexcept
{
    const dynamic_array<Record>& list = ListOf(handle);
    return handle.chunkId < list.size() && list[handle.chunkId].topology != -1 ? &list[handle.chunkId]
                                                                               : nullptr;
}

void* MetalDynamicVBO::AllocateInto(MetalBufferRange& range, uint32_t size, uint32_t alignment) noexcept
{
    MetalBufferRange fresh;
    if (m_Pool.Allocate(size, &fresh, alignment) == nullptr)
        return nullptr;
    range = std::move(fresh);
    return range.contents + range.offset;
}

void* MetalDynamicVBO::AllocateVertexSpace(uint32_t size, const DynamicChunkRef& handle) noexcept
{
    Record& record = ListOf(handle)[handle.chunkId];
    return AllocateInto(record.vertexRange, size, record.stride);
}

void* MetalDynamicVBO::AllocateIndexSpace(uint32_t size, const DynamicChunkRef& handle) noexcept
{
    // Aligned to the vertex stride too: one alignment rule for both halves of a chunk.
    Record& record = ListOf(handle)[handle.chunkId];
    return AllocateInto(record.indexRange, size, record.stride);
}

void MetalDynamicVBO::SubmitChunkDraw(const DynamicChunkRef& handle, uint32_t shaderChannels,
                                      uint32_t availableChannels, VertexDeclaration* vertexDeclaration,
                                      DrawBuffersRange* records, int recordCount, uint32_t stride) noexcept
{
    const Record* record = FindRecord(handle);
    if (record == nullptr)
        return;
    GfxBufferDesc desc;
    desc.size = record->vertexRange.buffer ? record->vertexRange.size : 0;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = 1;
    desc.options = 1;
    // The chunk's place reaches the draw as its first or base vertex and index byte offset, so the
    // wrappers start at the pool chunk's start.
    MetalBufferRange vertexRange = record->vertexRange;
    MetalBufferRange indexRange = record->indexRange;
    vertexRange.offset = 0;
    indexRange.offset = 0;
    BufferMetal vertices(m_Counters, desc, vertexRange);
    BufferMetal indices(m_Counters, desc, indexRange);
    const bool indexed = bool(record->indexRange.buffer);

    VertexStreamSource streams[kStreamSlots];
    streams[0] = VertexStreamSource{record->vertexRange.buffer ? &vertices : nullptr, stride};
    int streamCount = 1;

    // A range's own base or first vertex counts from the chunk's first vertex.
    const uint32_t chunkFirstVertex = VerticesIn(record->vertexRange.offset, stride);
    uint32_t drawVertices = 0;
    for (int i = 0; i < recordCount; ++i)
    {
        DrawBuffersRange& range = records[i];
        if (indexed)
        {
            range.firstIndexByte += record->indexRange.offset;
            range.baseVertex += chunkFirstVertex;
        }
        else
            range.firstVertex += chunkFirstVertex;
        drawVertices = std::max(drawVertices, range.baseVertex + range.firstVertex + range.vertexCount);
    }
    streamCount = AddDefaultVertexStreams(m_Device, streams, streamCount, drawVertices, shaderChannels,
                                          availableChannels);
    m_Device.DrawBuffers(indexed ? &indices : nullptr, streams, streamCount, records, recordCount,
                         vertexDeclaration, shaderChannels);
}

void MetalDynamicVBO::StartFrame(uint32_t frame) noexcept
{
    DynamicVBO::StartFrame(frame);
    // Dropping the records lets their pool chunks go once the GPU finished them.
    m_Lists[frame & 1].clear();
    m_Lists[2].clear();
}
