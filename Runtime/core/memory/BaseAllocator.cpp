#include "Runtime/core/memory/BaseAllocator.h"

namespace
{
// Identifiers below 17 never name an allocator.
std::atomic<int32_t> s_NumAllocators{16};
} // namespace

BaseAllocator::BaseAllocator(const char* name) noexcept
    : m_Name(name), m_AllocatorIdentifier(s_NumAllocators.fetch_add(1, std::memory_order_relaxed) + 1),
      m_NumAllocations(0), m_TotalAllocatedBytes(0), m_TotalReservedBytes(0), m_PeakAllocatedBytes(0),
      m_BookKeepingMemoryUsage(0)
{
}

BaseAllocator::~BaseAllocator() noexcept = default;

bool BaseAllocator::TryDeallocate(void* p) noexcept
{
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}

void BaseAllocator::RegisterAllocationData(size_t requestedSize, size_t overhead) noexcept
{
    const uint64_t used =
        m_TotalAllocatedBytes.fetch_add(requestedSize, std::memory_order_relaxed) + requestedSize;
    m_BookKeepingMemoryUsage.fetch_add(overhead, std::memory_order_relaxed);
    m_TotalReservedBytes.fetch_add(requestedSize + overhead, std::memory_order_relaxed);
    m_NumAllocations.fetch_add(1, std::memory_order_relaxed);
    UpdatePeak(used);
}

void BaseAllocator::UpdatePeak(uint64_t used) noexcept
{
    uint64_t peak = m_PeakAllocatedBytes.load(std::memory_order_relaxed);
    while (used > peak && !m_PeakAllocatedBytes.compare_exchange_weak(peak, used, std::memory_order_relaxed))
    {
    }
}

void BaseAllocator::RegisterDeallocationData(size_t requestedSize, size_t overhead) noexcept
{
    m_TotalAllocatedBytes.fetch_sub(requestedSize, std::memory_order_relaxed);
    m_BookKeepingMemoryUsage.fetch_sub(overhead, std::memory_order_relaxed);
    m_TotalReservedBytes.fetch_sub(requestedSize + overhead, std::memory_order_relaxed);
    m_NumAllocations.fetch_sub(1, std::memory_order_relaxed);
}
