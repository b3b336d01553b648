#pragma once
// The record of the block pointers an allocator has handed out, so that "is this pointer mine?" is
// answered exactly for any address without reading the memory it points at.
//
// Up to five address regions, each keyed by the pointers' high 32 bits, each a four-level radix tree
// over the low 32 bits: bits 25..31 (128 entries), 18..24 (128 entries), 13..17 (32 entries), and a
// leaf for bits 4..12 that keeps one mark per 16-byte granule. A mark is a byte of its own, so that
// threads marking neighbouring granules never write the same memory location: recording and
// forgetting are plain stores, with no lock and no locked instruction. Pointers that would need a
// sixth region go to an address set under the mutex.
//
// Nodes are made under the mutex. Nodes that no longer record anything are given back by a sweep: it
// unlinks every empty node, waits until no thread can still be reading them (read sections,
// AllocatorThreadRecord.h), and frees those that stayed empty. A sweep runs when enough frees have
// happened since the last one (more for a bigger table, so that its cost stays small per free), and
// SweepAll runs one at once, after which TableBytes is exact.
//
// Thread rules: any thread, without a lock on the common paths. A pointer's Record must happen before
// its Forget (as it does when the pointer is handed from one thread to the next).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/AllocatorThreadRecord.h"
#include "Runtime/core/memory/PointerSet.h"
#include "Runtime/core/threads/Mutex.h"

class AddressRecord
{
public:
    // reportRegionOverflow: log the error once when a pointer needs a sixth region.
    explicit AddressRecord(bool reportRegionOverflow) noexcept;
    // No thread may use the record any more.
    ~AddressRecord() noexcept;

    AddressRecord(const AddressRecord&) = delete;
    AddressRecord& operator=(const AddressRecord&) = delete;

    // False when no node could be made (or p is null or not 16-byte aligned): p is then not recorded.
    bool Record(const void* p) noexcept;
    // Clears p's mark; false (nothing changed) when p is not recorded.
    bool Forget(const void* p) noexcept;
    // Clears the mark of a pointer the caller knows is recorded, without reading it first (the mark's
    // line need not be fetched before the free can go on).
    void ForgetRecorded(const void* p) noexcept;
    bool Contains(const void* p) noexcept;

    // Gives back every node that records nothing.
    void SweepAll() noexcept;
    // Bytes of the nodes and of the address set; includes empty nodes not swept yet.
    size_t TableBytes() const noexcept { return size_t(m_TableBytes.load(std::memory_order_relaxed)); }

    enum
    {
        kRegionCount = 5,
        // Frees a thread makes before it offers a sweep; a sweep runs once the offers add up to
        // kSweepFreesPerLeaf per leaf of the table (and at least kMinimumSweepFrees).
        kForgetsPerOffer = 16384,
        kSweepFreesPerLeaf = 256,
        kMinimumSweepFrees = 65536,
    };

    struct Leaf
    {
        std::atomic<uint8_t> marks[512]; // one per 16-byte granule
    };
    struct Level3
    {
        std::atomic<Leaf*> child[32];
    };
    struct Level2;
    struct Level1;

private:
    struct Region
    {
        std::atomic<uint32_t> key; // 4 bytes: the high word of the pointers below root (+4 padding)
        std::atomic<Level1*> root; // 8 bytes: null while the region records nothing
    };
    static_assert(sizeof(Region) == 16, "a region is its key and its tree");

    Level3* FindLevel3(uintptr_t p) const noexcept;
    Leaf* FindLeaf(uintptr_t p) const noexcept;
    // In a read section, with the sweep sequence read in it.
    Leaf* FindLeafCached(AllocatorThreadRecord* thread, uintptr_t p, uint32_t sequence) const noexcept;
    Leaf* FindOrMakeLeafLocked(uintptr_t p, bool* failed) noexcept;
    [[gnu::noinline]] bool RecordSlow(uintptr_t p) noexcept;
    [[gnu::noinline]] bool ForgetSlow(uintptr_t p) noexcept;
    [[gnu::noinline]] void OfferSweep() noexcept;
    void CountForget(AllocatorThreadRecord* thread) noexcept
    {
        if (--thread->forgetCountdown == 0)
            OfferSweep();
    }
    bool ContainsSlow(uintptr_t p) noexcept;
    bool OverflowContains(const void* p) noexcept;
    void Sweep() noexcept;

    const uint64_t m_Id; // tells this record's entries in the threads' node caches from others'
    Region m_Regions[kRegionCount];
    std::atomic<uint32_t> m_SweepSequence; // odd while a sweep has nodes unlinked
    std::atomic<uint64_t> m_OfferedFrees;  // frees offered since the last sweep
    std::atomic<uint64_t> m_LeafCount;
    std::atomic<int64_t> m_TableBytes;
    std::atomic<size_t> m_OverflowCount;
    PointerSet m_Overflow; // under m_Mutex
    bool m_ReportRegionOverflow;
    bool m_ReportedRegionOverflow; // under m_Mutex
    Mutex m_Mutex;
};

inline AddressRecord::Leaf* AddressRecord::FindLeafCached(AllocatorThreadRecord* thread, uintptr_t p,
                                                          uint32_t sequence) const noexcept
{
    // A node found since the last sweep began is still linked (sweeps unlink only after raising the
    // sequence), and the read section keeps it from being freed while it is used. The cache holds the
    // level-3 node: one covers 256 KB, so neighbouring blocks share it.
    AddressRecordCacheEntry& entry = thread->recordCache[m_Id & 1][(p >> 18) & 3];
    const uintptr_t base = p & ~uintptr_t(0x3FFFF);
    Level3* l3;
    if (entry.record == m_Id && entry.base == base && entry.sequence == sequence)
        l3 = static_cast<Level3*>(entry.node);
    else
    {
        l3 = FindLevel3(p);
        if (l3 == nullptr)
            return nullptr;
        if ((sequence & 1) == 0)
            entry = {m_Id, base, l3, sequence};
    }
    return l3->child[(p >> 13) & 31].load(std::memory_order_acquire);
}

inline bool AddressRecord::Record(const void* ptr) noexcept
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    AllocatorThreadRecord* thread = t_AllocatorThreadRecord;
    if (p != 0 && (p & 15) == 0 && thread != nullptr)
    {
        const uint64_t section = EnterAllocatorReadSection(thread);
        const uint32_t sequence = m_SweepSequence.load(std::memory_order_acquire);
        if (Leaf* leaf = FindLeafCached(thread, p, sequence))
        {
            leaf->marks[(p >> 4) & 511].store(1, std::memory_order_relaxed);
            LeaveAllocatorReadSection(thread, section);
            return true;
        }
        LeaveAllocatorReadSection(thread, section);
    }
    return RecordSlow(p);
}

inline bool AddressRecord::Forget(const void* ptr) noexcept
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    AllocatorThreadRecord* thread = t_AllocatorThreadRecord;
    if (p != 0 && (p & 15) == 0 && thread != nullptr)
    {
        const uint64_t section = EnterAllocatorReadSection(thread);
        const uint32_t sequence = m_SweepSequence.load(std::memory_order_acquire);
        if (Leaf* leaf = FindLeafCached(thread, p, sequence))
        {
            std::atomic<uint8_t>& mark = leaf->marks[(p >> 4) & 511];
            const bool recorded = mark.load(std::memory_order_relaxed) != 0;
            if (recorded)
                mark.store(0, std::memory_order_relaxed);
            LeaveAllocatorReadSection(thread, section);
            if (recorded)
            {
                CountForget(thread);
                return true;
            }
            // A linked leaf is the only one for its range: an unset mark is the answer, unless the
            // pointer sits in the address set.
            return m_OverflowCount.load(std::memory_order_relaxed) != 0 && ForgetSlow(p);
        }
        LeaveAllocatorReadSection(thread, section);
    }
    return ForgetSlow(p);
}

inline void AddressRecord::ForgetRecorded(const void* ptr) noexcept
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    AllocatorThreadRecord* thread = t_AllocatorThreadRecord;
    if (p != 0 && (p & 15) == 0 && thread != nullptr)
    {
        const uint64_t section = EnterAllocatorReadSection(thread);
        const uint32_t sequence = m_SweepSequence.load(std::memory_order_acquire);
        if (Leaf* leaf = FindLeafCached(thread, p, sequence))
        {
            leaf->marks[(p >> 4) & 511].store(0, std::memory_order_relaxed);
            LeaveAllocatorReadSection(thread, section);
            CountForget(thread);
            return;
        }
        LeaveAllocatorReadSection(thread, section);
    }
    ForgetSlow(p); // in the address set, or a node a sweep has unlinked for a moment
}
