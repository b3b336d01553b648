#include <atomic>
#include <gtest/gtest.h>

#include "Runtime/core/threads/PlatformSemaphore.h"
#include "Runtime/core/threads/Semaphore.h"
#include "Runtime/core/threads/Thread.h"

TEST(PlatformSemaphore, SignalsGivenBeforeAWaitAreKept)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    semaphore.Signal();
    semaphore.Signal();
    EXPECT_EQ(semaphore.WaitForSignal(), 0);
    EXPECT_EQ(semaphore.WaitForSignal(), 0);
    semaphore.Destroy();
    EXPECT_FALSE(semaphore.IsCreated());
}

TEST(PlatformSemaphore, WithoutASemaphoreNothingBlocks)
{
    PlatformSemaphore semaphore;
    semaphore.Signal();
    EXPECT_EQ(semaphore.WaitForSignal(), -1);
    semaphore.Create();
    semaphore.Destroy();
    semaphore.Destroy();
    EXPECT_EQ(semaphore.WaitForSignal(), -1);
}

TEST(PlatformSemaphore, TryWaitTakesOnlySignalsAlreadyGiven)
{
    PlatformSemaphore semaphore;
    EXPECT_FALSE(semaphore.TryWaitForSignal()); // no semaphore yet
    semaphore.Create();
    EXPECT_FALSE(semaphore.TryWaitForSignal());
    semaphore.Signal();
    semaphore.Signal();
    EXPECT_TRUE(semaphore.TryWaitForSignal());
    EXPECT_TRUE(semaphore.TryWaitForSignal());
    EXPECT_FALSE(semaphore.TryWaitForSignal());
    // A signal taken by a try is not taken again by a wait.
    semaphore.Signal();
    EXPECT_TRUE(semaphore.TryWaitForSignal());
    semaphore.Signal();
    EXPECT_EQ(semaphore.WaitForSignal(), 0);
    EXPECT_FALSE(semaphore.TryWaitForSignal());
}

namespace
{
struct Waiter
{
    Semaphore semaphore;
    std::atomic<int> wakeUps{0};
};

intptr_t WaitOnce(void* userData)
{
    Waiter* waiter = static_cast<Waiter*>(userData);
    waiter->semaphore.WaitForSignal();
    waiter->wakeUps.fetch_add(1);
    return 0;
}
} // namespace

TEST(Semaphore, ResetAfterTwoSignalsMakesTheNextWaitBlock)
{
    Waiter waiter;
    waiter.semaphore.Signal();
    waiter.semaphore.Signal();
    waiter.semaphore.Reset();

    Thread thread;
    thread.Run(WaitOnce, &waiter);
    // A kept signal would let the waiter through at once; give it the chance to show that.
    Thread::Sleep(0.05);
    EXPECT_EQ(waiter.wakeUps.load(), 0);

    waiter.semaphore.Signal();
    thread.WaitForExit(false);
    EXPECT_EQ(waiter.wakeUps.load(), 1);
}

namespace
{
struct PingPong
{
    Semaphore ping;
    Semaphore pong;
    int rounds = 0;
    int value = 0; // handed over by the semaphores alone
};

intptr_t Answer(void* userData)
{
    PingPong* game = static_cast<PingPong*>(userData);
    for (int i = 0; i < game->rounds; ++i)
    {
        game->ping.WaitForSignal();
        game->value += 1;
        game->pong.Signal();
    }
    return 0;
}
} // namespace

TEST(Semaphore, HandsWorkBackAndForthBetweenTwoThreads)
{
    PingPong game;
    game.rounds = 2000;
    Thread thread;
    thread.Run(Answer, &game);
    for (int i = 0; i < game.rounds; ++i)
    {
        game.value += 1;
        game.ping.Signal();
        game.pong.WaitForSignal();
    }
    thread.WaitForExit(false);
    EXPECT_EQ(game.value, 2 * game.rounds);
}
