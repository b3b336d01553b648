#include "Runtime/camera/RendererScene.h"

#include "Runtime/core/log/LogAssert.h"

RendererScene::RendererScene() noexcept : m_Nodes(kMemRenderer), m_FreeHandles(kMemRenderer), m_Count(0) {}

SceneHandle RendererScene::AddRenderer(BaseRenderer* renderer) noexcept
{
    if (renderer == nullptr)
        return kInvalidSceneHandle;
    SceneHandle handle;
    if (!m_FreeHandles.empty())
    {
        handle = m_FreeHandles.back();
        m_FreeHandles.pop_back();
    }
    else
    {
        handle = SceneHandle(m_Nodes.size());
        m_Nodes.push_back(SceneNode());
    }
    m_Nodes[size_t(handle)] = SceneNode();
    m_Nodes[size_t(handle)].renderer = renderer;
    ++m_Count;
    return handle;
}

void RendererScene::RemoveRenderer(SceneHandle handle) noexcept
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size() || m_Nodes[size_t(handle)].renderer == nullptr)
    {
        ErrorString("Invalid SceneHandle");
        return;
    }
    m_Nodes[size_t(handle)] = SceneNode();
    m_FreeHandles.push_back(handle);
    --m_Count;
}

SceneNode* RendererScene::GetNode(SceneHandle handle) noexcept
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size() || m_Nodes[size_t(handle)].renderer == nullptr)
        return nullptr;
    return &m_Nodes[size_t(handle)];
}

RendererScene& GetRendererScene() noexcept
{
    static RendererScene scene;
    return scene;
}
