#include "Runtime/GfxDevice/BatchRenderer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/SharedMeshData.h"
#include "Runtime/graphics/VertexFormat.h"
#include "Runtime/lighting/WorldMatrixHelpers.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
enum
{
    kStaticBatchStackRanges = 62,
};

// What batching reads of a node's mesh. Mesh renderers carry a MeshRenderData record (which may
// add a second mesh's streams); the other mesh kinds carry plain MeshRenderingData.
struct BatchNodeMesh
{
    const SharedMeshData* sharedMeshData = nullptr; // null: the node draws no mesh
    const MeshRenderData* record = nullptr;
    const MeshRenderingData* plain = nullptr;

    explicit operator bool() const { return sharedMeshData != nullptr; }
    bool HasAdditionalStreams() const
    {
        return record != nullptr && record->additionalRenderingData != nullptr;
    }
    bool GetBuffers(uint32_t channelMask, MeshBuffers& out) const
    {
        return record != nullptr ? record->GetMeshBuffers(channelMask, out, false)
                                 : GetMeshBuffersForChannels(*plain, channelMask, out);
    }
};

BatchNodeMesh GetBatchNodeMesh(const RenderNode& node)
{
    BatchNodeMesh mesh;
    const uint32_t kind = node.GetRendererKind();
    if (node.rendererData == nullptr)
        return mesh;
    if (kind == kRendererMesh)
    {
        mesh.record = static_cast<const MeshRenderData*>(node.rendererData);
        mesh.sharedMeshData = mesh.record->sharedMeshData;
    }
    else if (kind >= kRendererFirstOtherMeshKind)
    {
        mesh.plain = static_cast<const MeshRenderingData*>(node.rendererData);
        mesh.sharedMeshData = mesh.plain->sharedMeshData;
    }
    return mesh;
}

// A sub-mesh whose ranges lie inside the mesh's CPU data; anything else is never batched.
bool IsBatchSubMeshInBounds(const SharedMeshData& mesh, const SubMesh& subMesh)
{
    const uint64_t firstIndex = subMesh.nativeFirstByte / 2;
    return (subMesh.nativeFirstByte & 1u) == 0 &&
           firstIndex + subMesh.nativeIndexCount <= mesh.indices.size() &&
           uint64_t(subMesh.firstVertex) + subMesh.vertexCount <= mesh.vertexData.GetVertexCount();
}

uint32_t BatchIndexCount(const SubMesh& subMesh)
{
    return subMesh.nativeIndexCount + (subMesh.topology == kPrimitiveTriangleStrip ? 1u : 0u);
}

uint32_t BatchExtraIndices(GfxPrimitiveType topology)
{
    return topology == kPrimitiveTriangleStrip ? 3u : 0u;
}

// Whether two meshes lay out the given channels the same way (presence, format, dimension).
bool HaveSameChannelFormats(const SharedMeshData& a, const SharedMeshData& b, uint32_t mask)
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((mask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& x = a.vertexData.GetChannel(channel);
        const ChannelInfo& y = b.vertexData.GetChannel(channel);
        if (x.dimension != y.dimension || (x.dimension != 0 && x.format != y.format))
            return false;
    }
    return true;
}

// Static batches: same vertex buffer and the same layout of the requested channels.
bool HaveSameStaticLayout(const MeshBuffers& a, const MeshBuffers& b, uint32_t channelMask)
{
    if (a.streams[0].buffer != b.streams[0].buffer)
        return false;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if ((channelMask & (1u << channel)) != 0 &&
            std::memcmp(&a.layout.channels[channel], &b.layout.channels[channel], sizeof(ChannelInfo)) != 0)
            return false;
    return true;
}

uint32_t DynamicBatchIndexContribution(GfxPrimitiveType topology, uint32_t count, bool firstOfDraw)
{
    switch (topology)
    {
    case kPrimitiveQuads:
        return count / 4 * 6;
    case kPrimitiveTriangleStrip:
        return count + (count % 2) + (firstOfDraw ? 0 : 2);
    default:
        return count;
    }
}

// One job's meshes (arrays for up to 64) and where its output starts.
struct DynamicBatchJobData
{
    uint32_t meshFlags[kDynamicBatchMeshesPerJob];
    Matrix4x4f worldMatrices[kDynamicBatchMeshesPerJob];
    VertexSourceRecord vertexSources[kDynamicBatchMeshesPerJob];
    const uint16_t* indexSources[kDynamicBatchMeshesPerJob];
    uint32_t indexCounts[kDynamicBatchMeshesPerJob];
    uint32_t firstVertices[kDynamicBatchMeshesPerJob];
    uint32_t vertexCounts[kDynamicBatchMeshesPerJob];
    // A reference on each mesh for as long as the jobs read it; the completion releases them.
    const SharedMeshData* meshes[kDynamicBatchMeshesPerJob];
    GfxPrimitiveType topology;
    uint32_t firstOutputVertex;
    uint32_t channelMask;
    uint32_t meshCount;
    uint32_t vertexStride;
};

DynamicBatchJobData& GetDynamicBatchJobData(DynamicVBOGeometryJobDesc& descriptor)
{
    return *reinterpret_cast<DynamicBatchJobData*>(reinterpret_cast<uint8_t*>(&descriptor) +
                                                   descriptor.jobDataOffset);
}

void RunDynamicBatchJob(void* descriptors, unsigned index)
{
    DynamicVBOGeometryJobDesc& descriptor = static_cast<DynamicVBOGeometryJobDesc*>(descriptors)[index];
    if (descriptor.vertexDestination == nullptr || descriptor.indexDestination == nullptr)
        return;
    const DynamicBatchJobData& data = GetDynamicBatchJobData(descriptor);
    uint8_t* vertexOut = static_cast<uint8_t*>(descriptor.vertexDestination);
    uint16_t* indexOut = descriptor.indexDestination;
    uint32_t baseVertex = data.firstOutputVertex;
    const bool strip = data.topology == kPrimitiveTriangleStrip;
    uint16_t quadBuffer[1024];
    for (uint32_t m = 0; m < data.meshCount; ++m)
    {
        const uint16_t* indices = data.indexSources[m];
        uint32_t count = data.indexCounts[m];
        if (data.topology == kPrimitiveQuads)
        {
            const uint32_t needed = count / 4 * 6;
            uint16_t* triangles = needed <= 1024
                                      ? quadBuffer
                                      : static_cast<uint16_t*>(VEMRO_MALLOC(kMemTempJobAlloc, needed * 2));
            count = ConvertQuadIndicesToTriangles(indices, count, triangles);
            indexOut +=
                CopyBatchIndices(indexOut, triangles, 0, count, data.firstVertices[m], baseVertex, false);
            if (triangles != quadBuffer)
                FreeWithLabel(triangles, kMemTempJobAlloc);
        }
        else
            indexOut +=
                CopyBatchIndices(indexOut, indices, 0, count, data.firstVertices[m], baseVertex, strip);
        TransformBatchVertices(vertexOut, data.worldMatrices[m], data.vertexSources[m], data.firstVertices[m],
                               data.vertexCounts[m], data.channelMask, data.meshFlags[m], 0);
        vertexOut += size_t(data.vertexCounts[m]) * data.vertexStride;
        baseVertex += data.vertexCounts[m];
    }
}

// After the last job: the mesh references go and the block (descriptors first) is freed.
void FinishDynamicBatchJobs(void* descriptors)
{
    DynamicVBOGeometryJobDesc* first = static_cast<DynamicVBOGeometryJobDesc*>(descriptors);
    const uint32_t jobCount = first->jobDataOffset / uint32_t(sizeof(DynamicVBOGeometryJobDesc));
    for (uint32_t j = 0; j < jobCount; ++j)
    {
        const DynamicBatchJobData& data = GetDynamicBatchJobData(first[j]);
        for (uint32_t m = 0; m < data.meshCount; ++m)
            data.meshes[m]->Release();
    }
    FreeWithLabel(descriptors, kMemTempJobAlloc);
}

uint32_t DynamicBatchMeshFlags(uint32_t channelMask, uint32_t missing, const RenderNode& node)
{
    uint32_t flags = 0;
    if (missing & (1u << kShaderChannelNormal))
        flags |= kTransformMissingNormal;
    if (missing & (1u << kShaderChannelColor))
        flags |= kTransformMissingColor;
    if (missing & (1u << kShaderChannelTexCoord0))
        flags |= kTransformMissingTexCoord0;
    if (missing & (1u << kShaderChannelTangent))
        flags |= kTransformMissingTangent;
    if ((channelMask & (1u << kShaderChannelNormal)) && (node.transformType & kNonUniformScaleTransform))
        flags |= kTransformNormalizeNormals;
    return flags;
}
} // namespace

uint32_t FillTexCoordChannelGaps(uint32_t channelMask) noexcept
{
    const uint32_t texCoords = channelMask & 0x7cu;
    if (texCoords == 0)
        return channelMask;
    const int low = std::countr_zero(texCoords);
    const int high = 31 - std::countl_zero(texCoords);
    const uint32_t fill = ((1u << (high + 1)) - 1u) & ~((1u << low) - 1u);
    return channelMask | fill;
}

bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount) noexcept
{
    if (vertexCount > kDynamicBatchMaxVertices || !mesh.HasCPUVertexData())
        return false;
    if (uint32_t(std::popcount(channelMask)) * vertexCount > kDynamicBatchMaxVertexChannels)
        return false;
    return mesh.allowBatching;
}

uint32_t CopyBatchIndices(uint16_t* destination, const uint16_t* source, uint32_t sourceOffset,
                          uint32_t count, uint32_t firstVertex, uint32_t baseVertex,
                          bool stitchStrips) noexcept
{
    if (count == 0)
        return 0;
    const uint16_t shift = uint16_t(baseVertex - firstVertex);
    uint32_t written = 0;
    if (stitchStrips && baseVertex != 0)
    {
        destination[0] = destination[-1];
        destination[1] = uint16_t(source[sourceOffset] + shift);
        written = 2;
    }
    for (uint32_t i = 0; i < count; ++i)
        destination[written++] = uint16_t(source[sourceOffset + i] + shift);
    if (stitchStrips && (count & 1u))
    {
        destination[written] = destination[written - 1];
        ++written;
    }
    return written;
}

uint32_t TransformBatchVertices(void* destination, const Matrix4x4f& worldMatrix,
                                const VertexSourceRecord& source, uint32_t firstVertex, uint32_t vertexCount,
                                uint32_t channelMask, uint32_t meshFlags, uint32_t extra) noexcept
{
    (void)extra;
    return TransformMeshVertices(destination, worldMatrix, source, firstVertex, vertexCount, channelMask,
                                 meshFlags);
}

void FillVertexSourceRecord(const SharedMeshData& mesh, VertexSourceRecord& outRecord,
                            uint32_t value) noexcept
{
    outRecord.channels = mesh.vertexData.GetChannels();
    outRecord.vertexData = mesh.vertexData.GetData();
    outRecord.stride = mesh.vertexData.GetStream(0).stride;
    outRecord.extra = value;
}

uint32_t ConvertQuadIndicesToTriangles(const uint16_t* quads, uint32_t count, uint16_t* triangles) noexcept
{
    uint32_t written = 0;
    for (uint32_t i = 0; i + 4 <= count; i += 4)
    {
        const uint16_t a = quads[i], b = quads[i + 1], c = quads[i + 2], d = quads[i + 3];
        triangles[written++] = a;
        triangles[written++] = b;
        triangles[written++] = c;
        triangles[written++] = a;
        triangles[written++] = c;
        triangles[written++] = d;
    }
    return written;
}

void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& worldMatrix, const SharedMeshData& mesh,
                     const MeshBuffers& buffers, const RenderNodeQueue& queue, const RenderNodeItem* items,
                     uint32_t count, uint32_t channelMask) noexcept
{
    device.SetBatchingMode(1);
    device.SetWorldMatrixAndType(worldMatrix, 0);
    const bool tessellating = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);

    DrawBuffersRange stackRanges[kStaticBatchStackRanges];
    DrawBuffersRange* ranges =
        count <= kStaticBatchStackRanges
            ? stackRanges
            : static_cast<DrawBuffersRange*>(VEMRO_MALLOC(kMemTempAlloc, sizeof(DrawBuffersRange) * count));
    int rangeCount = 0;
    const SubMesh* previous = nullptr;
    bool previousSubstituted = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BatchNodeMesh data = GetBatchNodeMesh(queue.GetNode(items[i].nodeIndex));
        const SharedMeshData& itemMesh = data ? *data.sharedMeshData : mesh;
        const SubMesh& s = itemMesh.GetSubMeshClamped(uint32_t(items[i].subMeshIndex));
        // Quads without tessellation and strips under tessellation draw through their triangles.
        const bool substituted = (!tessellating && s.topology == kPrimitiveQuads) ||
                                 (tessellating && s.topology == kPrimitiveTriangleStrip);
        // A substituted range starts a range of its own: its indices are not the native ones that
        // the next sub-mesh's native range continues.
        const bool canMerge =
            previous != nullptr && rangeCount > 0 && !substituted && !previousSubstituted &&
            s.nativeFirstByte == previous->nativeFirstByte + 2 * previous->nativeIndexCount &&
            (s.topology == kPrimitiveTriangles || s.topology == kPrimitiveQuads) &&
            s.topology == previous->topology;
        if (canMerge)
        {
            DrawBuffersRange& last = ranges[rangeCount - 1];
            last.indexCount += s.nativeIndexCount;
            const uint32_t end = std::max(last.firstVertex + last.vertexCount, s.firstVertex + s.vertexCount);
            last.firstVertex = std::min(last.firstVertex, s.firstVertex);
            last.vertexCount = end - last.firstVertex;
        }
        else
        {
            DrawBuffersRange& range = ranges[rangeCount++];
            range = DrawBuffersRange();
            range.topology = substituted ? kPrimitiveTriangles : s.topology;
            range.firstIndexByte = substituted ? s.firstByte : s.nativeFirstByte;
            range.indexCount = substituted ? s.indexCount : s.nativeIndexCount;
            range.baseVertex = 0;
            range.firstVertex = s.firstVertex;
            range.vertexCount = s.vertexCount;
        }
        previous = &s;
        previousSubstituted = substituted;
    }
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, ranges, rangeCount,
                       buffers.vertexDecl, channelMask);
    device.SetBatchingMode(0);
    if (ranges != stackRanges)
        FreeWithLabel(ranges, kMemTempAlloc);
}

void DrawDynamicBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeItem* items,
                      uint32_t count, uint32_t channelMask, uint32_t meshChannels,
                      GfxPrimitiveType topology) noexcept
{
    device.SetBatchingMode(2);
    DynamicVBO& vbo = device.GetDynamicVBO();

    // The first mesh with sub-meshes fixes the formats of the batch's layout.
    const SharedMeshData* firstMesh = nullptr;
    for (uint32_t i = 0; i < count && firstMesh == nullptr; ++i)
        if (const BatchNodeMesh data = GetBatchNodeMesh(queue.GetNode(items[i].nodeIndex)))
            if (data.sharedMeshData->GetSubMeshCount() != 0)
                firstMesh = data.sharedMeshData;
    if (firstMesh == nullptr)
    {
        device.SetBatchingMode(0);
        return;
    }
    const GraphicsCaps* caps = GetGraphicsCaps();
    const uint32_t supported = caps != nullptr ? caps->supportedVertexChannelMask : kShaderChannelMaskAll;
    const uint32_t missing = channelMask & ~meshChannels & supported;
    const uint32_t layoutChannels = meshChannels | missing;
    uint8_t meshFormats[kShaderChannelCount][2];
    GetMeshChannelFormats(*firstMesh, meshFormats);
    VertexChannelLayout layout;
    const uint32_t stride =
        BuildChannelLayout(meshChannels, meshFormats, missing, kDefaultChannelFormats, layout);
    const VertexFormat* format = VertexFormatCache::GetVertexFormat(layout);
    VertexDeclaration* declaration =
        format != nullptr ? format->GetVertexDeclaration(device, channelMask, nullptr, false) : nullptr;

    const unsigned workers = JobQueueExists() ? GetJobQueue().GetWorkerThreadCount() : 0;
    const uint32_t jobVertexLimit =
        std::max<uint32_t>(32000u / (workers == 0 ? 1u : workers), kDynamicBatchMinJobVertices);
    const GfxPrimitiveType chunkTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    const bool strip = topology == kPrimitiveTriangleStrip;

    uint32_t next = 0;
    while (next < count)
    {
        const uint32_t jobCapacity = std::min<uint32_t>(kDynamicBatchJobsPerDraw, count - next);
        const size_t descriptorBytes = sizeof(DynamicVBOGeometryJobDesc) * jobCapacity;
        uint8_t* block = static_cast<uint8_t*>(VEMRO_MALLOC_ALIGNED(
            kMemTempJobAlloc, descriptorBytes + sizeof(DynamicBatchJobData) * jobCapacity, 32));
        DynamicVBOGeometryJobDesc* descriptors = reinterpret_cast<DynamicVBOGeometryJobDesc*>(block);
        DynamicBatchJobData* jobData = reinterpret_cast<DynamicBatchJobData*>(block + descriptorBytes);

        uint32_t jobs = 0;
        uint32_t drawVertices = 0;
        uint32_t drawIndices = 0;
        uint32_t drawMeshes = 0;
        const ShaderPropertySheet* firstSheet = nullptr;
        bool drawFull = false;
        while (next < count && jobs < jobCapacity && !drawFull)
        {
            DynamicBatchJobData& data = jobData[jobs];
            data.topology = topology;
            data.firstOutputVertex = drawVertices;
            data.channelMask = layoutChannels;
            data.meshCount = 0;
            data.vertexStride = stride;
            uint32_t jobVertices = 0;
            uint32_t jobIndices = 0;
            while (next < count)
            {
                const RenderNode& node = queue.GetNode(items[next].nodeIndex);
                const BatchNodeMesh meshData = GetBatchNodeMesh(node);
                if (!meshData || meshData.sharedMeshData->GetSubMeshCount() == 0)
                {
                    ++next;
                    continue;
                }
                const SharedMeshData& mesh = *meshData.sharedMeshData;
                const SubMesh& s = mesh.GetSubMeshClamped(uint32_t(items[next].subMeshIndex));
                const uint32_t contribution =
                    DynamicBatchIndexContribution(topology, s.nativeIndexCount, drawMeshes == 0);
                if (drawMeshes != 0 && drawIndices + contribution >= kDynamicBatchMaxIndices)
                {
                    drawFull = true;
                    break;
                }
                const uint32_t m = data.meshCount++;
                data.meshFlags[m] = DynamicBatchMeshFlags(channelMask, missing, node);
                data.worldMatrices[m] = node.worldMatrix;
                FillVertexSourceRecord(mesh, data.vertexSources[m], 0);
                data.indexSources[m] = mesh.indices.data() + s.nativeFirstByte / 2;
                data.indexCounts[m] = s.nativeIndexCount;
                data.firstVertices[m] = s.firstVertex;
                data.vertexCounts[m] = s.vertexCount;
                mesh.AddRef();
                data.meshes[m] = &mesh;
                if (firstSheet == nullptr && drawMeshes == 0)
                    firstSheet = node.customProperties;
                ++drawMeshes;
                jobVertices += s.vertexCount;
                jobIndices += contribution;
                drawVertices += s.vertexCount;
                drawIndices += contribution;
                ++next;
                if (jobVertices >= jobVertexLimit || data.meshCount == kDynamicBatchMeshesPerJob)
                    break;
            }
            if (data.meshCount == 0)
                break;
            DynamicVBOGeometryJobDesc& descriptor = descriptors[jobs];
            descriptor = DynamicVBOGeometryJobDesc();
            descriptor.vertexCount = jobVertices;
            descriptor.indexCount = jobIndices;
            descriptor.vertexStride = stride;
            descriptor.jobDataOffset =
                uint32_t(reinterpret_cast<uint8_t*>(&data) - reinterpret_cast<uint8_t*>(&descriptor));
            ++jobs;
            // A strip is stitched mesh by mesh: it is never split over jobs.
            if (strip)
                break;
        }
        if (jobs == 0)
        {
            FreeWithLabel(block, kMemTempJobAlloc);
            continue;
        }
        // The completion finds the job count through the first descriptor's offset.
        for (uint32_t j = 0; j < jobs; ++j)
        {
            DynamicBatchJobData* data = &jobData[j];
            descriptors[j].jobDataOffset =
                uint32_t(reinterpret_cast<uint8_t*>(data) - reinterpret_cast<uint8_t*>(&descriptors[j]));
        }
        if (jobs < jobCapacity)
        {
            // Close the gap so that job data follows the used descriptors directly.
            std::memmove(block + sizeof(DynamicVBOGeometryJobDesc) * jobs, jobData,
                         sizeof(DynamicBatchJobData) * jobs);
            for (uint32_t j = 0; j < jobs; ++j)
                descriptors[j].jobDataOffset = uint32_t(sizeof(DynamicVBOGeometryJobDesc) * (jobs - j) +
                                                        sizeof(DynamicBatchJobData) * j);
        }
        DynamicChunkRef chunk;
        device.RunDynamicVBOGeometryJobs(&RunDynamicBatchJob, &FinishDynamicBatchJobs, nullptr, descriptors,
                                         jobs, chunkTopology, &chunk);
        if (firstSheet != nullptr)
            device.SetShaderPropertiesShared(*firstSheet);
        device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
        // Without a mapped chunk the jobs wrote nothing: drawing it would draw garbage.
        if (chunk.vertexPtr != nullptr)
        {
            ChunkDrawRange params;
            params.stride = stride;
            params.vertexCount = drawVertices;
            params.indexCount = drawIndices;
            vbo.RenderChunk(chunk, channelMask, layoutChannels, declaration, &params, 1);
        }
    }
    device.SetBatchingMode(0);
}

void RenderNodesWithBatching(const RenderNodeQueue& queue, const BatchRenderingRun& run,
                             uint32_t channelMask) noexcept
{
    if (run.count == 0 || !IsGfxDevice())
        return;
    if (run.instancing != nullptr && run.instancing->layout != nullptr)
    {
        run.instancing->layout->DrawMeshInstances(queue, run.items, run.count, *run.instancing);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (const ShaderPropertySheet* sheet = queue.GetNode(run.items[0].nodeIndex).customProperties)
        device.SetShaderPropertiesShared(*sheet);
    const uint32_t gapFilled = FillTexCoordChannelGaps(channelMask);

    uint32_t p = 0;
    while (p < run.count)
    {
        const RenderNodeItem& item = run.items[p];
        const RenderNode& node = queue.GetNode(item.nodeIndex);
        const BatchNodeMesh data = GetBatchNodeMesh(node);
        MeshBuffers buffers;
        if (!data || data.sharedMeshData->GetSubMeshCount() == 0 || !data.GetBuffers(channelMask, buffers))
        {
            ++p;
            continue;
        }
        const SharedMeshData& mesh = *data.sharedMeshData;
        const SubMesh& s = mesh.GetSubMeshClamped(uint32_t(item.subMeshIndex));
        const uint32_t count = BatchIndexCount(s);

        if (node.staticBatched)
        {
            uint32_t total = count;
            uint32_t end = p + 1;
            for (; end < run.count; ++end)
            {
                const RenderNode& other = queue.GetNode(run.items[end].nodeIndex);
                const BatchNodeMesh otherData = GetBatchNodeMesh(other);
                if (!other.staticBatched || other.staticBatchIndex != node.staticBatchIndex || !otherData ||
                    otherData.sharedMeshData->GetSubMeshCount() == 0)
                    break;
                const SubMesh& o =
                    otherData.sharedMeshData->GetSubMeshClamped(uint32_t(run.items[end].subMeshIndex));
                MeshBuffers otherBuffers;
                if (o.topology != s.topology || !otherData.GetBuffers(channelMask, otherBuffers) ||
                    !HaveSameStaticLayout(buffers, otherBuffers, channelMask))
                    break;
                const uint32_t next = total + o.nativeIndexCount + BatchExtraIndices(o.topology);
                if (next > kStaticBatchMaxIndices)
                    break;
                total = next;
            }
            DrawStaticBatch(device, node.worldMatrix, mesh, buffers, queue, run.items + p, end - p,
                            channelMask);
            p = end;
            continue;
        }

        const bool firstBatchable = !data.HasAdditionalStreams() && s.topology != kPrimitiveLineStrip &&
                                    count < kDynamicBatchMaxIndices && run.allowDynamicBatching &&
                                    (node.transformType & kOddNegativeScaleTransform) == 0 &&
                                    IsBatchSubMeshInBounds(mesh, s) &&
                                    CanDynamicBatchMesh(mesh, gapFilled, s.vertexCount);
        if (firstBatchable)
        {
            uint8_t firstFormats[kShaderChannelCount][2];
            GetMeshChannelFormats(mesh, firstFormats);
            const uint32_t firstChannels = mesh.GetChannelMask() & gapFilled;
            uint32_t vertexTotal = s.vertexCount;
            uint32_t indexTotal = count;
            uint32_t end = p + 1;
            for (; end < run.count; ++end)
            {
                const RenderNode& other = queue.GetNode(run.items[end].nodeIndex);
                if (other.staticBatched || (other.transformType & kOddNegativeScaleTransform) != 0)
                    break;
                const BatchNodeMesh otherData = GetBatchNodeMesh(other);
                if (!otherData || otherData.HasAdditionalStreams())
                    break;
                const SharedMeshData& otherMesh = *otherData.sharedMeshData;
                if (otherMesh.GetSubMeshCount() == 0)
                    continue; // passed over; the run goes on
                const SubMesh& o = otherMesh.GetSubMeshClamped(uint32_t(run.items[end].subMeshIndex));
                if (o.topology != s.topology || !IsBatchSubMeshInBounds(otherMesh, o) ||
                    !CanDynamicBatchMesh(otherMesh, gapFilled, o.vertexCount))
                    break;
                if (vertexTotal + o.vertexCount >= kDynamicBatchMaxDrawVertices)
                    break;
                const uint32_t nextIndices = indexTotal + o.nativeIndexCount + BatchExtraIndices(o.topology);
                if (nextIndices > kDynamicBatchMaxIndices)
                    break;
                MeshBuffers otherBuffers;
                if (!otherData.GetBuffers(channelMask, otherBuffers))
                    break;
                // Every mesh of a batch is written in one layout: the channels within the gap-filled
                // mask must be the same set in the same formats.
                if (!HasMatchingTexCoordFormats(otherMesh, gapFilled, firstFormats) ||
                    (otherMesh.GetChannelMask() & gapFilled) != firstChannels ||
                    !HaveSameChannelFormats(mesh, otherMesh, gapFilled))
                    break;
                vertexTotal += o.vertexCount;
                indexTotal = nextIndices;
            }
            if (end > p + 1)
            {
                if (indexTotal == 0 || vertexTotal == 0)
                {
                    p = end;
                    continue;
                }
                DrawDynamicBatch(device, queue, run.items + p, end - p, channelMask, firstChannels,
                                 s.topology);
                p = end;
                continue;
            }
        }

        ApplyWorldMatrixAndType(node.worldMatrix, node.transformType);
        if (node.drawCallback != nullptr)
            node.drawCallback(queue, item.nodeIndex, channelMask, item.subMeshIndex);
        ++p;
    }
}

void DrawMeshRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask,
                        int32_t subMeshIndex) noexcept
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const MeshRenderData* record = static_cast<const MeshRenderData*>(node.rendererData);
    if (record == nullptr || !IsGfxDevice())
        return;
    MeshBuffers buffers;
    DrawBuffersRange range;
    // A negative sub-mesh index draws sub-mesh 0.
    if (!record->GetDrawInfo(channelMask, subMeshIndex < 0 ? 0u : uint32_t(subMeshIndex), buffers, range))
        return;
    GetGfxDevice().DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1,
                               buffers.vertexDecl, channelMask);
}

void DrawMeshRenderNodes(const RenderNodeQueue& queue, const RenderNodeItem* items, uint32_t count,
                         uint32_t channelMask) noexcept
{
    BatchRenderingRun run;
    run.items = items;
    run.count = count;
    RenderNodesWithBatching(queue, run, channelMask);
}
