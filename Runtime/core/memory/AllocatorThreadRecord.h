#pragma once
// What every allocator keeps per thread, so that the hot paths touch no shared cache line and take
// no lock-prefixed instruction:
// - each thread's share of an allocator's counters (count, used, reserved, bookkeeping), written
//   only by that thread and summed with the allocator's own words whenever the counters are read;
// - one allocator-private pointer per allocator (the pooled heap keeps its thread's arena there);
// - a read-section word, with which an allocator that unlinks a table node waits until no thread
//   can still be reading it before the node is freed (see WaitForAllocatorReadSections).
//
// An allocator takes one of kAllocatorCounterSlots slots for its life; releasing a slot clears it in
// every record, so the next owner starts from nothing and the hot paths need not check. A thread's record is
// made the first time it touches a counted allocator, is linked into a process-wide list and is never
// freed: when its thread ends, its shares are folded into the allocators and the record waits for the
// next thread. Nothing here allocates through the memory manager, so any allocation (even one from a
// static initialiser) may make a record.
//
// Thread rules: a record's shards and read-section word are written by its thread only; the list,
// the slot table and the folding are guarded by the registry lock, which readers of the counters
// take too. The list itself only grows, so a grace-period wait walks it without the lock.
#include <atomic>
#include <cstddef>
#include <cstdint>

enum
{
    kAllocatorCounterSlots = 128,
};

struct AllocatorCounterShard
{
    std::atomic<int64_t> count;       // 8 bytes: allocations made minus freed by this thread
    std::atomic<int64_t> used;        // 8 bytes
    std::atomic<int64_t> reserved;    // 8 bytes
    std::atomic<int64_t> bookkeeping; // 8 bytes
    std::atomic<int64_t> highWater;   // 8 bytes: own used at this thread's last peak check
    std::atomic<int64_t> risen;       // 8 bytes: non-zero when own used rose above highWater since
    std::atomic<void*> local;         // 8 bytes: the allocator's own per-thread data
};
static_assert(sizeof(AllocatorCounterShard) == 56, "a counter shard is seven words");

// The allocator side of a slot: its own counter words (shares of ended threads are folded into them)
// and what to do with a thread's private pointer when the thread ends.
struct AllocatorCounterBase
{
    std::atomic<int64_t> count{0};
    std::atomic<int64_t> used{0};
    std::atomic<int64_t> reserved{0};
    std::atomic<int64_t> bookkeeping{0};
    std::atomic<uint64_t> peak{0};
};
using ReleaseThreadLocalFunction = void (*)(void* context, void* local);

// The node an address record last used on this thread, valid while no sweep has run since.
struct AddressRecordCacheEntry
{
    uint64_t record;   // 8 bytes: the record's id (never reused); 0 = empty
    uintptr_t base;    // 8 bytes: the first address the node covers
    void* node;        // 8 bytes
    uint32_t sequence; // 4 bytes: the record's sweep sequence when the node was found (+4 padding)
};
static_assert(sizeof(AddressRecordCacheEntry) == 32, "a record cache entry is half a cache line");

struct alignas(64) AllocatorThreadRecord
{
    // Odd while the thread is in a read section; raised by one at every entry and every exit, so a
    // changed value means the section seen open has ended. Written by the owner, read by waits.
    std::atomic<uint64_t> readSection;
    std::atomic<bool> inUse;
    std::atomic<AllocatorThreadRecord*> next;
    AddressRecordCacheEntry recordCache[2][4]; // owner only: by record, then by bits 18..19 of the address
    uint32_t forgetCountdown;                  // owner only: address-record frees until a sweep is offered
    alignas(64) AllocatorCounterShard shards[kAllocatorCounterSlots];
};

extern thread_local constinit AllocatorThreadRecord* t_AllocatorThreadRecord;
// True when the platform cannot order read sections against grace periods from the waiting side;
// read sections then pay for a full fence themselves.
extern constinit std::atomic<bool> g_AllocatorReadSectionsFence;

// The calling thread's record, made on first use; null only when the platform heap has no memory.
AllocatorThreadRecord* RegisterAllocatorThread() noexcept;
inline AllocatorThreadRecord* CurrentAllocatorThread() noexcept
{
    AllocatorThreadRecord* record = t_AllocatorThreadRecord;
    return record != nullptr ? record : RegisterAllocatorThread();
}

// A slot for an allocator's counters: -1 when every slot is taken (the allocator then counts in its
// own words with atomic operations).
int AcquireAllocatorCounterSlot(AllocatorCounterBase* base, ReleaseThreadLocalFunction release,
                                void* context) noexcept;
void ReleaseAllocatorCounterSlot(int slot) noexcept;

// Sums one field over the allocator's words and every thread's share (under the registry lock).
int64_t SumAllocatorCounter(int slot, std::atomic<int64_t> AllocatorCounterBase::*field,
                            std::atomic<int64_t> AllocatorCounterShard::*shardField) noexcept;
// Raises the slot's peak to the current total of used, when that is higher.
void CheckAllocatorPeak(int slot) noexcept;
// After this returns, ending threads no longer hand the slot's private pointers to its allocator (an
// allocator that is being destroyed calls it first).
void DisableAllocatorThreadLocalRelease(int slot) noexcept;

// A read section: between Enter and Leave the thread may hold pointers to table nodes that another
// thread unlinks; such nodes are freed only after WaitForAllocatorReadSections. Sections do not nest.
// Enter returns the word it wrote, which Leave takes back (saving a load on the way out).
inline uint64_t EnterAllocatorReadSection(AllocatorThreadRecord* record) noexcept
{
    const uint64_t word = record->readSection.load(std::memory_order_relaxed) + 1;
    record->readSection.store(word, std::memory_order_release);
    if (g_AllocatorReadSectionsFence.load(std::memory_order_relaxed))
        std::atomic_thread_fence(std::memory_order_seq_cst);
    else
        std::atomic_signal_fence(std::memory_order_seq_cst);
    return word;
}
inline void LeaveAllocatorReadSection(AllocatorThreadRecord* record, uint64_t entered) noexcept
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    record->readSection.store(entered + 1, std::memory_order_release);
}

// Returns once every read section that could have seen a pointer unlinked before the call has ended.
// The calling thread's own section is not waited for. Expensive (a process-wide barrier): for rare
// table maintenance only.
void WaitForAllocatorReadSections() noexcept;

// A full barrier on every thread of the process, cheap for the thread that does not call it; false
// when the platform has none (callers then rely on fences of their own).
bool ProcessWideBarrier() noexcept;
