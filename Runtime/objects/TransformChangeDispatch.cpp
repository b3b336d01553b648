#include "Runtime/objects/TransformChangeDispatch.h"

#include <cstring>

#include "Runtime/core/jobs/BlockRange.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

TransformChangeDispatch* TransformChangeDispatch::gTransformChangeDispatch = nullptr;
TransformHierarchyChangeDispatch* TransformHierarchyChangeDispatch::gTransformHierarchyChangeDispatch =
    nullptr;

namespace
{
struct CollectJobData;

struct CollectJobContext
{
    CollectJobData* data; // 8 bytes
    unsigned jobIndex;    // 4 bytes
};

// One temporary allocation per collection: everything the jobs share and what each one reports.
struct CollectJobData
{
    int32_t system;
    uint32_t notQueuedSystems;
    TransformHierarchy** queue;
    void* userData;
    TransformChangeBatchCallback batchCallback;
    TransformChangeFinishCallback finishCallback;
    int rangeCount;
    BlockRange ranges[TransformChangeDispatch::kMaxJobs];
    JobFence fences[TransformChangeDispatch::kMaxJobs];
    uint64_t kept[TransformChangeDispatch::kMaxJobs];
    CollectJobContext contexts[TransformChangeDispatch::kMaxJobs];
};

void CollectRangeJob(void* userData) noexcept
{
    const CollectJobContext& context = *static_cast<CollectJobContext*>(userData);
    CollectJobData& data = *context.data;
    const BlockRange& range = data.ranges[context.jobIndex];
    const uint32_t bit = 1u << data.system;

    TransformChangeRecord records[TransformChangeDispatch::kBatchSize];
    unsigned count = 0;
    uint64_t kept = 0;
    for (uint64_t k = range.startIndex; k < range.startIndex + range.rangeSize; ++k)
    {
        TransformHierarchy* block = data.queue[k];
        uint32_t rest = block->combinedSystemChanged & ~data.notQueuedSystems;
        if (rest & bit)
        {
            for (int32_t node = 0; node >= 0; node = block->nextIndices[node])
            {
                if ((block->systemChanged[node] & bit) == 0)
                    continue;
                records[count].hierarchy = block;
                records[count].index = node;
                ++count;
                block->systemChanged[node] &= ~bit;
                if (count == TransformChangeDispatch::kBatchSize)
                {
                    data.batchCallback(data.userData, context.jobIndex, records, count);
                    count = 0;
                }
            }
            rest &= ~bit;
            block->combinedSystemChanged = rest;
        }
        if (rest != 0)
        {
            block->changeDispatchIndex = -2;
            data.queue[range.startIndex + kept] = block;
            ++kept;
        }
        else
        {
            block->changeDispatchIndex = -1;
        }
    }
    if (count != 0)
        data.batchCallback(data.userData, context.jobIndex, records, count);
    data.kept[context.jobIndex] = kept;
}
} // namespace

TransformChangeDispatch::TransformChangeDispatch() noexcept
    : m_HierarchyQueue(kMemDynamicArray), m_InterestMasks{0, 0, 0, 0}, m_RegisteredSystems(0),
      m_NotQueuedSystems(0)
{
}

TransformChangeDispatch::~TransformChangeDispatch() noexcept
{
    m_HierarchyQueue.clear_dealloc();
}

void TransformChangeDispatch::CreateSingleton() noexcept
{
    if (gTransformChangeDispatch == nullptr)
        gTransformChangeDispatch = VEMRO_NEW(TransformChangeDispatch, kMemDefault)();
}

void TransformChangeDispatch::DestroySingleton() noexcept
{
    VEMRO_DELETE(gTransformChangeDispatch, kMemDefault);
    gTransformChangeDispatch = nullptr;
}

int32_t TransformChangeDispatch::RegisterSystem(uint32_t interestKinds) noexcept
{
    for (int32_t i = 0; i < kMaxSystems; ++i)
    {
        const uint32_t bit = 1u << i;
        if (m_RegisteredSystems & bit)
            continue;
        m_RegisteredSystems |= bit;
        for (int kind = 0; kind < 4; ++kind)
            if (interestKinds & (1u << kind))
                m_InterestMasks[kind] |= bit;
        return i;
    }
    LogMessage("Only up to 32 systems are supported in TransformChangeDispatch", 0, "", __LINE__, kError, 0,
               0, nullptr);
    return -1;
}

void TransformChangeDispatch::SetNotQueuedSystem(int32_t system) noexcept
{
    if (system >= 0 && system < kMaxSystems)
        m_NotQueuedSystems |= 1u << system;
}

uint32_t TransformChangeDispatch::GetSystemsWithInterests(uint32_t interestKinds) const noexcept
{
    uint32_t systems = 0;
    for (int kind = 0; kind < 4; ++kind)
        if (interestKinds & (1u << kind))
            systems |= m_InterestMasks[kind];
    return systems;
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, int32_t node, int32_t system,
                                                  bool on) noexcept
{
    for (int kind = 0; kind < 3; ++kind)
        hierarchy.interestMasks[kind] = m_InterestMasks[kind];
    if (system < 0 || system >= kMaxSystems)
        return;
    const uint32_t bit = 1u << system;
    if (on)
    {
        hierarchy.systemInterested[node] |= bit;
    }
    else
    {
        hierarchy.systemChanged[node] &= ~bit;
        hierarchy.systemInterested[node] &= ~bit;
    }
}

bool TransformChangeDispatch::IsSystemInterested(const TransformHierarchy& hierarchy, int32_t node,
                                                 int32_t system) const noexcept
{
    return system >= 0 && system < kMaxSystems && (hierarchy.systemInterested[node] >> system) & 1u;
}

void TransformChangeDispatch::QueueTransformChangeIfHasChanged(TransformHierarchy& hierarchy) noexcept
{
    if (hierarchy.changeDispatchIndex != -1)
        return;
    if ((hierarchy.combinedSystemChanged & ~m_NotQueuedSystems) == 0)
        return;
    hierarchy.changeDispatchIndex = int32_t(m_HierarchyQueue.size());
    m_HierarchyQueue.push_back(&hierarchy);
}

void TransformChangeDispatch::RemoveFromQueue(TransformHierarchy& hierarchy) noexcept
{
    const int32_t position = hierarchy.changeDispatchIndex;
    if (position < 0 || size_t(position) >= m_HierarchyQueue.size() ||
        m_HierarchyQueue[position] != &hierarchy)
        return;
    TransformHierarchy* last = m_HierarchyQueue.back();
    m_HierarchyQueue[position] = last;
    last->changeDispatchIndex = position;
    m_HierarchyQueue.pop_back();
    hierarchy.changeDispatchIndex = -1;
}

void TransformChangeDispatch::GetChangedTransformsAsBatchedJobs(
    int32_t system, TransformChangeBatchCallback batchCallback, void* userData,
    TransformChangeFinishCallback finishCallback) noexcept
{
    const int queueLength = int(m_HierarchyQueue.size());
    if (queueLength == 0 || system < 0 || system >= kMaxSystems || batchCallback == nullptr)
    {
        if (finishCallback != nullptr)
            finishCallback(userData);
        return;
    }

    CollectJobData* data =
        static_cast<CollectJobData*>(VEMRO_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CollectJobData), 16));
    new (data) CollectJobData();
    data->system = system;
    data->notQueuedSystems = m_NotQueuedSystems;
    data->queue = m_HierarchyQueue.data();
    data->userData = userData;
    data->batchCallback = batchCallback;
    data->finishCallback = finishCallback;
    int jobCount = ComputeJobCount(queueLength, 1);
    if (jobCount < 1)
        jobCount = 1;
    if (jobCount > kMaxJobs)
        jobCount = kMaxJobs;
    data->rangeCount = SplitIntoBlockRanges(data->ranges, queueLength, jobCount);
    for (int j = 0; j < data->rangeCount; ++j)
        data->contexts[j] = CollectJobContext{data, unsigned(j)};

    if (JobQueueExists())
    {
        for (int j = 0; j < data->rangeCount; ++j)
            ScheduleJob(data->fences[j], &CollectRangeJob, &data->contexts[j],
                        kScheduleJobsNoDefaultDependency);
        for (int j = data->rangeCount - 1; j >= 0; --j)
            SyncFence(data->fences[j]);
    }
    else
    {
        // Without workers the ranges run here, in order.
        for (int j = 0; j < data->rangeCount; ++j)
            CollectRangeJob(&data->contexts[j]);
    }

    // Close the gaps the jobs left: fill each range's tail with blocks kept at the end of the queue.
    TransformHierarchy** queue = m_HierarchyQueue.data();
    const int rangeCount = data->rangeCount;
    int donor = rangeCount - 1;
    for (int j = 0; j + 1 < rangeCount; ++j)
    {
        uint64_t position = data->ranges[j].startIndex + data->kept[j];
        const uint64_t end = data->ranges[j + 1].startIndex;
        while (position < end)
        {
            while (donor > j && data->kept[donor] == 0)
                --donor;
            if (donor <= j)
                break;
            --data->kept[donor];
            queue[position++] = queue[data->ranges[donor].startIndex + data->kept[donor]];
            ++data->kept[j];
        }
        if (donor <= j)
            break;
    }
    uint64_t newLength = 0;
    for (int j = rangeCount - 1; j >= 0; --j)
    {
        if (data->kept[j] != 0)
        {
            newLength = data->ranges[j].startIndex + data->kept[j];
            break;
        }
    }
    m_HierarchyQueue.resize_uninitialized(size_t(newLength));
    for (size_t i = 0; i < m_HierarchyQueue.size(); ++i)
        m_HierarchyQueue[i]->changeDispatchIndex = int32_t(i);

    if (finishCallback != nullptr)
        finishCallback(userData);
    VEMRO_FREE(kMemTempJobAlloc, data);
}

TransformHierarchyChangeDispatch::TransformHierarchyChangeDispatch() noexcept : m_RegisteredSystems(0)
{
    std::memset(m_Systems, 0, sizeof(m_Systems));
}

void TransformHierarchyChangeDispatch::CreateSingleton() noexcept
{
    if (gTransformHierarchyChangeDispatch == nullptr)
        gTransformHierarchyChangeDispatch = VEMRO_NEW(TransformHierarchyChangeDispatch, kMemDefault)();
}

void TransformHierarchyChangeDispatch::DestroySingleton() noexcept
{
    VEMRO_DELETE(gTransformHierarchyChangeDispatch, kMemDefault);
    gTransformHierarchyChangeDispatch = nullptr;
}

int32_t TransformHierarchyChangeDispatch::RegisterSystem(uint32_t interests,
                                                         TransformHierarchyChangeCallback callback) noexcept
{
    for (int32_t i = 0; i < kMaxSystems; ++i)
    {
        if (m_Systems[i].interests != 0)
            continue;
        m_Systems[i].interests = interests;
        m_Systems[i].callback = callback;
        m_RegisteredSystems |= 1u << i;
        return i;
    }
    LogMessage("TransformHierarchyChangeDispatch only supports up to 31 systems", 0, "", __LINE__, kError, 0,
               0, nullptr);
    return -1;
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, int32_t node,
                                                           int32_t system, bool on) noexcept
{
    if (system < 0 || system >= kMaxSystems)
        return;
    if (on)
        hierarchy.hierarchySystemInterested[node] |= 1u << system;
    else
        hierarchy.hierarchySystemInterested[node] &= ~(1u << system);
}

template <class NextNode>
void TransformHierarchyChangeDispatch::Dispatch(TransformHierarchy& hierarchy, int32_t node, uint32_t kind,
                                                uint32_t count, NextNode next) noexcept
{
    TransformChangeRecord onStack[kStackRecords];
    TransformChangeRecord* records = onStack;
    bool allocated = false;
    for (int32_t i = 0; i < kMaxSystems; ++i)
    {
        const Entry& entry = m_Systems[i];
        if ((entry.interests & kind) == 0 || entry.callback == nullptr)
            continue;
        if (count > kStackRecords && !allocated)
        {
            records = static_cast<TransformChangeRecord*>(
                VEMRO_MALLOC_ALIGNED(kMemTempAlloc, sizeof(TransformChangeRecord) * count, 16));
            allocated = true;
        }
        const uint32_t bit = 1u << i;
        unsigned gathered = 0;
        int32_t m = node;
        for (uint32_t n = 0; n < count && m >= 0; ++n, m = next(m))
            if (hierarchy.hierarchySystemInterested[m] & bit)
                records[gathered++] = TransformChangeRecord{&hierarchy, m};
        if (gathered != 0)
            entry.callback(records, gathered);
    }
    if (allocated)
        VEMRO_FREE(kMemTempAlloc, records);
}

void TransformHierarchyChangeDispatch::DispatchSelfAndAllChildren(TransformHierarchy& hierarchy, int32_t node,
                                                                  uint32_t kind) noexcept
{
    if (node < 0)
        return;
    Dispatch(hierarchy, node, kind, hierarchy.deepChildCount[node],
             [&hierarchy](int32_t m) { return hierarchy.nextIndices[m]; });
}

void TransformHierarchyChangeDispatch::DispatchSelfAndParents(TransformHierarchy& hierarchy, int32_t node,
                                                              uint32_t kind) noexcept
{
    if (node < 0)
        return;
    uint32_t depth = 0;
    for (int32_t m = node; m >= 0; m = hierarchy.parentIndices[m])
        ++depth;
    Dispatch(hierarchy, node, kind, depth, [&hierarchy](int32_t m) { return hierarchy.parentIndices[m]; });
}
