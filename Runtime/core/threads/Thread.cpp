#include "Runtime/core/threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryManager.h"

std::atomic<ThreadId> Thread::mainThreadId{pthread_self()};

namespace
{
// Linux accepts at most 15 characters plus the terminator for a thread's OS name.
const size_t kMaxOSThreadNameLength = 15;

typedef int (*SetThreadNameFunction)(pthread_t, const char*);

void SetCurrentThreadOSName(const char* name) noexcept
{
    // Looked up at run time so that a C library without it leaves threads unnamed.
    SetThreadNameFunction setName =
        reinterpret_cast<SetThreadNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    if (setName == nullptr)
        return;
    char shortName[kMaxOSThreadNameLength + 1];
    strncpy(shortName, name, kMaxOSThreadNameLength);
    shortName[kMaxOSThreadNameLength] = '\0';
    setName(pthread_self(), shortName);
}

// Per-thread platform steps around the body; a processor mask would be applied here.
void PlatformThreadStartup(uint32_t /*processorMask*/) noexcept {}

void PlatformThreadCleanup() noexcept {}
} // namespace

Thread::Thread() noexcept
    : m_Thread{pthread_t(), 0, ~0u}, m_UserData(nullptr), m_EntryPoint(nullptr), m_Running(false),
      m_ShouldQuit(false), m_Priority(kNormalPriority), m_TempAllocatorSize(kDefaultTempAllocatorSize),
      m_Name(nullptr)
{
}

void* Thread::RunThreadWrapper(void* argument) noexcept
{
    Thread* thread = static_cast<Thread*>(argument);

    GetMemoryManager().ThreadInitialize(thread->m_TempAllocatorSize);
    PlatformThreadStartup(thread->m_Thread.processorMask);
    if (thread->m_Name != nullptr)
        SetCurrentThreadOSName(thread->m_Name);

    const intptr_t result = thread->m_EntryPoint(thread->m_UserData);

    thread->m_Running.store(false, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);

    GetMemoryManager().ThreadCleanup();
    PlatformThreadCleanup();
    return reinterpret_cast<void*>(result);
}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize, uint32_t processorMask) noexcept
{
    m_ShouldQuit.store(false, std::memory_order_relaxed);
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Thread.processorMask = processorMask;
    m_Thread.defaultPriority = 0;
    m_Running.store(true, std::memory_order_relaxed);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);
    // The handle is stored before the new thread can run, so its body may join itself; that join
    // clears the handle, which is why it is only read and written atomically afterwards.
    const int error = pthread_create(&m_Thread.thread, &attributes, RunThreadWrapper, this);
    pthread_attr_destroy(&attributes);

    if (error != 0)
    {
        // No thread exists: nothing may read or join it, and nothing runs the entry.
        char message[256];
        snprintf(message, sizeof(message), "Failed to create thread '%s': %d", m_Name ? m_Name : "", error);
        ErrorString(message);
        StoreHandle(pthread_t());
        m_Running.store(false, std::memory_order_release);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        return;
    }

    const pthread_t handle = LoadHandle();
    if (handle == pthread_t())
        return; // it already joined itself and let go of its handle
    int policy;
    sched_param parameters;
    if (pthread_getschedparam(handle, &policy, &parameters) == 0)
        m_Thread.defaultPriority = parameters.sched_priority;

    if (m_Priority != kNormalPriority)
        ApplyPriority();
}

void Thread::SignalQuit() noexcept
{
    m_ShouldQuit.store(true, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void Thread::WaitForExit(bool signalQuit) noexcept
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    Join();
    m_Running.store(false, std::memory_order_release);
}

void Thread::Join() noexcept
{
    const pthread_t handle = LoadHandle();
    const bool hasHandle = handle != pthread_t();
    const bool joiningSelf = hasHandle && pthread_equal(handle, pthread_self()) != 0;
    if (joiningSelf)
    {
        char message[256];
        snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***", m_Name ? m_Name : "");
        ErrorString(message);
    }
    if (!hasHandle)
        return;

    // A thread joining itself can only deadlock, which the C library refuses with EDEADLK; that
    // answer is taken without the call, which would also spend the handle, so that the thread can
    // still be detached: once the handle is cleared nobody else can join it, and it must release
    // its own resources when it ends.
    const int error = joiningSelf ? EDEADLK : pthread_join(handle, nullptr);
    if (error != 0)
    {
        char message[64];
        snprintf(message, sizeof(message), "Error joining threads: %d", error);
        ErrorString(message);
    }
    if (joiningSelf)
        pthread_detach(handle);
    StoreHandle(pthread_t());
}

void Thread::SetPriority(int priority) noexcept
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (IsRunning())
        ApplyPriority();
}

void Thread::ApplyPriority() noexcept
{
    const pthread_t handle = LoadHandle();
    if (handle == pthread_t())
        return;
    int policy;
    sched_param parameters;
    if (pthread_getschedparam(handle, &policy, &parameters) != 0)
        return;
    const int minPriority = sched_get_priority_min(policy);
    const int maxPriority = sched_get_priority_max(policy);
    const int target =
        PlatformPriorityForThreadPriority(m_Priority, m_Thread.defaultPriority, minPriority, maxPriority);
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    pthread_setschedparam(handle, policy, &parameters);
}

int PlatformPriorityForThreadPriority(int priority, int defaultPriority, int minPriority,
                                      int maxPriority) noexcept
{
    switch (priority)
    {
    case kHighPriority:
        return maxPriority;
    case kNormalPriority:
        return defaultPriority;
    case kBelowNormalPriority:
        return minPriority + (defaultPriority - minPriority) / 2;
    default:
        return minPriority;
    }
}

timespec SleepDurationToTimespec(double seconds) noexcept
{
    timespec duration = {0, 0};
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return duration;
    // Far beyond any real wait; keeps the conversion to time_t defined.
    const double kLongestSleep = 1.0e12;
    if (seconds > kLongestSleep)
        seconds = kLongestSleep;
    double wholeSeconds = std::floor(static_cast<float>(seconds));
    // Single precision can round up past the value (0.99999999 becomes 1): step back so that the
    // remainder is never negative. Rounding down instead leaves whole seconds in the remainder,
    // which the microseconds carry back.
    while (wholeSeconds > seconds)
        wholeSeconds -= 1.0;
    const double remainder = seconds - wholeSeconds;
    const long long microseconds = static_cast<long long>(remainder * 1000000.0);
    duration.tv_sec = static_cast<time_t>(wholeSeconds) + static_cast<time_t>(microseconds / 1000000);
    duration.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
    return duration;
}

void Thread::Sleep(double seconds) noexcept
{
    timespec remaining = SleepDurationToTimespec(seconds);
    // A zero sleep is a back-off that returns at once. A timer armed for zero still holds the
    // thread for the timer slack, some 50 us, even when nothing else wants the processor.
    if (remaining.tv_sec == 0 && remaining.tv_nsec == 0)
    {
        sched_yield();
        return;
    }
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

ThreadId Thread::GetCurrentThreadID() noexcept
{
    return pthread_self();
}

bool Thread::CurrentThreadIsMainThread() noexcept
{
    return pthread_equal(pthread_self(), mainThreadId.load(std::memory_order_relaxed)) != 0;
}

void SetCurrentThreadAsMainThread() noexcept
{
    Thread::mainThreadId.store(pthread_self(), std::memory_order_relaxed);
}
