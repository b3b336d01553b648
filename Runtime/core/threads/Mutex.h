#pragma once
// The engine mutex is always recursive: the owning thread may lock it again and must unlock it as
// often as it locked it.
#include <pthread.h>

class Mutex
{
public:
    Mutex() noexcept;
    ~Mutex() noexcept;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() noexcept;
    void Unlock() noexcept;
    // True when the lock was taken without waiting.
    bool TryLock() noexcept;
    // Waits until no other thread holds the mutex.
    void BlockUntilUnlocked() noexcept;

private:
    pthread_mutex_t m_Mutex;
};

// Holds a Mutex locked for the length of a scope.
class MutexAutoLock
{
public:
    explicit MutexAutoLock(Mutex& mutex) noexcept : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~MutexAutoLock() noexcept { m_Mutex.Unlock(); }
    MutexAutoLock(const MutexAutoLock&) = delete;
    MutexAutoLock& operator=(const MutexAutoLock&) = delete;

private:
    Mutex& m_Mutex;
};
