#pragma once
// The nodes of an object's event-listener list. The lists are main-thread only and unlocked;
// reference counts change atomically so a walk can keep a node alive that its callback removes.
#include <atomic>
#include <cstdint>

class Object;

enum ObjectEventKind
{
    kEventBecameVisible = 0,
    kEventBecameInvisible = 1,
    kEventObjectDestroying = 2,
    kEventFromAnimator = 3,
};

typedef void (*ObjectEventCallback)(void* userData, Object* object, int eventKind);

struct EventEntry
{
    void* userData;                // 8 bytes
    EventEntry* next;              // 8 bytes
    ObjectEventCallback callback;  // 8 bytes
    std::atomic<int32_t> refCount; // 4 bytes; 1 while the node is in a list
};
static_assert(sizeof(EventEntry) == 32, "one 32-byte block of the \"EventManager\" pool");

// The "EventManager" pool, made by the object model's initialisation pass.
void CreateEventEntryPool() noexcept;
void DestroyEventEntryPool() noexcept;
// Releases every node of a list in order and empties it.
void ReleaseEventList(EventEntry*& head) noexcept;
