#pragma once
// A reader-writer lock on one 64-bit word: readers never block while no writer is counted (one
// compare-and-swap each way); a writer that arrives waits for the active readers; readers that
// queue behind a writer are released together when it leaves. Not recursive.
#include <atomic>
#include <cstdint>

#include "Runtime/core/threads/PlatformSemaphore.h"

class ReadWriteLock
{
public:
    ReadWriteLock() noexcept;
    ~ReadWriteLock() noexcept;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock() noexcept;
    void ReadUnlock() noexcept;
    void WriteLock() noexcept;
    void WriteUnlock() noexcept;

    // Snapshots of the counters, for watching the lock from outside (tests, diagnostics).
    uint32_t GetWaitingReaders() const noexcept
    {
        return static_cast<uint32_t>((m_State.load() >> kWaitingReadersShift) & kCountMask);
    }
    uint32_t GetWriters() const noexcept { return static_cast<uint32_t>(m_State.load() >> kWritersShift); }

    // Bits 0..20 active readers, 21..41 waiting readers, 42..63 writers (active and waiting).
    static constexpr unsigned kWaitingReadersShift = 21;
    static constexpr unsigned kWritersShift = 42;
    static constexpr uint64_t kCountMask = (uint64_t(1) << 21) - 1;

private:
    std::atomic<uint64_t> m_State;
    PlatformSemaphore m_ReaderSemaphore;
    PlatformSemaphore m_WriterSemaphore;
};

class AutoReadLock
{
public:
    explicit AutoReadLock(ReadWriteLock& lock) noexcept : m_Lock(lock) { m_Lock.ReadLock(); }
    ~AutoReadLock() noexcept { m_Lock.ReadUnlock(); }
    AutoReadLock(const AutoReadLock&) = delete;
    AutoReadLock& operator=(const AutoReadLock&) = delete;

private:
    ReadWriteLock& m_Lock;
};

class AutoWriteLock
{
public:
    explicit AutoWriteLock(ReadWriteLock& lock) noexcept : m_Lock(lock) { m_Lock.WriteLock(); }
    ~AutoWriteLock() noexcept { m_Lock.WriteUnlock(); }
    AutoWriteLock(const AutoWriteLock&) = delete;
    AutoWriteLock& operator=(const AutoWriteLock&) = delete;

private:
    ReadWriteLock& m_Lock;
};
