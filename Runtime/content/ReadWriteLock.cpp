#include "Runtime/content/ReadWriteLock.h"

namespace
{
constexpr uint64_t kOneReader = 1;
constexpr uint64_t kOneWaitingReader = uint64_t(1) << ReadWriteLock::kWaitingReadersShift;
constexpr uint64_t kOneWriter = uint64_t(1) << ReadWriteLock::kWritersShift;

uint64_t ActiveReaders(uint64_t state) noexcept
{
    return state & ReadWriteLock::kCountMask;
}
uint64_t WaitingReaders(uint64_t state) noexcept
{
    return (state >> ReadWriteLock::kWaitingReadersShift) & ReadWriteLock::kCountMask;
}
uint64_t Writers(uint64_t state) noexcept
{
    return state >> ReadWriteLock::kWritersShift;
}
} // namespace

ReadWriteLock::ReadWriteLock() noexcept : m_State(0)
{
    m_ReaderSemaphore.Create();
    m_WriterSemaphore.Create();
}

ReadWriteLock::~ReadWriteLock() noexcept
{
    m_ReaderSemaphore.Destroy();
    m_WriterSemaphore.Destroy();
}

void ReadWriteLock::ReadLock() noexcept
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        next = Writers(state) == 0 ? state + kOneReader : state + kOneWaitingReader;
    } while (
        !m_State.compare_exchange_weak(state, next, std::memory_order_acquire, std::memory_order_relaxed));
    if (Writers(state) != 0)
        m_ReaderSemaphore.WaitForSignal();
}

void ReadWriteLock::ReadUnlock() noexcept
{
    // Acquire as well: the last reader hands every reader's accesses on to the writer it wakes.
    const uint64_t state = m_State.fetch_sub(kOneReader, std::memory_order_acq_rel);
    if (ActiveReaders(state) == 1 && Writers(state) != 0)
        m_WriterSemaphore.Signal();
}

void ReadWriteLock::WriteLock() noexcept
{
    const uint64_t state = m_State.fetch_add(kOneWriter, std::memory_order_acq_rel);
    if (ActiveReaders(state) != 0 || Writers(state) != 0)
        m_WriterSemaphore.WaitForSignal();
}

void ReadWriteLock::WriteUnlock() noexcept
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    uint64_t released;
    do
    {
        released = WaitingReaders(state);
        next = state - kOneWriter;
        if (released != 0)
            next = (next & ~(kCountMask << kWaitingReadersShift) & ~kCountMask) | released;
    } while (
        !m_State.compare_exchange_weak(state, next, std::memory_order_release, std::memory_order_relaxed));

    if (released != 0)
    {
        for (uint64_t i = 0; i < released; ++i)
            m_ReaderSemaphore.Signal();
    }
    else if (Writers(next) != 0)
        m_WriterSemaphore.Signal();
}
