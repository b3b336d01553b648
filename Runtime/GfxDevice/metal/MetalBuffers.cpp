#include "Runtime/GfxDevice/metal/MetalBuffers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/TimeSinceStartup.h"

namespace
{
constexpr double kStatisticsWindowSeconds = 10.0;
constexpr uint32_t kTrimEveryNthUpdate = 60;
constexpr uint32_t kFreeRetiredEveryNthFrame = 10;

uint32_t ChunkLength(uint32_t size, uint32_t minChunkSize) noexcept
{
    if (size <= minChunkSize)
        return minChunkSize;
    uint32_t v = size - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

void DeleteChunk(ScratchChunk* chunk) noexcept
{
    DeleteWithLabel(chunk, kMemGfxDevice);
}
} // namespace

MetalFrameCounters& GetMetalFrameCounters() noexcept
{
    static MetalFrameCounters counters;
    return counters;
}

void MetalRetiredChunks::Retire(ScratchChunk* chunk)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Chunks.push_back(chunk);
}

void MetalRetiredChunks::FreeRetiredChunks(bool force) noexcept
{
    if (!force && m_Counters.Frame() % kFreeRetiredEveryNthFrame != 0)
        return;
    const uint32_t completed = m_Counters.Completed();
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::erase_if(m_Chunks,
                  [force, completed](ScratchChunk* chunk)
                  {
                      if (!force && chunk->frameStamp >= completed)
                          return false;
                      DeleteChunk(chunk);
                      return true;
                  });
}

size_t MetalRetiredChunks::Count() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Chunks.size();
}

MetalScratchBuffer::MetalScratchBuffer(mtl::Device& device, const MetalFrameCounters& counters,
                                       MetalRetiredChunks* retired, uint32_t kind, uint32_t minChunkSize,
                                       uint32_t maxChunks, uint32_t minChunks)
    : m_Device(device), m_Counters(counters), m_Retired(retired), m_Kind(kind), m_MinChunkSize(minChunkSize),
      m_MaxChunks(maxChunks), m_MinChunks(minChunks), m_WindowStart(GetTimeSinceStartup()),
      m_TrimBound(maxChunks)
{
    Reset();
}

MetalScratchBuffer::~MetalScratchBuffer()
{
    Reset();
}

size_t MetalScratchBuffer::FreeChunkCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Free.size();
}

void MetalScratchBuffer::FreeChunk(ScratchChunk* chunk) noexcept
{
    DeleteChunk(chunk);
}

void MetalScratchBuffer::GiveChunkBuffer(ScratchChunk& chunk, uint32_t size)
{
    chunk.buffer = m_Device.newBuffer(ChunkLength(size, m_MinChunkSize), 0);
    chunk.capacity = chunk.buffer ? uint32_t(chunk.buffer->length()) : 0;
    chunk.contents = chunk.buffer ? chunk.buffer->contents() : nullptr;
    ++m_CreatedChunks;
    if (chunk.buffer)
    {
        char label[48];
        std::snprintf(label, sizeof(label), "ScratchBuffer%d_%i", int(m_Kind), int(m_CreatedChunks));
        chunk.buffer->setLabel(label);
    }
}

void MetalScratchBuffer::NewChunk(uint32_t size)
{
    if (m_Current != nullptr)
        m_Free.push_back(m_Current);
    m_Current = nullptr;

    const size_t queued = m_Free.size();
    ScratchChunk* taken = nullptr;
    if (m_TargetChunks == 0 || queued >= m_TargetChunks)
        if (!m_Free.empty() && m_Free.front()->frameStamp < m_Counters.Completed())
        {
            taken = m_Free.front();
            m_Free.pop_front();
            taken->writeOffset = 0;
        }

    if (taken != nullptr && taken->capacity >= size)
        m_Current = taken;
    else if (queued < m_MaxChunks)
    {
        // A free chunk too small for the request is freed rather than lost.
        if (taken != nullptr)
            FreeChunk(taken);
        ScratchChunk* chunk = VEMRO_NEW(ScratchChunk, kMemGfxDevice)();
        chunk->kind = m_Kind;
        GiveChunkBuffer(*chunk, size);
        m_Current = chunk;
    }
    else
    {
        if (taken == nullptr && !m_Free.empty())
        {
            // At the maximum: the oldest chunk gets a fresh buffer; work in flight keeps the old one.
            taken = m_Free.front();
            m_Free.pop_front();
        }
        if (taken == nullptr)
            return;
        GiveChunkBuffer(*taken, size);
        m_Current = taken;
    }
    m_Current->writeOffset = 0;
    m_Current->frameStamp = m_Counters.Frame();
    ++m_FrameSwitches;
}

uint8_t* MetalScratchBuffer::Allocate(uint32_t size, MetalBufferRange* outRange, uint32_t alignment)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto startIn = [alignment](const ScratchChunk* chunk) -> uint64_t
    {
        const uint64_t offset = chunk != nullptr ? chunk->writeOffset : 0;
        return alignment > 1 ? (offset + alignment - 1) / alignment * alignment : offset;
    };
    const uint32_t frame = m_Counters.Frame();
    uint64_t start = startIn(m_Current);
    if (m_Current == nullptr || m_Current->frameStamp != frame || start + size > m_Current->capacity)
    {
        NewChunk(size);
        start = startIn(m_Current);
    }
    if (m_Current == nullptr || start + size > m_Current->capacity)
        return nullptr;
    if (outRange != nullptr)
    {
        outRange->buffer = m_Current->buffer;
        outRange->contents = m_Current->contents;
        outRange->offset = uint32_t(start);
        outRange->size = size;
        outRange->frameStamp = frame;
    }
    m_Current->writeOffset = uint32_t(start + size);
    return m_Current->contents + start;
}

void MetalScratchBuffer::FrameUpdate()
{
    const uint32_t frame = m_Counters.Frame();
    if (m_LastFrame == int64_t(frame))
        return;
    m_LastFrame = frame;
    const double now = GetTimeSinceStartup();
    if (now - m_WindowStart >= kStatisticsWindowSeconds)
    {
        m_WindowStart = now;
        m_WindowFrames = 0;
        m_WindowSwitches = 0;
    }
    if (m_FrameSwitches != 0)
    {
        ++m_WindowFrames;
        m_WindowSwitches += m_FrameSwitches;
        m_FrameSwitches = 0;
        m_Average = m_WindowSwitches / m_WindowFrames;
        m_TargetChunks = 3 * m_Average;
    }
    Trim();
}

void MetalScratchBuffer::Trim()
{
    if (++m_TrimCalls < kTrimEveryNthUpdate)
        return;
    const uint32_t completed = m_Counters.Completed();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        uint32_t available = 0;
        for (const ScratchChunk* chunk : m_Free)
            available += chunk->frameStamp < completed ? 1 : 0;
        available = std::min(available, m_MaxChunks);
        if (available >= 2)
        {
            uint32_t allowance = std::max((available - 1) / 3, 1u);
            for (auto it = m_Free.begin(); it != m_Free.end() && allowance > 0;)
            {
                const size_t length = m_Free.size();
                if ((m_TargetChunks != 0 && length <= m_TargetChunks) || length <= m_MinChunks)
                    break;
                if ((*it)->frameStamp < completed)
                {
                    FreeChunk(*it);
                    it = m_Free.erase(it);
                    --allowance;
                }
                else
                    ++it;
            }
        }
    }
    m_TrimBound = m_MaxChunks;
    m_TrimCalls = 0;
}

void MetalScratchBuffer::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (ScratchChunk* chunk : m_Free)
        FreeChunk(chunk);
    m_Free.clear();
    if (m_Current != nullptr)
    {
        if (m_Current->frameStamp < m_Counters.Completed() || m_Retired == nullptr)
            FreeChunk(m_Current);
        else
            m_Retired->Retire(m_Current);
        m_Current = nullptr;
    }
    m_TrimBound = m_MaxChunks;
    m_TrimCalls = 0;
}

BufferMetal::BufferMetal(mtl::Device& device, const MetalFrameCounters& counters, MetalRetiredChunks* retired,
                         const GfxBufferDesc& desc, const void* initialData, bool compute)
    : GfxBuffer(desc), m_Counters(counters), m_StorageSize(desc.size), m_Dynamic(desc.mode != 0)
{
    if (m_StorageSize == 0)
    {
        PrintfConsole("Metal: buffer with 0 size was requested\n");
        m_StorageSize = 1;
    }
    if (compute)
        m_StorageSize += ComputeBufferMetal::kDataOffset;
    const uint32_t maxChunks = m_Dynamic ? 16 : 1;
    const uint32_t minChunks = m_Dynamic ? 4 : 1;
    m_Pool = VEMRO_NEW(MetalScratchBuffer, kMemGfxDevice)(
        device, counters, retired, compute ? kMetalScratchCompute : kMetalScratchBuffer, m_StorageSize,
        maxChunks, minChunks);
    if (initialData == nullptr || !m_Dynamic)
        m_Pool->Allocate(m_StorageSize, &m_Range, 1);
    Update(initialData, m_StorageSize);
}

BufferMetal::BufferMetal(const MetalFrameCounters& counters, const GfxBufferDesc& desc,
                         const MetalBufferRange& range)
    : GfxBuffer(desc), m_Counters(counters), m_Range(range), m_StorageSize(range.size), m_Dynamic(false)
{
}

BufferMetal::~BufferMetal() noexcept
{
    DeleteWithLabel(m_Pool, kMemGfxDevice);
}

uint8_t* BufferMetal::BeginWrite(size_t offset, size_t length)
{
    if (m_Pool == nullptr)
        return nullptr;
    if (length == 0)
        length = offset < m_Pool->MinChunkSize() ? m_Pool->MinChunkSize() - offset : 0;
    // A write past the storage would land outside the range.
    if (offset > m_StorageSize || length > m_StorageSize - offset)
        return nullptr;
    if (m_Dynamic && (!m_Range.buffer || m_Range.frameStamp >= m_Counters.Completed()))
    {
        m_Pool->FrameUpdate();
        MetalBufferRange fresh;
        if (m_Pool->Allocate(m_StorageSize, &fresh, 1) == nullptr)
            return nullptr;
        if (m_Range.buffer)
            std::memcpy(fresh.contents + fresh.offset, m_Range.contents + m_Range.offset,
                        std::min(fresh.size, m_Range.size));
        m_Range = std::move(fresh);
        SetLabel();
    }
    if (!m_Range.buffer)
        return nullptr;
    m_WriteOffset = int64_t(offset);
    m_WriteLength = int64_t(length);
    return m_Range.contents + m_Range.offset + offset;
}

void BufferMetal::EndWrite() noexcept
{
    m_Range.frameStamp = m_Counters.Frame();
    m_WriteOffset = -1;
    m_WriteLength = -1;
}

void BufferMetal::Update(const void* data, size_t length)
{
    if (data == nullptr || m_Pool == nullptr)
        return;
    if (length == 0)
        length = m_StorageSize;
    if (uint8_t* destination = BeginWrite(0, length))
        std::memcpy(destination, data, length);
    EndWrite();
}

void BufferMetal::SetName(const char* name)
{
    m_Name = name;
    SetLabel();
}

void BufferMetal::SetLabel()
{
    if (m_Range.buffer)
        m_Range.buffer->setLabel(m_Name != nullptr ? m_Name : "");
}

ComputeBufferMetal::ComputeBufferMetal(mtl::Device& device, const MetalFrameCounters& counters,
                                       MetalRetiredChunks* retired, ComputeBufferID id, uint32_t dataSize,
                                       bool hasCounter)
    : BufferMetal(device, counters, retired, GfxBufferDesc{dataSize, 0, 1, 0}, nullptr, true),
      m_HasCounter(hasCounter)
{
    std::snprintf(m_Label, sizeof(m_Label), "Compute_%d", int(id.m_ID));
    SetName(m_Label);
    if (Range().buffer)
        std::memset(Range().contents + Range().offset, 0, Range().size);
}
