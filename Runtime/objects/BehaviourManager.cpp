#include "Runtime/objects/BehaviourManager.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Behaviour.h"

namespace
{
BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

// Walks one active list. The iterator's own head takes over the whole list, and each node goes
// back to the active list just before it is returned: a node removed during the walk leaves
// whichever of the two lists it is in, and one added lands in the pending list.
class BehaviourListSafeIterator
{
public:
    explicit BehaviourListSafeIterator(BehaviourListLinks& active) noexcept : m_Active(active)
    {
        m_Private.MakeEmptyHead();
        if (active.IsEmptyHead())
            return;
        m_Private.next = active.next;
        m_Private.previous = active.previous;
        m_Private.next->previous = &m_Private;
        m_Private.previous->next = &m_Private;
        active.MakeEmptyHead();
    }
    BehaviourListSafeIterator(const BehaviourListSafeIterator&) = delete;
    BehaviourListSafeIterator& operator=(const BehaviourListSafeIterator&) = delete;
    // A walk that ends early gives the unvisited nodes back in order.
    ~BehaviourListSafeIterator() noexcept
    {
        while (!m_Private.IsEmptyHead())
        {
            BehaviourListLinks* node = m_Private.next;
            node->RemoveFromList();
            node->InsertBefore(m_Active);
        }
    }

    BehaviourListNode* Next() noexcept
    {
        BehaviourListLinks* node = m_Private.next;
        if (node == &m_Private)
            return nullptr;
        // Unlinked from the front of the private list and appended to the active list in one go.
        BehaviourListLinks* following = node->next;
        m_Private.next = following;
        following->previous = &m_Private;
        BehaviourListLinks* last = m_Active.previous;
        node->previous = last;
        node->next = &m_Active;
        last->next = node;
        m_Active.previous = node;
        return static_cast<BehaviourListNode*>(node);
    }

private:
    BehaviourListLinks& m_Active;
    BehaviourListLinks m_Private;
};
} // namespace

void BehaviourListLinks::RemoveFromList() noexcept
{
    if (previous == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

void BehaviourListLinks::InsertBefore(BehaviourListLinks& where) noexcept
{
    previous = where.previous;
    next = &where;
    where.previous->next = this;
    where.previous = this;
}

BaseBehaviourManager::~BaseBehaviourManager() noexcept
{
    for (auto& entry : m_Lists)
    {
        // The nodes belong to the behaviours; they only lose their list.
        for (BehaviourListLinks* head : {entry.second.active, entry.second.pending})
            while (!head->IsEmptyHead())
                head->next->RemoveFromList();
        VEMRO_FREE(kMemDefault, entry.second.active);
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t executionOrder) noexcept
{
    auto found = m_Lists.find(executionOrder);
    if (found == m_Lists.end())
    {
        auto* heads =
            static_cast<BehaviourListLinks*>(VEMRO_MALLOC(kMemDefault, 2 * sizeof(BehaviourListLinks)));
        new (&heads[0]) BehaviourListLinks();
        new (&heads[1]) BehaviourListLinks();
        heads[0].MakeEmptyHead();
        heads[1].MakeEmptyHead();
        found = m_Lists.emplace(executionOrder, Bucket{&heads[0], &heads[1]}).first;
    }
    node.RemoveFromList();
    node.InsertBefore(*found->second.pending);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node) noexcept
{
    node.RemoveFromList();
}

void BaseBehaviourManager::IntegrateLists() noexcept
{
    for (auto& entry : m_Lists)
    {
        BehaviourListLinks& pending = *entry.second.pending;
        if (pending.IsEmptyHead())
            continue;
        BehaviourListLinks& active = *entry.second.active;
        BehaviourListLinks* first = pending.next;
        BehaviourListLinks* last = pending.previous;
        first->previous = active.previous;
        active.previous->next = first;
        last->next = &active;
        active.previous = last;
        pending.MakeEmptyHead();
    }
}

template <class CallFunction>
void BaseBehaviourManager::CommonUpdate(CallFunction call) noexcept
{
    IntegrateLists();
    // Buckets are never removed while the manager lives, so the map iterator stays valid even
    // when a call registers a new key.
    for (auto& entry : m_Lists)
    {
        BehaviourListSafeIterator iterator(*entry.second.active);
        while (BehaviourListNode* node = iterator.Next())
            call(*node->owner);
    }
}

void BehaviourManager::Update() noexcept
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.Update(); });
}
void FixedBehaviourManager::Update() noexcept
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.FixedUpdate(); });
}
void LateBehaviourManager::Update() noexcept
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.LateUpdate(); });
}
void UpdateManager::Update() noexcept
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.Update(); });
}

BehaviourManager* GetBehaviourManager() noexcept
{
    return gBehaviourManager;
}
FixedBehaviourManager* GetFixedBehaviourManager() noexcept
{
    return gFixedBehaviourManager;
}
LateBehaviourManager* GetLateBehaviourManager() noexcept
{
    return gLateBehaviourManager;
}
UpdateManager* GetUpdateManager() noexcept
{
    return gUpdateManager;
}

void CreateBehaviourManagers() noexcept
{
    gBehaviourManager = VEMRO_NEW(BehaviourManager, kMemDefault)();
    gFixedBehaviourManager = VEMRO_NEW(FixedBehaviourManager, kMemDefault)();
    gLateBehaviourManager = VEMRO_NEW(LateBehaviourManager, kMemDefault)();
    gUpdateManager = VEMRO_NEW(UpdateManager, kMemDefault)();
}

void DestroyBehaviourManagers() noexcept
{
    VEMRO_DELETE(gBehaviourManager, kMemDefault);
    VEMRO_DELETE(gFixedBehaviourManager, kMemDefault);
    VEMRO_DELETE(gLateBehaviourManager, kMemDefault);
    VEMRO_DELETE(gUpdateManager, kMemDefault);
    gBehaviourManager = nullptr;
    gFixedBehaviourManager = nullptr;
    gLateBehaviourManager = nullptr;
    gUpdateManager = nullptr;
}
