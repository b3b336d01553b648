#include "Runtime/lighting/RenderNodeQueue.h"

#include <algorithm>
#include <new>
#include <type_traits>

#include "Runtime/core/jobs/BlockRange.h"
#include "Runtime/core/jobs/JobBatchDispatcher.h"
#include "Runtime/core/jobs/Jobs.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/graphics/LODGroupManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr size_t kScratchGrowth = 32 * 1024;
constexpr size_t kScratchAlignment = 16;
} // namespace

void* RenderNodeScratchBlock::Reserve(size_t size) noexcept
{
    size_t offset = (used + kScratchAlignment - 1) & ~(kScratchAlignment - 1);
    if (data == nullptr || offset + size > capacity)
    {
        const size_t grown = size > kScratchGrowth ? size : kScratchGrowth;
        uint8_t* block =
            static_cast<uint8_t*>(MallocInternal(grown, kScratchAlignment, kMemRenderer,
                                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (block == nullptr)
            return nullptr;
        if (data != nullptr)
            retired.push_back(data);
        data = block;
        capacity = grown;
        offset = 0;
    }
    used = offset + size;
    return data + offset;
}

void RenderNodeScratchBlock::Reset() noexcept
{
    for (uint8_t* block : retired)
        FreeWithLabel(block, kMemRenderer);
    retired.clear_dealloc();
    if (data != nullptr)
        FreeWithLabel(data, kMemRenderer);
    data = nullptr;
    used = capacity = 0;
}

void RenderNode::DisableProbes(RenderNode& node) noexcept
{
    node.data.flags &= ~((3u << kRendererFlagReflectionProbeShift) | (3u << kRendererFlagLightProbeShift));
    node.proxyVolumeIndex = -1;
    node.reflectionProbeOverride = -1;
}

void RenderNode::ReleaseReferences(RenderNode& node) noexcept
{
    if (node.data.propertySheet != nullptr)
        node.data.propertySheet->Release();
    node.data.propertySheet = nullptr;
    node.customProperties = nullptr;
    for (int32_t i = 0; node.materials != nullptr && i < node.materialCount; ++i)
        if (node.materials[i].sharedMaterialData != nullptr)
            node.materials[i].sharedMaterialData->Release();
    node.materials = nullptr;
    node.materialCount = 0;
}

uint32_t RenderNodeQueue::AddEmpty(uint32_t count) noexcept
{
    const uint32_t first = uint32_t(m_Nodes.size());
    for (uint32_t i = 0; i < count; ++i)
        m_Nodes.push_back(RenderNode());
    return first;
}

void RenderNodeQueue::Clear() noexcept
{
    for (uint32_t i = 0; i < m_Nodes.size(); ++i)
    {
        RenderNode& node = m_Nodes[i];
        if (node.cleanup != nullptr)
            node.cleanup(*this, i);
        RenderNode::ReleaseReferences(node);
    }
    m_Nodes.clear();
    m_Scratch.Reset();
    for (RenderNodeScratchBlock* block : m_JobScratch)
        VEMRO_DELETE(block, kMemRenderer);
    m_JobScratch.clear_dealloc();
    m_RendererNodeCount = 0;
    m_CustomNodeCount = 0;
}

void RenderNodeQueue::Resize(uint32_t count) noexcept
{
    m_Nodes.resize_initialized(count);
}

// Compaction moves nodes by plain copies, and the jobs construct new slots in place.
static_assert(std::is_trivially_copyable_v<RenderNode>, "render nodes are flat records");

uint32_t RenderNodeQueue::ResizeForPreparation(uint32_t count) noexcept
{
    const uint32_t old = uint32_t(m_Nodes.size());
    m_Nodes.resize_uninitialized(count);
    return old;
}

RenderNodeScratchBlock* RenderNodeQueue::NewJobScratch() noexcept
{
    RenderNodeScratchBlock* block = VEMRO_NEW(RenderNodeScratchBlock, kMemRenderer)();
    m_JobScratch.push_back(block);
    return block;
}

namespace
{
struct RenderNodeCallbackEntry
{
    RenderNodeCreateDataCallback createData = nullptr;
    RenderNodeDestroyDataCallback destroyData = nullptr;
    RenderNodePrepareCallback mainThreadPrepare = nullptr;
    RenderNodePrepareCallback jobPrepare = nullptr;
};

RenderNodeCallbackEntry gRenderNodeCallbacks[kRenderNodeTableSize];

// Types past the table prepare through the defaults.
const RenderNodeCallbackEntry& CallbacksOf(uint32_t type) noexcept
{
    static const RenderNodeCallbackEntry kNone;
    return type < kRenderNodeTableSize ? gRenderNodeCallbacks[type] : kNone;
}
} // namespace

struct RenderNodeQueuePreparation
{
    RenderNodeQueue* queue = nullptr;
    const SceneNode* sceneNodes = nullptr;
    RenderNodeVisibleList lists[kVisibleListCount];
    uint32_t jobCount = 0;
    RenderNodePrepareContext contexts[kMaxRenderNodePrepareJobs];
    JobFence fence;
    BlockRange ranges[kMaxRenderNodePrepareJobs];
    bool includeProjectors = false;
    void* typeData[kRenderNodeTableSize] = {};
    RenderNodePrepareCallback jobCallbacks[kRenderNodeTableSize] = {};
    uint32_t startRendererNodeCount = 0;
    uint32_t constructedNodeCount = 0; // slots at and above this are constructed by the jobs
};

const SceneNode& RenderNodePrepareContext::GetSceneNode(uint32_t visibleList, uint32_t at) const noexcept
{
    const RenderNodeVisibleList& source = preparation->lists[visibleList];
    return preparation->sceneNodes[size_t(source.nodeOffset) + size_t(source.indices[at])];
}

uint32_t GetSceneNodeRendererType(const SceneNode& node) noexcept
{
    return node.renderer != nullptr ? uint32_t(node.renderer->GetRendererType()) & kRendererFlagTypeMask : 0u;
}

bool RegisterRenderNodeCallbacks(uint32_t rendererType, RenderNodePrepareCallback mainThreadPrepare,
                                 RenderNodePrepareCallback jobPrepare,
                                 RenderNodeCreateDataCallback createData,
                                 RenderNodeDestroyDataCallback destroyData) noexcept
{
    if (rendererType >= kRenderNodeTableSize)
        return false;
    gRenderNodeCallbacks[rendererType] =
        RenderNodeCallbackEntry{createData, destroyData, mainThreadPrepare, jobPrepare};
    return true;
}

void DeferRenderNodeItem(RenderNodePrepareContext& context) noexcept
{
    context.deferred.push_back(DeferredRenderNodeItem{context.list, context.position});
}

namespace
{
// Leaves every item of the run to the main thread, except renderers that make no node.
void DefaultJobPrepare(RenderNodePrepareContext& context, void*) noexcept
{
    const RenderNodeVisibleList& source = context.preparation->lists[context.list];
    const SceneNode* nodes = context.preparation->sceneNodes + source.nodeOffset;
    const uint32_t type = GetSceneNodeRendererType(nodes[source.indices[context.position]]);
    for (; context.position < context.end; ++context.position)
    {
        const SceneNode& node = nodes[source.indices[context.position]];
        if (GetSceneNodeRendererType(node) != type)
            break;
        if ((node.renderNodeFlags & kSceneNodeNoRenderNode) == 0)
            context.deferred.push_back(DeferredRenderNodeItem{context.list, context.position});
    }
}

// Asks each renderer of the run to fill its nodes.
void DefaultMainThreadPrepare(RenderNodePrepareContext& context, void*) noexcept
{
    const DeferredRenderNodeItem& first = context.items[context.itemPosition];
    const uint32_t type = GetSceneNodeRendererType(context.GetSceneNode(first.list, first.position));
    while (context.itemPosition < context.itemEnd)
    {
        const DeferredRenderNodeItem& item = context.items[context.itemPosition];
        const SceneNode& node = context.GetSceneNode(item.list, item.position);
        if (GetSceneNodeRendererType(node) != type)
            break;
        ++context.itemPosition;
        if (node.renderer == nullptr)
            continue;
        RenderNodeBuildContext build;
        build.renderer = node.renderer;
        build.lodFade = CalculateSceneNodeLODFade(node, context.lodData, context.lodDataCount);
        build.index = context.nextNodeIndex;
        build.scratch = &context.queue->GetScratch();
        const int32_t result = node.renderer->AddAsRenderNode(*context.queue, build);
        if (result != -1)
            context.nextNodeIndex = uint32_t(result) + 1;
    }
}

void PrepareRenderNodesJob(void* userData, unsigned jobIndex)
{
    RenderNodeQueuePreparation& prep = *static_cast<RenderNodeQueuePreparation*>(userData);
    RenderNodePrepareContext& context = prep.contexts[jobIndex];
    const uint64_t blockStart = prep.ranges[jobIndex].startIndex;
    const uint64_t blockEnd = blockStart + prep.ranges[jobIndex].rangeSize;
    // Each job constructs the slots of its own block, so the array is built in parallel.
    RenderNode* nodes = prep.queue->GetNodes();
    for (uint64_t i = std::max<uint64_t>(blockStart, prep.constructedNodeCount); i < blockEnd; ++i)
        new (nodes + i) RenderNode();
    context.deferred.reserve(size_t(blockEnd - blockStart));
    uint64_t listStart = 0;
    for (uint32_t list = 0; list < kVisibleListCount && listStart < blockEnd; ++list)
    {
        const uint64_t listEnd = listStart + prep.lists[list].count;
        if (listEnd > blockStart && prep.lists[list].count != 0)
        {
            context.list = list;
            context.position = uint32_t(std::max(blockStart, listStart) - listStart);
            context.end = uint32_t(std::min(blockEnd, listEnd) - listStart);
            while (context.position < context.end)
            {
                const uint32_t type = GetSceneNodeRendererType(context.GetSceneNode(list, context.position));
                RenderNodePrepareCallback callback =
                    type < kRenderNodeTableSize && prep.jobCallbacks[type] != nullptr
                        ? prep.jobCallbacks[type]
                        : &DefaultJobPrepare;
                callback(context, type < kRenderNodeTableSize ? prep.typeData[type] : nullptr);
            }
        }
        listStart = listEnd;
    }
}

// Closes the gaps blocks left where their renderers made fewer nodes than the block's size.
void CombineRenderNodeBlocks(void* userData)
{
    RenderNodeQueuePreparation& prep = *static_cast<RenderNodeQueuePreparation*>(userData);
    uint64_t start[kMaxRenderNodePrepareJobs];
    uint64_t count[kMaxRenderNodePrepareJobs];
    for (uint32_t i = 0; i < prep.jobCount; ++i)
    {
        start[i] = prep.ranges[i].startIndex;
        count[i] = prep.contexts[i].nodesProduced;
    }
    RenderNode* nodes = prep.queue->GetNodes();
    for (uint32_t i = 0; i + 1 < prep.jobCount; ++i)
    {
        bool later = true;
        while (later && start[i] + count[i] < start[i + 1])
        {
            later = false;
            for (uint32_t j = prep.jobCount; j-- > i + 1;)
            {
                if (count[j] == 0)
                    continue;
                --count[j];
                RenderNode& source = nodes[start[j] + count[j]];
                nodes[start[i] + count[i]] = source;
                // The copy owns the node's references now.
                source = RenderNode();
                ++count[i];
                later = true;
                break;
            }
        }
        if (!later)
            break;
    }
    uint32_t rendererNodes = 0;
    for (uint32_t i = prep.jobCount; i-- > 0;)
    {
        if (count[i] != 0)
        {
            rendererNodes = uint32_t(start[i] + count[i]);
            break;
        }
    }
    prep.queue->SetRendererNodeCount(rendererNodes);
}
} // namespace

RenderNodeQueuePreparation* PrepareRenderNodeQueue(RenderNodeQueue& queue, const SceneNode* sceneNodes,
                                                   const RenderNodeVisibleList* visibleLists, uint32_t flags,
                                                   JobBatchDispatcher* dispatcher,
                                                   const LODDataArray* lodData,
                                                   uint32_t lodDataCount) noexcept
{
    uint64_t total = 0;
    for (uint32_t list = 0; list < kVisibleListCount; ++list)
        total += visibleLists[list].count;
    if (total == 0)
        return nullptr;

    RenderNodeQueuePreparation* prep = VEMRO_NEW(RenderNodeQueuePreparation, kMemTempJobAlloc)();
    for (uint32_t type = 0; type < kRenderNodeTableSize; ++type)
    {
        const RenderNodeCallbackEntry& entry = gRenderNodeCallbacks[type];
        if (entry.createData != nullptr)
            prep->typeData[type] = entry.createData();
        // A type that prepares on the main thread without a job callback has its items deferred.
        prep->jobCallbacks[type] = entry.mainThreadPrepare != nullptr ? entry.jobPrepare : nullptr;
    }
    prep->queue = &queue;
    prep->sceneNodes = sceneNodes;
    for (uint32_t list = 0; list < kVisibleListCount; ++list)
        prep->lists[list] = visibleLists[list];
    prep->includeProjectors = (flags & kPrepareRenderNodesIncludeProjectors) != 0;

    // No projectors register in this build, so including them reserves nothing extra.
    prep->constructedNodeCount = queue.ResizeForPreparation(uint32_t(total));
    if (queue.GetCount() != total)
    {
        // The node array could not grow: the jobs would write past it.
        for (uint32_t type = 0; type < kRenderNodeTableSize; ++type)
            if (gRenderNodeCallbacks[type].destroyData != nullptr)
                gRenderNodeCallbacks[type].destroyData(prep->typeData[type]);
        VEMRO_DELETE(prep, kMemTempJobAlloc);
        return nullptr;
    }
    prep->jobCount = uint32_t(SplitIntoBlockRangesMinPerJob(prep->ranges, int(total), kMinRenderNodesPerJob));
    for (uint32_t job = 0; job < prep->jobCount; ++job)
    {
        RenderNodePrepareContext& context = prep->contexts[job];
        context.queue = &queue;
        context.nodes = queue.GetNodes();
        context.scratch = queue.NewJobScratch();
        context.preparation = prep;
        context.lodData = lodData;
        context.lodDataCount = lodDataCount;
        context.firstNodeIndex = uint32_t(prep->ranges[job].startIndex);
        context.nodesProduced = 0;
    }
    prep->startRendererNodeCount = queue.GetRendererNodeCount();

    if (dispatcher != nullptr)
        dispatcher->ScheduleJobForEach(prep->fence, &PrepareRenderNodesJob, prep, prep->jobCount,
                                       &CombineRenderNodeBlocks);
    else if (JobQueueExists())
        ScheduleJobForEach(prep->fence, &PrepareRenderNodesJob, prep, prep->jobCount,
                           &CombineRenderNodeBlocks);
    else
    {
        for (uint32_t job = 0; job < prep->jobCount; ++job)
            PrepareRenderNodesJob(prep, job);
        CombineRenderNodeBlocks(prep);
    }
    return prep;
}

bool FinishRenderNodeQueue(RenderNodeQueuePreparation* prep) noexcept
{
    if (prep == nullptr)
        return false;
    SyncFence(prep->fence);
    RenderNodeQueue& queue = *prep->queue;

    uint32_t next = queue.GetRendererNodeCount();
    for (uint32_t job = 0; job < prep->jobCount; ++job)
    {
        RenderNodePrepareContext& context = prep->contexts[job];
        context.firstNodeIndex = next;
        context.nextNodeIndex = next;
        context.items = context.deferred.data();
        context.itemPosition = 0;
        context.itemEnd = uint32_t(context.deferred.size());
        while (context.itemPosition < context.itemEnd)
        {
            const DeferredRenderNodeItem& item = context.items[context.itemPosition];
            const uint32_t type = GetSceneNodeRendererType(context.GetSceneNode(item.list, item.position));
            const RenderNodeCallbackEntry& entry = CallbacksOf(type);
            RenderNodePrepareCallback callback =
                entry.mainThreadPrepare != nullptr ? entry.mainThreadPrepare : &DefaultMainThreadPrepare;
            callback(context, type < kRenderNodeTableSize ? prep->typeData[type] : nullptr);
        }
        next = context.nextNodeIndex;
    }
    queue.SetRendererNodeCount(next);
    queue.SetCustomNodeCount(0);
    queue.Resize(next);

    for (uint32_t type = 0; type < kRenderNodeTableSize; ++type)
        if (gRenderNodeCallbacks[type].destroyData != nullptr)
            gRenderNodeCallbacks[type].destroyData(prep->typeData[type]);
    const bool changed = next != prep->startRendererNodeCount;
    VEMRO_DELETE(prep, kMemTempJobAlloc);
    return changed;
}
