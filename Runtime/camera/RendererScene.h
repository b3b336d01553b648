#pragma once
// The renderers cameras cull: one node per renderer in the scene, found by its SceneHandle. A
// removed node leaves a free slot that the next addition takes, so handles of other renderers
// never move. Main thread.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class BaseRenderer;

typedef int32_t SceneHandle;
enum : SceneHandle
{
    kInvalidSceneHandle = -1,
};

enum SceneNodeFlags : uint32_t
{
    kSceneNodeWillRenderObject = 1u << 28,
    kSceneNodeShadowShift = 30, // bits 30-31
};

struct SceneNode
{
    BaseRenderer* renderer = nullptr; // null for a free slot
    uint32_t layer = 0;
    uint32_t flags = 0;
    uint32_t lodIndexAndMask = 0;
};

class RendererScene
{
public:
    RendererScene() noexcept;
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    SceneHandle AddRenderer(BaseRenderer* renderer) noexcept;
    // Logs "Invalid SceneHandle" for a handle that names no node.
    void RemoveRenderer(SceneHandle handle) noexcept;
    SceneNode* GetNode(SceneHandle handle) noexcept;
    int GetRendererCount() const noexcept { return m_Count; }
    int GetNodeCapacity() const noexcept { return int(m_Nodes.size()); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<SceneHandle> m_FreeHandles;
    int m_Count;
};

RendererScene& GetRendererScene() noexcept;
