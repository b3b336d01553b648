#include "Runtime/graphics/DynamicVBO.h"

#include "Runtime/graphics/SharedMeshData.h"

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
