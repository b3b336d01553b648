#pragma once
// A lock for tables that are read far more often than written (shader property names, shader
// tags, a program's removed variants, the native-texture map). One 64-bit word: 0 free, the
// number of readers while read-locked, kWriteLocked while one writer owns it. Waiters yield the
// processor instead of sleeping, so hold it only around short lookups and insertions. Any thread.
#include <atomic>
#include <cstdint>
#include <thread>

class ReadWriteSpinLock
{
public:
    static constexpr int64_t kWriteLocked = -15;

    ReadWriteSpinLock() noexcept = default;
    ReadWriteSpinLock(const ReadWriteSpinLock&) = delete;
    ReadWriteSpinLock& operator=(const ReadWriteSpinLock&) = delete;

    void LockWrite() noexcept
    {
        int64_t expected = 0;
        while (!m_Word.compare_exchange_weak(expected, kWriteLocked, std::memory_order_acquire,
                                             std::memory_order_relaxed))
        {
            expected = 0;
            std::this_thread::yield();
        }
    }
    void UnlockWrite() noexcept { m_Word.store(0, std::memory_order_release); }

    // Swaps the observed count for one more, starting from 0; a writer's mark makes it yield and
    // start again from 0.
    void LockRead() noexcept
    {
        int64_t observed = 0;
        for (;;)
        {
            if (observed == kWriteLocked)
            {
                std::this_thread::yield();
                observed = 0;
            }
            if (m_Word.compare_exchange_weak(observed, observed + 1, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return;
        }
    }
    void UnlockRead() noexcept { m_Word.fetch_sub(1, std::memory_order_release); }

    int64_t GetLockWord() const noexcept { return m_Word.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> m_Word{0};
};
static_assert(sizeof(ReadWriteSpinLock) == 8, "the lock is one 64-bit word");

class ReadSpinLockScope
{
public:
    explicit ReadSpinLockScope(ReadWriteSpinLock& lock) noexcept : m_Lock(lock) { m_Lock.LockRead(); }
    ~ReadSpinLockScope() { m_Lock.UnlockRead(); }
    ReadSpinLockScope(const ReadSpinLockScope&) = delete;
    ReadSpinLockScope& operator=(const ReadSpinLockScope&) = delete;

private:
    ReadWriteSpinLock& m_Lock;
};

class WriteSpinLockScope
{
public:
    explicit WriteSpinLockScope(ReadWriteSpinLock& lock) noexcept : m_Lock(lock) { m_Lock.LockWrite(); }
    ~WriteSpinLockScope() { m_Lock.UnlockWrite(); }
    WriteSpinLockScope(const WriteSpinLockScope&) = delete;
    WriteSpinLockScope& operator=(const WriteSpinLockScope&) = delete;

private:
    ReadWriteSpinLock& m_Lock;
};
