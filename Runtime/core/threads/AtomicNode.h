#pragma once
// The node type of the lock-free containers, and the double-width compare-and-swap they are
// built on (a pointer and a 64-bit change counter swapped together with cmpxchg16b).
//
// A node that has passed through an AtomicStack or AtomicQueue may still be read by another
// thread whose compare-and-swap is about to fail, so its next pointer and data words are only
// touched through the accessors below (relaxed atomics), and its memory stays valid while any
// thread may still pop or dequeue from that container. Such a late reader can follow a next word
// written after the node left the container, so every write of a next word is a release, made by
// a thread that has itself seen the node it links to fully made. Nodes given to an AtomicQueue are
// allocated under label Thread with 16-byte alignment: the queue frees its last dummy that way.
#include <cstddef>
#include <cstdint>

struct alignas(16) AtomicNode
{
    AtomicNode* _next; // 8 bytes: first word, as the containers require
    void* data[3];     // 24 bytes: the item; items travel between threads in these words

    AtomicNode* Next() const noexcept { return __atomic_load_n(&_next, __ATOMIC_ACQUIRE); }
    // Links this node to the next one of a chain handed to PushAll or EnqueueAll. A release store:
    // a consumer whose swap is about to fail may still follow this node's next word after the node
    // was handed back and linked again (to a node made a moment ago, say), and it reads the words
    // of whatever node it finds there. Pairing with the acquire in Next() makes that node's
    // construction visible to it; on x86 this costs nothing over a plain store.
    void Link(AtomicNode* next) noexcept { __atomic_store_n(&_next, next, __ATOMIC_RELEASE); }

    void* GetData(int index) const noexcept { return __atomic_load_n(&data[index], __ATOMIC_RELAXED); }
    void SetData(int index, void* value) noexcept { __atomic_store_n(&data[index], value, __ATOMIC_RELAXED); }
};

static_assert(sizeof(AtomicNode) == 32, "next pointer and three data words");
static_assert(alignof(AtomicNode) == 16, "nodes are 16-byte aligned");
static_assert(offsetof(AtomicNode, _next) == 0, "the next pointer is the first word");

// Containers changed by many threads keep their hot words on lines of their own.
const size_t kCacheLineSize = 64;

namespace atomic_detail
{
__extension__ typedef unsigned __int128 Word2 __attribute__((may_alias));

// A {pointer, counter} pair laid out as one 16-byte word: the pointer in the low half.
inline Word2 PackWord2(const void* pointer, uint64_t counter) noexcept
{
    return (static_cast<Word2>(counter) << 64) | static_cast<Word2>(reinterpret_cast<uintptr_t>(pointer));
}

// One cmpxchg16b on a 16-byte aligned {pointer, counter} pair; a full barrier.
inline bool CompareAndSwapPair(void* pair, const void* oldPointer, uint64_t oldCounter,
                               const void* newPointer, uint64_t newCounter) noexcept
{
    return __sync_bool_compare_and_swap(static_cast<Word2*>(pair), PackWord2(oldPointer, oldCounter),
                                        PackWord2(newPointer, newCounter));
}
} // namespace atomic_detail
