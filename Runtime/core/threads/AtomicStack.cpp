#include "Runtime/core/threads/AtomicStack.h"

#include <new>

#include "Runtime/core/memory/MemoryMacros.h"

using atomic_detail::CompareAndSwapPair;

// The pair is read word by word: a torn read only makes the compare-and-swap fail. The counter is
// read before the top, and a node's next word only after both, so a successful swap proves the
// next word was read while that node was the top.

void AtomicStack::Push(AtomicNode* node) noexcept
{
    PushAll(node, node);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last) noexcept
{
    for (;;)
    {
        const uint64_t counter = __atomic_load_n(&m_Counter, __ATOMIC_RELAXED);
        // Acquire: the link below is released to anyone who follows it, and a consumer of a queue
        // this node left a moment ago may still follow it and read the top's words. What made
        // that top must be visible to this thread before the link passes it on.
        AtomicNode* top = __atomic_load_n(&m_Top, __ATOMIC_ACQUIRE);
        last->Link(top);
        if (CompareAndSwapPair(this, top, counter, first, counter + 1))
            return;
    }
}

AtomicNode* AtomicStack::Pop() noexcept
{
    for (;;)
    {
        const uint64_t counter = __atomic_load_n(&m_Counter, __ATOMIC_ACQUIRE);
        AtomicNode* top = __atomic_load_n(&m_Top, __ATOMIC_ACQUIRE);
        if (top == nullptr)
            return nullptr;
        AtomicNode* next = top->Next();
        if (CompareAndSwapPair(this, top, counter, next, counter + 1))
            return top;
    }
}

AtomicNode* AtomicStack::PopAll() noexcept
{
    for (;;)
    {
        const uint64_t counter = __atomic_load_n(&m_Counter, __ATOMIC_ACQUIRE);
        AtomicNode* top = __atomic_load_n(&m_Top, __ATOMIC_ACQUIRE);
        if (top == nullptr)
            return nullptr;
        if (CompareAndSwapPair(this, top, counter, nullptr, counter + 1))
            return top;
    }
}

AtomicNode* AtomicStack::PopChain(unsigned maxCount, unsigned& count) noexcept
{
    count = 0;
    if (maxCount == 0)
        return nullptr;
    for (;;)
    {
        const uint64_t counter = __atomic_load_n(&m_Counter, __ATOMIC_ACQUIRE);
        AtomicNode* top = __atomic_load_n(&m_Top, __ATOMIC_ACQUIRE);
        if (top == nullptr)
            return nullptr;
        // The nodes walked may leave the stack meanwhile and be linked elsewhere; the walk is
        // bounded, and only an unchanged counter makes the swap succeed, which proves they were
        // all on the stack while they were read.
        unsigned taken = 1;
        AtomicNode* rest = top->Next();
        while (taken < maxCount && rest != nullptr)
        {
            rest = rest->Next();
            ++taken;
        }
        if (CompareAndSwapPair(this, top, counter, rest, counter + 1))
        {
            count = taken;
            return top;
        }
        maxCount = maxCount > 1 ? maxCount / 2 : 1;
    }
}

bool AtomicStack::IsEmpty() const noexcept
{
    return __atomic_load_n(&m_Top, __ATOMIC_ACQUIRE) == nullptr;
}

AtomicStack* CreateAtomicStack() noexcept
{
    // A cache line of its own: stacks made together (the two free lists, a queue's ready stack)
    // are changed by different threads at once and would otherwise share one.
    static_assert(sizeof(AtomicStack) <= kCacheLineSize, "a stack fits one cache line");
    void* memory = VEMRO_MALLOC_ALIGNED(kMemThread, kCacheLineSize, kCacheLineSize);
    return new (memory) AtomicStack();
}

void DestroyAtomicStack(AtomicStack* stack) noexcept
{
    if (stack == nullptr)
        return;
    stack->~AtomicStack();
    FreeWithLabel(stack, kMemThread);
}
