#pragma once
// Objects of one batch (a scene, a preload, a cloned hierarchy, an activated subtree) waiting for
// their AfterLoad step, sorted into sixteen queues by class: managers first, then game objects,
// transforms, assets, components, and script behaviours last.
//
// A queue set lives on its user's stack for one batch on one thread (the main thread, or the
// loading integration); only RegisterObjects takes the object-registry lock.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemLabels.h"

class Object;
struct TypeRTTI;

class AwakeFromLoadQueue
{
public:
    enum : int
    {
        kQueueCount = 16,
        kGameObjectQueue = 1,
        kScriptQueue = 15,
    };
    struct Item
    {
        Object* object;       // 8 bytes
        int32_t instanceID;   // 4 bytes, then 4 of padding
        const TypeRTTI* type; // 8 bytes
    };
    static_assert(sizeof(Item) == 24, "object, identifier, class");

    explicit AwakeFromLoadQueue(MemLabelIdentifier label = kMemDynamicArray) noexcept;
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    void Reserve(size_t count) noexcept;
    void Add(Object& object) noexcept;
    // Adds every object, each queue grown once to its final size (a whole file's objects would
    // otherwise grow every queue many times over).
    void AddAll(Object* const* objects, size_t count) noexcept;
    // The queue of a class: the type table's load category when it names one, else the class rules.
    static int QueueForType(const TypeRTTI* type) noexcept;

    // Sorts every queue by ascending instance identifier, as AwakeFromLoadSortedByID would.
    void SortByID() noexcept;
    // Enters every queued object into the instance-identifier map, its type index set first.
    void RegisterObjects() noexcept;

    // Queue by queue in the order of adding, except the script queue, which runs by execution order
    // (equal orders: higher instance identifier first).
    void AwakeFromLoad(int mode) noexcept;
    // Queue by queue, each by ascending instance identifier; CheckConsistency first when asked.
    // Game objects wake while immediate destruction is refused.
    void AwakeFromLoadSortedByID(int mode, bool checkConsistency) noexcept;

    void Clear() noexcept;

    const dynamic_array<Item>& GetQueue(int index) const noexcept { return m_Queues[index]; }
    size_t GetItemCount() const noexcept;

private:
    void AwakeQueue(int index, int mode, bool checkConsistency) noexcept;
    // QueueForType, remembered for the class asked last: a batch holds long runs of one class.
    int CachedQueueForType(const TypeRTTI* type) noexcept;

    dynamic_array<Item> m_Queues[kQueueCount];
    const TypeRTTI* m_LastType = nullptr;
    int m_LastQueue = 0;
};

// The AfterLoad step of one object with the same bracketing as a queued one.
void AwakeFromLoadSingle(Object& object, int mode) noexcept;

// The object the scripting bridge is running code for on this thread; AfterLoad steps run with it
// cleared. Returns the previous value.
Object* SetCurrentScriptingObject(Object* object) noexcept;
Object* GetCurrentScriptingObject() noexcept;
