#include <atomic>
#include <gtest/gtest.h>

#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/Semaphore.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
intptr_t TryLockAndRelease(void* userData)
{
    Mutex* mutex = static_cast<Mutex*>(userData);
    if (!mutex->TryLock())
        return 0;
    mutex->Unlock();
    return 1;
}

// Whether another thread can take the mutex right now.
bool OtherThreadCanLock(Mutex& mutex)
{
    std::atomic<intptr_t> result{-1};
    struct Context
    {
        Mutex* mutex;
        std::atomic<intptr_t>* result;
    } context{&mutex, &result};
    Thread thread;
    thread.Run(
        [](void* userData) -> intptr_t
        {
            Context* c = static_cast<Context*>(userData);
            c->result->store(TryLockAndRelease(c->mutex));
            return 0;
        },
        &context);
    thread.WaitForExit(false);
    return result.load() == 1;
}
} // namespace

TEST(Mutex, LockedTwiceByOneThreadNeedsTwoUnlocksBeforeAnotherThreadGetsIt)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_FALSE(OtherThreadCanLock(mutex));
    mutex.Unlock();
    EXPECT_FALSE(OtherThreadCanLock(mutex));
    mutex.Unlock();
    EXPECT_TRUE(OtherThreadCanLock(mutex));
}

TEST(Mutex, TryLockSucceedsForTheOwnerAndFailsForOthers)
{
    Mutex mutex;
    ASSERT_TRUE(mutex.TryLock());
    EXPECT_TRUE(mutex.TryLock()); // recursive for the owner
    EXPECT_FALSE(OtherThreadCanLock(mutex));
    mutex.Unlock();
    mutex.Unlock();
}

TEST(Mutex, AutoLockHoldsTheMutexForItsScope)
{
    Mutex mutex;
    {
        MutexAutoLock lock(mutex);
        EXPECT_FALSE(OtherThreadCanLock(mutex));
    }
    EXPECT_TRUE(OtherThreadCanLock(mutex));
}

namespace
{
struct Holder
{
    Mutex mutex;
    Semaphore holding;
    Semaphore letGo;
    std::atomic<bool> released{false};
    std::atomic<bool> sawReleased{false};
};

intptr_t HoldUntilLetGo(void* userData)
{
    Holder* holder = static_cast<Holder*>(userData);
    holder->mutex.Lock();
    holder->holding.Signal();
    holder->letGo.WaitForSignal();
    holder->released.store(true);
    holder->mutex.Unlock();
    return 0;
}

intptr_t BlockThenLook(void* userData)
{
    Holder* holder = static_cast<Holder*>(userData);
    holder->mutex.BlockUntilUnlocked();
    holder->sawReleased.store(holder->released.load());
    return 0;
}
} // namespace

TEST(Mutex, BlockUntilUnlockedWaitsForTheHolderAndLeavesItUnlocked)
{
    Holder holder;
    Thread owner;
    owner.Run(HoldUntilLetGo, &holder);
    holder.holding.WaitForSignal();

    Thread waiter;
    waiter.Run(BlockThenLook, &holder);
    holder.letGo.Signal();
    waiter.WaitForExit(false);
    owner.WaitForExit(false);

    EXPECT_TRUE(holder.sawReleased.load());
    EXPECT_TRUE(OtherThreadCanLock(holder.mutex));
}

namespace
{
struct Counter
{
    Mutex mutex;
    int value = 0; // guarded by mutex
};

intptr_t IncrementUnderNestedLocks(void* userData)
{
    Counter* counter = static_cast<Counter*>(userData);
    for (int i = 0; i < 5000; ++i)
    {
        MutexAutoLock outer(counter->mutex);
        MutexAutoLock inner(counter->mutex);
        ++counter->value;
    }
    return 0;
}
} // namespace

TEST(Mutex, GuardsSharedDataAcrossThreads)
{
    Counter counter;
    Thread threads[4];
    for (Thread& thread : threads)
        thread.Run(IncrementUnderNestedLocks, &counter);
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    EXPECT_EQ(counter.value, 4 * 5000);
}
