#pragma once
// The state behind a device's geometry jobs: per-handle slots whose buffers stay mapped until the
// consumer releases the handle or the frame ends, and the one dynamic-buffer chunk the
// dynamic-VBO jobs write into until the next such group or the frame end. Owned by the device's
// thread; jobs only write through the pointers they were handed.
#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/graphics/DynamicVBO.h"

struct GeometryJobSlot
{
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexSize = 0; // bytes being written
    uint32_t indexSize = 0;
    JobFence fence;
};

struct GeometryJobState
{
    explicit GeometryJobState(MemLabelIdentifier label) noexcept : slots(label) {}

    dynamic_array<GeometryJobSlot> slots;
    DynamicChunkRef dynamicVBOChunk;
    uint32_t pendingVertexCount = 0;
    uint32_t pendingIndexCount = 0;
    std::atomic<int32_t> chunkPending{0}; // 1 while a mapped chunk waits for release
    JobFence dynamicVBOFence;
    Mutex mutex; // taken around the release when the device asks for it
};

// Index arithmetic shared by batching: primitives of an index count by topology.
uint32_t GetPrimitiveCountForIndices(GfxPrimitiveType topology, uint32_t indexCount) noexcept;
