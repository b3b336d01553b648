#include "Runtime/core/memory/AddressRecord.h"

#include <new>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"

struct AddressRecord::Level2
{
    std::atomic<Level3*> child[128];
};
struct AddressRecord::Level1
{
    std::atomic<Level2*> child[128];
};
static_assert(sizeof(AddressRecord::Leaf) == 512, "a leaf is 512 one-byte marks");
static_assert(sizeof(AddressRecord::Level3) == 256, "level 3 covers bits 13..17");
static_assert(sizeof(AddressRecord::Level2) == 1024, "level 2 covers bits 18..24");
static_assert(sizeof(AddressRecord::Level1) == 1024, "level 1 covers bits 25..31");

namespace
{
struct Path
{
    uint32_t i1, i2, i3;
};

// bits 25..31, 18..24 and 13..17 of the low word; the leaf takes bits 4..12.
Path PathOf(uintptr_t p)
{
    const uint32_t low = uint32_t(p);
    return {low >> 25, (low >> 18) & 127, (low >> 13) & 31};
}

uint32_t KeyOf(uintptr_t p)
{
    return uint32_t(uint64_t(p) >> 32);
}

template <class T>
T* NewNode() noexcept
{
    void* memory = MemoryManager::LowLevelCalloc(1, sizeof(T));
    return memory != nullptr ? new (memory) T : nullptr;
}

template <class T>
void FreeNode(T* node) noexcept
{
    node->~T();
    LowLevelAllocator::Free(node);
}

template <class Node>
bool AllChildrenNull(const Node* node) noexcept
{
    for (const auto& child : node->child)
        if (child.load(std::memory_order_relaxed) != nullptr)
            return false;
    return true;
}

bool LeafIsEmpty(const AddressRecord::Leaf* leaf) noexcept
{
    for (const std::atomic<uint8_t>& mark : leaf->marks)
        if (mark.load(std::memory_order_relaxed) != 0)
            return false;
    return true;
}

class ReadSection
{
public:
    explicit ReadSection(AllocatorThreadRecord* record) noexcept
        : m_Record(record), m_Entered(EnterAllocatorReadSection(record))
    {
    }
    ~ReadSection() noexcept { LeaveAllocatorReadSection(m_Record, m_Entered); }
    ReadSection(const ReadSection&) = delete;
    ReadSection& operator=(const ReadSection&) = delete;

private:
    AllocatorThreadRecord* m_Record;
    uint64_t m_Entered;
};

// A node a sweep has unlinked: where it hung, so that it can go back if it is not empty after all.
struct Unlinked
{
    int level; // 0 leaf, 1 level 3, 2 level 2, 3 level 1 (a region's root)
    void* node;
    void* parent; // the node holding the slot; for a root, the region
    uint32_t index;
};
constexpr int kMaxUnlinkedPerRound = 128; // 4 KB of stack; a longer sweep goes on in rounds

std::atomic<uint64_t> s_NextRecordId{1};
} // namespace

AddressRecord::AddressRecord(bool reportRegionOverflow) noexcept
    : m_Id(s_NextRecordId.fetch_add(1, std::memory_order_relaxed)), m_Regions(), m_SweepSequence(0),
      m_OfferedFrees(0), m_LeafCount(0), m_TableBytes(0), m_OverflowCount(0),
      m_ReportRegionOverflow(reportRegionOverflow), m_ReportedRegionOverflow(false)
{
}

AddressRecord::~AddressRecord() noexcept
{
    for (Region& region : m_Regions)
    {
        Level1* l1 = region.root.load(std::memory_order_relaxed);
        if (l1 == nullptr)
            continue;
        for (auto& c1 : l1->child)
        {
            Level2* l2 = c1.load(std::memory_order_relaxed);
            if (l2 == nullptr)
                continue;
            for (auto& c2 : l2->child)
            {
                Level3* l3 = c2.load(std::memory_order_relaxed);
                if (l3 == nullptr)
                    continue;
                for (auto& c3 : l3->child)
                    if (Leaf* leaf = c3.load(std::memory_order_relaxed))
                        FreeNode(leaf);
                FreeNode(l3);
            }
            FreeNode(l2);
        }
        FreeNode(l1);
        region.root.store(nullptr, std::memory_order_relaxed);
    }
}

AddressRecord::Level3* AddressRecord::FindLevel3(uintptr_t p) const noexcept
{
    const uint32_t key = KeyOf(p);
    Level1* l1 = nullptr;
    // A region's key is written before its root, and only regions with a root hold pointers.
    for (const Region& region : m_Regions)
    {
        Level1* root = region.root.load(std::memory_order_acquire);
        if (root != nullptr && region.key.load(std::memory_order_relaxed) == key)
        {
            l1 = root;
            break;
        }
    }
    if (l1 == nullptr)
        return nullptr;
    const Path at = PathOf(p);
    Level2* l2 = l1->child[at.i1].load(std::memory_order_acquire);
    return l2 != nullptr ? l2->child[at.i2].load(std::memory_order_acquire) : nullptr;
}

AddressRecord::Leaf* AddressRecord::FindLeaf(uintptr_t p) const noexcept
{
    Level3* l3 = FindLevel3(p);
    return l3 != nullptr ? l3->child[PathOf(p).i3].load(std::memory_order_acquire) : nullptr;
}

// Under the mutex: no sweep runs, so every node reached stays.
AddressRecord::Leaf* AddressRecord::FindOrMakeLeafLocked(uintptr_t p, bool* failed) noexcept
{
    *failed = false;
    const uint32_t key = KeyOf(p);
    Region* region = nullptr;
    for (Region& candidate : m_Regions)
    {
        if (candidate.root.load(std::memory_order_relaxed) != nullptr &&
            candidate.key.load(std::memory_order_relaxed) == key)
        {
            region = &candidate;
            break;
        }
    }
    if (region == nullptr)
    {
        for (Region& candidate : m_Regions)
        {
            if (candidate.root.load(std::memory_order_relaxed) != nullptr)
                continue;
            Level1* root = NewNode<Level1>();
            if (root == nullptr)
            {
                *failed = true;
                return nullptr;
            }
            m_TableBytes.fetch_add(sizeof(Level1), std::memory_order_relaxed);
            candidate.key.store(key, std::memory_order_relaxed);
            candidate.root.store(root, std::memory_order_release);
            region = &candidate;
            break;
        }
    }
    if (region == nullptr)
        return nullptr; // every region holds another key

    const Path at = PathOf(p);
    Level1* l1 = region->root.load(std::memory_order_relaxed);
    Level2* l2 = l1->child[at.i1].load(std::memory_order_relaxed);
    if (l2 == nullptr)
    {
        if ((l2 = NewNode<Level2>()) == nullptr)
        {
            *failed = true;
            return nullptr;
        }
        m_TableBytes.fetch_add(sizeof(Level2), std::memory_order_relaxed);
        l1->child[at.i1].store(l2, std::memory_order_release);
    }
    Level3* l3 = l2->child[at.i2].load(std::memory_order_relaxed);
    if (l3 == nullptr)
    {
        if ((l3 = NewNode<Level3>()) == nullptr)
        {
            *failed = true;
            return nullptr;
        }
        m_TableBytes.fetch_add(sizeof(Level3), std::memory_order_relaxed);
        l2->child[at.i2].store(l3, std::memory_order_release);
    }
    Leaf* leaf = l3->child[at.i3].load(std::memory_order_relaxed);
    if (leaf == nullptr)
    {
        if ((leaf = NewNode<Leaf>()) == nullptr)
        {
            *failed = true;
            return nullptr;
        }
        m_TableBytes.fetch_add(sizeof(Leaf), std::memory_order_relaxed);
        m_LeafCount.fetch_add(1, std::memory_order_relaxed);
        l3->child[at.i3].store(leaf, std::memory_order_release);
    }
    // Empty nodes made for a record that then failed stay until the next sweep gives them back.
    return leaf;
}

bool AddressRecord::RecordSlow(uintptr_t p) noexcept
{
    if (p == 0 || (p & 15) != 0)
        return false;
    // A thread's first visit: with a record it takes the short way from now on.
    if (t_AllocatorThreadRecord == nullptr && RegisterAllocatorThread() != nullptr)
        return Record(reinterpret_cast<const void*>(p));
    MutexAutoLock lock(m_Mutex);
    bool failed;
    if (Leaf* leaf = FindOrMakeLeafLocked(p, &failed))
    {
        leaf->marks[(p >> 4) & 511].store(1, std::memory_order_relaxed);
        return true;
    }
    if (failed)
        return false;
    if (m_ReportRegionOverflow && !m_ReportedRegionOverflow)
    {
        m_ReportedRegionOverflow = true;
        LogMessage("Using memoryadresses from more that 16GB of memory", 0, "", __LINE__, kError, 0, 0,
                   nullptr);
    }
    // No region for its key: the pointer is kept in the address set, never in a region of another key.
    const size_t before = m_Overflow.TableBytes();
    if (!m_Overflow.Insert(reinterpret_cast<const void*>(p)))
        return false;
    m_TableBytes.fetch_add(int64_t(m_Overflow.TableBytes()) - int64_t(before), std::memory_order_relaxed);
    m_OverflowCount.store(m_Overflow.Size(), std::memory_order_relaxed);
    return true;
}

bool AddressRecord::ForgetSlow(uintptr_t p) noexcept
{
    if (p == 0 || (p & 15) != 0)
        return false;
    if (t_AllocatorThreadRecord == nullptr && RegisterAllocatorThread() != nullptr)
        return Forget(reinterpret_cast<const void*>(p));
    // A missing node may be one a sweep has unlinked for a moment: the mutex waits the sweep out.
    MutexAutoLock lock(m_Mutex);
    if (Leaf* leaf = FindLeaf(p))
    {
        std::atomic<uint8_t>& mark = leaf->marks[(p >> 4) & 511];
        if (mark.load(std::memory_order_relaxed) != 0)
        {
            mark.store(0, std::memory_order_relaxed);
            return true;
        }
    }
    if (m_OverflowCount.load(std::memory_order_relaxed) == 0)
        return false;
    if (!m_Overflow.Erase(reinterpret_cast<const void*>(p)))
        return false;
    m_OverflowCount.store(m_Overflow.Size(), std::memory_order_relaxed);
    return true;
}

void AddressRecord::OfferSweep() noexcept
{
    t_AllocatorThreadRecord->forgetCountdown = kForgetsPerOffer;
    const uint64_t offered =
        m_OfferedFrees.fetch_add(kForgetsPerOffer, std::memory_order_relaxed) + kForgetsPerOffer;
    const uint64_t leaves = m_LeafCount.load(std::memory_order_relaxed);
    const uint64_t due = leaves * kSweepFreesPerLeaf > kMinimumSweepFrees ? leaves * kSweepFreesPerLeaf
                                                                          : uint64_t(kMinimumSweepFrees);
    if (offered >= due && m_Mutex.TryLock())
    {
        Sweep();
        m_Mutex.Unlock();
    }
}

bool AddressRecord::Contains(const void* ptr) noexcept
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    if (p == 0 || (p & 15) != 0)
        return false;
    AllocatorThreadRecord* thread = CurrentAllocatorThread();
    if (thread == nullptr)
        return ContainsSlow(p);
    bool found;
    bool sweepOverlapped;
    bool inTree;
    {
        ReadSection section(thread);
        const uint32_t before = m_SweepSequence.load(std::memory_order_acquire);
        Leaf* leaf = FindLeafCached(thread, p, before);
        inTree = leaf != nullptr;
        found = inTree && leaf->marks[(p >> 4) & 511].load(std::memory_order_relaxed) != 0;
        std::atomic_thread_fence(std::memory_order_acquire);
        const uint32_t after = m_SweepSequence.load(std::memory_order_relaxed);
        sweepOverlapped = (before & 1) != 0 || before != after;
    }
    if (found)
        return true;
    // A linked leaf is the only one for its range: an unset mark there is the answer. A missing node
    // is the answer too, unless a sweep had nodes unlinked meanwhile.
    if (!inTree && sweepOverlapped)
        return ContainsSlow(p);
    return m_OverflowCount.load(std::memory_order_relaxed) != 0 && OverflowContains(ptr);
}

bool AddressRecord::ContainsSlow(uintptr_t p) noexcept
{
    {
        MutexAutoLock lock(m_Mutex);
        if (Leaf* leaf = FindLeaf(p))
            if (leaf->marks[(p >> 4) & 511].load(std::memory_order_relaxed) != 0)
                return true;
    }
    return m_OverflowCount.load(std::memory_order_relaxed) != 0 &&
           OverflowContains(reinterpret_cast<void*>(p));
}

bool AddressRecord::OverflowContains(const void* p) noexcept
{
    MutexAutoLock lock(m_Mutex);
    return m_Overflow.Contains(p);
}

void AddressRecord::SweepAll() noexcept
{
    MutexAutoLock lock(m_Mutex);
    Sweep();
}

// Under the mutex: gives back every empty node, in rounds of at most kMaxUnlinkedPerRound nodes.
void AddressRecord::Sweep() noexcept
{
    m_OfferedFrees.store(0, std::memory_order_relaxed);
    for (;;)
    {
        Unlinked unlinked[kMaxUnlinkedPerRound];
        int count = 0;
        const uint32_t sequence = m_SweepSequence.load(std::memory_order_relaxed);
        m_SweepSequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);

        auto unlink = [&](int level, void* node, void* parent, uint32_t index)
        {
            unlinked[count++] = {level, node, parent, index};
            switch (level)
            {
            case 0:
                static_cast<Level3*>(parent)->child[index].store(nullptr, std::memory_order_relaxed);
                break;
            case 1:
                static_cast<Level2*>(parent)->child[index].store(nullptr, std::memory_order_relaxed);
                break;
            case 2:
                static_cast<Level1*>(parent)->child[index].store(nullptr, std::memory_order_relaxed);
                break;
            default:
                static_cast<Region*>(parent)->root.store(nullptr, std::memory_order_relaxed);
                break;
            }
        };
        // Room for a leaf and all its ancestors.
        auto full = [&] { return count > kMaxUnlinkedPerRound - 4; };

        for (Region& region : m_Regions)
        {
            Level1* l1 = region.root.load(std::memory_order_relaxed);
            if (l1 == nullptr)
                continue;
            for (uint32_t i1 = 0; i1 < 128 && !full(); ++i1)
            {
                Level2* l2 = l1->child[i1].load(std::memory_order_relaxed);
                if (l2 == nullptr)
                    continue;
                for (uint32_t i2 = 0; i2 < 128 && !full(); ++i2)
                {
                    Level3* l3 = l2->child[i2].load(std::memory_order_relaxed);
                    if (l3 == nullptr)
                        continue;
                    for (uint32_t i3 = 0; i3 < 32 && !full(); ++i3)
                    {
                        Leaf* leaf = l3->child[i3].load(std::memory_order_relaxed);
                        if (leaf != nullptr && LeafIsEmpty(leaf))
                            unlink(0, leaf, l3, i3);
                    }
                    if (!full() && AllChildrenNull(l3))
                        unlink(1, l3, l2, i2);
                }
                if (!full() && AllChildrenNull(l2))
                    unlink(2, l2, l1, i1);
            }
            if (!full() && AllChildrenNull(l1))
                unlink(3, l1, &region, 0);
        }
        const bool stoppedEarly = full();

        if (count > 0)
        {
            // Threads that found a node before it was unlinked may still mark it; those that start now
            // find the slot empty and come to the mutex, which this sweep holds.
            WaitForAllocatorReadSections();

            // Ancestors come after their children, so a leaf that goes back brings its parents with it.
            for (int i = 0; i < count; ++i)
            {
                Unlinked& entry = unlinked[i];
                bool keep;
                switch (entry.level)
                {
                case 0:
                    keep = !LeafIsEmpty(static_cast<Leaf*>(entry.node));
                    if (keep)
                        static_cast<Level3*>(entry.parent)
                            ->child[entry.index]
                            .store(static_cast<Leaf*>(entry.node), std::memory_order_release);
                    break;
                case 1:
                    keep = !AllChildrenNull(static_cast<Level3*>(entry.node));
                    if (keep)
                        static_cast<Level2*>(entry.parent)
                            ->child[entry.index]
                            .store(static_cast<Level3*>(entry.node), std::memory_order_release);
                    break;
                case 2:
                    keep = !AllChildrenNull(static_cast<Level2*>(entry.node));
                    if (keep)
                        static_cast<Level1*>(entry.parent)
                            ->child[entry.index]
                            .store(static_cast<Level2*>(entry.node), std::memory_order_release);
                    break;
                default:
                    keep = !AllChildrenNull(static_cast<Level1*>(entry.node));
                    if (keep)
                        static_cast<Region*>(entry.parent)
                            ->root.store(static_cast<Level1*>(entry.node), std::memory_order_release);
                    break;
                }
                if (keep)
                    entry.node = nullptr;
            }

            int64_t freedBytes = 0;
            for (int i = 0; i < count; ++i)
            {
                const Unlinked& entry = unlinked[i];
                if (entry.node == nullptr)
                    continue;
                switch (entry.level)
                {
                case 0:
                    FreeNode(static_cast<Leaf*>(entry.node));
                    freedBytes += sizeof(Leaf);
                    m_LeafCount.fetch_sub(1, std::memory_order_relaxed);
                    break;
                case 1:
                    FreeNode(static_cast<Level3*>(entry.node));
                    freedBytes += sizeof(Level3);
                    break;
                case 2:
                    FreeNode(static_cast<Level2*>(entry.node));
                    freedBytes += sizeof(Level2);
                    break;
                default:
                    FreeNode(static_cast<Level1*>(entry.node));
                    freedBytes += sizeof(Level1);
                    break;
                }
            }
            m_TableBytes.fetch_sub(freedBytes, std::memory_order_relaxed);
        }
        m_SweepSequence.store(sequence + 2, std::memory_order_release);
        if (!stoppedEarly)
            return;
    }
}
