#include "Runtime/camera/IntermediateRenderers.h"

#include "Runtime/camera/BaseRenderer.h"

void IntermediateRenderers::Add(BaseRenderer* renderer) noexcept
{
    if (renderer == nullptr)
        return;
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    node.flags = uint32_t(renderer->GetShadowCastingMode()) << kSceneNodeShadowShift;
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer->GetRendererData().worldAABB);
}

void IntermediateRenderers::Clear(size_t first) noexcept
{
    if (first >= m_Nodes.size())
        return;
    for (size_t i = first; i < m_Nodes.size(); ++i)
        delete m_Nodes[i].renderer;
    m_Nodes.resize_uninitialized(first);
    m_Bounds.resize_uninitialized(first);
}

IntermediateRenderers& GetGlobalIntermediateRenderers() noexcept
{
    static IntermediateRenderers list;
    return list;
}
