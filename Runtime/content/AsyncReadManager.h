#pragma once
// Reads payloads from data files on one background thread, "AsyncReadManager", so the main thread
// never blocks on the disk: texture uploads and the serialized-file block reader hand over a
// command (path, offset, size, destination) and later wait for it or poll its status.
//
// Any thread submits and waits; only the reader thread touches the files. Commands run strictly in
// submission order. Once the manager shuts down, every command it did not run, and every command
// submitted afterwards, ends with kAsyncReadFailed, and whoever waits for one is woken.
#include <atomic>
#include <cstdint>

#include "Runtime/content/File.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/Semaphore.h"
#include "Runtime/core/threads/Thread.h"

// Values of AsyncReadCommand::status; callers compare them as plain integers.
enum AsyncReadStatus
{
    kAsyncReadDone = 0,
    kAsyncReadInProgress = 1, // queued or being read
    kAsyncReadFailed = 2,
    kAsyncReadNotStarted = 3, // never submitted
};

// Values of AsyncReadCommand::kind.
enum AsyncReadCommandKind
{
    kAsyncReadFile = 0,
    kAsyncReadCloseCachedFile = 1, // close the cached file of this path
    kAsyncReadCloseAllCachedFiles = 2,
};

// Owned by the caller, who keeps it alive until it finished. May be submitted again once finished.
struct AsyncReadCommand
{
    AsyncReadCommand() noexcept
        : buffer(nullptr), size(0), offset(0), status(kAsyncReadNotStarted), kind(kAsyncReadFile),
          waiting(false)
    {
    }
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    core::string path; // resolved through the file system
    void* buffer;      // at least size bytes
    uint64_t size;
    uint64_t offset;
    // Written under the manager's lock; atomic so that callers may poll it without the lock. Once
    // it reads finished, the buffer holds the data and the manager no longer touches the command.
    std::atomic<int> status;
    int kind;
    bool waiting; // a thread waits on completionSemaphore; guarded by the manager's lock
    Semaphore completionSemaphore;
};

// The files the reader thread keeps open between commands, so consecutive reads from one data
// file do not reopen it. When all slots are taken the least recently used file is closed.
// Used by the reader thread only.
class AsyncReadFileCache
{
public:
    enum
    {
        kCacheSize = 10
    };

    explicit AsyncReadFileCache(MemLabelIdentifier label) noexcept;
    ~AsyncReadFileCache() noexcept { CloseAll(); }
    AsyncReadFileCache(const AsyncReadFileCache&) = delete;
    AsyncReadFileCache& operator=(const AsyncReadFileCache&) = delete;

    // The open file of the path, opening it in the least recently used slot when it is not
    // cached; null (and an error in the log) when it cannot be opened.
    File* Get(const core::string& path) noexcept;
    // Closes the file of exactly this path when it is cached.
    void Close(const core::string& path) noexcept;
    void CloseAll() noexcept;

private:
    void CloseSlot(int slot) noexcept;

    MemLabelIdentifier m_Label;
    File m_Files[kCacheSize];
    core::string m_Paths[kCacheSize];
    uint32_t m_LastUse[kCacheSize]; // 0 for an unused slot
    uint32_t m_UseCounter;
};

class AsyncReadManager
{
public:
    // Starts the reader thread.
    AsyncReadManager() noexcept;
    // Stops the reader thread after the batch it holds, fails what it did not run and closes the
    // cached files.
    ~AsyncReadManager() noexcept;
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    // Queues the command (status kAsyncReadInProgress) and wakes the reader thread. After shut-down
    // the command fails at once.
    void Request(AsyncReadCommand& command) noexcept;
    // Returns once the command is no longer in progress; at once when it is not.
    void SyncRequest(AsyncReadCommand& command) noexcept;
    // When it returns, the reader thread no longer holds the path open.
    void CloseCachedFileSync(const core::string& path) noexcept;

    // Marks a command in progress as waited for, under the lock; false when it has finished and
    // there is nothing to wait for. The caller then waits on the command's semaphore.
    bool BeginWait(AsyncReadCommand& command) noexcept;

private:
    static intptr_t ThreadEntry(void* manager) noexcept;
    void ThreadLoop() noexcept;
    void Execute(AsyncReadCommand& command) noexcept;
    // Under the lock: stores the status and wakes a waiting thread.
    void FinishLocked(AsyncReadCommand& command, int status) noexcept;

    dynamic_array<AsyncReadCommand*> m_Pending; // guarded by m_Mutex
    Mutex m_Mutex;                              // the list, every command's status and waiting
    Thread m_Thread;
    Semaphore m_WorkSemaphore; // one signal per submitted command, one at shut-down
    AsyncReadFileCache m_Cache;
    bool m_Stopped; // guarded by m_Mutex; set once shut-down begins
};

// The one manager of the process (label File): created during engine initialisation, destroyed
// when the persistent manager is torn down.
void CreateAsyncReadManager() noexcept;
void DestroyAsyncReadManager() noexcept;
AsyncReadManager* GetAsyncReadManager() noexcept;

// The three calls on the one manager. Without a manager a submitted command fails at once.
void AsyncReadRequest(AsyncReadCommand& command) noexcept;
void AsyncReadSyncRequest(AsyncReadCommand& command) noexcept;
void AsyncReadCloseCachedFileSync(const core::string& path) noexcept;
