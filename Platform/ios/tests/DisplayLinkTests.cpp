#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "Platform/ios/Clock.h"
#include "Platform/ios/DisplayLink.h"
#include "Platform/ios/RunLoop.h"

using namespace host;

namespace
{
struct LinkOnVirtualClock : ::testing::Test
{
    VirtualClock clock;
    RunLoop loop{clock};
    std::vector<int64_t> refreshes; // the refresh of each firing

    std::shared_ptr<DisplayLink> MakeLink()
    {
        std::shared_ptr<DisplayLink> link =
            DisplayLink::Create([this] { refreshes.push_back(loop.CurrentRefresh()); });
        link->AddToRunLoop(loop);
        return link;
    }

    void RunPasses(int passes)
    {
        for (int i = 0; i < passes; ++i)
            ASSERT_TRUE(loop.RunOnce());
    }
};
} // namespace

TEST_F(LinkOnVirtualClock, FiresEveryIntervalthRefreshStartingWithTheNextOne)
{
    struct Case
    {
        int interval;
        std::vector<int64_t> refreshes;
    };
    const Case cases[] = {
        {1, {1, 2, 3, 4}},       {2, {1, 3, 5, 7}}, {3, {1, 4, 7, 10}},
        {60, {1, 61, 121, 181}}, {0, {1, 2, 3, 4}}, {-5, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        refreshes.clear();
        loop.Reset();
        clock.AdvanceTo(std::ceil(clock.Now() * 60.0) / 60.0);
        const int64_t origin = loop.CurrentRefresh();
        std::shared_ptr<DisplayLink> link = MakeLink();
        link->SetFrameInterval(c.interval);
        EXPECT_GE(link->FrameInterval(), 1);
        RunPasses(4);
        std::vector<int64_t> relative;
        for (int64_t refresh : refreshes)
            relative.push_back(refresh - origin);
        EXPECT_EQ(relative, c.refreshes) << "interval " << c.interval;
    }
}

TEST_F(LinkOnVirtualClock, CountsSixtyFiringsPerVirtualSecondAtIntervalOne)
{
    std::shared_ptr<DisplayLink> link = MakeLink();
    while (loop.CurrentRefresh() < 60)
        ASSERT_TRUE(loop.RunOnce());
    EXPECT_EQ(loop.DisplayLinkFirings(), 60u);
    EXPECT_DOUBLE_EQ(clock.Now(), 1.0);

    link->SetFrameInterval(2);
    while (loop.CurrentRefresh() < 120)
        ASSERT_TRUE(loop.RunOnce());
    EXPECT_EQ(loop.DisplayLinkFirings(), 90u);
}

TEST_F(LinkOnVirtualClock, NewIntervalCountsFromTheLastFiring)
{
    std::shared_ptr<DisplayLink> link;
    link = DisplayLink::Create(
        [&]
        {
            refreshes.push_back(loop.CurrentRefresh());
            if (refreshes.size() == 2)
                link->SetFrameInterval(3);
        });
    link->AddToRunLoop(loop);
    RunPasses(4);
    EXPECT_EQ(refreshes, (std::vector<int64_t>{1, 2, 5, 8}));
}

TEST_F(LinkOnVirtualClock, SlowFrameIsFollowedByOneFiringNotABurst)
{
    std::shared_ptr<DisplayLink> link;
    link = DisplayLink::Create(
        [&]
        {
            refreshes.push_back(loop.CurrentRefresh());
            if (refreshes.size() == 2)
                clock.AdvanceTo(clock.Now() + 5.0 / 60.0); // the frame takes five refreshes
        });
    link->AddToRunLoop(loop);
    RunPasses(5);
    EXPECT_EQ(refreshes, (std::vector<int64_t>{1, 2, 7, 8, 9}));
}

TEST_F(LinkOnVirtualClock, PausedLinkSkipsRefreshesAndResumesOnTheNextDueOne)
{
    std::shared_ptr<DisplayLink> link = MakeLink();
    RunPasses(2);
    link->SetPaused(true);
    EXPECT_FALSE(loop.RunOnce()) << "a paused link alone leaves nothing to wait for";
    clock.AdvanceTo(10.0 / 60.0);
    link->SetPaused(false);
    RunPasses(2);
    EXPECT_EQ(refreshes, (std::vector<int64_t>{1, 2, 10, 11}));
}

TEST_F(LinkOnVirtualClock, PausingAroundItsOwnActionChangesNothing)
{
    std::shared_ptr<DisplayLink> link;
    link = DisplayLink::Create(
        [&]
        {
            link->SetPaused(true);
            refreshes.push_back(loop.CurrentRefresh());
            link->SetPaused(false);
        });
    link->AddToRunLoop(loop);
    link->SetFrameInterval(2);
    RunPasses(3);
    EXPECT_EQ(refreshes, (std::vector<int64_t>{1, 3, 5}));
}

TEST_F(LinkOnVirtualClock, InvalidatingAndReleasingFromItsOwnActionIsSafe)
{
    std::shared_ptr<DisplayLink> link;
    std::weak_ptr<DisplayLink> watch;
    link = DisplayLink::Create(
        [&]
        {
            refreshes.push_back(loop.CurrentRefresh());
            if (refreshes.size() == 2)
            {
                link->Invalidate();
                link.reset();
            }
        });
    watch = link;
    link->AddToRunLoop(loop);
    RunPasses(2);
    EXPECT_TRUE(watch.expired()) << "the loop lets go of an invalidated link";
    EXPECT_FALSE(loop.RunOnce());
    EXPECT_EQ(refreshes, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(loop.DisplayLinkFirings(), 2u);
}

TEST_F(LinkOnVirtualClock, InvalidatedLinkCannotBeAddedAgain)
{
    std::shared_ptr<DisplayLink> link = MakeLink();
    link->Invalidate();
    link->AddToRunLoop(loop);
    EXPECT_FALSE(loop.RunOnce());
    EXPECT_TRUE(refreshes.empty());
}
