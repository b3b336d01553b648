// Everything that changes the shape of a transform tree or moves its nodes between blocks:
// parenting, sibling order, building blocks for loaded trees, growing and dissolving them, the
// scene root list, path lookups and the consistency check run after loading.
#include <cmath>
#include <cstring>

#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RectTransform.h"
#include "Runtime/objects/SceneRoots.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TransformChangeDispatch.h"

namespace
{
constexpr int kMaxPathNesting = 2000;
int gPathNesting = 0;

struct PathNestingScope
{
    PathNestingScope() noexcept { ++gPathNesting; }
    ~PathNestingScope() noexcept { --gPathNesting; }
};

void QueueHierarchy(TransformHierarchy& hierarchy) noexcept
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->QueueTransformChangeIfHasChanged(hierarchy);
}

void NotifySubtree(TransformHierarchy& hierarchy, int32_t node, uint32_t kind) noexcept
{
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->DispatchSelfAndAllChildren(hierarchy, node, kind);
}

void NotifyParents(const Transform* transform, uint32_t kind) noexcept
{
    if (transform == nullptr || transform->GetHierarchyInternal() == nullptr)
        return;
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->DispatchSelfAndParents(*transform->GetHierarchyInternal(),
                                         transform->GetNodeIndexInternal(), kind);
}

void SendToGameObject(GameObject* gameObject, const MessageIdentifier& message) noexcept
{
    if (gameObject == nullptr)
        return;
    MessageData data;
    gameObject->SendMessageAny(message, data);
}

bool IsBeingDestroyed(const Transform* transform) noexcept
{
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr &&
           transform->GetGameObjectPtr()->IsDestroying();
}

bool IsBeingActivated(const Transform* transform) noexcept
{
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr &&
           transform->GetGameObjectPtr()->IsActivating();
}

void WriteNodeFromSerialized(TransformTRS& trs, const Vector3f& position, const Quaternionf& rotation,
                             const Vector3f& scale) noexcept
{
    trs.t = position;
    trs.tW = 0.0f;
    trs.q = rotation;
    trs.s = scale;
    trs.sW = 0.0f;
}

// Non-finite values (all exponent bits set) read from data become 0.
float FiniteOrZero(float value) noexcept
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : value;
}

bool NameEquals(const char* name, const char* component, size_t length) noexcept
{
    return std::strlen(name) == length && std::memcmp(name, component, length) == 0;
}
} // namespace

// ---- tree shape ----

bool Transform::IsOwnAncestor() const noexcept
{
    // Floyd's walk: finds a loop above this Transform without knowing its length.
    const Transform* slow = m_Father;
    const Transform* fast = m_Father;
    while (fast != nullptr && fast->m_Father != nullptr)
    {
        slow = slow->m_Father;
        fast = fast->m_Father->m_Father;
        if (slow == fast)
            break;
    }
    if (fast == nullptr || fast->m_Father == nullptr)
        return false;
    // A loop exists; this Transform is its own ancestor only when it lies on it.
    const Transform* t = slow;
    do
    {
        if (t == this)
            return true;
        t = t->m_Father;
    } while (t != slow);
    return false;
}

Transform& Transform::GetRoot() noexcept
{
    Transform* t = this;
    while (t->m_Father != nullptr)
        t = t->m_Father;
    return *t;
}

int Transform::GetDepth() const noexcept
{
    int depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

bool Transform::IsChildOf(const Transform& parent) const noexcept
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        if (t == &parent)
            return true;
    return false;
}

int Transform::CountNodes() const noexcept
{
    int count = 1;
    for (const Transform* child : m_Children)
        if (child != nullptr)
            count += child->CountNodes();
    return count;
}

int32_t Transform::LastDescendantIndex() const noexcept
{
    const Transform* t = this;
    while (!t->m_Children.empty() && t->m_Children.back() != nullptr)
        t = t->m_Children.back();
    return t->m_Index;
}

VemroScene* Transform::GetScene() const noexcept
{
    if (m_RootListLink.IsInList())
        return m_Scene;
    const Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return root->m_Scene;
}

void Transform::RemoveChildFromList(Transform* child) noexcept
{
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i] == child)
        {
            m_Children.erase(m_Children.begin() + i);
            return;
        }
    }
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data) noexcept
{
    if (GameObject* owner = GetGameObjectPtr())
        owner->SendMessageAny(message, data);
    // Receivers may edit the tree; indices are re-read every step.
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i] != nullptr)
            m_Children[i]->SendMessageToHierarchy(message, data);
}

// ---- back pointers ----

void UpdateTransformBackPointers(TransformHierarchy& h, int32_t first) noexcept
{
    const uint32_t count = h.deepChildCount[first];
    int32_t node = first;
    for (uint32_t i = 0; i < count && node >= 0; ++i, node = h.nextIndices[node])
    {
        Transform* t = h.transforms[node];
        if (t == nullptr)
            continue;
        t->m_Hierarchy = &h;
        t->m_Index = node;
        h.parentIndices[node] = (node == 0 || t->m_Father == nullptr) ? -1 : t->m_Father->m_Index;
    }
}

void SetupClonedTransforms(TransformHierarchy& h, Transform* const* sources, const int32_t* remap,
                           int32_t first) noexcept
{
    for (int32_t node = first; node >= 0; node = h.nextIndices[node])
    {
        Transform* clone = h.transforms[node];
        clone->m_Hierarchy = &h;
        clone->m_Index = node;
        const int32_t parent = h.parentIndices[node];
        clone->m_Father = parent >= 0 ? h.transforms[parent] : nullptr;
        const Transform* source = sources[node];
        clone->m_Children.resize_uninitialized(source->m_Children.size());
        for (size_t i = 0; i < source->m_Children.size(); ++i)
            clone->m_Children[i] = h.transforms[remap[source->m_Children[i]->m_Index]];
    }
}

// ---- blocks ----

void Transform::EnsureTransformHierarchy() noexcept
{
    if (m_Hierarchy == nullptr)
        RebuildTransformHierarchy();
}

void Transform::FillNewHierarchy(TransformHierarchy& target, int32_t& nextIndex, int32_t parentIndex,
                                 dynamic_array<TransformHierarchy*>& oldBlocks) noexcept
{
    const int32_t index = nextIndex++;
    TransformHierarchy* old = m_Hierarchy;
    const int32_t oldIndex = m_Index;
    if (old != nullptr)
    {
        target.localTransforms[index] = old->localTransforms[oldIndex];
        target.transformType[index] = old->transformType[oldIndex];
        SetReceiverBit(target, index, GetReceiverBit(*old, oldIndex));
        target.systemChanged[index] = old->systemChanged[oldIndex];
        target.systemInterested[index] = old->systemInterested[oldIndex];
        target.hierarchySystemInterested[index] = old->hierarchySystemInterested[oldIndex];
        if (oldIndex == 0 && old->transforms[0] == this)
            oldBlocks.push_back(old);
    }
    else
    {
        WriteNodeFromSerialized(target.localTransforms[index], m_LocalPosition, m_LocalRotation,
                                m_LocalScale);
        UpdateTransformType(target, index);
        GameObject* owner = GetGameObjectPtr();
        SetReceiverBit(target, index, owner != nullptr && owner->WillHandleMessage(kTransformChanged));
        target.systemChanged[index] = GetHasChangedMask();
        target.systemInterested[index] = GetHasChangedMask();
        target.hierarchySystemInterested[index] = 0;
    }
    target.combinedSystemChanged |= target.systemChanged[index];
    target.parentIndices[index] = parentIndex;
    target.transforms[index] = this;
    target.changeFlags[index] = 0;
    m_Hierarchy = &target;
    m_Index = index;
    for (Transform* child : m_Children)
        if (child != nullptr)
            child->FillNewHierarchy(target, nextIndex, index, oldBlocks);
    target.deepChildCount[index] = uint32_t(nextIndex - index);
}

void Transform::RebuildTransformHierarchy() noexcept
{
    Transform& root = GetRoot();
    const uint32_t count = uint32_t(root.CountNodes());
    TransformHierarchy* h = CreateTransformHierarchy(count);
    TakeInitialNodes(*h, count);
    dynamic_array<TransformHierarchy*> oldBlocks(kMemTempAlloc);
    int32_t nextIndex = 0;
    root.FillNewHierarchy(*h, nextIndex, -1, oldBlocks);
    for (TransformHierarchy* old : oldBlocks)
        DestroyTransformHierarchy(old);
    NotifySubtree(*h, 0, kHierarchyBlockChanged);
}

void Transform::ResizeTransformHierarchy(uint32_t capacity) noexcept
{
    Transform& root = GetRoot();
    TransformHierarchy* old = root.m_Hierarchy;
    if (old == nullptr || capacity == old->capacity)
        return;
    // Never below the nodes in use: the copy would lose part of the tree.
    if (capacity < GetUsedNodeCount(*old))
        capacity = GetUsedNodeCount(*old);
    TransformHierarchy* h = CreateTransformHierarchy(capacity);
    CopySubtree(*old, 0, *h, false, 0);
    UpdateTransformBackPointers(*h, 0);
    DestroyTransformHierarchy(old);
    QueueHierarchy(*h);
    NotifySubtree(*h, 0, kHierarchyBlockChanged);
}

void Transform::EnsureHierarchyCapacity(uint32_t extraNodes) noexcept
{
    const TransformHierarchy* h = GetRoot().m_Hierarchy;
    if (h == nullptr)
        return;
    const uint32_t needed = GetUsedNodeCount(*h) + extraNodes;
    if (needed > h->capacity)
        ResizeTransformHierarchy(needed * 2);
}

void Transform::DissolveTransformHierarchy() noexcept
{
    TransformHierarchy* h = GetRoot().m_Hierarchy;
    if (h == nullptr)
        return;
    for (int32_t node = 0; node >= 0; node = h->nextIndices[node])
    {
        Transform* t = h->transforms[node];
        if (t == nullptr)
            continue;
        t->SyncSerializedFieldsFromNode();
        t->m_Hierarchy = nullptr;
        t->m_Index = -1;
    }
    DestroyTransformHierarchy(h);
}

// ---- parenting ----

bool Transform::SetParent(Transform* newParent, int options) noexcept
{
    Transform* const oldParent = m_Father;
    if (newParent == oldParent)
        return true;
    if (IsBeingDestroyed(this) || IsBeingDestroyed(newParent))
        return false;
    if (IsBeingActivated(oldParent) || IsBeingActivated(newParent))
    {
        LogMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0, "",
                   __LINE__, kError, GetInstanceID(), 0, nullptr);
        return false;
    }
    for (const Transform* t = newParent; t != nullptr; t = t->m_Father)
        if (t == this)
            return false;

    const bool linksOnly = (options & kParentLinksOnly) != 0;
    const bool keepWorld = (options & kWorldPositionStays) != 0 && !linksOnly;
    GameObject* const oldParentObject = oldParent != nullptr ? oldParent->GetGameObjectPtr() : nullptr;
    GameObject* const newParentObject = newParent != nullptr ? newParent->GetGameObjectPtr() : nullptr;
    if (!linksOnly)
    {
        // Trees that were never loaded get their blocks now, so the nodes can move.
        EnsureTransformHierarchy();
        if (newParent != nullptr)
            newParent->EnsureTransformHierarchy();
        MessageData data;
        SendMessageToHierarchy(kBeforeTransformParentChanged, data);
    }

    Vector3f savedPosition;
    Quaternionf savedRotation;
    Matrix3x3f savedRotationScale;
    // A rect transform's local x and y follow from its rectangle in the new father's, so its
    // world position and size are kept through its layout values instead.
    UI::RectTransform* const rect = keepWorld && GetType() == UI::RectTransform::GetTypeStatic()
                                        ? static_cast<UI::RectTransform*>(this)
                                        : nullptr;
    Vector3f savedRectPosition;
    Vector2f savedRectSize;
    if (keepWorld)
    {
        GetPositionAndRotation(savedPosition, savedRotation);
        savedRotationScale = GetWorldRotationAndScale();
        if (rect != nullptr)
            savedRectPosition = rect->GetWorldPositionAndRectSize(savedRectSize);
    }

    if (oldParent != nullptr)
        oldParent->RemoveChildFromList(this);
    int32_t after = -1;
    if (newParent != nullptr)
    {
        if (!linksOnly && newParent->m_Hierarchy != m_Hierarchy)
        {
            const uint32_t needed =
                m_Hierarchy->deepChildCount[m_Index] + GetUsedNodeCount(*newParent->m_Hierarchy);
            if (needed > newParent->m_Hierarchy->capacity)
                newParent->ResizeTransformHierarchy(needed * 2);
        }
        after = newParent->LastDescendantIndex();
        newParent->m_Children.push_back(this);
    }
    m_Father = newParent;

    if (!linksOnly)
    {
        TransformHierarchy* const oldBlock = m_Hierarchy;
        const int32_t node = m_Index;
        const int32_t count = int32_t(oldBlock->deepChildCount[node]);
        const int32_t last = LastDescendantIndex();
        uint32_t kind = kHierarchyParentAndBlockChanged;
        if (oldParent == nullptr)
        {
            TransformHierarchy& target = *newParent->m_Hierarchy;
            int32_t first, copiedLast;
            CopySubtreeIntoFreeNodes(*oldBlock, 0, target, first, copiedLast, false, 0);
            InsertNodeRangeAfter(target, after, first, copiedLast);
            AddToDeepChildCounts(target, newParent->m_Index, count);
            UpdateTransformBackPointers(target, first);
            DestroyTransformHierarchy(oldBlock);
        }
        else if (newParent == nullptr)
        {
            TransformHierarchy* target = CreateTransformHierarchy(uint32_t(count));
            CopySubtree(*oldBlock, node, *target, false, 0);
            UnlinkNodeRange(*oldBlock, node, last);
            ReturnNodeRangeToFreeList(*oldBlock, node, last);
            AddToDeepChildCounts(*oldBlock, oldParent->m_Index, -count);
            UpdateTransformBackPointers(*target, 0);
        }
        else if (oldBlock != newParent->m_Hierarchy)
        {
            TransformHierarchy& target = *newParent->m_Hierarchy;
            int32_t first, copiedLast;
            CopySubtreeIntoFreeNodes(*oldBlock, node, target, first, copiedLast, false, 0);
            UnlinkNodeRange(*oldBlock, node, last);
            AddToDeepChildCounts(*oldBlock, oldParent->m_Index, -count);
            ReturnNodeRangeToFreeList(*oldBlock, node, last);
            InsertNodeRangeAfter(target, after, first, copiedLast);
            AddToDeepChildCounts(target, newParent->m_Index, count);
            UpdateTransformBackPointers(target, first);
        }
        else
        {
            TransformHierarchy& h = *oldBlock;
            UnlinkNodeRange(h, node, last);
            AddToDeepChildCounts(h, oldParent->m_Index, -count);
            InsertNodeRangeAfter(h, after, node, last);
            AddToDeepChildCounts(h, newParent->m_Index, count);
            UpdateTransformBackPointers(h, node);
            kind = kHierarchyParentChanged;
        }

        TransformHierarchy& h = *m_Hierarchy;
        MarkInterest(h, m_Index, kInterestPosition | kInterestRotation | kInterestScale);
        if (keepWorld)
            SetWorldPositionRotationAndScale(h, m_Index, savedPosition, savedRotation, savedRotationScale);
        if (rect != nullptr)
            rect->RestoreWorldPositionAndSize(savedRectPosition, savedRectSize, false);
        QueueHierarchy(h);
        NotifySubtree(h, m_Index, kind);
        NotifyParents(oldParent, kHierarchyChildrenChanged);
        NotifyParents(newParent, kHierarchyChildrenChanged);

        SetChangedFlags(h, m_Index, kPositionChanged | kRotationChanged | kScaleChanged | kParentChanged);
        if (GameObject* owner = GetGameObjectPtr())
            owner->UpdateActivationAfterHierarchyChange();
        MessageData data;
        SendMessageToHierarchy(kTransformParentChanged, data);
        SendToGameObject(oldParentObject, kTransformChildrenChanged);
        SendToGameObject(newParentObject, kTransformChildrenChanged);
    }

    if (oldParent == nullptr)
        RemoveRootFromScene(*this);
    if (newParent == nullptr && !IsPersistent())
    {
        VemroScene* scene = oldParent != nullptr ? oldParent->GetScene() : nullptr;
        if (scene == nullptr)
            scene = GetCurrentScene();
        if (scene != nullptr)
            AddRootToScene(*scene, *this);
    }
    return true;
}

void Transform::RemoveFromParent(int mode) noexcept
{
    const bool destroying = mode == kRemoveWhileDestroying;
    if (destroying && m_Hierarchy != nullptr)
        NotifySubtree(*m_Hierarchy, m_Index, kHierarchyWillDestroy);
    Transform* const father = m_Father;
    if (father == nullptr)
        return;
    father->RemoveChildFromList(this);
    if (!destroying)
        return;
    TransformHierarchy* h = m_Hierarchy;
    if (h != nullptr && father->m_Hierarchy == h)
    {
        const int32_t node = m_Index;
        const int32_t last = LastDescendantIndex();
        const int32_t count = int32_t(h->deepChildCount[node]);
        // The subtree's Transforms are going; detach them from the nodes that go back to the free
        // list, so nothing later reaches a reused slot through them.
        for (int32_t m = node, i = 0; i < count && m >= 0; ++i, m = h->nextIndices[m])
        {
            Transform* t = h->transforms[m];
            if (t == nullptr)
                continue;
            t->SyncSerializedFieldsFromNode();
            t->m_Hierarchy = nullptr;
            t->m_Index = -1;
        }
        UnlinkNodeRange(*h, node, last);
        ReturnNodeRangeToFreeList(*h, node, last);
        AddToDeepChildCounts(*h, father->m_Index, -count);
        NotifyParents(father, kHierarchyChildrenChanged);
    }
    SendToGameObject(father->GetGameObjectPtr(), kTransformChildrenChanged);
}

void Transform::SetSiblingIndex(int index, bool notify) noexcept
{
    if (m_Father == nullptr)
        return;
    TransformComList& siblings = m_Father->m_Children;
    const int count = int(siblings.size());
    if (index >= 0 && index < count && siblings[size_t(index)] == this)
        return;
    const int target = (index < 0 || index >= count) ? count - 1 : index;
    m_Father->RemoveChildFromList(this);
    siblings.insert(siblings.begin() + target, this);

    if (m_Hierarchy != nullptr && m_Father->m_Hierarchy == m_Hierarchy)
    {
        TransformHierarchy& h = *m_Hierarchy;
        const int32_t after =
            target == 0 ? m_Father->m_Index : siblings[size_t(target - 1)]->LastDescendantIndex();
        const int32_t last = LastDescendantIndex();
        UnlinkNodeRange(h, m_Index, last);
        InsertNodeRangeAfter(h, after, m_Index, last);
    }
    if (notify)
    {
        NotifyParents(m_Father, kHierarchyChildrenChanged);
        if (m_Hierarchy != nullptr)
            SetChangedFlags(*m_Hierarchy, m_Index, kSiblingOrderChanged);
        SendToGameObject(m_Father->GetGameObjectPtr(), kTransformChildrenChanged);
    }
}

void Transform::DetachChildren() noexcept
{
    // SetParent edits the list; work from a copy.
    dynamic_array<Transform*> children(m_Children, kMemTempAlloc);
    for (Transform* child : children)
        if (child != nullptr)
            child->SetParent(nullptr, kWorldPositionStays);
}

// ---- life cycle ----

void Transform::AfterLoad(int mode) noexcept
{
    Vemro::Component::AfterLoad(mode);
    if (m_Hierarchy == nullptr)
        RebuildTransformHierarchy();
    if (mode == kAfterLoadDefault)
    {
        WriteNodeFromSerialized(Node(), m_LocalPosition, m_LocalRotation, m_LocalScale);
        UpdateTransformType(*m_Hierarchy, m_Index);
        MarkInterest(*m_Hierarchy, m_Index, kInterestPosition | kInterestRotation | kInterestScale);
        SetChangedFlags(*m_Hierarchy, m_Index,
                        kPositionChanged | kRotationChanged | kScaleChanged | kPositionFromRectLayout);
        QueueHierarchy(*m_Hierarchy);
    }
    if (m_Father == nullptr && !m_RootListLink.IsInList() && !IsPersistent())
    {
        // A root loaded while a scene's load is being finished belongs to that scene, even when
        // another scene is active.
        RuntimeSceneManager* manager = GetRuntimeSceneManagerPtr();
        VemroScene* scene = manager != nullptr ? manager->GetIntegratingScene() : nullptr;
        if (scene == nullptr)
            scene = GetCurrentScene();
        if (scene != nullptr)
            AddRootToScene(*scene, *this);
    }
}

void Transform::PrepareDestroy() noexcept
{
    Vemro::Component::PrepareDestroy();
    if (m_Father == nullptr)
        RemoveRootFromScene(*this);
    TransformHierarchy* h = m_Hierarchy;
    if (h != nullptr && m_Index == 0)
    {
        // Transforms of the tree that outlive the block must not keep pointing into it.
        for (int32_t node = 0; node >= 0; node = h->nextIndices[node])
        {
            Transform* t = h->transforms[node];
            if (t == nullptr)
                continue;
            t->SyncSerializedFieldsFromNode();
            t->m_Hierarchy = nullptr;
            t->m_Index = -1;
        }
        DestroyTransformHierarchy(h);
    }
    else if (h != nullptr && m_Index > 0 && h->transforms[m_Index] == this)
    {
        // A tree is destroyed children first: the root's walk above must not reach this object
        // once it is gone.
        h->transforms[m_Index] = nullptr;
    }
    m_Hierarchy = nullptr;
    m_Index = -1;
}

void Transform::CheckConsistency() noexcept
{
    Vemro::Component::CheckConsistency();
    for (int i = 0; i < 3; ++i)
    {
        m_LocalPosition[i] = FiniteOrZero(m_LocalPosition[i]);
        m_LocalScale[i] = FiniteOrZero(m_LocalScale[i]);
    }
    Quaternionf& q = m_LocalRotation;
    q = Quaternionf(FiniteOrZero(q.x), FiniteOrZero(q.y), FiniteOrZero(q.z), FiniteOrZero(q.w));
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 0.00001f)
        q = Quaternionf::identity();
    else
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);

    // Loaded fathers can form a loop; every walk to the root would then never end. Cut the loop
    // at this Transform.
    if (IsOwnAncestor())
    {
        LogMessage("CheckConsistency: Transform is its own ancestor; detached it from its parent", 0, "",
                   __LINE__, kError, GetInstanceID(), 0, nullptr);
        Transform* father = m_Father;
        m_Father = nullptr;
        for (size_t i = father->m_Children.size(); i-- > 0;)
            if (father->m_Children[i] == this)
                father->m_Children.erase(father->m_Children.begin() + i);
    }

    if (m_Father != nullptr)
    {
        bool listed = false;
        for (const Transform* sibling : m_Father->m_Children)
            listed = listed || sibling == this;
        if (!listed)
            m_Father->m_Children.push_back(this);
    }

    size_t i = 0;
    while (i < m_Children.size())
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            LogMessage("CheckConsistency: Transform child can't be loaded", 0, "", __LINE__, kError,
                       GetInstanceID(), 0, nullptr);
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father != this)
        {
            m_Children.erase(m_Children.begin() + i);
            LogMessage("CheckConsistency: Transform child has another parent", 0, "", __LINE__, kError,
                       child->GetInstanceID(), 0, nullptr);
            continue;
        }
        bool erased = false;
        for (size_t j = m_Children.size(); j-- > i + 1;)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                erased = true;
            }
        }
        if (erased)
            LogMessage(
                "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous "
                "links from parent",
                0, "", __LINE__, kError, child->GetInstanceID(), 0, nullptr);
        ++i;
    }
}

// ---- paths ----

Transform* FindRelativeTransformWithPath(Transform& transform, const char* path, bool onlyActive) noexcept
{
    PathNestingScope scope;
    if (gPathNesting > kMaxPathNesting || path == nullptr)
        return nullptr;
    if (*path == '\0')
        return &transform;
    if (*path == '/')
        return FindGameObjectWithPath(path);
    if (path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/'))
    {
        Transform* father = transform.GetParent();
        if (father == nullptr)
            return nullptr;
        if (path[2] == '\0')
            return father;
        return FindRelativeTransformWithPath(*father, path + 3, false);
    }
    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    const Transform::TransformComList& children = transform.GetChildrenInternal();
    for (size_t i = 0; i < children.size(); ++i)
    {
        Transform* child = children[i];
        if (child == nullptr)
            continue;
        if (onlyActive && !(child->GetGameObjectPtr() != nullptr && child->GetGameObjectPtr()->IsActive()))
            continue;
        if (!NameEquals(child->GetName(), path, length))
            continue;
        if (slash == nullptr)
            return child;
        if (Transform* found = FindRelativeTransformWithPath(*child, slash + 1, false))
            return found;
    }
    return nullptr;
}

Transform* FindGameObjectWithPath(const char* path) noexcept
{
    if (path == nullptr)
        return nullptr;
    const bool absolute = *path == '/';
    if (absolute)
        ++path;
    if (*path == '\0')
        return nullptr;
    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    for (int kind = kTaggedActiveGameObjects; kind <= kUntaggedActiveGameObjects; ++kind)
    {
        GameObjectListNode& head = GetActiveGameObjectList(kind);
        for (GameObjectListNode* node = head.next; node != nullptr && node != &head; node = node->next)
        {
            GameObject* candidate = node->owner;
            if (candidate == nullptr || !NameEquals(candidate->GetName(), path, length))
                continue;
            Transform* transform = candidate->QueryTransform();
            if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
                continue;
            if (slash == nullptr)
                return transform;
            if (Transform* found = FindRelativeTransformWithPath(*transform, slash + 1, true))
                return found;
        }
    }
    return nullptr;
}

core::string CalculateTransformPath(const Transform& transform, const Transform* root) noexcept
{
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    for (const Transform* t = &transform; t != nullptr && t != root; t = t->GetParent())
        chain.push_back(t);
    core::string path;
    path.reserve(512);
    for (size_t i = chain.size(); i-- > 0;)
    {
        path += chain[i]->GetName();
        if (i != 0)
            path += "/";
    }
    return path;
}
