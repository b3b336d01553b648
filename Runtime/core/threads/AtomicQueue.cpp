#include "Runtime/core/threads/AtomicQueue.h"

#include <new>

#include "Runtime/core/memory/MemoryMacros.h"

using atomic_detail::CompareAndSwapPair;

AtomicQueue::AtomicQueue(AtomicNode* dummy) noexcept : m_Head(dummy), m_Counter(0), m_Tail(dummy)
{
    static_assert(offsetof(AtomicQueue, m_Tail) == kCacheLineSize, "the tail starts the second cache line");
    dummy->Link(nullptr);
}

void AtomicQueue::Enqueue(AtomicNode* node) noexcept
{
    EnqueueAll(node, node);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last) noexcept
{
    last->Link(nullptr);
    // Acquire as well: the previous producer's clearing of that node's next word must be seen
    // before this producer overwrites it.
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    // Pairs with the consumer's acquire load of the next word: the chain's data is visible first.
    __atomic_store_n(&previous->_next, first, __ATOMIC_RELEASE);
}

AtomicNode* AtomicQueue::Dequeue() noexcept
{
    for (;;)
    {
        // As in the stack: counter before head, next only after both, all checked by the swap.
        const uint64_t counter = __atomic_load_n(&m_Counter, __ATOMIC_ACQUIRE);
        AtomicNode* head = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
        AtomicNode* next = head->Next();
        if (next == nullptr)
            return nullptr;
        // Another consumer may take next first, or head may already have left the queue and been
        // linked elsewhere; then this copy is thrown away with the failed swap.
        void* const data0 = next->GetData(0);
        void* const data1 = next->GetData(1);
        void* const data2 = next->GetData(2);
        if (CompareAndSwapPair(this, head, counter, next, counter + 1))
        {
            // next is the new dummy; the old one leaves carrying the item.
            head->SetData(0, data0);
            head->SetData(1, data1);
            head->SetData(2, data2);
            return head;
        }
    }
}

bool AtomicQueue::IsEmpty() const noexcept
{
    AtomicNode* head = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
    return head->Next() == nullptr;
}

AtomicQueue* CreateAtomicQueue() noexcept
{
    void* nodeMemory = VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16);
    AtomicNode* dummy = new (nodeMemory) AtomicNode();
    void* memory = VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(AtomicQueue), kCacheLineSize);
    return new (memory) AtomicQueue(dummy);
}

void DestroyAtomicQueue(AtomicQueue* queue) noexcept
{
    if (queue == nullptr)
        return;
    AtomicNode* dummy = queue->GetTail();
    queue->~AtomicQueue();
    FreeWithLabel(dummy, kMemThread);
    FreeWithLabel(queue, kMemThread);
}
