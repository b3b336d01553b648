#include "Runtime/core/memory/BaseAllocator.h"

namespace
{
// Identifiers below 17 never name an allocator.
std::atomic<int32_t> s_NumAllocators{16};

} // namespace

BaseAllocator::BaseAllocator(const char* name, CounterKind kind) noexcept
    : m_Name(name), m_AllocatorIdentifier(s_NumAllocators.fetch_add(1, std::memory_order_relaxed) + 1),
      m_CounterSlot(-1), m_CounterKind(kind), m_ReleaseThreadLocal(nullptr)
{
    if (kind == CounterKind::kPerThread)
        m_CounterSlot = AcquireAllocatorCounterSlot(&m_Counters, &ReleaseThreadLocalThunk, this);
}

BaseAllocator::~BaseAllocator() noexcept
{
    ReleaseAllocatorCounterSlot(m_CounterSlot);
}

bool BaseAllocator::TryDeallocate(void* p) noexcept
{
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}

void BaseAllocator::ReleaseThreadLocalThunk(void* context, void* local) noexcept
{
    auto* self = static_cast<BaseAllocator*>(context);
    if (self->m_ReleaseThreadLocal != nullptr)
        self->m_ReleaseThreadLocal(self, local);
}

AllocatorCounterShard* BaseAllocator::CurrentShard() noexcept
{
    if (m_CounterSlot < 0)
        return nullptr;
    AllocatorThreadRecord* record = CurrentAllocatorThread();
    return record != nullptr ? &record->shards[m_CounterSlot] : nullptr;
}

void BaseAllocator::UpdateCountersSlow(int64_t count, int64_t used, int64_t reserved,
                                       int64_t bookkeeping) noexcept
{
    if (m_CounterKind == CounterKind::kOwnerThread)
    {
        UpdateOwnCounters(count, used, reserved, bookkeeping);
        return;
    }
    if (CurrentShard() != nullptr)
    {
        UpdateCounters(count, used, reserved, bookkeeping);
        return;
    }
    // No slot (or no record): the allocator's own words, shared with atomic operations.
    m_Counters.count.fetch_add(count, std::memory_order_relaxed);
    const int64_t nowUsed = m_Counters.used.fetch_add(used, std::memory_order_relaxed) + used;
    m_Counters.reserved.fetch_add(reserved, std::memory_order_relaxed);
    m_Counters.bookkeeping.fetch_add(bookkeeping, std::memory_order_relaxed);
    if (used <= 0 || nowUsed <= 0)
        return;
    uint64_t peak = m_Counters.peak.load(std::memory_order_relaxed);
    while (uint64_t(nowUsed) > peak &&
           !m_Counters.peak.compare_exchange_weak(peak, uint64_t(nowUsed), std::memory_order_relaxed))
    {
    }
}

bool BaseAllocator::SetThreadLocal(void* local) noexcept
{
    AllocatorCounterShard* shard = CurrentShard();
    if (shard == nullptr)
        return false;
    shard->local.store(local, std::memory_order_relaxed);
    return true;
}

int64_t BaseAllocator::ReadCounter(std::atomic<int64_t> AllocatorCounterBase::*field,
                                   std::atomic<int64_t> AllocatorCounterShard::*shardField) const noexcept
{
    if (m_CounterSlot < 0)
        return (m_Counters.*field).load(std::memory_order_relaxed);
    return SumAllocatorCounter(m_CounterSlot, field, shardField);
}

namespace
{
// While other threads change an allocator, a sum may catch a free before the allocation it undoes.
size_t NotBelowZero(int64_t value)
{
    return value > 0 ? size_t(value) : 0;
}
} // namespace

size_t BaseAllocator::GetAllocatedMemorySize() const noexcept
{
    return NotBelowZero(ReadCounter(&AllocatorCounterBase::used, &AllocatorCounterShard::used));
}

size_t BaseAllocator::GetReservedMemorySize() const noexcept
{
    return NotBelowZero(ReadCounter(&AllocatorCounterBase::reserved, &AllocatorCounterShard::reserved));
}

size_t BaseAllocator::GetBookKeepingMemorySize() const noexcept
{
    return NotBelowZero(ReadCounter(&AllocatorCounterBase::bookkeeping, &AllocatorCounterShard::bookkeeping));
}

int BaseAllocator::GetNumberOfAllocations() const noexcept
{
    return int(ReadCounter(&AllocatorCounterBase::count, &AllocatorCounterShard::count));
}

size_t BaseAllocator::GetPeakAllocatedMemorySize() const noexcept
{
    const size_t peak = size_t(m_Counters.peak.load(std::memory_order_relaxed));
    if (m_CounterSlot < 0)
        return peak;
    const size_t used = GetAllocatedMemorySize();
    return used > peak ? used : peak;
}
