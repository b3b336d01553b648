#pragma once
// The one blocking primitive engine threads wait on: a counting semaphore that starts at 0.
// Every operation is safe from any thread, except that Create, Destroy and Reset must not race
// with a waiter on the same semaphore.
#include <semaphore.h>

class PlatformSemaphore
{
public:
    PlatformSemaphore() noexcept : m_Created(false) {}
    // Releases the semaphore when the owner forgot to.
    ~PlatformSemaphore() noexcept { Destroy(); }
    PlatformSemaphore(const PlatformSemaphore&) = delete;
    PlatformSemaphore& operator=(const PlatformSemaphore&) = delete;

    // Creates the semaphore with the count 0.
    void Create() noexcept;
    // Releases the semaphore; it may be created again afterwards.
    void Destroy() noexcept;
    // Waits without time-out; 0 once a signal was taken, -1 when there is no semaphore.
    int WaitForSignal() noexcept;
    // Takes a pending signal without waiting; false when there is none (or no semaphore).
    bool TryWaitForSignal() noexcept;
    // Signals once.
    void Signal() noexcept;
    // Releases the semaphore and creates a new one, dropping pending signals.
    void Reset() noexcept;

    bool IsCreated() const noexcept { return m_Created; }

private:
    sem_t m_Semaphore;
    bool m_Created;
};
