#include "Runtime/graphics/Renderer.h"

#include <cmath>
#include <cstdio>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/graphics/LODGroup.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

TypeRTTI Renderer::ms_Type = TYPE_RTTI_UNREGISTERED;

MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::kSendToScripts);

namespace
{
Object* ProduceAbstractRenderer(MemLabelIdentifier, ObjectCreationMode) noexcept
{
    return nullptr;
}
} // namespace

Renderer::Renderer(MemLabelIdentifier label, RendererType type) noexcept
    : Vemro::Component(label), BaseRenderer(type), m_Materials(label), m_SceneHandle(kInvalidSceneHandle),
      m_LODGroup(nullptr), m_Enabled(true), m_SortingLayerID(0), m_SortingOrder(0), m_SortingLayer(0)
{
    SetFlagBits(3u << kRendererFlagMotionVectorsShift, 1u << kRendererFlagMotionVectorsShift);
    SetFlagBits(3u << kRendererFlagReflectionProbeShift, 1u << kRendererFlagReflectionProbeShift);
    SetFlagBits(3u << kRendererFlagLightProbeShift, 1u << kRendererFlagLightProbeShift);
}

Renderer::~Renderer() noexcept
{
    if (IsInScene())
        GetRendererScene().RemoveRenderer(m_SceneHandle);
    ReleasePropertyBlock();
}

void Renderer::PrepareDestroy() noexcept
{
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveRenderer(this);
    m_LODGroup = nullptr;
}

void Renderer::AfterLoad(int mode) noexcept
{
    Vemro::Component::AfterLoad(mode);
    UpdateSceneMembership();
}

void Renderer::CheckConsistency() noexcept
{
    Vemro::Component::CheckConsistency();
    if (m_RendererData.staticBatch.subMeshCount > m_Materials.size())
        m_RendererData.staticBatch.subMeshCount = uint16_t(m_Materials.size());
}

void Renderer::Reset() noexcept
{
    Vemro::Component::Reset();
    m_Materials.clear();
    m_Materials.push_back(0);
}

void Renderer::Deactivate(int operation) noexcept
{
    if (IsInScene())
        RemoveFromScene();
}

void Renderer::SetEnabled(bool enabled) noexcept
{
    m_Enabled = enabled;
    UpdateSceneMembership();
}

void Renderer::UpdateSceneMembership() noexcept
{
    GameObject* owner = GetGameObjectPtr();
    if (m_Enabled && owner != nullptr)
    {
        const bool active = owner->IsActive();
        if (active && !IsInScene())
            AddToScene();
        else if (!active && IsInScene())
            RemoveFromScene();
    }
    else if (IsInScene())
        RemoveFromScene();
}

void Renderer::AddToScene() noexcept
{
    m_SceneHandle = GetRendererScene().AddRenderer(this);
    if (SceneNode* node = GetRendererScene().GetNode(m_SceneHandle))
    {
        node->layer = uint32_t(GetLayer());
        node->flags = uint32_t(GetShadowCastingMode()) << kSceneNodeShadowShift;
        if (m_LODGroup != nullptr)
        {
            uint32_t mask = 0;
            for (int level = 0; level < m_LODGroup->GetLODCount() && level < 16; ++level)
                for (const BaseRenderer* listed : m_LODGroup->GetRenderers(level))
                    if (listed == this)
                        mask |= 1u << level;
            node->lodIndexAndMask = (uint32_t(m_LODGroup->GetManagerIndex()) & 0x0fffffffu) | mask << 16;
        }
    }
    OnAddedToScene();
}

void Renderer::RemoveFromScene() noexcept
{
    // Leaving the scene ends visibility: the listeners hear of it once.
    if (IsVisibleFlagSet())
        RendererBecameInvisible();
    GetRendererScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = kInvalidSceneHandle;
    OnRemovedFromScene();
}

void Renderer::RendererBecameVisible() noexcept
{
    SetFlagBits(kRendererFlagVisible, kRendererFlagVisible);
    MessageData data;
    if (GetGameObjectPtr() != nullptr)
        GetGameObjectPtr()->SendMessageAny(kBecameVisible, data);
}

void Renderer::RendererBecameInvisible() noexcept
{
    SetFlagBits(kRendererFlagVisible, 0);
    MessageData data;
    if (GetGameObjectPtr() != nullptr)
        GetGameObjectPtr()->SendMessageAny(kBecameInvisible, data);
}

uint32_t Renderer::GetLayer() const noexcept
{
    return GetGameObjectPtr() != nullptr ? uint32_t(GetGameObjectPtr()->GetLayer()) : 0;
}

int32_t Renderer::GetRendererGameObjectID() const noexcept
{
    return GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetInstanceID() : 0;
}

int32_t Renderer::GetMaterial(int32_t index) const noexcept
{
    return index >= 0 && size_t(index) < m_Materials.size() ? m_Materials[size_t(index)] : 0;
}

int32_t Renderer::GetSubsetIndex(int32_t index) const noexcept
{
    const StaticBatchInfo& info = m_RendererData.staticBatch;
    if (info.subMeshCount != 0 && index >= int32_t(info.subMeshCount))
        return int32_t(info.firstSubMesh) + int32_t(info.subMeshCount) - 1;
    return int32_t(info.firstSubMesh) + index;
}

void Renderer::SetMaterialCount(int32_t count) noexcept
{
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    m_Materials.resize_initialized(size_t(count), 0);
    if (m_RendererData.staticBatch.subMeshCount > uint16_t(count))
        m_RendererData.staticBatch.subMeshCount = uint16_t(count);
}

void Renderer::SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount) noexcept
{
    m_RendererData.staticBatch.firstSubMesh = firstSubMesh;
    m_RendererData.staticBatch.subMeshCount = subMeshCount;
}

void Renderer::ClearStaticBatchInfo() noexcept
{
    m_RendererData.staticBatch = StaticBatchInfo();
}

void Renderer::SetShadowCastingMode(int32_t mode) noexcept
{
    SetFlagBits(3u << kRendererFlagShadowCastingShift, uint32_t(mode & 3) << kRendererFlagShadowCastingShift);
    if (SceneNode* node = GetRendererScene().GetNode(m_SceneHandle))
        node->flags = (node->flags & ~(3u << kSceneNodeShadowShift)) | uint32_t(mode & 3)
                                                                           << kSceneNodeShadowShift;
}

void Renderer::SetSortingLayerID(int32_t uniqueID) noexcept
{
    const TagManager* tags = GetTagManagerPtr();
    if (uniqueID != 0 && (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(uint32_t(uniqueID))))
    {
        ErrorString(
            "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in "
            "the list).");
        return;
    }
    m_SortingLayer = int16_t(
        tags != nullptr && uniqueID != 0 ? tags->GetSortingLayerValueFromUniqueID(uint32_t(uniqueID)) : 0);
    UpdateSortingKey();
}

int32_t Renderer::GetSortingLayerID() const noexcept
{
    const TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? int32_t(tags->GetSortingLayerUniqueIDFromValue(m_SortingLayer)) : 0;
}

void Renderer::SetSortingLayerName(const char* name) noexcept
{
    const TagManager* tags = GetTagManagerPtr();
    const int32_t id = tags != nullptr && name != nullptr && name[0] != 0
                           ? int32_t(tags->GetSortingLayerUniqueIDFromName(core::string(name)))
                           : 0;
    SetSortingLayerID(id);
}

core::string Renderer::GetSortingLayerName() const noexcept
{
    const TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->GetSortingLayerNameFromValue(m_SortingLayer)
                           : core::string("<unknown layer>");
}

void Renderer::SetSortingOrder(int32_t order) noexcept
{
    if (int16_t(order) == m_SortingOrder)
        return;
    m_SortingOrder = int16_t(order);
    UpdateSortingKey();
}

ShaderPropertySheet* Renderer::GetWritablePropertyBlock() noexcept
{
    if (m_RendererData.propertySheet == nullptr)
        m_RendererData.propertySheet = ShaderPropertySheet::Create(kMemRenderer);
    else if (m_RendererData.propertySheet->GetRefCount() > 1)
    {
        // Shared with another renderer (or a render thread): write into a copy of our own.
        ShaderPropertySheet* copy = ShaderPropertySheet::Create(kMemRenderer);
        copy->CopyFrom(*m_RendererData.propertySheet);
        m_RendererData.propertySheet->Release();
        m_RendererData.propertySheet = copy;
    }
    return m_RendererData.propertySheet;
}

void Renderer::SetPropertyBlock(const ShaderPropertySheet& sheet) noexcept
{
    ShaderPropertySheet& source = const_cast<ShaderPropertySheet&>(sheet);
    if (m_RendererData.propertySheet != nullptr && m_RendererData.propertySheet->ComputeHash() == source.ComputeHash())
        return;
    GetWritablePropertyBlock()->CopyFrom(sheet);
}

void Renderer::ReleasePropertyBlock() noexcept
{
    if (m_RendererData.propertySheet != nullptr)
        m_RendererData.propertySheet->Release();
    m_RendererData.propertySheet = nullptr;
}

void Renderer::SharePropertyBlock(ShaderPropertySheet* sheet) noexcept
{
    if (sheet != nullptr)
        sheet->AddRef();
    ReleasePropertyBlock();
    m_RendererData.propertySheet = sheet;
}

bool IsFiniteAABB(const AABB& bounds) noexcept
{
    const float values[6] = {bounds.m_Center.x, bounds.m_Center.y, bounds.m_Center.z,
                             bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z};
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

void RegisterRendererClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{Vemro::Component::GetTypeStorage(), &ProduceAbstractRenderer, "Renderer", "",
                              25, int32_t(sizeof(Renderer)), kRuntimeTypeIndexUnassigned, 0, true, false},
                             ClassTypeStorage<Renderer>(),
                             {}});
}
