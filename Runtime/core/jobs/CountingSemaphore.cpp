#include "Runtime/core/jobs/CountingSemaphore.h"

#include <climits>

void CountingSemaphore::Release(int32_t n) noexcept
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int32_t count = m_Count.load(std::memory_order_acquire);
    int32_t newCount;
    for (;;)
    {
        const int64_t sum = static_cast<int64_t>(count) + n;
        newCount = static_cast<int32_t>(sum < m_MaximumCount ? sum : m_MaximumCount);
        if (newCount == count)
            return;
        if (m_Count.compare_exchange_weak(count, newCount, std::memory_order_seq_cst))
            break;
    }
    // Only the steps that were below zero stand for sleepers.
    for (int32_t step = count; step < newCount && step < 0; ++step)
        m_Semaphore.Signal();
}

void CountingSemaphore::WaitForSignal() noexcept
{
    int32_t count = m_Count.load(std::memory_order_acquire);
    for (;;)
    {
        // One more sleeper would not be representable.
        if (count == INT_MIN + 1 || count == INT_MIN)
            return;
        if (m_Count.compare_exchange_weak(count, count - 1, std::memory_order_seq_cst))
            break;
    }
    if (count <= 0)
        m_Semaphore.WaitForSignal();
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
