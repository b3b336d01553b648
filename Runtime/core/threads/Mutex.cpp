#include "Runtime/core/threads/Mutex.h"

Mutex::Mutex() noexcept
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

Mutex::~Mutex() noexcept
{
    pthread_mutex_destroy(&m_Mutex);
}

void Mutex::Lock() noexcept
{
    pthread_mutex_lock(&m_Mutex);
}

void Mutex::Unlock() noexcept
{
    pthread_mutex_unlock(&m_Mutex);
}

bool Mutex::TryLock() noexcept
{
    return pthread_mutex_trylock(&m_Mutex) == 0;
}

void Mutex::BlockUntilUnlocked() noexcept
{
    Lock();
    Unlock();
}
