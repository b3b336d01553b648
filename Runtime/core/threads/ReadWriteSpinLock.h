#pragma once
// A lock for registries that are read far more often than written (shader property names, shader
// tags, a program's removed variants). One word: 0 free, a positive number of readers, or
// kWriterHeld while one writer owns it. Waiters yield the processor instead of sleeping, so hold
// it only around short lookups and insertions. Any thread.
#include <atomic>
#include <cstdint>
#include <thread>

class ReadWriteSpinLock
{
public:
    enum : int32_t
    {
        kWriterHeld = -15,
    };

    ReadWriteSpinLock() noexcept = default;
    ReadWriteSpinLock(const ReadWriteSpinLock&) = delete;
    ReadWriteSpinLock& operator=(const ReadWriteSpinLock&) = delete;

    void ReadLock() noexcept
    {
        int32_t current = m_Word.load(std::memory_order_relaxed);
        for (;;)
        {
            if (current == kWriterHeld)
            {
                std::this_thread::yield();
                current = m_Word.load(std::memory_order_relaxed);
                continue;
            }
            if (m_Word.compare_exchange_weak(current, current + 1, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return;
        }
    }
    void ReadUnlock() noexcept { m_Word.fetch_sub(1, std::memory_order_release); }

    void WriteLock() noexcept
    {
        int32_t expected = 0;
        while (!m_Word.compare_exchange_weak(expected, kWriterHeld, std::memory_order_acquire,
                                             std::memory_order_relaxed))
        {
            expected = 0;
            std::this_thread::yield();
        }
    }
    void WriteUnlock() noexcept { m_Word.store(0, std::memory_order_release); }

    int32_t GetWordForTests() const noexcept { return m_Word.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_Word{0};
};
static_assert(sizeof(ReadWriteSpinLock) == 4, "the lock is one 32-bit word");

class ReadSpinLockScope
{
public:
    explicit ReadSpinLockScope(ReadWriteSpinLock& lock) noexcept : m_Lock(lock) { m_Lock.ReadLock(); }
    ~ReadSpinLockScope() { m_Lock.ReadUnlock(); }
    ReadSpinLockScope(const ReadSpinLockScope&) = delete;
    ReadSpinLockScope& operator=(const ReadSpinLockScope&) = delete;

private:
    ReadWriteSpinLock& m_Lock;
};

class WriteSpinLockScope
{
public:
    explicit WriteSpinLockScope(ReadWriteSpinLock& lock) noexcept : m_Lock(lock) { m_Lock.WriteLock(); }
    ~WriteSpinLockScope() { m_Lock.WriteUnlock(); }
    WriteSpinLockScope(const WriteSpinLockScope&) = delete;
    WriteSpinLockScope& operator=(const WriteSpinLockScope&) = delete;

private:
    ReadWriteSpinLock& m_Lock;
};
