#include "Runtime/objects/EventEntry.h"

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/MemoryPool.h"
#include "Runtime/objects/Object.h"

namespace
{
MemoryPool* gEventEntryPool = nullptr;

EventEntry* NewEventEntry(void* userData, EventEntry* next, ObjectEventCallback callback) noexcept
{
    void* block = gEventEntryPool->Allocate();
    if (block == nullptr)
        return nullptr;
    EventEntry* entry = new (block) EventEntry;
    entry->userData = userData;
    entry->next = next;
    entry->callback = callback;
    entry->refCount.store(1);
    return entry;
}

void ReleaseEventEntry(EventEntry* entry) noexcept
{
    if (entry->refCount.fetch_sub(1) == 1)
    {
        entry->~EventEntry();
        gEventEntryPool->Deallocate(entry);
    }
}
} // namespace

void CreateEventEntryPool() noexcept
{
    if (gEventEntryPool == nullptr)
        gEventEntryPool =
            VEMRO_NEW(MemoryPool, kMemManager)(kMemManager, "EventManager", sizeof(EventEntry), 4096);
}

void DestroyEventEntryPool() noexcept
{
    VEMRO_DELETE(gEventEntryPool, kMemManager);
}

void ReleaseEventList(EventEntry*& head) noexcept
{
    EventEntry* entry = head;
    head = nullptr;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        ReleaseEventEntry(entry);
        entry = next;
    }
}

void Object::AddEventListener(ObjectEventCallback callback, void* userData) noexcept
{
    if (EventEntry* entry = NewEventEntry(userData, m_EventList, callback))
        m_EventList = entry;
}

void Object::RemoveEventListener(ObjectEventCallback callback, void* userData) noexcept
{
    for (EventEntry** link = &m_EventList; *link != nullptr; link = &(*link)->next)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            ReleaseEventEntry(entry);
            return;
        }
    }
}

bool Object::HasEventListener(ObjectEventCallback callback, void* userData) const noexcept
{
    for (const EventEntry* entry = m_EventList; entry != nullptr; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void Object::InvokeEvent(int eventKind) noexcept
{
    if (m_EventList == nullptr)
        return;
    // The walk runs over the nodes present when it starts. Following next pointers instead would
    // skip a node that an earlier callback unlinked, and that node's extra reference would never
    // be released.
    dynamic_array<EventEntry*> walk(kMemTempAlloc);
    for (EventEntry* entry = m_EventList; entry != nullptr; entry = entry->next)
    {
        entry->refCount.fetch_add(1);
        walk.push_back(entry);
    }
    for (size_t i = 0; i < walk.size(); ++i)
    {
        EventEntry* entry = walk[i];
        // A count of 1 means the node was removed from the list since the walk began.
        if (entry->refCount.load() > 1)
            entry->callback(entry->userData, this, eventKind);
        ReleaseEventEntry(entry);
    }
}
