#pragma once
// A lock-free stack of AtomicNodes for any number of pushing and popping threads. The top node and
// a change counter are swapped together and every change adds 1 to the counter, so a node popped
// and pushed again is never mistaken for the old top.
#include <cstdint>

#include "Runtime/core/threads/AtomicNode.h"

class alignas(16) AtomicStack
{
public:
    AtomicStack() noexcept : m_Top(nullptr), m_Counter(0) {}
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    void Push(AtomicNode* node) noexcept;
    // Pushes a chain already linked from first to last; first becomes the top.
    void PushAll(AtomicNode* first, AtomicNode* last) noexcept;
    // Null when empty.
    AtomicNode* Pop() noexcept;
    // Detaches the whole chain and returns its first node (null when empty).
    AtomicNode* PopAll() noexcept;
    // Detaches up to maxCount nodes from the top in one swap and returns the first (null when
    // empty); count tells how many. The last one's next word still points at what stayed on the
    // stack, so callers follow exactly count nodes. A walk overtaken by another thread is retried
    // shorter, so under contention it may take fewer than it could, but at least one.
    AtomicNode* PopChain(unsigned maxCount, unsigned& count) noexcept;
    bool IsEmpty() const noexcept;

    // How many changes the stack has seen.
    uint64_t GetChangeCount() const noexcept { return __atomic_load_n(&m_Counter, __ATOMIC_ACQUIRE); }

private:
    AtomicNode* m_Top;  // 8 bytes
    uint64_t m_Counter; // 8 bytes, swapped together with the top
};

static_assert(sizeof(AtomicStack) == 16 && alignof(AtomicStack) == 16, "one double-width word");

// Allocated under label Thread. Destroying frees the stack only, never its nodes.
AtomicStack* CreateAtomicStack() noexcept;
void DestroyAtomicStack(AtomicStack* stack) noexcept;
