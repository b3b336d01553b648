#include "Runtime/lighting/RendererScene.h"

#include <algorithm>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
const AABB kEmptyBounds(Vector3f(0.f, 0.f, 0.f), Vector3f(0.f, 0.f, 0.f));
}

RendererScene::RendererScene() noexcept
    : m_PendingAdditions(kMemRenderer), m_PendingRemovals(kMemRenderer), m_Nodes(kMemRenderer),
      m_Bounds(kMemRenderer), m_States(kMemRenderer), m_StaticNodeCount(0), m_CullingLock(0),
      m_NeedsStaticRebuild(false)
{
}

SceneHandle RendererScene::AddRenderer(BaseRenderer* renderer) noexcept
{
    if (renderer == nullptr)
        return kInvalidSceneHandle;
    if (m_CullingLock == 0)
        return AddRendererInternal(renderer, renderer->GetLayer());

    PendingAdd* entry = nullptr;
    for (PendingAdd& pending : m_PendingAdditions)
        if (pending.renderer == renderer)
            entry = &pending;
    if (entry == nullptr)
    {
        m_PendingAdditions.push_back(PendingAdd{renderer, true});
        entry = &m_PendingAdditions.back();
    }
    entry->needsEarlyAdd = true;
    // A renderer whose node is still waiting to be removed must be inserted after the removal.
    for (SceneHandle removal : m_PendingRemovals)
        if (size_t(removal) < m_Nodes.size() && m_Nodes[size_t(removal)].renderer == renderer)
            entry->needsEarlyAdd = false;
    return kInvalidSceneHandle;
}

SceneHandle RendererScene::AddRendererInternal(BaseRenderer* renderer, uint32_t value) noexcept
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = value;
    m_Nodes.push_back(node);
    m_Bounds.push_back(kEmptyBounds);
    m_States.push_back(0);
    return SceneHandle(m_Nodes.size() - 1);
}

BaseRenderer* RendererScene::RemoveRenderer(SceneHandle handle) noexcept
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[size_t(handle)];
    BaseRenderer* renderer = node.renderer;
    if (m_CullingLock > 0)
    {
        for (PendingAdd& pending : m_PendingAdditions)
            if (pending.renderer != nullptr && pending.renderer->GetSceneHandle() == handle)
                pending.renderer = nullptr;
        node.flags |= kSceneNodeRemovalPending;
        if (std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), handle) == m_PendingRemovals.end())
            m_PendingRemovals.push_back(handle);
        return renderer;
    }
    if (handle < m_StaticNodeCount)
    {
        // Static slots stay aligned with the occlusion data's object order.
        m_States[size_t(handle)] = 0;
        node.renderer = nullptr;
        return renderer;
    }
    const size_t last = m_Nodes.size() - 1;
    if (size_t(handle) != last)
    {
        m_Nodes[size_t(handle)] = m_Nodes[last];
        m_Bounds[size_t(handle)] = m_Bounds[last];
        m_States[size_t(handle)] = m_States[last];
        if (BaseRenderer* moved = m_Nodes[size_t(handle)].renderer)
            moved->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_States.pop_back();
    return renderer;
}

void RendererScene::CancelPendingAdd(BaseRenderer* renderer) noexcept
{
    if (renderer == nullptr)
        return;
    for (PendingAdd& pending : m_PendingAdditions)
        if (pending.renderer == renderer)
            pending.renderer = nullptr;
}

SceneNode* RendererScene::GetNode(SceneHandle handle) noexcept
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size() || m_Nodes[size_t(handle)].renderer == nullptr)
        return nullptr;
    return &m_Nodes[size_t(handle)];
}

void RendererScene::ApplyPendingChanges() noexcept
{
    // Entries are read by index: a renderer that inserts itself may queue nothing new (the lock is
    // free here), but the array must not be walked by pointer across its own calls.
    for (size_t i = 0; i < m_PendingAdditions.size(); ++i)
        if (m_PendingAdditions[i].renderer != nullptr && m_PendingAdditions[i].needsEarlyAdd)
            m_PendingAdditions[i].renderer->ReinsertIntoScene();
    if (!m_PendingRemovals.empty())
    {
        std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
        dynamic_array<SceneHandle> removals(kMemRenderer);
        removals.swap(m_PendingRemovals);
        for (size_t i = removals.size(); i-- > 0;)
            RemoveRenderer(removals[i]);
        removals.clear_dealloc();
    }
    for (size_t i = 0; i < m_PendingAdditions.size(); ++i)
        if (m_PendingAdditions[i].renderer != nullptr && !m_PendingAdditions[i].needsEarlyAdd)
            m_PendingAdditions[i].renderer->ReinsertIntoScene();
    m_PendingAdditions.clear_dealloc();
}

void RendererScene::BeginCameraRender() noexcept
{
    ApplyPendingChanges();
    if (m_NeedsStaticRebuild)
    {
        m_NeedsStaticRebuild = false;
        InitializeStaticNodes();
    }
}

void RendererScene::NotifyVisible(const int32_t* staticIndices, int staticCount,
                                  const int32_t* dynamicIndices, int dynamicCount) noexcept
{
    const size_t count = m_States.size();
    for (int i = 0; i < staticCount; ++i)
        if (staticIndices[i] >= 0 && size_t(staticIndices[i]) < count)
            m_States[size_t(staticIndices[i])] |= kSceneNodeVisible;
    for (int i = 0; i < dynamicCount; ++i)
    {
        const int64_t index = int64_t(dynamicIndices[i]) + m_StaticNodeCount;
        if (dynamicIndices[i] >= 0 && size_t(index) < count)
            m_States[size_t(index)] |= kSceneNodeVisible;
    }
    ++m_CullingLock;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        // A node waiting for its removal may belong to a renderer that is already gone.
        if (m_States[i] != kSceneNodeVisible || (m_Nodes[i].flags & kSceneNodeRemovalPending) != 0)
            continue;
        if (BaseRenderer* renderer = m_Nodes[i].renderer)
            renderer->RendererBecameVisible();
        m_States[i] |= kSceneNodeVisibleNotified;
    }
    --m_CullingLock;
}

void RendererScene::NotifyInvisibleAndApplyPending() noexcept
{
    ++m_CullingLock;
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i] == kSceneNodeWasVisible && m_Nodes[i].renderer != nullptr &&
            (m_Nodes[i].flags & kSceneNodeRemovalPending) == 0)
            m_Nodes[i].renderer->RendererBecameInvisible();
    for (uint8_t& state : m_States)
        state = uint8_t((state & kSceneNodeVisible) << 1);
    --m_CullingLock;
    ApplyPendingChanges();
}

void RendererScene::BroadcastToRendererType(uint32_t rendererType, int argument) noexcept
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (BaseRenderer* renderer = m_Nodes[i].renderer;
            renderer != nullptr && renderer->GetRendererType() == rendererType)
            renderer->RendererNotification(argument);
}

void RendererScene::ClearStaticNodesAndMarkDirty() noexcept
{
    ClearStaticNodes();
    m_NeedsStaticRebuild = true;
}

void RendererScene::ClearStaticNodes() noexcept
{
    for (SceneNode& node : m_Nodes)
        node.occlusionObjectIndex = -1;
    m_StaticNodeCount = 0;
    // The empty slots kept for vanished static renderers have nothing to align with any more.
    for (size_t i = 0; i < m_Nodes.size();)
    {
        if (m_Nodes[i].renderer == nullptr)
            RemoveRenderer(SceneHandle(i));
        else
            ++i;
    }
}

void RendererScene::InitializeStaticNodes() noexcept
{
    // This build loads no occlusion data, so there are no static objects to put in front.
    ClearStaticNodes();
}

void RendererScene::SwapNodes(int a, int b) noexcept
{
    std::swap(m_Nodes[size_t(a)], m_Nodes[size_t(b)]);
    std::swap(m_Bounds[size_t(a)], m_Bounds[size_t(b)]);
    std::swap(m_States[size_t(a)], m_States[size_t(b)]);
    if (m_Nodes[size_t(a)].renderer != nullptr)
        m_Nodes[size_t(a)].renderer->SetSceneHandle(a);
    if (m_Nodes[size_t(b)].renderer != nullptr)
        m_Nodes[size_t(b)].renderer->SetSceneHandle(b);
}

void RendererScene::BuildStaticNodes(BaseRenderer* const* objectRenderers, int count) noexcept
{
    ClearStaticNodes();
    if (count <= 0)
        return;
    for (int object = 0; object < count; ++object)
    {
        BaseRenderer* renderer = objectRenderers[object];
        const SceneHandle handle = renderer != nullptr ? renderer->GetSceneHandle() : kInvalidSceneHandle;
        // A renderer listed for two objects keeps the first; the later object gets an empty slot so
        // that every object has a node of its own and the reorder below stays inside the table.
        const bool usable = handle >= 0 && size_t(handle) < m_Nodes.size() &&
                            m_Nodes[size_t(handle)].renderer == renderer &&
                            m_Nodes[size_t(handle)].occlusionObjectIndex < 0;
        SceneHandle slot = handle;
        if (!usable)
            slot = AddRendererInternal(nullptr, 0);
        m_Nodes[size_t(slot)].occlusionObjectIndex = object;
    }
    for (int position = 0; position < int(m_Nodes.size()); ++position)
    {
        for (;;)
        {
            const int target = m_Nodes[size_t(position)].occlusionObjectIndex;
            if (target < 0 || target == position)
                break;
            SwapNodes(position, target);
        }
    }
    m_StaticNodeCount = count;
}

RendererScene& GetRendererScene() noexcept
{
    static RendererScene scene;
    return scene;
}

void RendererScene::ReleaseMemoryIfEmpty() noexcept
{
    if (!m_Nodes.empty() || !m_PendingAdditions.empty() || !m_PendingRemovals.empty())
        return;
    m_Nodes.clear_dealloc();
    m_Bounds.clear_dealloc();
    m_States.clear_dealloc();
    m_PendingAdditions.clear_dealloc();
    m_PendingRemovals.clear_dealloc();
}

namespace
{
void ReleaseRendererSceneMemory(void*)
{
    GetRendererScene().ReleaseMemoryIfEmpty();
}
RuntimeInitializeAndCleanup gRendererSceneCleanup(nullptr, &ReleaseRendererSceneMemory);
} // namespace
