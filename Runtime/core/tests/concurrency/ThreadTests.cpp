#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <string>

#include "Runtime/core/tests/concurrency/ConsoleCapture.h"
#include "Runtime/core/threads/Semaphore.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
intptr_t LoopUntilQuit(void* userData)
{
    Thread* self = static_cast<Thread*>(userData);
    intptr_t rounds = 0;
    while (!self->IsQuitSignaled())
    {
        ++rounds;
        Thread::Sleep(0);
    }
    return rounds;
}

struct NameProbe
{
    char osName[64];
    ThreadId id;
};

intptr_t ReadOwnName(void* userData)
{
    NameProbe* probe = static_cast<NameProbe*>(userData);
    probe->id = Thread::GetCurrentThreadID();
    pthread_getname_np(pthread_self(), probe->osName, sizeof(probe->osName));
    return 7;
}

intptr_t ReturnUserData(void* userData)
{
    return reinterpret_cast<intptr_t>(userData);
}
} // namespace

TEST(Thread, NewThreadIsIdleWithNormalPriorityAnd64KBTempAllocator)
{
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
    EXPECT_EQ(thread.GetTempAllocatorSize(), 65536u);
    EXPECT_EQ(thread.GetName(), nullptr);
}

TEST(Thread, WaitForExitSignalsQuitAndReturnsOnceTheEntrySeesIt)
{
    Thread thread;
    thread.Run(LoopUntilQuit, &thread);
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsQuitSignaled());
}

TEST(Thread, WaitForExitOnAThreadThatNeverRanOnlyClearsRunning)
{
    ConsoleCapture console;
    Thread thread;
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_EQ(console.Get(), "");
}

TEST(Thread, RunsOnItsOwnThreadAndNamesItCutTo15Characters)
{
    NameProbe probe = {};
    Thread thread;
    thread.SetName("VemroGfxDeviceWorker");
    thread.Run(ReadOwnName, &probe, 0, ~0u);
    thread.WaitForExit(false);
    EXPECT_EQ(pthread_equal(probe.id, Thread::GetCurrentThreadID()), 0);
    EXPECT_STREQ(probe.osName, "VemroGfxDeviceW");
    EXPECT_STREQ(thread.GetName(), "VemroGfxDeviceWorker");
}

TEST(Thread, RunsWithARequestedStackSize)
{
    NameProbe probe = {};
    Thread thread;
    thread.SetName("Preload");
    thread.Run(ReadOwnName, &probe, 131072, 1);
    thread.WaitForExit(false);
    EXPECT_STREQ(probe.osName, "Preload");
    EXPECT_EQ(thread.GetProcessorMask(), 1u);
}

TEST(Thread, CanRunAgainAfterItWasJoined)
{
    Thread thread;
    for (intptr_t round = 1; round <= 3; ++round)
    {
        thread.Run(ReturnUserData, reinterpret_cast<void*>(round));
        thread.WaitForExit(true);
        EXPECT_FALSE(thread.IsRunning());
    }
    // Run clears a quit request left over from the previous round.
    thread.Run(LoopUntilQuit, &thread);
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.SignalQuit();
    thread.WaitForExit(false);
    EXPECT_FALSE(thread.IsRunning());
}

namespace
{
struct SelfJoin
{
    Thread* thread;
    Semaphore done;
};

intptr_t JoinSelf(void* userData)
{
    SelfJoin* context = static_cast<SelfJoin*>(userData);
    context->thread->WaitForExit(false);
    context->done.Signal();
    return 0;
}
} // namespace

TEST(Thread, JoiningItselfLogsTheAttemptAndTheJoinFailure)
{
    ConsoleCapture console;
    // Once it has joined itself nobody can join it, so nothing tells when it stops touching its
    // thread object: both live for the rest of the process.
    static Thread thread;
    static SelfJoin context;
    thread.SetName("Selfish");
    context.thread = &thread;
    thread.Run(JoinSelf, &context);
    context.done.WaitForSignal();
    // Its own join cleared the handle, so the owner's join finds nothing to do.
    thread.WaitForExit(false);

    const std::string text = console.Get();
    const std::string selfJoin = "***Thread 'Selfish' tried to join itself!***";
    const std::string joinError = "Error joining threads: " + std::to_string(EDEADLK);
    const size_t selfJoinAt = text.find(selfJoin);
    const size_t joinErrorAt = text.find(joinError);
    ASSERT_NE(selfJoinAt, std::string::npos) << text;
    ASSERT_NE(joinErrorAt, std::string::npos) << text;
    EXPECT_LT(selfJoinAt, joinErrorAt);
}

// The mapping is checked with a policy that has a range; Linux's normal policy has only 0.
TEST(ThreadPriority, MapsAbstractPrioritiesOntoThePolicyRange)
{
    struct Case
    {
        int priority;
        int defaultPriority, minPriority, maxPriority;
        int expected;
    };
    const Case cases[] = {
        {kHighPriority, 31, 15, 47, 47},
        {kNormalPriority, 31, 15, 47, 31},
        {kBelowNormalPriority, 31, 15, 47, 23},
        {kLowPriority, 31, 15, 47, 15},
        {3, 31, 15, 47, 15},
        {5, 31, 15, 47, 15},
        {-1, 31, 15, 47, 15},
        {kBelowNormalPriority, 30, 15, 47, 22}, // truncates toward zero
        {kBelowNormalPriority, 0, 0, 0, 0},
        {kHighPriority, 0, 0, 0, 0},
        {kBelowNormalPriority, -20, -40, 0, -30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            PlatformPriorityForThreadPriority(c.priority, c.defaultPriority, c.minPriority, c.maxPriority),
            c.expected)
            << "priority " << c.priority << " default " << c.defaultPriority;
}

namespace
{
int CurrentSchedulingPriority()
{
    int policy;
    sched_param parameters;
    if (pthread_getschedparam(pthread_self(), &policy, &parameters) != 0)
        return -1000;
    return parameters.sched_priority;
}

struct PriorityProbe
{
    Semaphore started;
    Semaphore release;
    std::atomic<int> observed{-1000};
};

intptr_t ReportPriorityWhenReleased(void* userData)
{
    PriorityProbe* probe = static_cast<PriorityProbe*>(userData);
    probe->started.Signal();
    probe->release.WaitForSignal();
    probe->observed.store(CurrentSchedulingPriority());
    return 0;
}
} // namespace

TEST(ThreadPriority, PrioritiesSetOnARunningThreadAreAppliedWithinItsPolicy)
{
    PriorityProbe probe;
    Thread thread;
    thread.SetPriority(kHighPriority);
    thread.Run(ReportPriorityWhenReleased, &probe);
    probe.started.WaitForSignal();
    for (int priority : {kBelowNormalPriority, kLowPriority, kHighPriority, kNormalPriority})
    {
        thread.SetPriority(priority);
        EXPECT_EQ(thread.GetPriority(), priority);
    }
    probe.release.Signal();
    thread.WaitForExit(false);
    // Back at normal the thread has the priority it was created with, which Run recorded.
    EXPECT_EQ(probe.observed.load(), thread.GetDefaultPlatformPriority());
}

TEST(ThreadSleep, SplitsIntoWholeSecondsAndWholeMicroseconds)
{
    struct Case
    {
        double seconds;
        time_t wholeSeconds;
        long nanoseconds;
    };
    const Case cases[] = {
        {0.0025, 0, 2500000},
        {0.0, 0, 0},
        {1.5, 1, 500000000},
        {2.0000004, 2, 0}, // below a microsecond is dropped
        {0.0000019, 0, 1000},
        {-1.0, 0, 0},
        {NAN, 0, 0},
        // Single precision rounds these up past the value; the sleep never grows.
        {0.99999999, 0, 999999000},
        {16777217.25, 16777217, 250000000},
        // ... or down below the whole seconds, which come back through the remainder.
        {33554433.5, 33554433, 500000000},
    };
    for (const Case& c : cases)
    {
        const timespec duration = SleepDurationToTimespec(c.seconds);
        EXPECT_EQ(duration.tv_sec, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(duration.tv_nsec, c.nanoseconds) << c.seconds;
    }
}

namespace
{
intptr_t ReportWhetherMainThread(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->store(Thread::CurrentThreadIsMainThread() ? 1 : 0);
    return 0;
}
} // namespace

TEST(ThreadIdentity, OnlyTheRecordedMainThreadIsTheMainThread)
{
    SetCurrentThreadAsMainThread();
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());

    std::atomic<int> isMain{-1};
    Thread thread;
    thread.Run(ReportWhetherMainThread, &isMain);
    thread.WaitForExit(false);
    EXPECT_EQ(isMain.load(), 0);
}
