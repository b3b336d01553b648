#pragma once
// A lock-free queue of AtomicNodes for any number of producers and consumers. It always holds one
// dummy node: producers only touch the tail, consumers only the head (swapped together with a
// change counter). Dequeue hands back the former dummy carrying the dequeued item's data words,
// so a node given to Enqueue returns from a later Dequeue only as storage: items travel in the
// data words, never as node identities.
#include <cstdint>

#include "Runtime/core/threads/AtomicNode.h"

class alignas(16) AtomicQueue
{
public:
    // The queue starts with the given node as its dummy.
    explicit AtomicQueue(AtomicNode* dummy) noexcept;
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    void Enqueue(AtomicNode* node) noexcept;
    // Enqueues a chain already linked from first to last.
    void EnqueueAll(AtomicNode* first, AtomicNode* last) noexcept;
    // A node carrying the dequeued item's data words, owned by the caller; null when empty.
    AtomicNode* Dequeue() noexcept;
    bool IsEmpty() const noexcept;

    uint64_t GetChangeCount() const noexcept { return __atomic_load_n(&m_Counter, __ATOMIC_ACQUIRE); }
    // The node the tail points at: the dummy once the queue is drained.
    AtomicNode* GetTail() const noexcept { return __atomic_load_n(&m_Tail, __ATOMIC_ACQUIRE); }

private:
    AtomicNode* m_Head; // 8 bytes
    uint64_t m_Counter; // 8 bytes, swapped together with the head
    // Producers and consumers work at the two ends at once: the tail gets a cache line of its own.
    char m_HeadPadding[kCacheLineSize - 16];
    AtomicNode* m_Tail; // 8 bytes
    char m_TailPadding[kCacheLineSize - 8];
};

static_assert(alignof(AtomicQueue) == 16, "the head pair is swapped as one double-width word");

// Allocated under label Thread with a fresh dummy node.
AtomicQueue* CreateAtomicQueue() noexcept;
// Frees the node the tail points at, then the queue: drain it first.
void DestroyAtomicQueue(AtomicQueue* queue) noexcept;
