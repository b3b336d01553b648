#include "Runtime/content/AsyncReadManager.h"

#include <new>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
enum
{
    kReservedCommands = 16
};

AsyncReadManager* gAsyncReadManager = nullptr;

// Guards gAsyncReadManager, so a command submitted while the manager is being destroyed either
// reaches it before it stops or fails: it never reaches freed memory or waits forever.
Mutex& GlobalManagerMutex() noexcept
{
    static Mutex mutex;
    return mutex;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Open-file cache

AsyncReadFileCache::AsyncReadFileCache(MemLabelIdentifier label) noexcept : m_Label(label), m_UseCounter(0)
{
    for (int i = 0; i < kCacheSize; ++i)
    {
        // The cached paths live as long as the cache: keep them under its label.
        m_Paths[i] = core::string(m_Label);
        m_LastUse[i] = 0;
    }
}

File* AsyncReadFileCache::Get(const core::string& path) noexcept
{
    const uint32_t stamp = ++m_UseCounter;

    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_LastUse[i] != 0 && m_Paths[i] == path)
        {
            m_LastUse[i] = stamp;
            return &m_Files[i];
        }
    }

    int victim = 0;
    for (int i = 1; i < kCacheSize; ++i)
    {
        if (m_LastUse[i] < m_LastUse[victim])
            victim = i;
    }
    CloseSlot(victim);

    if (m_Files[victim].Open(path.c_str(), kFilePermissionRead, 0))
    {
        m_LastUse[victim] = stamp;
        m_Paths[victim] = path;
        return &m_Files[victim];
    }

    ErrorString(FormatString("Could not open file %s for read", path.c_str()).c_str());
    return nullptr;
}

void AsyncReadFileCache::Close(const core::string& path) noexcept
{
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_LastUse[i] != 0 && m_Paths[i] == path)
            CloseSlot(i);
    }
}

void AsyncReadFileCache::CloseAll() noexcept
{
    for (int i = 0; i < kCacheSize; ++i)
        CloseSlot(i);
}

void AsyncReadFileCache::CloseSlot(int slot) noexcept
{
    if (m_Files[slot].IsOpen())
        m_Files[slot].Close();
    m_LastUse[slot] = 0;
    m_Paths[slot].clear();
}

// ---------------------------------------------------------------------------------------------
// Manager

AsyncReadManager::AsyncReadManager() noexcept : m_Pending(kMemFile), m_Cache(kMemFile), m_Stopped(false)
{
    m_Pending.reserve(kReservedCommands);
    m_Thread.SetName("AsyncReadManager");
    m_Thread.SetPriority(kNormalPriority);
    m_Thread.SetTempAllocatorSize(64 * 1024);
    m_Thread.Run(&AsyncReadManager::ThreadEntry, this, 0, ~0u);
}

AsyncReadManager::~AsyncReadManager() noexcept
{
    // The reader finishes the batch it holds (a reader that was waiting first takes everything
    // pending) and ends. Quit is signalled before submissions start failing, so a caller that sees
    // a submission fail knows the reader will take no further batch.
    m_Thread.SignalQuit();
    m_Mutex.Lock();
    m_Stopped = true;
    m_Mutex.Unlock();
    m_WorkSemaphore.Signal();
    m_Thread.WaitForExit(true);

    // Nobody runs what is left: fail it, so no waiter sleeps forever.
    m_Mutex.Lock();
    for (AsyncReadCommand* command : m_Pending)
        FinishLocked(*command, kAsyncReadFailed);
    m_Pending.clear();
    m_Mutex.Unlock();

    m_Cache.CloseAll();
}

void AsyncReadManager::Request(AsyncReadCommand& command) noexcept
{
    m_Mutex.Lock();
    command.waiting = false;
    if (m_Stopped)
    {
        FinishLocked(command, kAsyncReadFailed);
        m_Mutex.Unlock();
        return;
    }
    command.status.store(kAsyncReadInProgress, std::memory_order_release);
    const size_t before = m_Pending.size();
    m_Pending.push_back(&command);
    if (m_Pending.size() == before)
    {
        // The list could not grow (the memory manager has reported it): a command that is never
        // queued must not look queued, or its waiter would sleep forever.
        FinishLocked(command, kAsyncReadFailed);
        m_Mutex.Unlock();
        return;
    }
    m_Mutex.Unlock();
    m_WorkSemaphore.Signal();
}

bool AsyncReadManager::BeginWait(AsyncReadCommand& command) noexcept
{
    if (command.status.load(std::memory_order_acquire) != kAsyncReadInProgress)
        return false;
    MutexAutoLock lock(m_Mutex);
    if (command.status.load(std::memory_order_relaxed) != kAsyncReadInProgress)
        return false;
    command.waiting = true;
    return true;
}

void AsyncReadManager::SyncRequest(AsyncReadCommand& command) noexcept
{
    if (!BeginWait(command))
        return;
    command.completionSemaphore.WaitForSignal();
    // The finisher signalled under the lock and no longer touches the command.
    command.waiting = false;
}

void AsyncReadManager::CloseCachedFileSync(const core::string& path) noexcept
{
    AsyncReadCommand command;
    command.kind = kAsyncReadCloseCachedFile;
    command.path = path;
    Request(command);
    SyncRequest(command);
}

intptr_t AsyncReadManager::ThreadEntry(void* manager) noexcept
{
    static_cast<AsyncReadManager*>(manager)->ThreadLoop();
    return 0;
}

void AsyncReadManager::ThreadLoop() noexcept
{
    dynamic_array<AsyncReadCommand*> batch(kMemFile);
    batch.reserve(kReservedCommands);

    while (!m_Thread.IsQuitSignaled())
    {
        m_WorkSemaphore.WaitForSignal();

        m_Mutex.Lock();
        batch.swap(m_Pending);
        m_Mutex.Unlock();

        for (AsyncReadCommand* command : batch)
            Execute(*command);
        batch.clear();
    }
}

void AsyncReadManager::Execute(AsyncReadCommand& command) noexcept
{
    int status = kAsyncReadFailed;
    switch (command.kind)
    {
    case kAsyncReadCloseAllCachedFiles:
        m_Cache.CloseAll();
        status = kAsyncReadDone;
        break;
    case kAsyncReadCloseCachedFile:
        m_Cache.Close(command.path);
        status = kAsyncReadDone;
        break;
    case kAsyncReadFile:
        if (File* file = m_Cache.Get(command.path))
        {
            if (file->ReadAt(command.offset, command.buffer, command.size) == command.size)
                status = kAsyncReadDone;
        }
        break;
    default:
        break;
    }

    MutexAutoLock lock(m_Mutex);
    FinishLocked(command, status);
}

void AsyncReadManager::FinishLocked(AsyncReadCommand& command, int status) noexcept
{
    // Once the status is out, a caller that polls may reuse or destroy the command: read what is
    // still needed first. A waiter cannot leave before the signal, so its command stays alive.
    const bool wake = command.waiting;
    command.status.store(status, std::memory_order_release);
    if (wake)
        command.completionSemaphore.Signal();
}

// ---------------------------------------------------------------------------------------------
// The process's manager

void CreateAsyncReadManager() noexcept
{
    AsyncReadManager* manager = VEMRO_NEW(AsyncReadManager, kMemFile)();
    MutexAutoLock lock(GlobalManagerMutex());
    gAsyncReadManager = manager;
}

void DestroyAsyncReadManager() noexcept
{
    // Held throughout: a submission racing with the teardown waits, then finds no manager.
    MutexAutoLock lock(GlobalManagerMutex());
    VEMRO_DELETE(gAsyncReadManager, kMemFile);
}

AsyncReadManager* GetAsyncReadManager() noexcept
{
    MutexAutoLock lock(GlobalManagerMutex());
    return gAsyncReadManager;
}

void AsyncReadRequest(AsyncReadCommand& command) noexcept
{
    MutexAutoLock lock(GlobalManagerMutex());
    if (gAsyncReadManager != nullptr)
    {
        gAsyncReadManager->Request(command);
        return;
    }
    // No manager is left to finish it (the commands the manager held were failed when it went).
    command.waiting = false;
    command.status.store(kAsyncReadFailed, std::memory_order_release);
}

void AsyncReadSyncRequest(AsyncReadCommand& command) noexcept
{
    bool wait = false;
    {
        // Without a manager nothing is in progress any more: the manager failed every command it
        // held before it went away.
        MutexAutoLock lock(GlobalManagerMutex());
        if (gAsyncReadManager != nullptr)
            wait = gAsyncReadManager->BeginWait(command);
    }
    if (!wait)
        return;
    command.completionSemaphore.WaitForSignal();
    command.waiting = false;
}

void AsyncReadCloseCachedFileSync(const core::string& path) noexcept
{
    AsyncReadCommand command;
    command.kind = kAsyncReadCloseCachedFile;
    command.path = path;
    AsyncReadRequest(command);
    AsyncReadSyncRequest(command);
}
