#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Platform/ios/Clock.h"
#include "Platform/ios/DisplayLink.h"
#include "Platform/ios/RunLoop.h"

using namespace host;

namespace
{
struct VirtualLoop : ::testing::Test
{
    VirtualClock clock;
    RunLoop loop{clock};
    std::vector<std::string> order;

    std::function<void()> Record(std::string what)
    {
        return [this, what] { order.push_back(what); };
    }
};
} // namespace

TEST_F(VirtualLoop, WorkScheduledDuringAPassWaitsForTheNextPass)
{
    loop.Post(
        [this]
        {
            order.push_back("first");
            loop.PerformAfterDelay(Record("deferred from first"), 0.0);
            loop.Post(Record("posted from first"));
        });
    loop.PerformAfterDelay(Record("second"), 0.0);

    ASSERT_TRUE(loop.RunOnce());
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    ASSERT_TRUE(loop.RunOnce());
    EXPECT_EQ(order,
              (std::vector<std::string>{"first", "second", "deferred from first", "posted from first"}));
    EXPECT_FALSE(loop.RunOnce()) << "nothing is left that could ever become due";
    EXPECT_EQ(clock.Now(), 0.0) << "work due at once never moves the clock";
}

TEST_F(VirtualLoop, APassRunsScheduledWorkThenInputThenDisplayLinks)
{
    std::shared_ptr<DisplayLink> link = DisplayLink::Create(Record("display link"));
    link->AddToRunLoop(loop);
    clock.AdvanceTo(1.0 / 60.0);
    loop.PostInput(Record("input"));
    loop.Post(Record("main queue"));
    loop.PerformAfterDelay(Record("deferred"), 0.0);

    ASSERT_TRUE(loop.RunOnce());
    EXPECT_EQ(order, (std::vector<std::string>{"main queue", "deferred", "input", "display link"}));
}

TEST_F(VirtualLoop, DelayedCallMovesTheVirtualClockToItsTimeAndNoFurther)
{
    loop.PerformAfterDelay(Record("late"), 2.5);
    loop.PerformAfterDelay(Record("early"), 0.25);

    ASSERT_TRUE(loop.RunOnce());
    EXPECT_EQ(order, (std::vector<std::string>{"early"}));
    EXPECT_DOUBLE_EQ(clock.Now(), 0.25);
    ASSERT_TRUE(loop.RunOnce());
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
    EXPECT_DOUBLE_EQ(clock.Now(), 2.5);
}

TEST_F(VirtualLoop, AcceptInputDeliversOnlyPendingInputAndNeverWaits)
{
    loop.Post(Record("main queue"));
    loop.PerformAfterDelay(Record("deferred"), 1.0);
    loop.PostInput(
        [this]
        {
            order.push_back("touch");
            loop.PostInput(Record("touch posted while delivering"));
        });

    EXPECT_TRUE(loop.AcceptInput());
    EXPECT_EQ(order, (std::vector<std::string>{"touch"}));
    EXPECT_EQ(clock.Now(), 0.0);
    EXPECT_TRUE(loop.AcceptInput());
    EXPECT_FALSE(loop.AcceptInput());
    EXPECT_EQ(order, (std::vector<std::string>{"touch", "touch posted while delivering"}));
}

TEST_F(VirtualLoop, StopEndsRunAndResetDropsEverything)
{
    int passes = 0;
    std::function<void()> again = [&]
    {
        if (++passes == 3)
            loop.Stop();
        loop.Post(again);
    };
    loop.Post(again);
    loop.Run();
    EXPECT_EQ(passes, 3);
    EXPECT_TRUE(loop.IsStopped());
    EXPECT_FALSE(loop.RunOnce());

    std::shared_ptr<DisplayLink> link = DisplayLink::Create(Record("link"));
    link->AddToRunLoop(loop);
    loop.Reset();
    EXPECT_FALSE(loop.IsStopped());
    EXPECT_FALSE(link->IsValid());
    EXPECT_FALSE(loop.RunOnce()) << "the posted work and the link are gone";
    EXPECT_EQ(passes, 3);
    EXPECT_TRUE(order.empty());
}
