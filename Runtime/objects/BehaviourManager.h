#pragma once
// The update managers: per phase (update, fixed step, late update) the behaviours to call, bucketed
// by execution-order key and called in ascending key order, within a key in registration order.
//
// A behaviour embeds one BehaviourListNode per manager it can join; the managers only link nodes.
// A newly registered node waits in its bucket's pending list and joins the active list at the start
// of the next Update, so a walk never calls what was registered during it. The walk keeps a cursor
// on the node it visits next, and a node leaving its list moves the cursor past it, so a behaviour
// may disable, destroy or enable behaviours (itself included) while it is being called.
//
// Main thread only; nothing is locked. Registration allocates only for a key used the first time;
// the walk allocates nothing.
#include <cstddef>
#include <cstdint>
#include <map>

class Behaviour;

// The links of a circular doubly linked list; a list head is one of these on its own.
struct BehaviourListLinks
{
    BehaviourListLinks* previous = nullptr; // 8 bytes
    BehaviourListLinks* next = nullptr;     // 8 bytes

    bool IsInList() const noexcept { return previous != nullptr; }
    void MakeEmptyHead() noexcept { previous = next = this; }
    bool IsEmptyHead() const noexcept { return next == this; }
    void RemoveFromList() noexcept;
    void InsertBefore(BehaviourListLinks& where) noexcept;
};

struct BehaviourListNode : BehaviourListLinks
{
    explicit BehaviourListNode(Behaviour* behaviour) noexcept : owner(behaviour) {}
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;
    ~BehaviourListNode() noexcept { RemoveFromList(); }

    Behaviour* const owner; // 8 bytes
};
static_assert(sizeof(BehaviourListNode) == 24, "previous, next, owner");

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() noexcept = default;
    virtual ~BaseBehaviourManager() noexcept;
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() noexcept = 0;

    void AddBehaviour(BehaviourListNode& node, int32_t executionOrder) noexcept;
    void RemoveBehaviour(BehaviourListNode& node) noexcept;
    size_t GetBucketCount() const noexcept { return m_Lists.size(); }

protected:
    // The two heads are one allocation; a bucket lives as long as its manager.
    struct Bucket
    {
        BehaviourListLinks* active;
        BehaviourListLinks* pending;
    };

    void IntegrateLists() noexcept;
    template <class CallFunction>
    void CommonUpdate(CallFunction call) noexcept;

    std::map<int32_t, Bucket> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() noexcept override;
};
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() noexcept override;
};
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() noexcept override;
};
// Nothing registers with it; it exists because the class set-up makes all four.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() noexcept override;
};

// Null before CreateBehaviourManagers and after DestroyBehaviourManagers.
BehaviourManager* GetBehaviourManager() noexcept;
FixedBehaviourManager* GetFixedBehaviourManager() noexcept;
LateBehaviourManager* GetLateBehaviourManager() noexcept;
UpdateManager* GetUpdateManager() noexcept;
// Behaviour's class set-up and clean-up.
void CreateBehaviourManagers() noexcept;
void DestroyBehaviourManagers() noexcept;
