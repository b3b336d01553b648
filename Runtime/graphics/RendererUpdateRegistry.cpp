#include "Runtime/graphics/RendererUpdateRegistry.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"

namespace
{
struct RegistryEntry
{
    int32_t system = -1;
    RendererUpdateJob update = nullptr;
    RendererCreateBatchJobData createBatch = nullptr;
    RendererCreateSingleJobData createSingle = nullptr;
    RendererFinishUpdate finish = nullptr;
    RendererSceneCallback sceneCallback = nullptr;
    bool ownsSystem = false;
};

RegistryEntry gEntries[kRendererTypeCount];
uint32_t gCombinedMask = 0;
uint32_t gCurrentFrame = 0;

struct BatchRun
{
    const RegistryEntry* entry;
    RendererUpdateJobData* data;
};

void RunBatch(void* userData, unsigned, const TransformChangeRecord* records, unsigned count)
{
    BatchRun& run = *static_cast<BatchRun*>(userData);
    run.entry->update(run.data, records, count);
}

void RecomputeCombinedMask() noexcept
{
    gCombinedMask = 0;
    for (const RegistryEntry& entry : gEntries)
        if (entry.system >= 0)
            gCombinedMask |= 1u << entry.system;
}
} // namespace

namespace RendererUpdateRegistry
{
void RegisterType(RendererType type, RendererUpdateJob update, RendererCreateBatchJobData createBatch,
                  RendererCreateSingleJobData createSingle, RendererFinishUpdate finish) noexcept
{
    if (uint32_t(type) >= kRendererTypeCount)
        return;
    RegistryEntry& entry = gEntries[type];
    entry.update = update;
    entry.createBatch = createBatch;
    entry.createSingle = createSingle;
    entry.finish = finish;
    entry.system = -1;
    entry.ownsSystem = false;
    // Types that update the same way share one system, so a transform is visited once for them.
    for (uint32_t other = 0; other < kRendererTypeCount; ++other)
    {
        const RegistryEntry& candidate = gEntries[other];
        if (other != uint32_t(type) && candidate.ownsSystem && candidate.update == update &&
            candidate.createBatch == createBatch && candidate.finish == finish)
        {
            entry.system = candidate.system;
            break;
        }
    }
    if (entry.system < 0)
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        {
            entry.system = dispatch->RegisterSystem(kInterestPosition | kInterestRotation | kInterestScale);
            entry.ownsSystem = entry.system >= 0;
        }
    RecomputeCombinedMask();
}

void UpdateAll() noexcept
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    RendererUpdateJobData* data[kRendererTypeCount] = {};
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        if (gEntries[type].ownsSystem && gEntries[type].createBatch != nullptr)
        {
            data[type] = gEntries[type].createBatch();
            if (data[type] != nullptr)
                data[type]->frame = int32_t(gCurrentFrame);
        }
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        const RegistryEntry& entry = gEntries[type];
        if (!entry.ownsSystem || entry.update == nullptr || dispatch == nullptr)
            continue;
        BatchRun run{&entry, data[type]};
        dispatch->GetChangedTransformsAsBatchedJobs(entry.system, &RunBatch, &run, nullptr);
    }
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        if (gEntries[type].ownsSystem && gEntries[type].finish != nullptr)
            gEntries[type].finish(data[type]);
}

void UpdateOne(Renderer& renderer) noexcept
{
    const RendererType type = renderer.GetRendererType();
    if (uint32_t(type) >= kRendererTypeCount)
        return;
    const RegistryEntry& entry = gEntries[type];
    if (entry.createSingle == nullptr || entry.update == nullptr)
        return;
    Transform* transform =
        renderer.GetGameObjectPtr() != nullptr ? renderer.GetGameObjectPtr()->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (entry.system >= 0)
    {
        const uint32_t bit = 1u << entry.system;
        const bool watched = (access.hierarchy->systemInterested[access.index] & bit) != 0;
        if (watched && (access.hierarchy->systemChanged[access.index] & bit) == 0)
            return;
        // Brought up to date here: the next batch run need not visit it again.
        access.hierarchy->systemChanged[access.index] &= ~bit;
    }
    RendererUpdateJobData* data = entry.createSingle(renderer);
    if (data != nullptr)
        data->frame = int32_t(gCurrentFrame);
    const TransformChangeRecord record{access.hierarchy, access.index};
    entry.update(data, &record, 1);
    if (entry.finish != nullptr)
        entry.finish(data);
}

void SetSceneCallback(RendererType type, RendererSceneCallback callback) noexcept
{
    if (uint32_t(type) < kRendererTypeCount)
        gEntries[type].sceneCallback = callback;
}

void RunSceneCallbacks() noexcept
{
    for (const RegistryEntry& entry : gEntries)
        if (entry.sceneCallback != nullptr)
            entry.sceneCallback();
}

int32_t GetSystem(RendererType type) noexcept
{
    return uint32_t(type) < kRendererTypeCount ? gEntries[type].system : -1;
}

uint32_t GetCombinedSystemMask() noexcept
{
    return gCombinedMask;
}

uint32_t GetCurrentFrame() noexcept
{
    return gCurrentFrame;
}

void Clear() noexcept
{
    for (RegistryEntry& entry : gEntries)
        entry = RegistryEntry();
    gCombinedMask = 0;
}

RendererUpdateJobData* CreateJobData() noexcept
{
    RendererUpdateJobData* data = VEMRO_NEW(RendererUpdateJobData, kMemRenderer)();
    InitJobData(*data);
    return data;
}

RendererUpdateJobData* CreateSingleJobData(Renderer&) noexcept
{
    return CreateJobData();
}

void InitJobData(RendererUpdateJobData& data) noexcept
{
    data.nodes = GetRendererScene().GetNodes();
    data.bounds = GetRendererScene().GetBounds();
    data.frame = -1;
}

void DestroyJobData(RendererUpdateJobData* data) noexcept
{
    if (data != nullptr)
        VEMRO_DELETE(data, kMemRenderer);
}
} // namespace RendererUpdateRegistry
