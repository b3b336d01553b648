#pragma once
// A renderer stand-in for the renderer scene and the node queue: it keeps the handle the scene
// gives it, counts notifications and inserts itself again when asked, as a component would.
#include <cstdint>
#include <vector>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/lighting/RendererScene.h"

class TestRenderer : public BaseRenderer
{
public:
    explicit TestRenderer(RendererScene* scene = nullptr, RendererType type = kRendererMeshType) noexcept
        : BaseRenderer(type), m_Scene(scene)
    {
    }

    void Join() noexcept { handle = m_Scene->AddRenderer(this); }
    void Leave() noexcept
    {
        if (handle >= 0)
            m_Scene->RemoveRenderer(handle);
        else
            m_Scene->CancelPendingAdd(this);
        handle = -1;
    }

    int32_t GetSceneHandle() const noexcept override { return handle; }
    void SetSceneHandle(int32_t value) noexcept override { handle = value; }
    void ReinsertIntoScene() noexcept override
    {
        ++reinserts;
        if (handle < 0)
            Join();
    }
    void RendererNotification(int argument) noexcept override { notifications.push_back(argument); }
    void RendererBecameVisible() noexcept override { ++becameVisible; }
    void RendererBecameInvisible() noexcept override { ++becameInvisible; }
    uint32_t GetLayer() const noexcept override { return layer; }
    int32_t GetMaterialCount() const noexcept override { return 1; }
    int32_t GetMaterial(int32_t) const noexcept override { return 0; }
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeBuildContext& context) noexcept override;

    int32_t handle = -1;
    uint32_t layer = 0;
    int reinserts = 0;
    int becameVisible = 0;
    int becameInvisible = 0;
    bool givesNode = true; // false: the renderer adds nothing to a node queue
    std::vector<int> notifications;

private:
    RendererScene* m_Scene;
};

inline int32_t TestRenderer::AddAsRenderNode(RenderNodeQueue& queue,
                                             const RenderNodeBuildContext& context) noexcept
{
    if (!givesNode || context.index >= queue.GetCount())
        return -1;
    queue.GetNode(context.index).renderer = this;
    queue.GetNode(context.index).layer = layer;
    return int32_t(context.index);
}
