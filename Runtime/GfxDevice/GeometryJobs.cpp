#include "Runtime/GfxDevice/GeometryJobs.h"

#include <new>
#include <numeric>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/core/jobs/JobBatchDispatcher.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/PlayerSettings.h"

namespace
{
const uint32_t kGeometryJobSlotReserve = 128;

uint32_t LeastCommonMultiple(uint32_t a, uint32_t b)
{
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    return a / std::gcd(a, b) * b;
}

uint32_t RoundUpToMultiple(uint32_t value, uint32_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}
} // namespace

uint32_t GetPrimitiveCountForIndices(GfxPrimitiveType topology, uint32_t n) noexcept
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads:
        return n / 4 * 2;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n >= 1 ? n - 1 : 0;
    case kPrimitivePoints:
        return n;
    default:
        return 0;
    }
}

void GfxDevice::RunGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                uint32_t count) noexcept
{
    GeometryJobState& state = *m_GeometryJobs;
    if (state.slots.capacity() < kGeometryJobSlotReserve)
        state.slots.reserve(kGeometryJobSlotReserve);
    const bool hasQueue = JobQueueExists();
    JobBatchDispatcher* dispatcher = hasQueue ? VEMRO_NEW(JobBatchDispatcher, kMemTempAlloc)() : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& instruction = instructions[i];
        const uint32_t slotIndex = VersionedHandleAllocator::GetIndex(instruction.handle);
        if (state.slots.size() <= slotIndex)
            state.slots.resize_initialized(size_t(slotIndex) + 1, GeometryJobSlot());
        GeometryJobSlot& slot = state.slots[slotIndex];
        GeometryJobData* output = instruction.output;

        void* vertexData = nullptr;
        if (instruction.vertexBuffer != nullptr)
        {
            vertexData =
                BeginBufferWrite(instruction.vertexBuffer, instruction.vertexOffset, instruction.vertexSize);
            if (vertexData != nullptr)
            {
                slot.vertexBuffer = instruction.vertexBuffer;
                slot.vertexSize = instruction.vertexSize;
            }
        }
        void* indexData = nullptr;
        if (instruction.indexBuffer != nullptr)
        {
            indexData =
                BeginBufferWrite(instruction.indexBuffer, instruction.indexOffset, instruction.indexSize);
            if (indexData != nullptr)
            {
                slot.indexBuffer = instruction.indexBuffer;
                slot.indexSize = instruction.indexSize;
            }
        }
        if (output != nullptr)
        {
            output->vertexData = vertexData;
            output->indexData = indexData;
            output->vertexSize = instruction.vertexSize;
            output->indexSize = instruction.indexSize;
        }
        if (dispatcher != nullptr)
            dispatcher->ScheduleJobDepends(slot.fence, function, output);
        else
            function(output); // before the job queues exist the owner thread does the work
    }
    // Closing the dispatcher starts the jobs.
    DeleteWithLabel(dispatcher, kMemTempAlloc);
}

void GfxDevice::FinishGeometryJobSlot(uint32_t slotIndex) noexcept
{
    GeometryJobState& state = *m_GeometryJobs;
    if (slotIndex >= state.slots.size())
        return;
    GeometryJobSlot& slot = state.slots[slotIndex];
    if (slot.vertexBuffer == nullptr && slot.indexBuffer == nullptr)
        return;
    SyncFence(slot.fence);
    if (slot.vertexBuffer != nullptr)
        EndBufferWrite(slot.vertexBuffer, slot.vertexSize);
    if (slot.indexBuffer != nullptr)
        EndBufferWrite(slot.indexBuffer, slot.indexSize);
    slot.vertexBuffer = nullptr;
    slot.indexBuffer = nullptr;
}

void GfxDevice::ReleaseGeometryJobHandle(GeometryJobHandle handle) noexcept
{
    if (!m_GeometryJobHandles.IsValid(handle))
        return;
    m_GeometryJobHandles.Free(handle);
    FinishGeometryJobSlot(VersionedHandleAllocator::GetIndex(handle));
}

void GfxDevice::EndGeometryJobFrame() noexcept
{
    for (uint32_t i = 0; i < m_GeometryJobs->slots.size(); ++i)
        FinishGeometryJobSlot(i);
    FinishDynamicVBOJobs();
    m_GeometryJobHandles.FreeAll();
}

void GfxDevice::FinishDynamicVBOJobs() noexcept
{
    GeometryJobState& state = *m_GeometryJobs;
    const bool lock = NeedsGeometryJobLock();
    if (lock)
        state.mutex.Lock();
    int32_t expected = 1;
    const bool pending = state.chunkPending.compare_exchange_strong(expected, 0);
    // A group that got no chunk still runs over its caller's descriptors: it is waited for all the
    // same, or it would outlive them and lose its fence to the next group.
    SyncFence(state.dynamicVBOFence);
    if (pending)
    {
        DynamicVBO* vbo = GetDynamicVBOIfCreated();
        if (vbo != nullptr &&
            (state.dynamicVBOChunk.vertexPtr != nullptr || state.dynamicVBOChunk.indexPtr != nullptr))
            vbo->CommitChunk(state.dynamicVBOChunk, state.pendingVertexCount, state.pendingIndexCount);
        state.dynamicVBOChunk = DynamicChunkRef();
        state.pendingVertexCount = 0;
        state.pendingIndexCount = 0;
    }
    if (lock)
        state.mutex.Unlock();
}

int32_t GfxDevice::RunDynamicVBOGeometryJobs(
    DynamicVBOGeometryJobFunc function, DynamicVBOGeometryJobCompletionFunc completion,
    int32_t (*postFunction)(const JobFence& fence, int32_t scheduled), DynamicVBOGeometryJobDesc* descriptors,
    uint32_t count, GfxPrimitiveType topology, DynamicChunkRef* outChunk) noexcept
{
    FinishDynamicVBOJobs();
    GeometryJobState& state = *m_GeometryJobs;

    uint32_t stride = 0;
    for (uint32_t i = 0; i < count; ++i)
        stride = LeastCommonMultiple(stride, descriptors[i].vertexStride);
    uint32_t offset = 0;
    uint32_t indexTotal = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        offset = RoundUpToMultiple(offset, descriptors[i].vertexStride);
        offset += descriptors[i].vertexStride * descriptors[i].vertexCount;
        indexTotal += descriptors[i].indexCount;
    }
    const uint32_t vertexTotal = stride == 0 ? 0 : (offset + stride - 1) / stride;

    DynamicChunkRef chunk;
    bool mapped = false;
    if (vertexTotal != 0 || indexTotal != 0)
        mapped = GetDynamicVBO().AcquireChunk(stride, vertexTotal, indexTotal, topology, &chunk);
    if (!mapped)
        chunk = DynamicChunkRef();
    state.dynamicVBOChunk = chunk;
    if (outChunk != nullptr)
        *outChunk = chunk;

    offset = 0;
    uint32_t indexOffset = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        DynamicVBOGeometryJobDesc& descriptor = descriptors[i];
        offset = RoundUpToMultiple(offset, descriptor.vertexStride);
        descriptor.vertexDestination = mapped && descriptor.vertexCount != 0 && chunk.vertexPtr != nullptr
                                           ? static_cast<uint8_t*>(chunk.vertexPtr) + offset
                                           : nullptr;
        descriptor.indexDestination = mapped && descriptor.indexCount != 0 && chunk.indexPtr != nullptr
                                          ? chunk.indexPtr + indexOffset
                                          : nullptr;
        offset += descriptor.vertexStride * descriptor.vertexCount;
        indexOffset += descriptor.indexCount;
    }

    int32_t scheduled = 0;
    if (JobQueueExists())
    {
        ScheduleJobForEach(state.dynamicVBOFence, function, descriptors, count, completion);
        scheduled = int32_t(count);
    }
    else
    {
        // Before the job queues exist the owner thread does the work itself.
        for (uint32_t i = 0; i < count; ++i)
            function(descriptors, i);
        if (completion != nullptr)
            completion(descriptors);
    }
    if (mapped)
    {
        state.pendingVertexCount = vertexTotal;
        state.pendingIndexCount = indexTotal;
        state.chunkPending.store(1);
    }
    if (postFunction != nullptr)
        return postFunction(state.dynamicVBOFence, scheduled);
    return scheduled;
}

void GfxDevice::WaitForPendingJobFences() noexcept
{
    for (size_t i = m_PendingJobFences.size(); i-- > 0;)
        SyncFence(m_PendingJobFences[i]);
    m_PendingJobFences.clear();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings != nullptr && settings->GetGraphicsJobs())
        FlushPendingVertexDeclarations();
}

void GfxDevice::BeginDynamicBatching(uint32_t shaderChannels, uint32_t availableChannels,
                                     uint32_t vertexStride, VertexDeclaration* declaration,
                                     uint32_t maxVertices, uint32_t maxIndices,
                                     GfxPrimitiveType topology) noexcept
{
    GfxDynamicBatchState& batch = m_DynamicBatch;
    batch.startTicks = GetGfxDeviceTicks();
    batch.shaderChannels = shaderChannels;
    batch.availableChannels = availableChannels;
    batch.vertexStride = vertexStride;
    batch.vertexDecl = declaration;
    batch.maxVertices = maxVertices;
    batch.maxIndices = topology == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    batch.topology = topology;
    batch.vertexCount = 0;
    batch.indexCount = 0;
    batch.meshCount = 0;
    batch.chunk = DynamicChunkRef();
    const GfxPrimitiveType chunkTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    batch.active =
        GetDynamicVBO().AcquireChunk(vertexStride, maxVertices, batch.maxIndices, chunkTopology, &batch.chunk);
    batch.vertexWrite = static_cast<uint8_t*>(batch.chunk.vertexPtr);
    batch.indexWrite = batch.chunk.indexPtr;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& worldMatrix, const VertexSourceRecord& vertices,
                                 uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                 uint32_t indexCount, uint32_t meshFlags, uint32_t extra) noexcept
{
    GfxDynamicBatchState& batch = m_DynamicBatch;
    if (!batch.active)
        return;
    const bool quads = batch.topology == kPrimitiveQuads;
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    // What this mesh adds, counted before anything is written so that a mesh beyond the mapped
    // room is refused whole instead of writing past the chunk.
    uint32_t indicesNeeded = quads ? indexCount / 4 * 6 : indexCount;
    if (strip)
        indicesNeeded += (batch.vertexCount != 0 ? 2 : 0) + (indexCount & 1u);
    if (uint64_t(batch.vertexCount) + vertexCount > batch.maxVertices ||
        uint64_t(batch.indexCount) + indicesNeeded > batch.maxIndices)
    {
        ErrorString("DynamicBatchMesh: the mesh does not fit into the mapped dynamic batch");
        return;
    }

    uint32_t written = 0;
    if (quads)
    {
        uint16_t* triangles = static_cast<uint16_t*>(
            VEMRO_MALLOC(kMemTempAlloc, sizeof(uint16_t) * (size_t(indexCount) / 4 * 6 + 1)));
        const uint32_t triangleCount = ConvertQuadIndicesToTriangles(indices, indexCount, triangles);
        written = CopyBatchIndices(batch.indexWrite, triangles, 0, triangleCount, firstVertex,
                                   batch.vertexCount, false);
        FreeWithLabel(triangles, kMemTempAlloc);
    }
    else
        written =
            CopyBatchIndices(batch.indexWrite, indices, 0, indexCount, firstVertex, batch.vertexCount, strip);
    TransformBatchVertices(batch.vertexWrite, worldMatrix, vertices, firstVertex, vertexCount,
                           batch.availableChannels, meshFlags, extra);
    batch.indexWrite += written;
    batch.vertexWrite += size_t(vertexCount) * batch.vertexStride;
    batch.indexCount += written;
    batch.vertexCount += vertexCount;
    ++batch.meshCount;
}

void GfxDevice::EndDynamicBatching(int transformType) noexcept
{
    GfxDynamicBatchState& batch = m_DynamicBatch;
    if (!batch.active)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.CommitChunk(batch.chunk, batch.vertexCount, batch.indexCount);
    SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    vbo.RenderChunk(batch.chunk, batch.shaderChannels, batch.availableChannels, batch.vertexDecl, nullptr, 0);
    batch.chunk = DynamicChunkRef();
    batch.vertexWrite = nullptr;
    batch.indexWrite = nullptr;

    GfxDeviceStats::Counters& counters = m_Stats.counters;
    counters.batchedDrawCalls += 1;
    counters.batchedObjects += int32_t(batch.meshCount);
    counters.batchedPrimitives += int32_t(GetPrimitiveCountForIndices(batch.topology, batch.indexCount));
    counters.batchedVertices += int32_t(batch.vertexCount);
    counters.dynamicBatchingTicks += int64_t(GetGfxDeviceTicks() - batch.startTicks);
    batch.active = false;
}
