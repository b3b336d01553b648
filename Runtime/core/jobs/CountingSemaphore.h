#pragma once
// A semaphore that counts in user space and only touches the platform semaphore when a thread
// really has to sleep or be woken. Any thread may release and wait.
//
// A count above zero is a number of wake-ups available; a negative count is minus the number of
// sleeping threads. The count never rises above the maximum, so releasing more than there are
// waiters cannot pile up wake-ups beyond what the owner can use.
#include <atomic>
#include <cstdint>

#include "Runtime/core/threads/Semaphore.h"

class CountingSemaphore
{
public:
    explicit CountingSemaphore(int64_t maximumCount = 0x7fffffff, int32_t initialCount = 0) noexcept
        : m_Count(initialCount), m_MaximumCount(maximumCount)
    {
    }
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    // Wakes at most n sleeping threads and keeps the rest as wake-ups, up to the maximum.
    void Release(int32_t n = 1) noexcept;
    void WaitForSignal() noexcept;

    int32_t GetCount() const noexcept { return m_Count.load(std::memory_order_acquire); }
    int64_t GetMaximumCount() const noexcept { return m_MaximumCount; }

private:
    std::atomic<int32_t> m_Count; // 4 bytes
    int64_t m_MaximumCount;       // 8 bytes
    Semaphore m_Semaphore;
};
