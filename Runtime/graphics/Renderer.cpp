#include "Runtime/graphics/Renderer.h"

#include <cmath>
#include <cstdio>
#include <type_traits>
#include <unordered_map>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/graphics/LODGroup.h"
#include "Runtime/graphics/RendererUpdateRegistry.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TransformChangeDispatch.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MathTransfers.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TransferTraits.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

TypeRTTI Renderer::ms_Type = TYPE_RTTI_UNREGISTERED;

MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::kSendToScripts);
// Numbered first: a game object's supported-messages mask tells whether a script wants it.
MessageIdentifier kWillRenderObject("OnWillRenderObject",
                                    MessageIdentifier::kSendToScripts | MessageIdentifier::kNumberedFirst);

namespace
{
Object* ProduceAbstractRenderer(MemLabelIdentifier, ObjectCreationMode) noexcept
{
    return nullptr;
}

// The stored record of the static batch range, which the renderer data keeps as a plain pair.
struct RendererStaticBatchField
{
    StaticBatchInfo& value;
    static const char* GetTypeString() noexcept { return "StaticBatchInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value.firstSubMesh, "firstSubMesh");
        transfer.Transfer(value.subMeshCount, "subMeshCount");
    }
};

enum : uint32_t
{
    kRendererWideStoredField = 0x800001u,
};
} // namespace

// One flag field stored as a byte: only its own bits change on reading.
template <class TransferFunction>
static void TransferRendererFlagByte(TransferFunction& transfer, uint32_t& flags, uint32_t shift,
                                     uint32_t width, const char* name, uint32_t metaFlags) noexcept
{
    const uint32_t mask = ((1u << width) - 1u) << shift;
    uint8_t value = uint8_t((flags & mask) >> shift);
    transfer.Transfer(value, name, metaFlags);
    if constexpr (TransferFunction::IsReading())
        flags = (flags & ~mask) | ((uint32_t(value) << shift) & mask);
}

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer) noexcept
{
    Vemro::Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kInternalField);
    uint32_t flags = m_RendererData.flags;
    TransferRendererFlagByte(transfer, flags, kRendererFlagShadowCastingShift, 2, "m_CastShadows", 0);
    TransferRendererFlagByte(transfer, flags, 8, 1, "m_ReceiveShadows", kOnOffValue);
    TransferRendererFlagByte(transfer, flags, kRendererFlagMotionVectorsShift, 2, "m_MotionVectors", 0);
    TransferRendererFlagByte(transfer, flags, kRendererFlagLightProbeShift, 2, "m_LightProbeUsage", 0);
    TransferRendererFlagByte(transfer, flags, kRendererFlagReflectionProbeShift, 2, "m_ReflectionProbeUsage",
                             0);
    if constexpr (TransferFunction::IsReading())
        SetFlagBits(kRendererFlagMask, flags);
    transfer.Align();
    transfer.Transfer(m_RendererData.lightmapIndex, "m_LightmapIndex", kRendererWideStoredField);
    transfer.Transfer(m_RendererData.lightmapIndexDynamic, "m_LightmapIndexDynamic",
                      kRendererWideStoredField);
    Vector4fField tiling{m_RendererData.lightmapST};
    Vector4fField tilingDynamic{m_RendererData.lightmapSTDynamic};
    transfer.Transfer(tiling, "m_LightmapTilingOffset", kRendererWideStoredField);
    transfer.Transfer(tilingDynamic, "m_LightmapTilingOffsetDynamic", kRendererWideStoredField);

    dynamic_array<PPtr<Material>> materials(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading() || std::is_same_v<TransferFunction, TypeCheckedReader> ||
                  std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        for (int32_t id : m_Materials)
            materials.push_back(PPtr<Material>(id));
    transfer.Transfer(materials, "m_Materials");
    if constexpr (TransferFunction::IsReading() || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        m_Materials.clear();
        for (const PPtr<Material>& material : materials)
            m_Materials.push_back(material.GetInstanceID());
    }
    RendererStaticBatchField batch{m_RendererData.staticBatch};
    transfer.Transfer(batch, "m_StaticBatchInfo", kInternalField);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kInternalField);
    // The base keeps both as plain instance identifiers; they are stored and remapped as pointers.
    PPtr<Transform> probeAnchor(m_ProbeAnchor);
    PPtr<GameObject> volumeOverride(m_LightProbeVolumeOverride);
    transfer.Transfer(probeAnchor, "m_ProbeAnchor");
    transfer.Transfer(volumeOverride, "m_LightProbeVolumeOverride");
    if constexpr (TransferFunction::IsReading() || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        m_ProbeAnchor = probeAnchor.GetInstanceID();
        m_LightProbeVolumeOverride = volumeOverride.GetInstanceID();
    }
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kRendererWideStoredField);
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", kInternalField);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kInternalField);
    transfer.Align();
}

// Subclasses store their own fields behind these.
template void Renderer::Transfer(BinaryStreamWriter&) noexcept;
template void Renderer::Transfer(BinaryStreamReaderT<false>&) noexcept;
template void Renderer::Transfer(BinaryStreamReaderT<true>&) noexcept;
template void Renderer::Transfer(PPtrRemapTransfer&) noexcept;
template void Renderer::Transfer(TypeTreeGenerator&) noexcept;
template void Renderer::Transfer(TypeCheckedReader&) noexcept;

void Renderer::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Renderer::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Renderer::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Renderer::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Renderer::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Renderer::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

Renderer::Renderer(MemLabelIdentifier label, RendererType type) noexcept
    : Vemro::Component(label), BaseRenderer(type), m_Materials(label), m_SceneHandle(kInvalidSceneHandle),
      m_LODGroup(nullptr), m_Enabled(true), m_SortingLayerID(0), m_SortingOrder(0), m_SortingLayer(0)
{
    // The owner writes the world matrix: until the first update it is the identity.
    m_RendererData.worldMatrix.SetIdentity();
    SetFlagBits(3u << kRendererFlagMotionVectorsShift, 1u << kRendererFlagMotionVectorsShift);
    SetFlagBits(3u << kRendererFlagReflectionProbeShift, 1u << kRendererFlagReflectionProbeShift);
    SetFlagBits(3u << kRendererFlagLightProbeShift, 1u << kRendererFlagLightProbeShift);
}

Renderer::~Renderer() noexcept
{
    if (IsInScene())
        GetRendererScene().RemoveRenderer(m_SceneHandle);
    GetRendererScene().CancelPendingAdd(this);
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
    UpdateRenderer();
}

void Renderer::UpdateRenderer() noexcept
{
    UpdateSceneMembership();
    UpdateSortingKey();
    if (SceneNode* node = GetRendererScene().GetNode(m_SceneHandle))
        node->flags = (node->flags & ~(3u << kSceneNodeShadowShift)) | uint32_t(GetShadowCastingMode())
                                                                           << kSceneNodeShadowShift;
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
    else
        GetRendererScene().CancelPendingAdd(this);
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
    else
        GetRendererScene().CancelPendingAdd(this);
}

void Renderer::AddToScene() noexcept
{
    m_SceneHandle = GetRendererScene().AddRenderer(this);
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    if (SceneNode* node = GetRendererScene().GetNode(m_SceneHandle))
    {
        node->layer = uint32_t(GetLayer());
        node->flags = uint32_t(GetShadowCastingMode()) << kSceneNodeShadowShift;
        UpdateWillRenderObjectBit(*node);
        UpdateLODGroupNodeData(*node);
    }
    const int32_t system = RendererUpdateRegistry::GetSystem(GetRendererType());
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
        dispatch != nullptr && transform != nullptr && system >= 0)
    {
        const TransformAccess access = transform->GetTransformAccess();
        if (access.hierarchy != nullptr)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, system, true);
    }
    SetTransformDirty();
    CountForGameObject(+1);
    OnAddedToScene();
}

void Renderer::UpdateLODGroupNodeData(SceneNode& node) const noexcept
{
    uint8_t mask = 0;
    int32_t index = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODMaskAndIndex(*this, mask, index);
    // Provider 0 (the LOD group manager) in the low half; the group index in the low flag bits.
    node.lodIndexAndMask = uint32_t(mask) << 16;
    node.flags = (node.flags & ~uint32_t(kSceneNodeLODGroupMask)) |
                 (uint32_t(index < 0 ? 0 : index) & kSceneNodeLODGroupMask);
}

void Renderer::RemoveFromScene() noexcept
{
    // Leaving the scene ends visibility: the listeners hear of it once.
    const int32_t system = RendererUpdateRegistry::GetSystem(GetRendererType());
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
        dispatch != nullptr && transform != nullptr && system >= 0)
    {
        const TransformAccess access = transform->GetTransformAccess();
        if (access.hierarchy != nullptr)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, system, false);
    }
    if (IsVisibleFlagSet())
        RendererBecameInvisible();
    GetRendererScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = kInvalidSceneHandle;
    CountForGameObject(-1);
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
    SetTransformDirty();
}

Material* Renderer::GetMaterialInstance(int32_t slot, bool allowInEditMode) noexcept
{
    if (slot < 0)
        return nullptr;
    Material* source = nullptr;
    if (size_t(slot) < m_Materials.size())
        source = PPtr<Material>(m_Materials[size_t(slot)]);
    else
        m_Materials.resize_initialized(size_t(slot) + 1, 0);
    Material* copy = Material::GetInstantiatedMaterial(source, GetInstanceID(), allowInEditMode);
    m_Materials[size_t(slot)] = copy != nullptr ? copy->GetInstanceID() : 0;
    return copy;
}

void Renderer::SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount) noexcept
{
    m_RendererData.staticBatch.firstSubMesh = firstSubMesh;
    m_RendererData.staticBatch.subMeshCount = subMeshCount;
}

void Renderer::ClearStaticBatchInfo() noexcept
{
    m_RendererData.staticBatch = StaticBatchInfo();
    SetTransformDirty();
}

const AABB& Renderer::GetWorldAABB() noexcept
{
    RendererUpdateRegistry::UpdateOne(*this);
    return m_RendererData.worldAABB;
}

const RendererData& Renderer::GetTransformInfo() noexcept
{
    RendererUpdateRegistry::UpdateOne(*this);
    return m_RendererData;
}

void Renderer::GetLocalAABBAndMatrix(AABB& localAABB, Matrix4x4f& worldMatrix) noexcept
{
    RendererUpdateRegistry::UpdateOne(*this);
    localAABB = m_RendererData.localAABB;
    worldMatrix = m_RendererData.worldMatrix;
}

void Renderer::SetTransformInfo(const Matrix4x4f& worldMatrix, const AABB& localAABB,
                                uint32_t transformType) noexcept
{
    m_RendererData.worldMatrix = worldMatrix;
    m_RendererData.localAABB = localAABB;
    m_RendererData.transformType = transformType;
    TransformAABB(localAABB, worldMatrix, m_RendererData.worldAABB);
}

namespace
{
PPtr<GameObject> gIdentityTransformObject;
// Renderers in the renderer scene per game object (by instance identifier): the object's transform
// watches hierarchy changes while the count is above 0.
std::unordered_map<int32_t, int32_t> gRenderersInScene;
int32_t gHierarchyChangeSystem = -1;

// The game object's transform starts or stops watching hierarchy changes for the renderers.
void SetHierarchyInterest(GameObject& owner, bool interested) noexcept
{
    TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get();
    Transform* transform = owner.QueryTransform();
    if (dispatch == nullptr || transform == nullptr || gHierarchyChangeSystem < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy != nullptr)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, gHierarchyChangeSystem, interested);
}

// A transform moved: the renderers on its game object find their sorting group again.
void RenderersHierarchyChanged(const TransformChangeRecord* records, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
    {
        Transform* transform = records[i].hierarchy->transforms[records[i].index];
        GameObject* owner = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        for (size_t c = 0; owner != nullptr && c < owner->GetComponentCount(); ++c)
        {
            Vemro::Component* component = owner->GetComponentPtrAtIndex(c);
            if (component != nullptr && component->IsDerivedFrom(Renderer::GetTypeStatic()))
                static_cast<Renderer*>(component)->RefreshSortingGroup();
        }
    }
}

void RegisterHierarchyChangeSystem() noexcept
{
    if (gHierarchyChangeSystem >= 0)
        return;
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        gHierarchyChangeSystem =
            dispatch->RegisterSystem(kHierarchyParentChanged, &RenderersHierarchyChanged);
}

// The identity transform's game object keeps flags 61 through scene clean-ups.
void ReapplyIdentityTransformHideFlags()
{
    if (GameObject* owner = gIdentityTransformObject)
        owner->Object::SetHideFlags(61);
}

// The identity object is kept from user destruction (its hide flags); when every object goes at
// shutdown, its owner takes it down first, so that the refusal meant for scripts is not reported.
void DestroyIdentityTransformObject()
{
    GameObject* owner = gIdentityTransformObject;
    gIdentityTransformObject = PPtr<GameObject>();
    if (owner == nullptr)
        return;
    owner->SetHideFlags(owner->GetHideFlags() & ~kHideFlagDontDestroy);
    DestroyGameObjectHierarchy(*owner);
}
} // namespace

void Renderer::CountForGameObject(int delta) noexcept
{
    GameObject* owner = GetGameObjectPtr();
    if (owner == nullptr)
        return;
    RegisterHierarchyChangeSystem();
    if (delta > 0)
    {
        if (++gRenderersInScene[owner->GetInstanceID()] == 1)
            SetHierarchyInterest(*owner, true);
        return;
    }
    auto it = gRenderersInScene.find(owner->GetInstanceID());
    if (it == gRenderersInScene.end())
        return;
    if (--it->second <= 0)
    {
        SetHierarchyInterest(*owner, false);
        gRenderersInScene.erase(it);
    }
}

int32_t Renderer::GetRendererCountInScene(int32_t gameObjectInstanceID) noexcept
{
    const auto it = gRenderersInScene.find(gameObjectInstanceID);
    return it != gRenderersInScene.end() ? it->second : 0;
}

int32_t Renderer::GetHierarchyChangeSystem() noexcept
{
    return gHierarchyChangeSystem;
}

void Renderer::RefreshSortingGroup() noexcept
{
    // No sorting group component exists, so no ancestor can hold the renderer in one.
    m_RendererData.sortingGroupKey = kNoSortingGroupKey;
}

Transform* Renderer::GetTransformForRendering() const noexcept
{
    if (m_RendererData.staticBatch.subMeshCount == 0)
        return GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    Object* root = Object::ResolveInstanceID(m_StaticBatchRoot.GetInstanceID());
    if (root != nullptr && root->IsDerivedFrom(Transform::GetTypeStatic()))
        return static_cast<Transform*>(root);
    return GetIdentityTransform();
}

void Renderer::SetTransformDirty() noexcept
{
    if (!IsInScene() || GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = GetGameObjectPtr()->QueryTransform();
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (transform == nullptr || dispatch == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const uint32_t bits =
        RendererUpdateRegistry::GetCombinedSystemMask() & access.hierarchy->systemInterested[access.index];
    access.hierarchy->systemChanged[access.index] |= bits;
    access.hierarchy->combinedSystemChanged |= bits;
    dispatch->QueueTransformChangeIfHasChanged(*access.hierarchy);
}

void Renderer::UpdateWillRenderObjectBit(SceneNode& node) const noexcept
{
    const GameObject* owner = GetGameObjectPtr();
    const bool wanted = (kWillRenderObject.options & MessageIdentifier::kNumberedFirst) != 0 &&
                        kWillRenderObject.messageID >= 0 && kWillRenderObject.messageID < 32 &&
                        owner != nullptr &&
                        (owner->GetSupportedMessages() >> kWillRenderObject.messageID & 1u) != 0;
    node.flags =
        wanted ? node.flags | kSceneNodeWillRenderObject : node.flags & ~uint32_t(kSceneNodeWillRenderObject);
}

void Renderer::SupportedMessagesDidChange(uint32_t) noexcept
{
    if (SceneNode* node = GetRendererScene().GetNode(m_SceneHandle))
        UpdateWillRenderObjectBit(*node);
}

namespace
{
// The game object's layer changed: the node culls with the new one.
void RendererLayersChanged(void* receiver, int, MessageData*)
{
    Renderer& renderer = static_cast<Renderer&>(*static_cast<Vemro::Component*>(receiver));
    if (SceneNode* node = GetRendererScene().GetNode(renderer.GetSceneHandle()))
        node->layer = uint32_t(renderer.GetLayer());
}
} // namespace

void Renderer::InitializeClass() noexcept
{
    MessageHandler::Get().RegisterMessageCallback(Renderer::GetTypeStatic(), kLayersChanged,
                                                  &RendererLayersChanged, nullptr);
    GetGlobalCallbacks().beforeLevelLoadCleanup.Register(&ReapplyIdentityTransformHideFlags);
    GetGlobalCallbacks().beforeDestroyAllObjects.Register(&DestroyIdentityTransformObject);
    RegisterHierarchyChangeSystem();
}

void Renderer::PostInitializeClass() noexcept
{
    if (static_cast<GameObject*>(gIdentityTransformObject) != nullptr)
        return;
    GameObject* owner = static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    if (owner == nullptr)
        return;
    owner->Reset();
    owner->SetName("InternalIdentityTransform");
    owner->SetHideFlags(125);
    AddComponentByType(*owner, Transform::GetTypeStatic());
    gIdentityTransformObject = PPtr<GameObject>(owner);
}

void Renderer::CleanupClass() noexcept
{
    GetGlobalCallbacks().beforeLevelLoadCleanup.Unregister(&ReapplyIdentityTransformHideFlags);
    GetGlobalCallbacks().beforeDestroyAllObjects.Unregister(&DestroyIdentityTransformObject);
    gIdentityTransformObject = PPtr<GameObject>();
    gRenderersInScene.clear();
    gHierarchyChangeSystem = -1;
    RendererUpdateRegistry::Clear();
}

Transform* Renderer::GetIdentityTransform() noexcept
{
    GameObject* owner = gIdentityTransformObject;
    return owner != nullptr ? owner->QueryTransform() : nullptr;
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
    if (m_RendererData.propertySheet != nullptr &&
        m_RendererData.propertySheet->ComputeHash() == source.ComputeHash())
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
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Vemro::Component::GetTypeStorage(), &ProduceAbstractRenderer, "Renderer", "", 25,
         int32_t(sizeof(Renderer)), kRuntimeTypeIndexUnassigned, 0, true, false},
        ClassTypeStorage<Renderer>(),
        {&Renderer::InitializeClass, &Renderer::PostInitializeClass, &Renderer::CleanupClass}});
}
