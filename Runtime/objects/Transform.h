#pragma once
// The component that places a game object relative to its parent.
//
// The Transforms of one tree keep their values in one shared TransformHierarchy block; a Transform
// holds only a pointer to the block and its node index. Until its block is built (AfterLoad) its
// serialized local values are authoritative; afterwards the node is.
//
// Main thread only, without locks.
#include <cstdint>

#include "Runtime/content/VemroScene.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/TransformHierarchy.h"

class GameObject;
class TypeCheckedReader;

// Options of SetParent.
enum SetParentOption : int
{
    kWorldPositionStays = 1,
    kLocalPositionStays = 2,
    kParentLinksOnly = 8, // only the father, the child lists and the scene root list
};

enum RemoveFromParentMode : int
{
    kRemoveWhileDestroying = 1,
};

class Transform : public Vemro::Component
{
public:
    typedef dynamic_array<Transform*> TransformComList;

    explicit Transform(MemLabelIdentifier label) noexcept;
    ~Transform() noexcept override;

    void PrepareDestroy() noexcept override;
    void AfterLoad(int mode) noexcept override;
    void CheckConsistency() noexcept override;
    void Reset() noexcept override;
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;
    uint32_t GetSupportedMessages() noexcept override;
    void SupportedMessagesDidChange(uint32_t mask) noexcept override;
    // Interface transforms restore their layout here; a plain Transform has none.
    virtual void ResetLayoutToDefaults() noexcept {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;

    // Node access.
    TransformAccess GetTransformAccess() const noexcept { return TransformAccess{m_Hierarchy, m_Index}; }
    TransformHierarchy* GetHierarchyInternal() const noexcept { return m_Hierarchy; }
    int32_t GetNodeIndexInternal() const noexcept { return m_Index; }
    void SetHierarchyInternal(TransformHierarchy* hierarchy, int32_t index) noexcept
    {
        m_Hierarchy = hierarchy;
        m_Index = index;
    }
    void SyncSerializedFieldsFromNode() noexcept;
    // The serialized values (authoritative only without a block).
    const Quaternionf& GetSerializedLocalRotation() const noexcept { return m_LocalRotation; }
    const Vector3f& GetSerializedLocalPosition() const noexcept { return m_LocalPosition; }
    const Vector3f& GetSerializedLocalScale() const noexcept { return m_LocalScale; }
    void SetSerializedLocalValues(const Vector3f& position, const Quaternionf& rotation,
                                  const Vector3f& scale) noexcept;

    // Local values.
    Vector3f GetLocalPosition() const noexcept;
    Quaternionf GetLocalRotation() const noexcept;
    Vector3f GetLocalScale() const noexcept;
    void SetLocalPosition(const Vector3f& position) noexcept;
    void SetLocalRotation(const Quaternionf& rotation) noexcept;
    void SetLocalScale(const Vector3f& scale) noexcept;
    void SetLocalEulerAngles(const Vector3f& degrees, int order) noexcept;
    void SetLocalPositionRotationScale(const Vector3f& position, const Quaternionf& rotation,
                                       const Vector3f& scale) noexcept;
    void SetLocalPositionWithoutNotification(const Vector3f& position) noexcept;
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation) noexcept;
    void SetLocalScaleWithoutNotification(const Vector3f& scale) noexcept;

    // World values.
    Vector3f GetPosition() const noexcept;
    Quaternionf GetRotation() const noexcept;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const noexcept;
    Matrix3x3f GetWorldRotationAndScale() const noexcept;
    Vector3f GetWorldScaleLossy() const noexcept;
    Matrix4x4f GetLocalToWorldMatrix() const noexcept;
    Matrix4x4f GetWorldToLocalMatrix() const noexcept;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const noexcept;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const noexcept;
    Vector3f TransformPoint(const Vector3f& point) const noexcept;
    Vector3f TransformVector(const Vector3f& vector) const noexcept;
    Vector3f TransformDirection(const Vector3f& direction) const noexcept;
    Vector3f InverseTransformPoint(const Vector3f& point) const noexcept;
    Vector3f InverseTransformDirection(const Vector3f& direction) const noexcept;
    void SetPosition(const Vector3f& position) noexcept;
    void SetRotation(const Quaternionf& rotation) noexcept;
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation) noexcept;
    void SetPositionWithoutNotification(const Vector3f& position) noexcept;
    void SetRotationWithoutNotification(const Quaternionf& rotation) noexcept;
    void SetPositionAndRotationWithoutNotification(const Vector3f& position,
                                                   const Quaternionf& rotation) noexcept;
    void SetPositionOfLocalPoint(const Vector3f& target, const Vector3f& localPoint) noexcept;

    // Change reporting.
    void MarkHierarchyChanged(uint32_t flags) noexcept;
    void FlushPendingChangeFlags(uint32_t extraFlags) noexcept;
    uint32_t GetTransformType() const noexcept;

    // The has-changed flag.
    bool GetHasChanged() const noexcept;
    void SetHasChanged(bool changed) noexcept;
    static uint32_t GetHasChangedMask() noexcept;
    static int32_t GetHasChangedSystem() noexcept { return s_HasChangedSystem; }

    // Tree shape.
    Transform* GetParent() const noexcept { return m_Father; }
    size_t GetChildrenCount() const noexcept { return m_Children.size(); }
    Transform& GetChild(size_t i) const noexcept { return *m_Children[i]; }
    TransformComList& GetChildrenInternal() noexcept { return m_Children; }
    const TransformComList& GetChildrenInternal() const noexcept { return m_Children; }
    void SetParentInternal(Transform* father) noexcept { m_Father = father; }
    Transform& GetRoot() noexcept;
    int GetDepth() const noexcept;
    bool IsChildOf(const Transform& parent) const noexcept;
    int CountNodes() const noexcept;
    int32_t LastDescendantIndex() const noexcept;
    // True when following "m_Father" comes back to this Transform (only broken data does that).
    bool IsOwnAncestor() const noexcept;

    // Hierarchy edits.
    bool SetParent(Transform* newParent, int options) noexcept;
    void RemoveFromParent(int mode) noexcept;
    void SetSiblingIndex(int index, bool notify) noexcept;
    void DetachChildren() noexcept;
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data) noexcept;

    // Blocks.
    void EnsureTransformHierarchy() noexcept;
    void RebuildTransformHierarchy() noexcept;
    void DissolveTransformHierarchy() noexcept;
    void ResizeTransformHierarchy(uint32_t capacity) noexcept;
    void EnsureHierarchyCapacity(uint32_t extraNodes) noexcept;

    // The scene root list.
    VemroScene* GetScene() const noexcept;
    SceneRootNode& GetRootListLinkInternal() noexcept { return m_RootListLink; }
    VemroScene* GetSceneInternal() const noexcept { return m_Scene; }
    void SetSceneInternal(VemroScene* scene) noexcept { m_Scene = scene; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

    // The class's set-up and clean-up (the type registry's callbacks).
    static void InitializeClass() noexcept;
    static void CleanupClass() noexcept;

private:
    friend void UpdateTransformBackPointers(TransformHierarchy& hierarchy, int32_t first) noexcept;
    friend void SetupClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sources,
                                      const int32_t* remap, int32_t first) noexcept;

    // Node helpers of the setters.
    TransformTRS& Node() const noexcept { return m_Hierarchy->localTransforms[m_Index]; }
    void ChangedAndQueue(uint32_t interestKinds, uint32_t flags) noexcept;
    void ChangedWithoutNotification(uint32_t interestKinds, uint32_t storedFlags) noexcept;
    enum class ChangeMode
    {
        kNotify,      // change flags sent and the block queued for the change systems
        kKeepFlags,   // change flags kept for the next flush
        kInterestOnly // only the systems' interest marked
    };
    void Changed(ChangeMode mode, uint32_t interestKinds, uint32_t flags, uint32_t storedFlags) noexcept;
    void SetLocalPositionImpl(const Vector3f& position, ChangeMode mode) noexcept;
    void SetLocalRotationImpl(const Quaternionf& rotation, ChangeMode mode) noexcept;
    void SetLocalScaleImpl(const Vector3f& scale, ChangeMode mode) noexcept;
    void SetPositionImpl(const Vector3f& position, ChangeMode mode) noexcept;
    void SetRotationImpl(const Quaternionf& rotation, ChangeMode mode) noexcept;
    void SetPositionAndRotationImpl(const Vector3f& position, const Quaternionf& rotation,
                                    ChangeMode mode) noexcept;
    Vector3f WorldToLocalPosition(const Vector3f& position) const noexcept;
    Quaternionf WorldToLocalRotation(const Quaternionf& rotation) const noexcept;
    bool StorePositionAndRotation(const Vector3f& position, const Quaternionf& rotation,
                                  uint32_t& interestKinds) noexcept;
    void FillNewHierarchy(TransformHierarchy& target, int32_t& nextIndex, int32_t parentIndex,
                          dynamic_array<TransformHierarchy*>& oldBlocks) noexcept;
    void RemoveChildFromList(Transform* child) noexcept;

    TransformHierarchy* m_Hierarchy; // 8 bytes: null until the block is built
    int32_t m_Index;                 // 4 bytes: -1 without a block
    Quaternionf m_LocalRotation;     // 16 bytes
    Vector3f m_LocalPosition;        // 12 bytes
    Vector3f m_LocalScale;           // 12 bytes
    TransformComList m_Children;     // 32 bytes
    Transform* m_Father;             // 8 bytes
    SceneRootNode m_RootListLink;    // 24 bytes: previous, next, owner (this)
    VemroScene* m_Scene;             // 8 bytes

    static TypeRTTI ms_Type;
    static int32_t s_HasChangedSystem;
};
static_assert(sizeof(Transform) == 184, "Component, block, index, TRS, children, father, root link, scene");

// Propagates flags through the node's subtree and sends "OnTransformChanged" to the receivers.
void SetChangedFlags(TransformHierarchy& hierarchy, int32_t node, uint32_t flags) noexcept;
// Every node of first's subtree takes the block and its index; parent indices follow "m_Father".
void UpdateTransformBackPointers(TransformHierarchy& hierarchy, int32_t first) noexcept;
// Points the cloned Transforms (sources[n] was cloned into node remap[n]'s Transform) at their
// nodes, fathers and children.
void SetupClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sources, const int32_t* remap,
                           int32_t first) noexcept;

// Path lookups.
Transform* FindRelativeTransformWithPath(Transform& transform, const char* path, bool onlyActive) noexcept;
Transform* FindGameObjectWithPath(const char* path) noexcept;
core::string CalculateTransformPath(const Transform& transform, const Transform* root) noexcept;

// Messages the transforms send.
extern MessageIdentifier kRectTransformRemoved;
extern MessageIdentifier kRectTransformDimensionsChange;
extern MessageIdentifier kTransformChanged;
extern MessageIdentifier kBeforeTransformParentChanged;
extern MessageIdentifier kTransformParentChanged;
extern MessageIdentifier kTransformChildrenChanged;

// Registers Transform (class ID 4) with its set-up and clean-up callbacks.
void RegisterTransformClass() noexcept;
