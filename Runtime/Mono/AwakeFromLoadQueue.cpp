#include "Runtime/Mono/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/TypeExecutionOrderTable.h"
#include "Runtime/objects/Object.h"

namespace
{
thread_local Object* t_CurrentScriptingObject = nullptr;

// Class IDs of the classes that pick a queue of their own.
enum : int32_t
{
    kGameObjectID = 1,
    kComponentID = 2,
    kTransformID = 4,
    kGameManagerID = 9,
    kMaterialID = 21,
    kTextureID = 27,
    kShaderID = 48,
    kRigidbody2DID = 50,
    kCollider2DID = 53,
    kRigidbodyID = 54,
    kCompositeCollider2DID = 66,
    kAnimatorID = 95,
    kMonoBehaviourID = 114,
    kTerrainDataID = 156,
    kSortingGroupID = 210,
    kCanvasID = 223,
};

bool DerivesFrom(const TypeRTTI* type, int32_t baseClassID) noexcept
{
    const TypeRTTI* base = ClassIDToRTTI(baseClassID);
    return base != nullptr && type->IsDerivedFrom(base);
}

int QueueByClass(const TypeRTTI* type) noexcept
{
    const int32_t id = type->persistentTypeID;
    if (DerivesFrom(type, kTransformID))
        return 2;
    if (id == kMonoBehaviourID)
        return 15;
    if (id == kGameObjectID)
        return 1;
    if (id == kTerrainDataID)
        return 6;
    if (id == kAnimatorID)
        return 13;
    if (id == kRigidbodyID || id == kRigidbody2DID)
        return 9;
    if (id == kCompositeCollider2DID)
        return 10;
    if (DerivesFrom(type, kCollider2DID))
        return 11;
    if (id == kCanvasID)
        return 8;
    if (id == kSortingGroupID)
        return 14;
    if (DerivesFrom(type, kComponentID))
        return 12;
    if (DerivesFrom(type, kGameManagerID))
        return 0;
    if (id == kMaterialID)
        return 5;
    if (id == kShaderID)
        return 4;
    if (DerivesFrom(type, kTextureID))
        return 3;
    return 7;
}

// Objects are found again by identifier: an earlier step of the batch may have destroyed them.
void AwakeItem(const AwakeFromLoadQueue::Item& item, int mode, bool checkConsistency) noexcept
{
    Object* object = Object::ResolveInstanceID(item.instanceID);
    if (object == nullptr)
        return;
    Object* previous = SetCurrentScriptingObject(nullptr);
    if (checkConsistency)
        object->CheckConsistency();
    object->AfterLoad(mode);
    SetCurrentScriptingObject(previous);
}
} // namespace

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelIdentifier label) noexcept
{
    for (dynamic_array<Item>& queue : m_Queues)
        queue.set_memory_label(label);
}

void AwakeFromLoadQueue::Reserve(size_t count) noexcept
{
    for (dynamic_array<Item>& queue : m_Queues)
        queue.reserve(count);
}

int AwakeFromLoadQueue::QueueForType(const TypeRTTI* type) noexcept
{
    if (const TypeExecutionOrderTable* table = GetTypeExecutionOrderTable())
    {
        const int32_t category = table->GetLoadCategory(type);
        if (category >= 0 && category < kQueueCount)
            return category;
    }
    return QueueByClass(type);
}

int AwakeFromLoadQueue::CachedQueueForType(const TypeRTTI* type) noexcept
{
    if (type != m_LastType)
    {
        m_LastType = type;
        m_LastQueue = QueueForType(type);
    }
    return m_LastQueue;
}

void AwakeFromLoadQueue::Add(Object& object) noexcept
{
    const TypeRTTI* type = object.GetType();
    m_Queues[CachedQueueForType(type)].push_back(Item{&object, object.GetInstanceID(), type});
}

void AwakeFromLoadQueue::AddAll(Object* const* objects, size_t count) noexcept
{
    size_t added[kQueueCount] = {};
    for (size_t i = 0; i < count; ++i)
        ++added[CachedQueueForType(objects[i]->GetType())];
    for (int q = 0; q < kQueueCount; ++q)
        if (added[q] != 0)
            m_Queues[q].reserve(m_Queues[q].size() + added[q]);
    for (size_t i = 0; i < count; ++i)
        Add(*objects[i]);
}

void AwakeFromLoadQueue::RegisterObjects() noexcept
{
    LockObjectRegistry();
    // One growth of the map for the whole batch instead of a rehash each time it doubles.
    InstanceIDMap* map = Object::GetInstanceIDMap();
    map->resize(map->size() + GetItemCount());
    for (dynamic_array<Item>& queue : m_Queues)
        for (const Item& item : queue)
            Object::InsertInInstanceIDMapSetTypeIndex(item.object);
    UnlockObjectRegistry();
}

void AwakeFromLoadQueue::AwakeQueue(int index, int mode, bool checkConsistency) noexcept
{
    // Steps may add to the map or destroy objects, never to this queue, so indices stay valid.
    const dynamic_array<Item>& queue = m_Queues[index];
    for (size_t i = 0; i < queue.size(); ++i)
        AwakeItem(queue[i], mode, checkConsistency);
}

namespace
{
// A scripted behaviour runs in its script's order; anything else in its type's.
int32_t ScriptQueueExecutionOrder(const TypeExecutionOrderTable* table,
                                  const AwakeFromLoadQueue::Item& item) noexcept
{
    Object* object = Object::ResolveInstanceID(item.instanceID);
    if (object != nullptr && object->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
        if (const MonoScriptCache* cache = static_cast<MonoBehaviour*>(object)->GetScriptCache())
            return cache->executionOrder;
    return table != nullptr ? table->GetExecutionOrder(item.instanceID, item.type) : 0;
}
} // namespace

void AwakeFromLoadQueue::AwakeFromLoad(int mode) noexcept
{
    for (int index = 0; index < kQueueCount; ++index)
    {
        if (index == kScriptQueue)
        {
            dynamic_array<Item>& scripts = m_Queues[index];
            const TypeExecutionOrderTable* table = GetTypeExecutionOrderTable();
            std::stable_sort(scripts.begin(), scripts.end(),
                             [table](const Item& a, const Item& b)
                             {
                                 const int32_t orderA = ScriptQueueExecutionOrder(table, a);
                                 const int32_t orderB = ScriptQueueExecutionOrder(table, b);
                                 if (orderA != orderB)
                                     return orderA < orderB;
                                 return a.instanceID > b.instanceID;
                             });
        }
        AwakeQueue(index, mode, false);
    }
}

namespace
{
void SortQueueByID(dynamic_array<AwakeFromLoadQueue::Item>& queue) noexcept
{
    const auto byID = [](const AwakeFromLoadQueue::Item& a, const AwakeFromLoadQueue::Item& b)
    { return a.instanceID < b.instanceID; };
    // Queues are often in identifier order already (sorted before, or a file read front to back).
    if (!std::is_sorted(queue.begin(), queue.end(), byID))
        std::sort(queue.begin(), queue.end(), byID);
}
} // namespace

void AwakeFromLoadQueue::SortByID() noexcept
{
    for (dynamic_array<Item>& queue : m_Queues)
        SortQueueByID(queue);
}

void AwakeFromLoadQueue::AwakeFromLoadSortedByID(int mode, bool checkConsistency) noexcept
{
    for (int index = 0; index < kQueueCount; ++index)
    {
        dynamic_array<Item>& queue = m_Queues[index];
        SortQueueByID(queue);
        // A script reacting to its game object's activation must not tear down what is walked here.
        const bool guard = index == kGameObjectQueue;
        const uint32_t previousFlags = guard ? SetDisableImmediateDestructionFlags(4) : 0;
        AwakeQueue(index, mode, checkConsistency);
        if (guard)
            SetDisableImmediateDestructionFlags(previousFlags);
    }
}

void AwakeFromLoadQueue::Clear() noexcept
{
    for (dynamic_array<Item>& queue : m_Queues)
        queue.clear_dealloc();
}

size_t AwakeFromLoadQueue::GetItemCount() const noexcept
{
    size_t count = 0;
    for (const dynamic_array<Item>& queue : m_Queues)
        count += queue.size();
    return count;
}

void AwakeFromLoadSingle(Object& object, int mode) noexcept
{
    Object* previous = SetCurrentScriptingObject(nullptr);
    object.AfterLoad(mode);
    SetCurrentScriptingObject(previous);
}

Object* SetCurrentScriptingObject(Object* object) noexcept
{
    Object* previous = t_CurrentScriptingObject;
    t_CurrentScriptingObject = object;
    return previous;
}

Object* GetCurrentScriptingObject() noexcept
{
    return t_CurrentScriptingObject;
}
