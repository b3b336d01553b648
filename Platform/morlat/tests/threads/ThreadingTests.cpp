// Interlocked, Monitor and the worker pool, with real threads attached to the collector.
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

#include "Platform/morlat/ManagedThread.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/Threading.h"

using namespace morlat;
using namespace System::Threading;

namespace PoolFixture
{

class Job : public System::Object
{
    MORLAT_CLASS(Job, System::Object, "ThreadingTests", "", "Job")
    MORLAT_MEMBERS(Job);
    Job() = default;

    void Run(Ref<System::Object> state)
    {
        if (state.IsNull())
            RaiseNew<System::InvalidOperationException>();
        offMain = CurrentManagedThread() != nullptr && !CurrentManagedThread()->isMain;
        Interlocked::Increment(done);
    }

    int32_t done;
    bool offMain;
};

} // namespace PoolFixture

MORLAT_DESCRIBE(PoolFixture::Job, r)
{
    r.method("Run", &Job::Run);
}

namespace
{

std::atomic<int> g_Unhandled{0};

void CountUnhandled(System::Exception*)
{
    g_Unhandled.fetch_add(1);
}

// Waits on the main thread, with a deadline instead of a fixed sleep.
template <class Done>
bool WaitFor(Done done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(Interlocked, ReturnsTheNewValueForArithmeticAndTheOldForExchange)
{
    int32_t v = INT32_MAX;
    EXPECT_EQ(Interlocked::Increment(v), INT32_MIN); // wraps
    EXPECT_EQ(Interlocked::Add(v, -1), INT32_MAX);
    EXPECT_EQ(Interlocked::Exchange(v, 5), INT32_MAX);
    EXPECT_EQ(Interlocked::CompareExchange(v, 9, 4), 5);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(Interlocked::CompareExchange(v, 9, 5), 5);
    EXPECT_EQ(v, 9);
    Ref<System::String> a = System::String::FromUtf8("a");
    Ref<System::String> slot;
    EXPECT_TRUE(Interlocked::CompareExchange(slot, a, Ref<System::String>()).IsNull());
    EXPECT_EQ(slot.Get(), a.Get());
}

struct Shared
{
    Ref<System::Object> gate;
    int64_t counter = 0;
};

void LockedIncrements(void* userData)
{
    auto* s = static_cast<Shared*>(userData);
    for (int i = 0; i < 20000; ++i)
    {
        Monitor::Enter(s->gate);
        Monitor::Enter(s->gate); // recursive
        int64_t c = s->counter;
        s->counter = c + 1;
        Monitor::Exit(s->gate);
        Monitor::Exit(s->gate);
    }
}

TEST(Monitor, LockExcludesOtherThreadsAndIsRecursive)
{
    Shared s;
    s.gate = New<System::Object>();
    pthread_t threads[3];
    for (pthread_t& t : threads)
        ASSERT_TRUE(StartManagedThread(&t, "Locker", &LockedIncrements, &s));
    for (pthread_t t : threads)
        pthread_join(t, nullptr);
    EXPECT_EQ(s.counter, 60000);
}

TEST(Monitor, ExitWaitAndPulseWithoutTheLockRaise)
{
    Ref<System::Object> o = New<System::Object>();
    EXPECT_THROW(Monitor::Exit(o), Thrown<SynchronizationLockException>);
    EXPECT_THROW(Monitor::Pulse(o), Thrown<SynchronizationLockException>);
    EXPECT_THROW(Monitor::Wait(o), Thrown<SynchronizationLockException>);
    EXPECT_THROW(Monitor::Enter(nullptr), Thrown<System::ArgumentNullException>);
    Monitor::Enter(o);
    Monitor::Exit(o);
    EXPECT_THROW(Monitor::Exit(o), Thrown<SynchronizationLockException>);
}

struct Handoff
{
    Ref<System::Object> gate;
    std::atomic<bool> entered{false};
    bool ready = false;
    bool seen = false;
};

void WaitForReady(void* userData)
{
    auto* h = static_cast<Handoff*>(userData);
    Monitor::Enter(h->gate);
    h->entered = true;
    while (!h->ready)
        Monitor::Wait(h->gate);
    h->seen = true;
    Monitor::Exit(h->gate);
}

TEST(Monitor, WaitGivesTheLockUpUntilPulsed)
{
    Handoff h;
    h.gate = New<System::Object>();
    pthread_t t;
    ASSERT_TRUE(StartManagedThread(&t, "Waiter", &WaitForReady, &h));
    ASSERT_TRUE(WaitFor([&] { return h.entered.load(); }));
    // The waiter holds the lock until it waits: this Enter succeeds only through Wait.
    Monitor::Enter(h.gate);
    h.ready = true;
    Monitor::PulseAll(h.gate);
    Monitor::Exit(h.gate);
    pthread_join(t, nullptr);
    EXPECT_TRUE(h.seen);
}

TEST(ThreadPool, WorkRunsOnAttachedWorkersAndAFailureStopsNoOtherItem)
{
    g_Unhandled = 0;
    SetUnhandledExceptionHook(&CountUnhandled);
    Ref<PoolFixture::Job> job = New<PoolFixture::Job>();
    Ref<WaitCallback> run = MakeDelegate<WaitCallback>(job, "Run");
    Ref<System::Object> state = New<System::Object>();
    ASSERT_TRUE(ThreadPool::QueueUserWorkItem(run, nullptr)); // raises inside
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(ThreadPool::QueueUserWorkItem(run, state));
    bool finished =
        WaitFor([&] { return std::atomic_ref<int32_t>(job->done).load() == 10 && g_Unhandled.load() == 1; });
    SetUnhandledExceptionHook(nullptr);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(job->offMain);
}

} // namespace
