#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "Platform/ios/Clock.h"
#include "Platform/ios/RunLoop.h"

using namespace host;

TEST(RealClockLoop, WorkPostedFromAnotherThreadWakesAWaitingPass)
{
    RealClock clock;
    RunLoop loop(clock);
    bool lateRan = false;
    loop.PerformAfterDelay([&] { lateRan = true; }, 30.0);

    std::atomic<bool> posted{false};
    std::thread poster(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            loop.Post([&] { posted = true; });
        });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(loop.RunOnce());
    const auto waited = std::chrono::steady_clock::now() - start;
    poster.join();

    EXPECT_TRUE(posted);
    EXPECT_FALSE(lateRan);
    EXPECT_LT(waited, std::chrono::seconds(10)) << "the pass must not sleep until the delayed call";
}

TEST(RealClockLoop, WorkPostedFromManyThreadsRunsOnTheLoopThreadOnce)
{
    RealClock clock;
    RunLoop loop(clock);
    constexpr int kThreads = 4;
    constexpr int kPostsEach = 200;
    int ran = 0; // touched on this thread only
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back(
            [&]
            {
                for (int i = 0; i < kPostsEach; ++i)
                    loop.Post([&] { ++ran; });
            });
    for (std::thread& poster : posters)
        poster.join();
    while (loop.RunOnce())
    {
    }
    EXPECT_EQ(ran, kThreads * kPostsEach);
}

TEST(RealClockLoop, StopFromAnotherThreadEndsAWaitingRun)
{
    RealClock clock;
    RunLoop loop(clock);
    loop.PerformAfterDelay([] {}, 30.0);
    std::thread stopper(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            loop.Stop();
        });
    const auto start = std::chrono::steady_clock::now();
    loop.Run();
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}
