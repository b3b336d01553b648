#include "Runtime/graphics/GenericDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
constexpr uint32_t kRenderSideHandleBit = 0x80000000u;

uint32_t DynamicBufferAllocationSize(uint32_t size) noexcept
{
    uint32_t value = 1;
    while (value < size && value < 0x80000000u)
        value <<= 1;
    return value < size ? size : value;
}
} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, uint32_t bufferMode, uint32_t minVertexBufferSize,
                                     uint32_t minIndexBufferSize, bool ownedByRenderThread) noexcept
    : DynamicVBO(ownedByRenderThread), m_Device(device), m_BufferMode(bufferMode),
      m_MinVertexBufferSize(minVertexBufferSize),
      m_MinIndexBufferSize(minIndexBufferSize), m_Pools{dynamic_array<Record>(kMemGfxDevice),
                                                        dynamic_array<Record>(kMemGfxDevice),
                                                        dynamic_array<Record>(kMemGfxDevice)},
      m_VertexBuffers(kMemGfxDevice), m_IndexBuffers(kMemGfxDevice)
{
}

GenericDynamicVBO::~GenericDynamicVBO() noexcept
{
    ReleaseBuffers();
}

void GenericDynamicVBO::ReleaseBuffers() noexcept
{
    for (GfxBuffer* buffer : m_VertexBuffers)
        m_Device.DeleteBuffer(buffer);
    for (GfxBuffer* buffer : m_IndexBuffers)
        m_Device.DeleteBuffer(buffer);
    m_VertexBuffers.clear_dealloc();
    m_IndexBuffers.clear_dealloc();
    m_VertexCursor = m_IndexCursor = -1;
    m_VertexOffset = m_IndexOffset = 0;
    for (dynamic_array<Record>& pool : m_Pools)
        pool.clear_dealloc();
}

void GenericDynamicVBO::CompletePendingGeometryJobs() noexcept
{
    m_Device.FinishDynamicVBOJobs();
}

dynamic_array<GenericDynamicVBO::Record>& GenericDynamicVBO::PoolOf(const DynamicChunkRef& handle) noexcept
{
    return m_Pools[(handle.frameTag & kRenderSideHandleBit) != 0 ? 2 : (handle.frameTag & 1)];
}

const dynamic_array<GenericDynamicVBO::Record>&
GenericDynamicVBO::PoolOf(const DynamicChunkRef& handle) const noexcept
{
    return m_Pools[(handle.frameTag & kRenderSideHandleBit) != 0 ? 2 : (handle.frameTag & 1)];
}

DynamicChunkRecord* GenericDynamicVBO::LookupChunkRecord(const DynamicChunkRef& handle, bool create) noexcept
{
    dynamic_array<Record>& pool = PoolOf(handle);
    if (create)
    {
        if (pool.size() < size_t(handle.chunkId) + 1)
            pool.resize_initialized(size_t(handle.chunkId) + 1, Record());
        // A reused record must not keep the buffers of the chunk it held before.
        pool[handle.chunkId] = Record();
    }
    return handle.chunkId < pool.size() ? &pool[handle.chunkId] : nullptr;
}

bool GenericDynamicVBO::HasChunkRecord(const DynamicChunkRef& handle) const noexcept
{
    const dynamic_array<Record>& pool = PoolOf(handle);
    return handle.chunkId < pool.size() && pool[handle.chunkId].topology != -1;
}

void* GenericDynamicVBO::AllocateVertexSpace(uint32_t size, const DynamicChunkRef& handle) noexcept
{
    return AllocateSpace(BufferList{m_VertexBuffers, m_VertexCursor, m_VertexOffset, m_MinVertexBufferSize,
                                    kGfxBufferTargetVertex},
                         size, handle, true);
}

void* GenericDynamicVBO::AllocateIndexSpace(uint32_t size, const DynamicChunkRef& handle) noexcept
{
    return AllocateSpace(
        BufferList{m_IndexBuffers, m_IndexCursor, m_IndexOffset, m_MinIndexBufferSize, kGfxBufferTargetIndex},
        size, handle, false);
}

void* GenericDynamicVBO::AllocateSpace(BufferList list, uint32_t size, const DynamicChunkRef& handle,
                                       bool vertex) noexcept
{
    Record& record = PoolOf(handle)[handle.chunkId];
    if (m_BufferMode != 2)
    {
        ++list.cursor;
        list.offset = 0;
    }
    else if (list.cursor == -1)
        list.cursor = 0;
    else
    {
        // Index memory follows the vertex stride too, so one rule serves both lists.
        if (record.stride != 0)
            list.offset = (list.offset + record.stride - 1) / record.stride * record.stride;
        const GfxBuffer* current =
            uint32_t(list.cursor) < list.buffers.size() ? list.buffers[list.cursor] : nullptr;
        if (current == nullptr || uint64_t(list.offset) + size >= current->GetDesc().size)
        {
            ++list.cursor;
            list.offset = 0;
        }
    }
    if (!ProvideBuffer(list.buffers, list.cursor, size > list.minSize ? size : list.minSize, list.target))
        return nullptr;
    GfxBuffer* buffer = list.buffers[list.cursor];
    (vertex ? record.vertexBuffer : record.indexBuffer) = buffer;
    return m_Device.BeginBufferWrite(buffer, list.offset, size);
}

bool GenericDynamicVBO::ProvideBuffer(dynamic_array<GfxBuffer*>& buffers, int32_t i, uint32_t size,
                                      uint32_t target) noexcept
{
    const uint32_t allocation = m_BufferMode == 1 ? size : DynamicBufferAllocationSize(size);
    const GfxBufferDesc desc{allocation, target, m_BufferMode};
    if (uint32_t(i) < buffers.size())
    {
        GfxBuffer*& buffer = buffers[i];
        const uint32_t current = buffer != nullptr ? buffer->GetDesc().size : 0;
        if ((m_BufferMode == 1 && current != size) || current < size)
        {
            m_Device.DeleteBuffer(buffer);
            buffer = m_Device.CreateBuffer(desc, nullptr);
        }
    }
    else
        buffers.push_back(m_Device.CreateBuffer(desc, nullptr));
    GfxBuffer* buffer = buffers[i];
    return buffer != nullptr && buffer->GetDesc().size >= size;
}

void GenericDynamicVBO::EndChunkWrites(const DynamicChunkRef& handle, uint32_t vertexCount,
                                       uint32_t indexCount) noexcept
{
    Record& record = PoolOf(handle)[handle.chunkId];
    record.vertexByteOffset = m_VertexOffset;
    m_VertexOffset += record.stride * vertexCount;
    record.indexByteOffset = m_IndexOffset;
    m_IndexOffset += 2 * indexCount;
    if (record.vertexBuffer != nullptr)
        m_Device.EndBufferWrite(record.vertexBuffer, size_t(record.stride) * vertexCount);
    if (record.indexBuffer != nullptr)
        m_Device.EndBufferWrite(record.indexBuffer, size_t(2) * indexCount);
}

void GenericDynamicVBO::SubmitChunkDraw(const DynamicChunkRef& handle, uint32_t shaderChannels,
                                        uint32_t availableChannels, VertexDeclaration* vertexDeclaration,
                                        DrawBuffersRange* records, int recordCount, uint32_t stride) noexcept
{
    const Record& record = PoolOf(handle)[handle.chunkId];
    for (int i = 0; i < recordCount; ++i)
    {
        DrawBuffersRange& range = records[i];
        if (record.indexBuffer != nullptr)
        {
            range.firstIndexByte += record.indexByteOffset;
            range.baseVertex =
                stride != 0 ? (record.vertexByteOffset + range.baseVertex + stride - 1) / stride : 0;
        }
        else
            range.firstVertex =
                stride != 0 ? (record.vertexByteOffset + range.firstVertex + stride - 1) / stride : 0;
    }
    VertexStreamSource stream{record.vertexBuffer, stride};
    // The pass's own channel mask numbers the attribute locations as its program bound them; a
    // channel the layout lacks is left unbound there rather than shifting the ones after it.
    (void)availableChannels;
    m_Device.DrawBuffers(record.indexBuffer, &stream, 1, records, recordCount, vertexDeclaration,
                         shaderChannels);
}

void GenericDynamicVBO::StartFrame(uint32_t frame) noexcept
{
    DynamicVBO::StartFrame(frame);
    m_Pools[frame & 1].resize_uninitialized(0);
    m_Pools[2].resize_uninitialized(0);
    if (m_VertexCursor != -1)
        m_VertexCursor = 0;
    if (m_IndexCursor != -1)
        m_IndexCursor = 0;
    m_VertexOffset = 0;
    m_IndexOffset = 0;
}

bool GenericDynamicVBO::GetChunkPlacement(const DynamicChunkRef& handle, GfxBuffer*& vertexBuffer,
                                          uint32_t& vertexByteOffset, GfxBuffer*& indexBuffer,
                                          uint32_t& indexByteOffset) const noexcept
{
    if (!HasChunkRecord(handle))
        return false;
    const Record& record = PoolOf(handle)[handle.chunkId];
    vertexBuffer = record.vertexBuffer;
    vertexByteOffset = record.vertexByteOffset;
    indexBuffer = record.indexBuffer;
    indexByteOffset = record.indexByteOffset;
    return true;
}
