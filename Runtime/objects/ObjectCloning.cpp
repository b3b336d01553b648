#include "Runtime/objects/ObjectCloning.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RectTransform.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/BlockMemoryCacheWriter.h"
#include "Runtime/serialize/MemoryCacherReadBlocks.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"

namespace
{
struct ClonePair
{
    int32_t source;
    int32_t clone;
};
typedef dynamic_array<ClonePair> TempRemapTable;

const uint32_t kCloneWriteOptions = kSkipOwnerLinks;
const uint32_t kCloneReadOptions = kCloneReader | kSkipOwnerLinks | kCloneTransfer;
const uint32_t kCloneRemapOptions = kSkipOwnerLinks | kCloneTransfer;
// Temporary arrays up to this size live on the stack.
const size_t kCloneStackArrayLimit = 1999;

class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) noexcept : m_Table(table) {}
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) noexcept override
    {
        auto found = std::lower_bound(m_Table.begin(), m_Table.end(), instanceID,
                                      [](const ClonePair& pair, int32_t id) { return pair.source < id; });
        return found != m_Table.end() && found->source == instanceID ? found->clone : instanceID;
    }

private:
    const TempRemapTable& m_Table;
};

// An array that lives on the stack when it is small, in "TempAlloc" otherwise.
template <class T>
class CloneTempArray
{
public:
    explicit CloneTempArray(size_t count) noexcept
    {
        const size_t bytes = count * sizeof(T);
        m_Data = bytes <= kCloneStackArrayLimit ? reinterpret_cast<T*>(m_Stack)
                                                : static_cast<T*>(VEMRO_MALLOC(kMemTempAlloc, bytes));
        m_OnHeap = bytes > kCloneStackArrayLimit;
    }
    ~CloneTempArray() noexcept
    {
        if (m_OnHeap)
            VEMRO_FREE(kMemTempAlloc, m_Data);
    }
    CloneTempArray(const CloneTempArray&) = delete;
    CloneTempArray& operator=(const CloneTempArray&) = delete;
    T& operator[](size_t index) noexcept { return m_Data[index]; }
    T* data() noexcept { return m_Data; }

private:
    alignas(16) uint8_t m_Stack[kCloneStackArrayLimit + 1];
    T* m_Data;
    bool m_OnHeap;
};

Object* ResolveForClone(int32_t instanceID) noexcept
{
    return Object::ResolveInstanceID(instanceID);
}

CloneScriptSetUp gCloneScriptSetUp = nullptr;

Object* ProduceClone(Object& source, TempRemapTable& table) noexcept
{
    Object* clone = Object::Produce(source.GetType(), 0, kMemBaseObject, kCreateOnMainThreadLocked);
    if (clone == nullptr)
        return nullptr;
    if (gCloneScriptSetUp != nullptr)
        gCloneScriptSetUp(*clone, source);
    table.push_back(ClonePair{source.GetInstanceID(), clone->GetInstanceID()});
    return clone;
}

Transform* CloneGameObjectHierarchy(Transform& root, Transform* parent, TempRemapTable& table) noexcept
{
    const uint32_t count = root.GetHierarchyInternal()->deepChildCount[root.GetNodeIndexInternal()];
    TransformHierarchy* target = nullptr;
    int32_t first = 0;
    int32_t last = int32_t(count) - 1;
    int32_t after = -1;
    int32_t parentIndex = -1;
    if (parent != nullptr)
    {
        // Growing the parent's block may move the source's nodes too when both share it.
        parent->EnsureHierarchyCapacity(count);
        after = parent->LastDescendantIndex();
        parentIndex = parent->GetNodeIndexInternal();
        target = parent->GetHierarchyInternal();
        CopySubtreeIntoFreeNodes(*root.GetHierarchyInternal(), root.GetNodeIndexInternal(), *target, first,
                                 last, true, Transform::GetHasChangedMask());
    }
    else
    {
        target = CreateTransformHierarchy(count);
        CopySubtree(*root.GetHierarchyInternal(), root.GetNodeIndexInternal(), *target, true,
                    Transform::GetHasChangedMask());
    }
    TransformHierarchy& source = *root.GetHierarchyInternal();
    CloneTempArray<Transform*> sourceTransforms(target->capacity);
    CloneTempArray<int32_t> map(source.capacity);

    for (int32_t n = first;; n = target->nextIndices[n])
    {
        Transform* t = target->transforms[n];
        sourceTransforms[size_t(n)] = t;
        map[size_t(t->GetNodeIndexInternal())] = n;
        GameObject& g = t->GetGameObject();
        GameObject& clone = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThreadLocked));
        table.push_back(ClonePair{g.GetInstanceID(), clone.GetInstanceID()});
        GameObject::CopyState(g, clone);
        GameObject::Container& components = clone.GetComponentContainerInternal();
        components.reserve(g.GetComponentCount());
        for (size_t i = 0; i < g.GetComponentCount(); ++i)
        {
            Vemro::Component* componentClone = nullptr;
            if (Vemro::Component* component = g.GetComponentPtrAtIndex(i))
                componentClone = static_cast<Vemro::Component*>(ProduceClone(*component, table));
            components.push_back(MakeComponentPair(componentClone));
            if (componentClone != nullptr)
                componentClone->SetGameObjectInternal(&clone);
        }
        target->transforms[n] = clone.QueryTransform();
        if (n == last)
            break;
    }

    target->parentIndices[first] = parentIndex;
    for (int32_t n = first; n != last;)
    {
        n = target->nextIndices[n];
        target->parentIndices[n] =
            map[size_t(sourceTransforms[size_t(n)]->GetParent()->GetNodeIndexInternal())];
    }
    SetupClonedTransforms(*target, sourceTransforms.data(), map.data(), first);
    // The range copied into free nodes is linked in only now, when its nodes are complete.
    if (parent != nullptr)
    {
        parent->GetChildrenInternal().push_back(target->transforms[first]);
        InsertNodeRangeAfter(*target, after, first, last);
        AddToDeepChildCounts(*target, parentIndex, int32_t(count));
    }
    return target->transforms[first];
}

void CollectAndProduceClonedObjects(Object& source, Transform* parent, TempRemapTable& table) noexcept
{
    table.reserve(64);
    Transform* root = nullptr;
    if (source.IsDerivedFrom(GameObject::GetTypeStatic()))
        root = static_cast<GameObject&>(source).QueryTransform();
    else if (source.IsDerivedFrom(Vemro::Component::GetTypeStatic()))
        if (GameObject* owner = static_cast<Vemro::Component&>(source).GetGameObjectPtr())
            root = owner->QueryTransform();
    LockObjectRegistry();
    if (root != nullptr)
        CloneGameObjectHierarchy(*root, parent, table);
    else
        ProduceClone(source, table);
    UnlockObjectRegistry();
    std::sort(table.begin(), table.end(),
              [](const ClonePair& a, const ClonePair& b) { return a.source < b.source; });
}

Object* CloneObjectImpl(Object& source, Transform* parent, TempRemapTable& table) noexcept
{
    CollectAndProduceClonedObjects(source, parent, table);
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    PPtrRemapTransfer remap(kCloneRemapOptions, functor, true);
    for (const ClonePair& pair : table)
    {
        Object* from = ResolveForClone(pair.source);
        Object* to = ResolveForClone(pair.clone);
        if (from == nullptr || to == nullptr)
            continue;
        const TypeRTTI* type = from->GetType();
        if (type == GameObject::GetTypeStatic() || type == Transform::GetTypeStatic())
            continue;
        size_t size = 0;
        {
            BinaryStreamWriter writer(kCloneWriteOptions, blocks);
            from->TransferVirtual(writer);
            writer.CompleteWriting();
            size = blocks.GetFileLength();
        }
        if (blocks.GetBlockCount() != 0)
        {
            MemoryCacherReadBlocks cacher(blocks.GetBlocks(), int32_t(size), 256);
            BinaryStreamReader reader(kCloneReadOptions, cacher, 0, size, to->GetMemoryLabel());
            to->TransferVirtual(reader);
            reader.EndReading();
        }
        to->TransferVirtual(remap);
    }
    auto found = std::lower_bound(table.begin(), table.end(), source.GetInstanceID(),
                                  [](const ClonePair& pair, int32_t id) { return pair.source < id; });
    if (found == table.end() || found->source != source.GetInstanceID())
        return nullptr;
    return ResolveForClone(found->clone);
}

Object* AwakeAndActivateClonedObjects(Object* result, const TempRemapTable& table) noexcept
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(table.size());
    GameObject* owner = nullptr;
    if (result != nullptr && result->IsDerivedFrom(Transform::GetTypeStatic()))
        owner = static_cast<Transform*>(result)->GetGameObjectPtr();
    for (const ClonePair& pair : table)
        if (Object* clone = ResolveForClone(pair.clone))
        {
            clone->SetHideFlags(0);
            queue.Add(*clone);
        }
    queue.AwakeFromLoadSortedByID(kAfterLoadCreated, false);
    // Waking may have replaced the transform (a rect transform taking over, say).
    if (owner != nullptr)
        result = owner->QueryTransform();
    return result;
}

void AppendCloneSuffix(Object* clone) noexcept
{
    if (clone == nullptr)
        return;
    core::string name(clone->GetName());
    name += "(Clone)";
    clone->SetName(name.c_str());
}

void CopyWorldTransformForClone(Object& source, Object& clone) noexcept
{
    Transform* from = GetTransformOf(&source);
    Transform* to = GetTransformOf(&clone);
    if (from == nullptr || to == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    from->GetPositionAndRotation(position, rotation);
    const Matrix3x3f rotationScale = from->GetWorldRotationAndScale();
    if (from->GetType() == UI::RectTransform::GetTypeStatic() &&
        to->IsDerivedFrom(UI::RectTransform::GetTypeStatic()))
    {
        Vector2f size;
        const Vector3f rectPosition =
            static_cast<UI::RectTransform*>(from)->GetWorldPositionAndRectSize(size);
        SetWorldPositionRotationAndScale(*to->GetHierarchyInternal(), to->GetNodeIndexInternal(), position,
                                         rotation, rotationScale);
        static_cast<UI::RectTransform*>(to)->RestoreWorldPositionAndSize(rectPosition, size, false);
        return;
    }
    SetWorldPositionRotationAndScale(*to->GetHierarchyInternal(), to->GetNodeIndexInternal(), position,
                                     rotation, rotationScale);
}

void SendChildrenChanged(Transform* parent) noexcept
{
    if (parent == nullptr)
        return;
    MessageData data;
    parent->SendMessageAny(kTransformChildrenChanged, data);
}
} // namespace

Object* CloneObject(Object& source) noexcept
{
    TempRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, nullptr, table);
    AppendCloneSuffix(clone);
    return AwakeAndActivateClonedObjects(clone, table);
}

Object* CloneObject(Object& source, Transform* parent, bool worldPositionStays) noexcept
{
    TempRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, parent, table);
    AppendCloneSuffix(clone);
    if (worldPositionStays && clone != nullptr)
        CopyWorldTransformForClone(source, *clone);
    clone = AwakeAndActivateClonedObjects(clone, table);
    SendChildrenChanged(parent);
    return clone;
}

namespace
{
Object* InstantiateObjectImpl(Object& source, Transform* parent, const Vector3f& position,
                              const Quaternionf& rotation, TempRemapTable& table) noexcept
{
    Object* clone = CloneObjectImpl(source, parent, table);
    if (clone == nullptr)
        return nullptr;
    AppendCloneSuffix(clone);
    if (Transform* transform = GetTransformOf(clone))
    {
        if (transform->GetType() == UI::RectTransform::GetTypeStatic())
            transform->AfterLoad(kAfterLoadDefault);
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    return clone;
}
} // namespace

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation) noexcept
{
    TempRemapTable table(kMemTempAlloc);
    Object* clone = InstantiateObjectImpl(source, nullptr, position, rotation, table);
    return AwakeAndActivateClonedObjects(clone, table);
}

Object* InstantiateObject(Object& source, Transform* parent, const Vector3f& position,
                          const Quaternionf& rotation) noexcept
{
    TempRemapTable table(kMemTempAlloc);
    Object* clone = InstantiateObjectImpl(source, parent, position, rotation, table);
    clone = AwakeAndActivateClonedObjects(clone, table);
    SendChildrenChanged(parent);
    return clone;
}

void SetCloneScriptSetUp(CloneScriptSetUp setUp) noexcept
{
    gCloneScriptSetUp = setUp;
}
