#include "Runtime/GfxDevice/metal/MetalConstantBuffers.h"

#include <cstring>
#include <utility>

#include "Runtime/core/log/LogAssert.h"

namespace
{
uint32_t RoundUp(uint32_t value, uint32_t multiple) noexcept
{
    return (value + multiple - 1) / multiple * multiple;
}
} // namespace

MetalConstantBufferPool::MetalConstantBufferPool(MetalScratchBuffer& scratch) : m_Scratch(scratch)
{
    ClearLayout(m_Layout);
    ClearLayout(m_SavedLayout);
    Reset();
}

void MetalConstantBufferPool::ClearLayout(Layout& layout) noexcept
{
    for (int stage = 0; stage < kStages; ++stage)
    {
        for (int index = 0; index < kBindIndices; ++index)
        {
            layout.offsets[stage][index] = -1;
            layout.sizes[stage][index] = 0;
        }
        layout.counts[stage] = 0;
    }
}

void MetalConstantBufferPool::NewChunk(uint32_t minimumSize)
{
    MetalBufferRange range;
    uint8_t* start =
        m_Scratch.Allocate(RoundUp(minimumSize == 0 ? 1 : minimumSize, kChunkGranularity), &range, 64);
    if (start == nullptr)
        range = MetalBufferRange();
    // From here on `contents` is the CPU address of the range itself, `offset` its place in the buffer.
    range.contents = start;
    m_Chunk = std::move(range);
    m_Position = 0;
}

void MetalConstantBufferPool::Reset()
{
    NewChunk(512);
    ClearLayout(m_Layout);
    m_BlockSize = 0;
    m_Saved = false;
}

void MetalConstantBufferPool::BeginLayout() noexcept
{
    m_Position += m_BlockSize;
    ClearLayout(m_Layout);
    m_BlockSize = 0;
}

void MetalConstantBufferPool::AddBuffer(int stage, uint32_t size, int bindIndex)
{
    if (stage < 0 || stage >= kStages || bindIndex < 0 || bindIndex >= kBindIndices)
    {
        ErrorString("Metal: constant buffer bind index out of range; the buffer is ignored\n");
        return;
    }
    if (m_Layout.counts[stage] >= kMaxBuffersPerStage)
    {
        ErrorString("Metal: a shader stage uses more than 16 constant buffers; the rest are ignored\n");
        return;
    }
    ++m_Layout.counts[stage];
    m_Layout.offsets[stage][bindIndex] = int32_t(m_BlockSize);
    m_Layout.sizes[stage][bindIndex] = size;
    m_BlockSize = RoundUp(m_BlockSize + size, 64);
}

void MetalConstantBufferPool::EndLayout()
{
    m_BlockSize = RoundUp(m_BlockSize, 64);
    if (m_Chunk.contents == nullptr || uint64_t(m_Position) + m_BlockSize > m_Chunk.size)
        NewChunk(m_BlockSize);
}

void MetalConstantBufferPool::Append(const uint8_t* source, uint32_t length)
{
    m_Position += m_BlockSize;
    // The source may lie in the chunk being replaced: keep its buffer alive until copied.
    const mtl::BufferPtr previous = m_Chunk.buffer;
    if (m_Chunk.contents == nullptr || uint64_t(m_Position) + length > m_Chunk.size)
        NewChunk(length);
    if (m_Chunk.contents != nullptr && source != nullptr && length != 0)
        std::memmove(m_Chunk.contents + m_Position, source, length);
}

void MetalConstantBufferPool::CopyForward()
{
    if (m_BlockSize == 0 || m_Chunk.contents == nullptr)
        return;
    Append(m_Chunk.contents + m_Position, m_BlockSize);
}

void MetalConstantBufferPool::Save() noexcept
{
    m_Saved = true;
    m_SavedPosition = m_Position;
    m_SavedBlockSize = m_BlockSize;
    m_SavedContents = m_Chunk.contents;
    m_SavedBuffer = m_Chunk.buffer;
    m_SavedLayout = m_Layout;
}

void MetalConstantBufferPool::Restore()
{
    if (!m_Saved)
        return;
    m_Saved = false;
    if (m_SavedContents != nullptr)
    {
        // Appending moves past the current block, so the saved block lands in a fresh one.
        const uint32_t savedSize = m_SavedBlockSize;
        Append(m_SavedContents + m_SavedPosition, savedSize);
        m_BlockSize = savedSize;
    }
    else
        m_BlockSize = m_SavedBlockSize;
    m_Layout = m_SavedLayout;
    m_SavedContents = nullptr;
    m_SavedBuffer.reset();
}

void MetalConstantBufferPool::DropChunk() noexcept
{
    m_Chunk = MetalBufferRange();
    m_Position = 0;
    m_BlockSize = 0;
}

bool MetalConstantBufferPool::GetBinding(int stage, int bindIndex, mtl::Buffer*& buffer,
                                         uint32_t& offset) const noexcept
{
    if (stage < 0 || stage >= kStages || bindIndex < 0 || bindIndex >= kBindIndices ||
        m_Layout.offsets[stage][bindIndex] < 0 || m_Chunk.buffer == nullptr)
        return false;
    buffer = m_Chunk.buffer.get();
    offset = m_Chunk.offset + m_Position + uint32_t(m_Layout.offsets[stage][bindIndex]);
    return true;
}

uint8_t* MetalConstantBufferPool::ConstantBufferData(ShaderType stage, int bindIndex, size_t& size) noexcept
{
    const int s = int(stage);
    if (s < 0 || s >= kStages || bindIndex < 0 || bindIndex >= kBindIndices ||
        m_Layout.offsets[s][bindIndex] < 0 || m_Chunk.contents == nullptr)
        return nullptr;
    size = m_Layout.sizes[s][bindIndex];
    return m_Chunk.contents + m_Position + m_Layout.offsets[s][bindIndex];
}
