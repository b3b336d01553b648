#pragma once
// The component every renderer derives from. It keeps the renderer's node in the renderer scene
// in step with its enabled switch and its game object's activity, sends "OnBecameVisible" and
// "OnBecameInvisible" as culling reports visibility, keeps its sort key from its sorting layer and
// order, and owns the per-renderer property block, copied before it is written when another
// renderer shares it. Only subclasses are created.
//
// Main thread only.
#include <cstdint>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/objects/Component.h"

class LODGroup;
class Material;
class Transform;

class Renderer : public Vemro::Component, public BaseRenderer
{
public:
    Renderer(MemLabelIdentifier label, RendererType type) noexcept;
    ~Renderer() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void PrepareDestroy() noexcept override;
    void AfterLoad(int mode) noexcept override;
    void CheckConsistency() noexcept override;
    void Reset() noexcept override;
    void Deactivate(int operation) noexcept override;
    bool HasEnabledFlag() const noexcept override { return true; }
    bool GetEnabled() const noexcept override { return m_Enabled; }
    void SetEnabled(bool enabled) noexcept override;

    // The stored settings: the five one-byte settings travel as their flag bits, the materials as
    // persistent pointers. A read changes only what the stream holds; AfterLoad brings the scene
    // membership, the sort key and the node's shadow bits in line with it.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    void RendererBecameVisible() noexcept override;
    void RendererBecameInvisible() noexcept override;
    uint32_t GetLayer() const noexcept override;
    int32_t GetMaterialCount() const noexcept override { return int32_t(m_Materials.size()); }
    int32_t GetMaterial(int32_t index) const noexcept override;
    int32_t GetRendererInstanceID() const noexcept override { return GetInstanceID(); }
    int32_t GetRendererGameObjectID() const noexcept override;
    int32_t GetSubsetIndex(int32_t index) const noexcept override;

    // Adds to or removes from the renderer scene so that membership matches "enabled and active".
    void UpdateSceneMembership() noexcept;
    bool IsInScene() const noexcept { return m_SceneHandle != kInvalidSceneHandle; }
    SceneHandle GetSceneHandle() const noexcept override { return m_SceneHandle; }
    void SetSceneHandle(SceneHandle handle) noexcept override { m_SceneHandle = handle; }
    // A deferred addition: joins only when it is still enabled and active.
    void ReinsertIntoScene() noexcept override { UpdateSceneMembership(); }
    bool IsVisibleInScene() const noexcept { return IsVisibleFlagSet() && IsInScene(); }

    // The renderer's own copy of the slot's material, made on first request (a slot at or beyond
    // the count grows the list and takes a copy of the default material).
    Material* GetMaterialInstance(int32_t slot, bool allowInEditMode) noexcept;
    void SetMaterialCount(int32_t count) noexcept;
    void SetMaterial(int32_t instanceID, int32_t index) noexcept { m_Materials[size_t(index)] = instanceID; }
    void SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount) noexcept;
    void ClearStaticBatchInfo() noexcept;
    void SetShadowCastingMode(int32_t mode) noexcept;

    // Logs an error and changes nothing for a sorting layer the tag manager does not know.
    void SetSortingLayerID(int32_t uniqueID) noexcept;
    int32_t GetSortingLayerID() const noexcept;
    void SetSortingLayerName(const char* name) noexcept;
    core::string GetSortingLayerName() const noexcept;
    void SetSortingOrder(int32_t order) noexcept;
    int32_t GetSortingOrder() const noexcept { return m_SortingOrder; }
    int32_t GetSortingLayer() const noexcept { return m_SortingLayer; }

    // The block to write into: this renderer's own, a copy of a shared one, or a new one.
    ShaderPropertySheet* GetWritablePropertyBlock() noexcept;
    void SetPropertyBlock(const ShaderPropertySheet& sheet) noexcept;
    void ReleasePropertyBlock() noexcept;

    // Brought up to date through the update registry before they are read. The transform
    // information is the data block's world matrix, local and world bounds and transform type.
    const AABB& GetWorldAABB() noexcept;
    const RendererData& GetTransformInfo() noexcept;
    void GetLocalAABBAndMatrix(AABB& localAABB, Matrix4x4f& worldMatrix) noexcept;
    // Written by the type's update job for its renderer; the world bounds follow the local ones.
    void SetTransformInfo(const Matrix4x4f& worldMatrix, const AABB& localAABB,
                          uint32_t transformType) noexcept;
    // The own transform; for a statically batched renderer its batch root's, or the identity
    // transform when the root is gone.
    Transform* GetTransformForRendering() const noexcept;
    // Marks the transform changed for every renderer system watching it, so that the next update
    // runs this renderer's job. Subclasses call it when their bounds change.
    void SetTransformDirty() noexcept;
    void SupportedMessagesDidChange(uint32_t mask) noexcept override;

    // Class set-up: the layer-change handler; after it, the identity transform.
    static void InitializeClass() noexcept;
    static void PostInitializeClass() noexcept;
    static void CleanupClass() noexcept;
    // The hidden identity transform (null outside the class's lifetime).
    static Transform* GetIdentityTransform() noexcept;
    // How many renderers of the game object are in the renderer scene.
    static int32_t GetRendererCountInScene(int32_t gameObjectInstanceID) noexcept;
    // The renderers' system in the hierarchy-change dispatch; -1 before it is registered.
    static int32_t GetHierarchyChangeSystem() noexcept;
    // Finds the renderer's sorting group again after its transform moved in the hierarchy.
    void RefreshSortingGroup() noexcept;

    int32_t GetStaticBatchRootInstanceID() const noexcept { return m_StaticBatchRoot.GetInstanceID(); }
    void SetStaticBatchRoot(int32_t transformInstanceID) noexcept
    {
        m_StaticBatchRoot.SetInstanceID(transformInstanceID);
    }
    bool GetReceiveShadows() const noexcept
    {
        return (GetRendererFlags() & kRendererFlagReceiveShadows) != 0;
    }
    // Only the renderer's own flag: the scene node carries no receive bit.
    void SetReceiveShadows(bool receive) noexcept
    {
        SetFlagBits(kRendererFlagReceiveShadows, receive ? uint32_t(kRendererFlagReceiveShadows) : 0u);
    }
    const Vector4f& GetLightmapTilingOffset() const noexcept { return m_RendererData.lightmapST; }

    void SetLODGroup(LODGroup* group) noexcept { m_LODGroup = group; }
    LODGroup* GetLODGroup() const noexcept { return m_LODGroup; }
    // Where scene changes reach the subclasses.
    virtual void OnAddedToScene() noexcept {}
    virtual void OnRemovedFromScene() noexcept {}

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

protected:
    // Shares another renderer's block (one more reference); test and batching code use it.
    void SharePropertyBlock(ShaderPropertySheet* sheet) noexcept;

private:
    void AddToScene() noexcept;
    void RemoveFromScene() noexcept;
    // Counts this renderer in or out of its game object's renderers in the scene.
    void CountForGameObject(int delta) noexcept;
    void UpdateSortingKey() noexcept
    {
        m_RendererData.sortingKey = MakeRendererSortingKey(m_SortingLayer, m_SortingOrder);
        if (m_RendererData.sortingGroupKey < kNoSortingGroupKey)
            RefreshSortingGroup();
    }

    // Sort key and the node's shadow bits from the stored values, after a load.
    void UpdateRenderer() noexcept;

    // The node's LOD group index and the mask of the group's levels that list this renderer.
    void UpdateLODGroupNodeData(SceneNode& node) const noexcept;
    // The node's OnWillRenderObject bit from the game object's supported messages.
    void UpdateWillRenderObjectBit(SceneNode& node) const noexcept;

    dynamic_array<int32_t> m_Materials; // instance identifiers
    PPtr<Transform> m_StaticBatchRoot;
    SceneHandle m_SceneHandle;
    LODGroup* m_LODGroup;
    bool m_Enabled;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int16_t m_SortingLayer;

    static TypeRTTI ms_Type;
};

extern MessageIdentifier kWillRenderObject;

// Registers Renderer (class ID 25, abstract).
void RegisterRendererClass() noexcept;
bool IsFiniteAABB(const AABB& bounds) noexcept;
