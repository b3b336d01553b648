#pragma once
// Tells engine systems which transforms changed since they last looked.
//
// Each registered system owns one bit. Setters mark that bit in the nodes the system watches and
// offer the node's block to a queue; a system later collects its changed nodes in batches of 32,
// in parallel jobs, clearing its bits as it goes.
//
// Registration, interest changes and queueing run on the main thread. The batch callbacks run on
// job worker threads while the main thread waits, and may only read the nodes they are given.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/objects/TransformHierarchy.h"

// A change record: (block, node index).
struct TransformChangeRecord
{
    TransformHierarchy* hierarchy; // 8 bytes
    int32_t index;                 // 4 bytes (+4 padding)
};
static_assert(sizeof(TransformChangeRecord) == 16, "block pointer and node index");

typedef void (*TransformChangeBatchCallback)(void* userData, unsigned jobIndex,
                                             const TransformChangeRecord* records, unsigned count);
typedef void (*TransformChangeFinishCallback)(void* userData);

class TransformChangeDispatch
{
public:
    enum
    {
        kMaxSystems = 32,
        kBatchSize = 32,
        kMaxJobs = 16,
    };

    TransformChangeDispatch() noexcept;
    ~TransformChangeDispatch() noexcept;
    TransformChangeDispatch(const TransformChangeDispatch&) = delete;
    TransformChangeDispatch& operator=(const TransformChangeDispatch&) = delete;

    // The singleton made by the Transform class set-up; null before it and after its clean-up.
    static TransformChangeDispatch* Get() noexcept { return gTransformChangeDispatch; }
    static void CreateSingleton() noexcept;
    static void DestroySingleton() noexcept;

    // Returns the system index, or -1 (logged) when all 32 are taken. Systems are never unregistered.
    int32_t RegisterSystem(uint32_t interestKinds) noexcept;
    // Changes of this system alone never put a block into the queue.
    void SetNotQueuedSystem(int32_t system) noexcept;
    uint32_t GetSystemsWithInterests(uint32_t interestKinds) const noexcept;
    uint32_t GetInterestMask(int kind) const noexcept { return m_InterestMasks[kind]; }

    void SetSystemInterested(TransformHierarchy& hierarchy, int32_t node, int32_t system, bool on) noexcept;
    bool IsSystemInterested(const TransformHierarchy& hierarchy, int32_t node, int32_t system) const noexcept;

    void QueueTransformChangeIfHasChanged(TransformHierarchy& hierarchy) noexcept;
    // Called when a block is freed: the last queued block takes its position.
    void RemoveFromQueue(TransformHierarchy& hierarchy) noexcept;

    // Collects and clears the system's changes; batchCallback sees at most 32 records per call and
    // runs on worker threads; finishCallback runs once on the calling thread.
    void GetChangedTransformsAsBatchedJobs(int32_t system, TransformChangeBatchCallback batchCallback,
                                           void* userData,
                                           TransformChangeFinishCallback finishCallback) noexcept;

    size_t GetQueueLength() const noexcept { return m_HierarchyQueue.size(); }
    TransformHierarchy* GetQueuedHierarchy(size_t position) const noexcept
    {
        return m_HierarchyQueue[position];
    }

private:
    static TransformChangeDispatch* gTransformChangeDispatch;

    dynamic_array<TransformHierarchy*> m_HierarchyQueue;
    uint32_t m_InterestMasks[4];
    uint32_t m_RegisteredSystems;
    uint32_t m_NotQueuedSystems;
};

// Synchronous notifications of structural changes, for the nodes each system watches.
enum TransformHierarchyChangeKind : uint32_t
{
    kHierarchyBlockChanged = 1,    // the nodes now live in another block
    kHierarchyChildrenChanged = 2, // sent for a node and its ancestors
    kHierarchyParentChanged = 4,   // within the same block; sent for the subtree
    kHierarchyParentAndBlockChanged = 5,
    kHierarchyWillDestroy = 8,
};

typedef void (*TransformHierarchyChangeCallback)(const TransformChangeRecord* records, unsigned count);

class TransformHierarchyChangeDispatch
{
public:
    enum
    {
        kMaxSystems = 31,
        kStackRecords = 124,
    };

    TransformHierarchyChangeDispatch() noexcept;
    TransformHierarchyChangeDispatch(const TransformHierarchyChangeDispatch&) = delete;
    TransformHierarchyChangeDispatch& operator=(const TransformHierarchyChangeDispatch&) = delete;

    static TransformHierarchyChangeDispatch* Get() noexcept { return gTransformHierarchyChangeDispatch; }
    static void CreateSingleton() noexcept;
    static void DestroySingleton() noexcept;

    // Returns the entry index, or -1 (logged) when all 31 are used.
    int32_t RegisterSystem(uint32_t interests, TransformHierarchyChangeCallback callback) noexcept;
    void SetSystemInterested(TransformHierarchy& hierarchy, int32_t node, int32_t system, bool on) noexcept;

    void DispatchSelfAndAllChildren(TransformHierarchy& hierarchy, int32_t node, uint32_t kind) noexcept;
    void DispatchSelfAndParents(TransformHierarchy& hierarchy, int32_t node, uint32_t kind) noexcept;

private:
    struct Entry
    {
        uint32_t interests; // 4 bytes (+4 padding); 0 for a free entry
        TransformHierarchyChangeCallback callback;
    };

    template <class NextNode>
    void Dispatch(TransformHierarchy& hierarchy, int32_t node, uint32_t kind, uint32_t count,
                  NextNode next) noexcept;

    static TransformHierarchyChangeDispatch* gTransformHierarchyChangeDispatch;

    uint32_t m_RegisteredSystems;
    Entry m_Systems[kMaxSystems];
};
static_assert(sizeof(TransformHierarchyChangeDispatch) == 8 + 31 * 16, "mask and 31 entries");
