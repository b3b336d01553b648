#pragma once
// The flat table of everything cameras cull: one node per renderer in the scene, with parallel
// arrays of world bounds and per-node visibility bytes. A node's handle is its index. Removing a
// dynamic node moves the last node into its slot (its renderer hears of its new handle), so the
// table stays dense for the culling jobs.
//
// While a camera culls or notifications run (the culling lock is held), the table keeps its size:
// additions and removals wait in pending lists until ApplyPendingChanges. Static nodes, the
// renderers known to loaded occlusion data, sit at the front in the data's object order, so that
// occlusion results index them directly.
//
// Main thread; culling jobs only read the arrays while the lock is held.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AABB.h"

class BaseRenderer;

typedef int32_t SceneHandle;
enum : SceneHandle
{
    kInvalidSceneHandle = -1,
};

// The flags word of a node. The LOD group index fills bits 0-27, so no other flag may live there.
enum SceneNodeFlags : uint32_t
{
    kSceneNodeLODGroupMask = 0x0fffffffu,  // bits 0-27, 0 = none
    kSceneNodeWillRenderObject = 1u << 28, // set by the renderer
    kSceneNodeRemovalPending = 1u << 29,
    kSceneNodeShadowShift = 30, // bits 30-31
};

// Bits of a node's render-node word, apart from the flags word because that one is full.
enum SceneNodeRenderNodeFlags : uint32_t
{
    kSceneNodeNoRenderNode = 0x20, // the default preparation makes no render node for the renderer
};

// Bits of a node's visibility byte.
enum SceneNodeState : uint8_t
{
    kSceneNodeVisible = 1,
    kSceneNodeWasVisible = 2,
    kSceneNodeVisibleNotified = 4,
};

struct SceneNode
{
    BaseRenderer* renderer = nullptr; // null for an empty static slot
    uint32_t layer = 0;               // the renderer's scene value the node filters test
    int32_t occlusionObjectIndex = -1;
    uint32_t lodIndexAndMask = 0; // low 16 bits LOD provider index, high 16 bits LOD mask
    uint32_t flags = 0;           // SceneNodeFlags
    uint32_t renderNodeFlags = 0; // SceneNodeRenderNodeFlags
};

class RendererScene
{
public:
    RendererScene() noexcept;
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new node's handle; -1 while culling, when the renderer waits to be asked to insert
    // itself again (BaseRenderer::ReinsertIntoScene).
    SceneHandle AddRenderer(BaseRenderer* renderer) noexcept;
    SceneHandle AddRendererInternal(BaseRenderer* renderer, uint32_t value) noexcept;
    // The removed node's renderer; logs "Invalid SceneHandle" and returns null for a handle that
    // names no node.
    BaseRenderer* RemoveRenderer(SceneHandle handle) noexcept;
    // A renderer that left before its pending addition was applied.
    void CancelPendingAdd(BaseRenderer* renderer) noexcept;
    void SetCullingInProgress(bool inProgress) noexcept { m_CullingLock += inProgress ? 1 : -1; }
    bool IsCullingInProgress() const noexcept { return m_CullingLock > 0; }

    // The node of a live renderer; null for an invalid handle or an empty slot.
    SceneNode* GetNode(SceneHandle handle) noexcept;
    int GetNodeCount() const noexcept { return int(m_Nodes.size()); }
    int GetStaticNodeCount() const noexcept { return m_StaticNodeCount; }
    int GetDynamicNodeCount() const noexcept { return GetNodeCount() - m_StaticNodeCount; }
    SceneNode* GetNodes() noexcept { return m_Nodes.data(); }
    SceneNode* GetDynamicNodes() noexcept { return m_Nodes.data() + m_StaticNodeCount; }
    AABB* GetBounds() noexcept { return m_Bounds.data(); }
    AABB* GetDynamicBounds() noexcept { return m_Bounds.data() + m_StaticNodeCount; }
    const uint8_t* GetNodeStates() const noexcept { return m_States.data(); }

    // Visible static indices and visible dynamic indices of one culling pass.
    void NotifyVisible(const int32_t* staticIndices, int staticCount, const int32_t* dynamicIndices,
                       int dynamicCount) noexcept;
    // Once per frame: became-invisible notifications, age the state bytes, apply pending changes.
    void NotifyInvisibleAndApplyPending() noexcept;
    void ApplyPendingChanges() noexcept;
    // Before a camera renders: pending changes, then the static order when it is marked dirty.
    void BeginCameraRender() noexcept;
    void BroadcastToRendererType(uint32_t rendererType, int argument) noexcept;

    void ClearStaticNodesAndMarkDirty() noexcept;
    void InitializeStaticNodes() noexcept;
    // Puts the renderers of occlusion objects 0..count-1 at the front in that order; a null entry,
    // a renderer outside the scene or one an earlier object already took keeps an empty slot.
    void BuildStaticNodes(BaseRenderer* const* objectRenderers, int count) noexcept;
    bool NeedsStaticRebuild() const noexcept { return m_NeedsStaticRebuild; }
    // Gives the lists' memory back once no renderer is left or pending: the scene is a static that
    // outlives the runtime's allocators.
    void ReleaseMemoryIfEmpty() noexcept;

private:
    struct PendingAdd
    {
        BaseRenderer* renderer;
        bool needsEarlyAdd;
    };

    void ClearStaticNodes() noexcept;
    void SwapNodes(int a, int b) noexcept;

    dynamic_array<PendingAdd> m_PendingAdditions;
    dynamic_array<SceneHandle> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_States;
    int m_StaticNodeCount;
    int m_CullingLock;
    bool m_NeedsStaticRebuild;
};

RendererScene& GetRendererScene() noexcept;
