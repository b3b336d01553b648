#include "Runtime/graphics/LODGroup.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/graphics/LODGroupManager.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/lighting/RendererScene.h"

namespace
{
// Provider 0 (the LOD group manager) in the low half, the level mask in the high half; the group
// index in the node's low flag bits.
void WriteNodeLOD(const Renderer& renderer, uint8_t mask, int32_t index) noexcept
{
    SceneNode* node = GetRendererScene().GetNode(renderer.GetSceneHandle());
    if (node == nullptr)
        return;
    node->lodIndexAndMask = uint32_t(mask) << 16;
    node->flags =
        (node->flags & ~uint32_t(kSceneNodeLODGroupMask)) | (uint32_t(index) & kSceneNodeLODGroupMask);
}

uint8_t NodeLODMask(const Renderer& renderer) noexcept
{
    SceneNode* node = GetRendererScene().GetNode(renderer.GetSceneHandle());
    return node != nullptr ? uint8_t(node->lodIndexAndMask >> 16) : 0;
}
} // namespace

void LODGroup::Reset() noexcept
{
    m_LocalReferencePoint = Vector3f(0.f, 0.f, 0.f);
    m_Size = 1.f;
    m_LODs.clear();
}

void LODGroup::ResetInContext() noexcept
{
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::CheckConsistency() noexcept
{
    if (m_LODs.size() > kMaxLODLevels)
        m_LODs.resize(kMaxLODLevels);
}

void LODGroup::AddRenderer(int level, Renderer* renderer) noexcept
{
    if (level >= 0 && size_t(level) < m_LODs.size() && renderer != nullptr)
        m_LODs[size_t(level)].renderers.push_back(renderer);
}

void LODGroup::RemoveRenderer(const BaseRenderer* renderer) noexcept
{
    auto removeFrom = [renderer](std::vector<Renderer*>& list)
    {
        for (size_t i = 0; i < list.size();)
        {
            if (static_cast<const BaseRenderer*>(list[i]) != renderer)
            {
                ++i;
                continue;
            }
            list[i] = list.back();
            list.pop_back();
        }
    };
    for (LOD& lod : m_LODs)
        removeFrom(lod.renderers);
    removeFrom(m_RegisteredRenderers);
}

void LODGroup::SetEnabled(bool enabled) noexcept
{
    if (enabled == m_Enabled)
        return;
    const bool wasRegistered = IsRegistered();
    Unregister();
    m_Enabled = enabled;
    if (wasRegistered)
        Register(m_WorldReferencePoint, m_WorldSize);
}

void LODGroup::Register(const Vector3f& worldReferencePoint, float worldSize) noexcept
{
    if (IsRegistered())
        Unregister();
    m_WorldReferencePoint = worldReferencePoint;
    m_WorldSize = worldSize;
    int32_t index = 0;
    if (m_Enabled)
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            index = manager->AddLODGroup(*this, worldReferencePoint, worldSize);
    m_ManagerIndex = index;
    RegisterRenderers();
}

void LODGroup::RegisterRenderers() noexcept
{
    const int count = std::min(GetLODCount(), int(kMaxLODLevels));
    for (int level = 0; level < count; ++level)
        for (Renderer* renderer : m_LODs[size_t(level)].renderers)
        {
            if (renderer == nullptr)
                continue;
            const uint8_t bit = uint8_t(1u << level);
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                WriteNodeLOD(*renderer, bit, m_ManagerIndex);
                m_RegisteredRenderers.push_back(renderer);
            }
            else if (owner != this)
            {
                char text[512];
                std::snprintf(text, sizeof(text),
                              "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                              renderer->GetName(), m_Name.c_str(), owner->GetName().c_str());
                LogMessage(text, 0, "", __LINE__, kScriptingWarning, renderer->GetInstanceID(), 0, nullptr);
            }
            else
                WriteNodeLOD(*renderer, uint8_t(NodeLODMask(*renderer) | bit), m_ManagerIndex);
        }
}

void LODGroup::Unregister() noexcept
{
    if (m_ManagerIndex == -1)
        return;
    for (Renderer* renderer : m_RegisteredRenderers)
    {
        renderer->SetLODGroup(nullptr);
        WriteNodeLOD(*renderer, 0, 0);
    }
    m_RegisteredRenderers.clear();
    if (m_ManagerIndex != 0)
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            manager->RemoveLODGroup(m_ManagerIndex);
    m_ManagerIndex = -1;
}

void LODGroup::OnTransformChanged(int changeMask, const Vector3f& worldReferencePoint,
                                  float worldSize) noexcept
{
    if (m_ManagerIndex == -1)
        return;
    m_WorldReferencePoint = worldReferencePoint;
    m_WorldSize = worldSize;
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_ManagerIndex == 0 || manager == nullptr)
        return;
    if ((changeMask & 8) != 0)
        manager->UpdateLODGroup(m_ManagerIndex, *this, worldReferencePoint, worldSize);
    else
        manager->UpdateReferencePoint(m_ManagerIndex, worldReferencePoint);
}

void LODGroup::GetLODMaskAndIndex(const BaseRenderer& renderer, uint8_t& mask, int32_t& index) const noexcept
{
    mask = 0;
    const int count = std::min(GetLODCount(), int(kMaxLODLevels));
    for (int level = 0; level < count; ++level)
        for (const Renderer* listed : m_LODs[size_t(level)].renderers)
            if (listed != nullptr && listed->GetInstanceID() == renderer.GetRendererInstanceID())
                mask = uint8_t(mask | 1u << level);
    index = m_ManagerIndex;
}

void LODGroup::WriteIndexToRenderers(int32_t index) noexcept
{
    for (Renderer* renderer : m_RegisteredRenderers)
        WriteNodeLOD(*renderer, NodeLODMask(*renderer), index);
}
