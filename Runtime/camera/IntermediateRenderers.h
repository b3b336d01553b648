#pragma once
// A list of renderers that belong to no game object and live for one frame: scene nodes and world
// bounds in two parallel arrays that a cull walks like the renderer scene's. The list owns its
// renderers and deletes them on Clear. A camera owns one (drawn by that camera only); the global
// one is drawn by every camera that sees its renderers. Main thread.
#include <cstddef>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/lighting/RendererScene.h"

class BaseRenderer;

class IntermediateRenderers
{
public:
    IntermediateRenderers() noexcept : m_Nodes(kMemDynamicArray), m_Bounds(kMemDynamicArray) {}
    ~IntermediateRenderers() noexcept { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Takes ownership; the node carries the renderer's layer and cast-shadows bits, no handle.
    void Add(BaseRenderer* renderer) noexcept;
    // Deletes the renderers from `first` on and keeps the ones before.
    void Clear(size_t first) noexcept;
    size_t GetCount() const noexcept { return m_Nodes.size(); }
    const SceneNode* GetNodes() const noexcept { return m_Nodes.data(); }
    const AABB* GetBounds() const noexcept { return m_Bounds.data(); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
};

// The list of the renderer scene, drawn by every camera.
IntermediateRenderers& GetGlobalIntermediateRenderers() noexcept;
