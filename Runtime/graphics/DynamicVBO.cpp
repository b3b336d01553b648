#include "Runtime/graphics/DynamicVBO.h"

namespace
{
std::atomic<int32_t> gDynamicVBOChunkCounter{0};
std::atomic<uint32_t> gDynamicVBOFrameCounter{0};
} // namespace

void DynamicVBO::StampChunk(DynamicVBOChunk& chunk) noexcept
{
    // Numbers wrap past the largest value but never land on -1, the invalid mark.
    int32_t number = gDynamicVBOChunkCounter.fetch_add(1, std::memory_order_relaxed);
    if (number == -1)
        number = gDynamicVBOChunkCounter.fetch_add(1, std::memory_order_relaxed);
    chunk.chunkNumber = number;
    chunk.frameTag = m_Frame;
}

uint32_t AdvanceDynamicVBOFrame() noexcept
{
    return gDynamicVBOFrameCounter.fetch_add(1, std::memory_order_relaxed);
}
