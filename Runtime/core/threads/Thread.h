#pragma once
// The thread object every engine thread is started through, and the process's thread identity.
//
// One owner thread controls each Thread: it runs, signals and joins it. The object has no lock of
// its own; only the running and quit flags are shared with the started thread, as atomics.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <pthread.h>

typedef pthread_t ThreadId;

// Abstract thread priorities. There is no 3: every value other than 1, 2 and 4 counts as low.
enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

class Thread
{
public:
    // The thread body; its result becomes the POSIX thread's exit value.
    typedef intptr_t (*EntryFunction)(void* userData);

    enum : size_t
    {
        kDefaultTempAllocatorSize = 64 * 1024,
    };

    Thread() noexcept;
    // Neither joins nor signals: owners call WaitForExit first.
    ~Thread() noexcept {}
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread. A stack size of 0 keeps the platform default. The processor mask is
    // stored only; this platform does not pin threads.
    void Run(EntryFunction entry, void* userData, size_t stackSize = 0,
             uint32_t processorMask = ~0u) noexcept;
    // Asks the entry function to end its loop.
    void SignalQuit() noexcept;
    // Optionally signals quit, then joins the thread. On a thread that never ran it only clears
    // the running flag.
    void WaitForExit(bool signalQuit = true) noexcept;

    bool IsRunning() const noexcept { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const noexcept { return m_ShouldQuit.load(std::memory_order_acquire); }

    // Applied at once when the thread runs, otherwise when it starts.
    void SetPriority(int priority) noexcept;
    int GetPriority() const noexcept { return m_Priority; }

    // The name is not copied: it must outlive the thread (engine threads use literals). The OS
    // name is cut to what the platform accepts; the object keeps the full name.
    void SetName(const char* name) noexcept { m_Name = name; }
    const char* GetName() const noexcept { return m_Name; }

    // Block size of the thread's temporary stack allocator (not the thread's stack size).
    void SetTempAllocatorSize(size_t size) noexcept { m_TempAllocatorSize = size; }
    size_t GetTempAllocatorSize() const noexcept { return m_TempAllocatorSize; }

    uint32_t GetProcessorMask() const noexcept { return m_Thread.processorMask; }
    // The scheduling priority the thread had when it was created; 0 when that could not be read.
    int GetDefaultPlatformPriority() const noexcept { return m_Thread.defaultPriority; }

    // Whole seconds and the remainder in whole microseconds, through nanosleep.
    // Below a microsecond only yields the processor to whatever else is ready to run.
    static void Sleep(double seconds) noexcept;
    // pthread_self of the calling thread.
    static ThreadId GetCurrentThreadID() noexcept;
    // Whether the calling thread is the one recorded by SetCurrentThreadAsMainThread.
    static bool CurrentThreadIsMainThread() noexcept;
    // Recorded again while other threads run and ask whether they are the main thread.
    static std::atomic<ThreadId> mainThreadId;

private:
    static void* RunThreadWrapper(void* thread) noexcept;
    void ApplyPriority() noexcept;
    void Join() noexcept;
    pthread_t LoadHandle() const noexcept { return __atomic_load_n(&m_Thread.thread, __ATOMIC_ACQUIRE); }
    void StoreHandle(pthread_t handle) noexcept
    {
        __atomic_store_n(&m_Thread.thread, handle, __ATOMIC_RELEASE);
    }

    struct PlatformThread
    {
        pthread_t thread;       // zero when not started or already joined
        int defaultPriority;    // scheduling priority read right after creation
        uint32_t processorMask; // stored only
    };

    PlatformThread m_Thread;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_ShouldQuit;
    int m_Priority;
    size_t m_TempAllocatorSize;
    const char* m_Name;
};

// The scheduling priority an abstract priority maps to, given the priority the thread was created
// with and the range of its scheduling policy: high takes the maximum, normal the creation
// priority, below normal the point half-way from the minimum to it, anything else the minimum.
int PlatformPriorityForThreadPriority(int priority, int defaultPriority, int minPriority,
                                      int maxPriority) noexcept;

// How Thread::Sleep splits a duration for nanosleep. Negative and non-finite durations sleep 0.
timespec SleepDurationToTimespec(double seconds) noexcept;

// Records the calling thread as the main thread. Runs among the static initialisers at program
// load and again at runtime start, always on the main thread.
void SetCurrentThreadAsMainThread() noexcept;
