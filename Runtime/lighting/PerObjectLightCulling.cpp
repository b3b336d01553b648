#include "Runtime/lighting/PerObjectLightCulling.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/core/geometry/Frustum.h"
#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/core/jobs/BlockRange.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/lighting/ForwardShaderLights.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/lighting/RendererLightingState.h"
#include "Runtime/lighting/SharedLightData.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderTags.h"

namespace
{
constexpr int kMaxLightCullingBlocks = 16;
constexpr int kNodeLightPairsPerJob = 500;
constexpr size_t kReservedLightsPerNode = 5;
constexpr int32_t kTransparentQueue = 2500;

struct ObjectLightCullingJob
{
    ObjectLightCullingJob() noexcept : needsLights(kMemTempJobAlloc), blockOffsets(kMemTempJobAlloc)
    {
        for (auto& entries : blockEntries)
            entries.set_memory_label(kMemTempJobAlloc);
    }

    dynamic_array<uint32_t> needsLights; // one bit per node
    const RenderNode* nodes = nullptr;
    const ActiveLights* lights = nullptr;
    ObjectLightLists* output = nullptr;
    int32_t renderingPath = 0;
    int nodeCount = 0;
    int blockCount = 0;
    BlockRange blocks[kMaxLightCullingBlocks];
    dynamic_array<ObjectLightEntry> blockEntries[kMaxLightCullingBlocks];
    dynamic_array<uint32_t> blockOffsets; // per node, relative to its block's entries

    bool NeedsLights(int node) const noexcept { return (needsLights[size_t(node) >> 5] >> (node & 31)) & 1u; }
};

Vector3f LightWorldPosition(const SharedLightData& light) noexcept
{
    return light.m_LocalToWorld.GetPosition();
}

// Deferred paths light most opaque objects in screen space; these still need their own lists.
bool NodeNeedsLightsInDeferred(const RenderNode& node, const ActiveLights& lights,
                               int32_t renderingPath) noexcept
{
    const uint16_t lightmapIndex = node.data.lightmapIndex;
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps != nullptr && caps->maxRenderTargets <= 4 && lightmapIndex != 0xFFFF)
        return true;
    if (lights.hasMainLight && !lights.lights.empty() && lights.lights[0].bakeType == kLightMixed &&
        lightmapIndex < 0xFFFE)
        return true;
    if ((node.lightmappingFlags & 3u) != 0)
        return true;
    const int32_t group = renderingPath == 2 ? GetPassTypeRenderPathGroup(kPassPrePassBase)
                                             : GetPassTypeRenderPathGroup(kPassDeferred);
    for (int32_t m = 0; m < node.materialCount; ++m)
    {
        const RenderNodeMaterial& material = node.materials[m];
        const Shader* shader =
            material.sharedMaterialData != nullptr ? material.sharedMaterialData->shader : nullptr;
        const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        // Without a shader to ask, the node is drawn forward.
        if (runtime == nullptr)
            return true;
        const int32_t queue =
            material.customRenderQueue >= 0 ? material.customRenderQueue : runtime->GetQueue();
        if (queue > kTransparentQueue)
            return true;
        const SubShader& subShader = runtime->GetSubShader(runtime->GetActiveSubShaderIndex());
        if ((subShader.GetRenderPathMask() & (1 << group)) == 0)
            return true;
    }
    return false;
}

bool PassesBakeAndMask(const ActiveLight& light, uint32_t layerBit, bool lightmapped) noexcept
{
    if (lightmapped && light.bakeType != kLightRealtime)
        return false;
    return (light.cullingMask & layerBit) != 0;
}

bool TouchesPointLight(const ActiveLight& light, uint32_t layerBit, bool lightmapped,
                       const RenderNode& node) noexcept
{
    if (!PassesBakeAndMask(light, layerBit, lightmapped))
        return false;
    const Sphere sphere(Vector3f(light.boundingSphere.x, light.boundingSphere.y, light.boundingSphere.z),
                        light.boundingSphere.w);
    if (!IntersectSphereAABB(sphere, node.data.worldAABB))
        return false;
    return IntersectSphereTransformedAABB(node.data.localAABB, node.worldMatrix, int(node.transformType),
                                          sphere);
}

void CullLightsForNodesJob(void* userData, unsigned blockIndex) noexcept
{
    ObjectLightCullingJob& job = *static_cast<ObjectLightCullingJob*>(userData);
    const ActiveLights& lights = *job.lights;
    const ActiveLight* records = lights.lights.data();
    const uint32_t directionalEnd = uint32_t(lights.directionalCount);
    const uint32_t spotEnd = directionalEnd + uint32_t(lights.visibleSpotCount);
    const uint32_t pointEnd = spotEnd + uint32_t(lights.visiblePointCount);
    const uint32_t fadingSpotEnd = pointEnd + uint32_t(lights.fadingSpotCount);
    const uint32_t fadingPointEnd = fadingSpotEnd + uint32_t(lights.fadingPointCount);

    const BlockRange& block = job.blocks[blockIndex];
    dynamic_array<ObjectLightEntry>& entries = job.blockEntries[blockIndex];
    entries.reserve(size_t(block.rangeSize) * kReservedLightsPerNode);
    for (uint64_t n = block.startIndex; n < block.startIndex + block.rangeSize; ++n)
    {
        const int node = int(n);
        const uint32_t start = uint32_t(entries.size());
        if (!job.NeedsLights(node))
        {
            job.blockOffsets[n] = start;
            continue;
        }
        const RenderNode& renderNode = job.nodes[node];
        const uint32_t layerBit = 1u << (renderNode.layer & 31);
        const bool lightmapped = renderNode.data.lightmapIndex <= kLastLightmapIndex;
        const Vector3f center = renderNode.data.worldAABB.m_Center;
        const AABB& localBounds = renderNode.data.localAABB;

        for (uint32_t i = 0; i < directionalEnd; ++i)
            if (PassesBakeAndMask(records[i], layerBit, lightmapped))
                AddObjectLight(lights, center, i, entries);
        for (uint32_t i = directionalEnd; i < spotEnd; ++i)
            if (!IsOutsideSpotLight(records[i], layerBit, lightmapped, center, localBounds, renderNode))
                AddObjectLight(lights, center, i, entries);
        for (uint32_t i = spotEnd; i < pointEnd; ++i)
            if (TouchesPointLight(records[i], layerBit, lightmapped, renderNode))
                AddObjectLight(lights, center, i, entries);
        const uint32_t beforeFading = uint32_t(entries.size());
        for (uint32_t i = pointEnd; i < fadingSpotEnd; ++i)
            if (!IsOutsideSpotLight(records[i], layerBit, lightmapped, center, localBounds, renderNode))
                AddObjectLight(lights, center, i, entries);
        for (uint32_t i = fadingSpotEnd; i < fadingPointEnd; ++i)
            if (TouchesPointLight(records[i], layerBit, lightmapped, renderNode))
                AddObjectLight(lights, center, i, entries);

        const uint32_t end = uint32_t(entries.size());
        if (end > start)
            SortObjectLights(entries.data() + start, entries.data() + end);
        job.blockOffsets[n] = start | (end > beforeFading ? kObjectLightsFadingBit : 0u);
    }
}

void CombineObjectLightLists(void* userData) noexcept
{
    ObjectLightCullingJob* job = static_cast<ObjectLightCullingJob*>(userData);
    ObjectLightLists& output = *job->output;
    size_t total = 0;
    for (int b = 0; b < job->blockCount; ++b)
        total += job->blockEntries[b].size();
    output.lights.clear();
    output.lights.reserve(total);
    output.offsets.resize_uninitialized(size_t(job->nodeCount) + 1);
    for (int b = 0; b < job->blockCount; ++b)
    {
        const BlockRange& block = job->blocks[b];
        const uint32_t base = uint32_t(output.lights.size());
        for (uint64_t n = block.startIndex; n < block.startIndex + block.rangeSize; ++n)
        {
            const uint32_t offset = job->blockOffsets[n];
            output.offsets[n] =
                ((offset & ~kObjectLightsFadingBit) + base) | (offset & kObjectLightsFadingBit);
        }
        const dynamic_array<ObjectLightEntry>& entries = job->blockEntries[b];
        const size_t at = output.lights.size();
        output.lights.resize_uninitialized(at + entries.size());
        if (!entries.empty())
            std::memcpy(output.lights.data() + at, entries.data(), entries.size() * sizeof(ObjectLightEntry));
    }
    output.offsets[size_t(job->nodeCount)] = uint32_t(total);
    VEMRO_DELETE(job, kMemTempJobAlloc);
}

// ---- Sorting: descending by score. ----

inline bool Before(const ObjectLightEntry& a, const ObjectLightEntry& b) noexcept
{
    return a.score > b.score;
}

inline void CompareSwap(ObjectLightEntry& a, ObjectLightEntry& b) noexcept
{
    if (Before(b, a))
        std::swap(a, b);
}

void SortNetwork(ObjectLightEntry* e, size_t count) noexcept
{
    switch (count)
    {
    case 2:
        CompareSwap(e[0], e[1]);
        break;
    case 3:
        CompareSwap(e[1], e[2]);
        CompareSwap(e[0], e[2]);
        CompareSwap(e[0], e[1]);
        break;
    case 4:
        CompareSwap(e[0], e[1]);
        CompareSwap(e[2], e[3]);
        CompareSwap(e[0], e[2]);
        CompareSwap(e[1], e[3]);
        CompareSwap(e[1], e[2]);
        break;
    case 5:
        CompareSwap(e[0], e[1]);
        CompareSwap(e[3], e[4]);
        CompareSwap(e[2], e[4]);
        CompareSwap(e[2], e[3]);
        CompareSwap(e[1], e[4]);
        CompareSwap(e[0], e[3]);
        CompareSwap(e[0], e[2]);
        CompareSwap(e[1], e[3]);
        CompareSwap(e[1], e[2]);
        break;
    default:
        break;
    }
}

void InsertionSort(ObjectLightEntry* first, ObjectLightEntry* last) noexcept
{
    for (ObjectLightEntry* i = first + 1; i < last; ++i)
    {
        const ObjectLightEntry value = *i;
        ObjectLightEntry* j = i;
        for (; j > first && Before(value, j[-1]); --j)
            *j = j[-1];
        *j = value;
    }
}

// Gives up (false) after 8 moved entries: then the range was not nearly sorted after all.
bool PartialInsertionSort(ObjectLightEntry* first, ObjectLightEntry* last) noexcept
{
    int moves = 0;
    for (ObjectLightEntry* i = first + 1; i < last; ++i)
    {
        const ObjectLightEntry value = *i;
        ObjectLightEntry* j = i;
        for (; j > first && Before(value, j[-1]); --j)
            *j = j[-1];
        *j = value;
        moves += int(i - j);
        if (moves > 8)
            return false;
    }
    return true;
}

void QuickSort(ObjectLightEntry* first, ObjectLightEntry* last) noexcept
{
    for (;;)
    {
        const size_t count = size_t(last - first);
        if (count <= 5)
        {
            SortNetwork(first, count);
            return;
        }
        if (count < 31)
        {
            InsertionSort(first, last);
            return;
        }

        ObjectLightEntry* mid = first + count / 2;
        if (count > 999)
        {
            ObjectLightEntry* a = first;
            ObjectLightEntry* b = first + count / 4;
            ObjectLightEntry* d = first + 3 * count / 4;
            ObjectLightEntry* e = last - 1;
            CompareSwap(*a, *b);
            CompareSwap(*d, *e);
            CompareSwap(*mid, *e);
            CompareSwap(*mid, *d);
            CompareSwap(*b, *e);
            CompareSwap(*a, *d);
            CompareSwap(*a, *mid);
            CompareSwap(*b, *d);
            CompareSwap(*b, *mid);
        }
        else
        {
            CompareSwap(*first, *mid);
            CompareSwap(*mid, *(last - 1));
            CompareSwap(*first, *mid);
        }
        std::swap(*first, *mid);

        const ObjectLightEntry pivot = *first;
        ObjectLightEntry* i = first;
        ObjectLightEntry* j = last;
        bool swapped = false;
        for (;;)
        {
            do
                ++i;
            while (i < last && Before(*i, pivot));
            do
                --j;
            while (Before(pivot, *j));
            if (i >= j)
                break;
            std::swap(*i, *j);
            swapped = true;
        }
        std::swap(*first, *j);

        if (!swapped && PartialInsertionSort(first, j) && PartialInsertionSort(j + 1, last))
            return;
        // Recurse into the smaller part so that the stack stays logarithmic.
        if (j - first < last - (j + 1))
        {
            QuickSort(first, j);
            first = j + 1;
        }
        else
        {
            QuickSort(j + 1, last);
            last = j;
        }
    }
}
} // namespace

void SortObjectLights(ObjectLightEntry* first, ObjectLightEntry* last) noexcept
{
    if (last - first > 1)
        QuickSort(first, last);
}

void AddObjectLight(const ActiveLights& lights, const Vector3f& center, uint32_t lightIndex,
                    dynamic_array<ObjectLightEntry>& entries) noexcept
{
    const ActiveLight& record = lights.lights[lightIndex];
    const SharedLightData& data = *record.lightData;
    float score = record.luminance;
    if (data.m_Type == kLightDirectional)
    {
        if (data.m_Shadows.m_Type != 0)
            score *= 16.f;
    }
    else
    {
        const float range = data.m_Type == kLightArea ? data.m_AreaRange : data.m_Range;
        const float distanceSquared = SqrMagnitude(center - LightWorldPosition(data));
        score *= 1.f / (25.f * distanceSquared / (range * range) + 1.f);
    }
    score += GetLightRenderModeBias(record.renderMode);
    entries.push_back(ObjectLightEntry{lightIndex, score});
}

bool IsOutsideSpotLight(const ActiveLight& light, uint32_t layerBit, bool lightmapped, const Vector3f& center,
                        const AABB& localBounds, const RenderNode& node) noexcept
{
    (void)center;
    if (!PassesBakeAndMask(light, layerBit, lightmapped))
        return true;
    if (!IntersectAABBAABB(node.data.worldAABB, light.bounds))
        return true;
    const SharedLightData& data = *light.lightData;
    const float nearPlane = std::max(data.m_Range * 0.00001f, 0.0001f);
    const float farPlane = std::max(nearPlane + 0.0001f, data.m_Range);
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(data.m_CotanHalfSpotAngle, nearPlane, farPlane);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.f, 1.f, -1.f));
    const Matrix4x4f toClip = projection * flip * data.m_WorldToLocal * node.worldMatrix;
    Plane planes[6];
    ExtractProjectionPlanes(toClip, planes);
    return !IntersectAABBFrustum(localBounds, planes);
}

int SplitPerObjectLightCulling(int nodeCount, int lightCount, BlockRange* blocks) noexcept
{
    // About one job per 500 node-light pairs.
    const int64_t pairs = int64_t(std::max(nodeCount, 0)) * int64_t(std::max(lightCount, 0));
    const int64_t jobs = (pairs + kNodeLightPairsPerJob - 1) / kNodeLightPairsPerJob;
    const int perJob = jobs == 0 ? nodeCount : std::max(int(nodeCount / jobs), 1);
    return SplitIntoBlockRangesMinPerJob(blocks, nodeCount, perJob);
}

JobFence SchedulePerObjectLightCulling(int32_t renderingPath, const RenderNode* nodes, int nodeCount,
                                       const ActiveLights& lights, ObjectLightLists& output,
                                       const JobFence& dependsOn) noexcept
{
    JobFence fence;
    const int lightCount = int(lights.lights.size());
    if (nodeCount <= 0 || lightCount <= 0)
        return fence;

    ObjectLightCullingJob* job = VEMRO_NEW(ObjectLightCullingJob, kMemTempJobAlloc)();
    job->nodes = nodes;
    job->lights = &lights;
    job->output = &output;
    job->renderingPath = renderingPath;
    job->nodeCount = nodeCount;

    job->blockCount = SplitPerObjectLightCulling(nodeCount, lightCount, job->blocks);

    job->needsLights.resize_initialized((size_t(nodeCount) + 31) / 32, 0u);
    for (int n = 0; n < nodeCount; ++n)
    {
        const bool needs = renderingPath < 2 || NodeNeedsLightsInDeferred(nodes[n], lights, renderingPath);
        if (needs)
            job->needsLights[size_t(n) >> 5] |= 1u << (n & 31);
    }
    job->blockOffsets.resize_uninitialized(size_t(nodeCount));

    ScheduleJobForEachDepends(fence, &CullLightsForNodesJob, job, unsigned(job->blockCount), dependsOn,
                              &CombineObjectLightLists);
    return fence;
}
