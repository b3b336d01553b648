#include "Runtime/objects/BehaviourManager.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Behaviour.h"

namespace
{
BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

// The position of each walk in progress (innermost first): the node it visits next. A node that
// leaves its list moves every cursor that points at it to its successor, so a walk never reaches
// a node removed before its turn and never loses its place when the current node goes.
struct BehaviourWalkCursor
{
    BehaviourListLinks* next;
    BehaviourWalkCursor* outer;
};
BehaviourWalkCursor* gBehaviourWalkCursors = nullptr;
} // namespace

void BehaviourListLinks::RemoveFromList() noexcept
{
    // Nodes out of every list (those of objects freed on the deleting thread) stop here.
    if (previous == nullptr)
        return;
    for (BehaviourWalkCursor* cursor = gBehaviourWalkCursors; cursor != nullptr; cursor = cursor->outer)
        if (cursor->next == this)
            cursor->next = next;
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
        // The active list stays in place: the nodes that stay registered keep their order, and
        // those registered during the walk wait in the pending list.
        BehaviourListLinks& active = *entry.second.active;
        BehaviourWalkCursor cursor{active.next, gBehaviourWalkCursors};
        gBehaviourWalkCursors = &cursor;
        while (cursor.next != &active)
        {
            BehaviourListLinks* node = cursor.next;
            cursor.next = node->next;
            call(*static_cast<BehaviourListNode*>(node)->owner);
        }
        gBehaviourWalkCursors = cursor.outer;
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
