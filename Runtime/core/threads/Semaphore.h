#pragma once
// The engine's semaphore: owns one platform semaphore for its whole life, created at count 0.
// Any thread may signal and wait.
#include "Runtime/core/threads/PlatformSemaphore.h"

class Semaphore
{
public:
    Semaphore() noexcept { m_Semaphore.Create(); }
    ~Semaphore() noexcept { m_Semaphore.Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal() noexcept { m_Semaphore.Signal(); }
    int WaitForSignal() noexcept { return m_Semaphore.WaitForSignal(); }
    // Takes a pending signal without waiting; false when there is none.
    bool TryWaitForSignal() noexcept { return m_Semaphore.TryWaitForSignal(); }
    // Drops pending signals; no thread may be waiting.
    void Reset() noexcept { m_Semaphore.Reset(); }

private:
    PlatformSemaphore m_Semaphore;
};
