#include "Runtime/core/memory/VemroDefaultAllocator.h"

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/DirectBlock.h"
#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"

struct VemroDefaultAllocator::Leaf
{
    uint64_t count;    // 8 bytes: pointers recorded below
    uint32_t bits[16]; // one bit per 16-byte granule
};
struct VemroDefaultAllocator::Level3
{
    uint64_t count;
    Leaf* child[32];
};
struct VemroDefaultAllocator::Level2
{
    uint64_t count;
    Level3* child[128];
};
struct VemroDefaultAllocator::Level1
{
    uint64_t count;
    Level2* child[128];
};
static_assert(sizeof(VemroDefaultAllocator::Level1) == VemroDefaultAllocator::kLevel1Bytes, "level 1 node");
static_assert(sizeof(VemroDefaultAllocator::Level2) == VemroDefaultAllocator::kLevel2Bytes, "level 2 node");
static_assert(sizeof(VemroDefaultAllocator::Level3) == VemroDefaultAllocator::kLevel3Bytes, "level 3 node");

namespace
{
struct Path
{
    uint32_t i1, i2, i3, word, bit;
};

// bits 25..31, 18..24, 13..17, 9..12 and 4..8 of the low word.
Path PathOf(uintptr_t p)
{
    const uint32_t low = uint32_t(p);
    return {low >> 25, (low >> 18) & 127, (low >> 13) & 31, (low >> 9) & 15, (low >> 4) & 31};
}

template <class T>
T* NewNode() noexcept
{
    return static_cast<T*>(MemoryManager::LowLevelCalloc(1, sizeof(T)));
}
} // namespace

VemroDefaultAllocator::VemroDefaultAllocator(const char* name) noexcept
    : BaseAllocator(name), m_Regions(), m_ReportedRegionOverflow(false)
{
}

VemroDefaultAllocator::~VemroDefaultAllocator() noexcept
{
    // Blocks still live stay with the platform heap (frees after the tear-down are ignored); the
    // record goes.
    for (Region& region : m_Regions)
    {
        Level1* l1 = region.root;
        if (l1 == nullptr)
            continue;
        for (Level2* l2 : l1->child)
        {
            if (l2 == nullptr)
                continue;
            for (Level3* l3 : l2->child)
            {
                if (l3 == nullptr)
                    continue;
                for (Leaf* leaf : l3->child)
                    LowLevelAllocator::Free(leaf);
                LowLevelAllocator::Free(l3);
            }
            LowLevelAllocator::Free(l2);
        }
        LowLevelAllocator::Free(l1);
        region.root = nullptr;
    }
}

VemroDefaultAllocator::Region* VemroDefaultAllocator::FindRegion(uintptr_t p) noexcept
{
    const uint32_t key = uint32_t(uint64_t(p) >> 32);
    // Only regions that hold pointers keep their key, so at most one matches.
    for (Region& region : m_Regions)
        if (region.root != nullptr && region.key == key)
            return &region;
    return nullptr;
}

bool VemroDefaultAllocator::Record(const void* ptr) noexcept
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    Region* region = FindRegion(p);
    if (region == nullptr)
    {
        for (Region& candidate : m_Regions)
        {
            if (candidate.root == nullptr)
            {
                candidate.root = NewNode<Level1>();
                if (candidate.root == nullptr)
                    return false;
                candidate.key = uint32_t(uint64_t(p) >> 32);
                m_BookKeepingMemoryUsage.fetch_add(kLevel1Bytes, std::memory_order_relaxed);
                region = &candidate;
                break;
            }
        }
    }
    if (region == nullptr)
    {
        if (!m_ReportedRegionOverflow)
        {
            m_ReportedRegionOverflow = true;
            LogMessage("Using memoryadresses from more that 16GB of memory", 0, "", __LINE__, kError, 0, 0,
                       nullptr);
        }
        const size_t before = m_Overflow.TableBytes();
        if (!m_Overflow.Insert(ptr))
            return false;
        m_BookKeepingMemoryUsage.fetch_add(m_Overflow.TableBytes() - before, std::memory_order_relaxed);
        return true;
    }

    const Path at = PathOf(p);
    Level1* l1 = region->root;
    Level2*& l2 = l1->child[at.i1];
    if (l2 == nullptr)
    {
        if ((l2 = NewNode<Level2>()) == nullptr)
            return false;
        m_BookKeepingMemoryUsage.fetch_add(kLevel2Bytes, std::memory_order_relaxed);
    }
    Level3*& l3 = l2->child[at.i2];
    if (l3 == nullptr)
    {
        if ((l3 = NewNode<Level3>()) == nullptr)
            return false;
        m_BookKeepingMemoryUsage.fetch_add(kLevel3Bytes, std::memory_order_relaxed);
    }
    Leaf*& leaf = l3->child[at.i3];
    if (leaf == nullptr)
    {
        if ((leaf = NewNode<Leaf>()) == nullptr)
            return false;
        m_BookKeepingMemoryUsage.fetch_add(kLeafBytes, std::memory_order_relaxed);
    }
    // Nodes made for a record that then failed stay empty with count 0 until the next record
    // below them; they are freed with the allocator.
    leaf->bits[at.word] |= uint32_t(1) << at.bit;
    ++leaf->count;
    ++l3->count;
    ++l2->count;
    ++l1->count;
    return true;
}

// A pointer may sit in the address set although its key has a region now: it was recorded while
// all regions were taken. Both places are therefore asked.
bool VemroDefaultAllocator::IsInTree(const Region* region, uintptr_t p) noexcept
{
    if (region == nullptr)
        return false;
    const Path at = PathOf(p);
    const Level2* l2 = region->root->child[at.i1];
    const Level3* l3 = l2 != nullptr ? l2->child[at.i2] : nullptr;
    const Leaf* leaf = l3 != nullptr ? l3->child[at.i3] : nullptr;
    return leaf != nullptr && (leaf->bits[at.word] & (uint32_t(1) << at.bit)) != 0;
}

bool VemroDefaultAllocator::IsRecorded(const void* ptr) noexcept
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    if (p == 0 || (p & 15) != 0)
        return false;
    return IsInTree(FindRegion(p), p) || (m_Overflow.Size() != 0 && m_Overflow.Contains(ptr));
}

void VemroDefaultAllocator::Forget(const void* ptr) noexcept
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    Region* region = FindRegion(p);
    if (!IsInTree(region, p))
    {
        m_Overflow.Erase(ptr);
        return;
    }
    const Path at = PathOf(p);
    Level1* l1 = region->root;
    Level2* l2 = l1->child[at.i1];
    Level3* l3 = l2->child[at.i2];
    Leaf* leaf = l3->child[at.i3];
    leaf->bits[at.word] &= ~(uint32_t(1) << at.bit);
    uint64_t freed = 0;
    if (--leaf->count == 0)
    {
        LowLevelAllocator::Free(leaf);
        l3->child[at.i3] = nullptr;
        freed += kLeafBytes;
    }
    if (--l3->count == 0)
    {
        LowLevelAllocator::Free(l3);
        l2->child[at.i2] = nullptr;
        freed += kLevel3Bytes;
    }
    if (--l2->count == 0)
    {
        LowLevelAllocator::Free(l2);
        l1->child[at.i1] = nullptr;
        freed += kLevel2Bytes;
    }
    if (--l1->count == 0)
    {
        LowLevelAllocator::Free(l1);
        region->root = nullptr;
        freed += kLevel1Bytes;
    }
    m_BookKeepingMemoryUsage.fetch_sub(freed, std::memory_order_relaxed);
}

void* VemroDefaultAllocator::Allocate(size_t size, int align) noexcept
{
    // The record has one bit per 16 bytes: every block starts on its own granule.
    const size_t alignment = align > 16 ? size_t(align) : 16;
    void* p = DirectBlock::Allocate(size, alignment);
    if (p == nullptr)
        return nullptr;
    MutexAutoLock lock(m_Mutex);
    if (!Record(p))
    {
        DirectBlock::Free(p);
        return nullptr;
    }
    RegisterAllocationData(size, kBookkeepingPerBlock);
    return p;
}

void* VemroDefaultAllocator::Reallocate(void* p, size_t size, int align) noexcept
{
    if (p == nullptr)
        return Allocate(size, align);
    const size_t alignment = align > 16 ? size_t(align) : 16;
    const size_t oldSize = DirectBlock::Size(p);
    // The old address leaves the record before the platform heap may hand it to another thread.
    {
        MutexAutoLock lock(m_Mutex);
        Forget(p);
    }
    void* q = DirectBlock::Reallocate(p, size, alignment);
    MutexAutoLock lock(m_Mutex);
    if (!Record(q != nullptr ? q : p))
        LogMessage("The default allocator could not record a block it serves.", 0, "", __LINE__, kError, 0, 0,
                   nullptr);
    if (q == nullptr)
        return nullptr;
    m_TotalAllocatedBytes.fetch_add(size - oldSize, std::memory_order_relaxed);
    m_TotalReservedBytes.fetch_add(size - oldSize, std::memory_order_relaxed);
    UpdatePeak(m_TotalAllocatedBytes.load(std::memory_order_relaxed));
    return q;
}

void VemroDefaultAllocator::Deallocate(void* p) noexcept
{
    if (p == nullptr)
        return;
    {
        MutexAutoLock lock(m_Mutex);
        RegisterDeallocationData(DirectBlock::Size(p), kBookkeepingPerBlock);
        Forget(p);
    }
    DirectBlock::Free(p);
}

bool VemroDefaultAllocator::Contains(const void* p) noexcept
{
    MutexAutoLock lock(m_Mutex);
    return IsRecorded(p);
}

size_t VemroDefaultAllocator::GetPtrSize(const void* p) noexcept
{
    return DirectBlock::Size(p);
}
