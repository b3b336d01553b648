#include "Runtime/core/threads/PlatformSemaphore.h"

#include <cerrno>

void PlatformSemaphore::Create() noexcept
{
    if (m_Created)
        Destroy();
    m_Created = sem_init(&m_Semaphore, 0, 0) == 0;
}

void PlatformSemaphore::Destroy() noexcept
{
    if (!m_Created)
        return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}

int PlatformSemaphore::WaitForSignal() noexcept
{
    if (!m_Created)
        return -1;
    // A signal handler interrupting the wait is not a signal of the semaphore.
    while (sem_wait(&m_Semaphore) != 0)
    {
        if (errno != EINTR)
            return -1;
    }
    return 0;
}

bool PlatformSemaphore::TryWaitForSignal() noexcept
{
    return m_Created && sem_trywait(&m_Semaphore) == 0;
}

void PlatformSemaphore::Signal() noexcept
{
    if (m_Created)
        sem_post(&m_Semaphore);
}

void PlatformSemaphore::Reset() noexcept
{
    Destroy();
    Create();
}
