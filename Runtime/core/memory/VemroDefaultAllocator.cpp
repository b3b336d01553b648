#include "Runtime/core/memory/VemroDefaultAllocator.h"

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/DirectBlock.h"

VemroDefaultAllocator::VemroDefaultAllocator(const char* name) noexcept
    : BaseAllocator(name), m_Record(/*reportRegionOverflow=*/true)
{
}

// Blocks still live stay with the platform heap (frees after the tear-down are ignored); the record
// goes with the allocator.
VemroDefaultAllocator::~VemroDefaultAllocator() noexcept = default;

void* VemroDefaultAllocator::Allocate(size_t size, int align) noexcept
{
    // The record has one mark per 16 bytes: every block starts on its own granule.
    const size_t alignment = align > 16 ? size_t(align) : 16;
    void* p = DirectBlock::Allocate(size, alignment);
    if (p == nullptr)
        return nullptr;
    if (!m_Record.Record(p))
    {
        DirectBlock::Free(p);
        return nullptr;
    }
    // Reserved and bookkeeping follow from count and used (see the getters): two words per change.
    UpdateCounters(1, int64_t(size), 0, 0);
    return p;
}

void* VemroDefaultAllocator::Reallocate(void* p, size_t size, int align) noexcept
{
    if (p == nullptr)
        return Allocate(size, align);
    const size_t alignment = align > 16 ? size_t(align) : 16;
    const size_t oldSize = DirectBlock::Size(p);
    // The old address leaves the record before the platform heap may hand it to another thread.
    m_Record.Forget(p);
    void* q = DirectBlock::Reallocate(p, size, alignment);
    if (!m_Record.Record(q != nullptr ? q : p))
        LogMessage("The default allocator could not record a block it serves.", 0, "", __LINE__, kError, 0, 0,
                   nullptr);
    if (q == nullptr)
        return nullptr;
    UpdateCounters(0, int64_t(size) - int64_t(oldSize), 0, 0);
    return q;
}

inline void VemroDefaultAllocator::Release(void* p) noexcept
{
    UpdateCounters(-1, -int64_t(DirectBlock::Size(p)), 0, 0);
    DirectBlock::Free(p);
}

void VemroDefaultAllocator::Deallocate(void* p) noexcept
{
    if (p == nullptr)
        return;
    // Reached only for blocks known to be ours (after Contains, or by the owner).
    m_Record.ForgetRecorded(p);
    Release(p);
}

bool VemroDefaultAllocator::TryDeallocate(void* p) noexcept
{
    if (!m_Record.Forget(p))
        return false;
    Release(p);
    return true;
}

bool VemroDefaultAllocator::Contains(const void* p) noexcept
{
    return m_Record.Contains(p);
}

size_t VemroDefaultAllocator::GetPtrSize(const void* p) noexcept
{
    return DirectBlock::Size(p);
}

// Each block is charged its size and 23 bytes.
size_t VemroDefaultAllocator::GetReservedMemorySize() const noexcept
{
    return GetAllocatedMemorySize() + kBookkeepingPerBlock * size_t(GetNumberOfAllocations());
}

size_t VemroDefaultAllocator::GetBookKeepingMemorySize() const noexcept
{
    m_Record.SweepAll();
    return kBookkeepingPerBlock * size_t(GetNumberOfAllocations()) + m_Record.TableBytes();
}
