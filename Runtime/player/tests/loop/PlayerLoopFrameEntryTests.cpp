#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerLoopFrameEntry.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"

namespace
{
double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

int gPasses = 0;
bool gRenderingSeen = false;
void CountPass()
{
    ++gPasses;
    gRenderingSeen = IsPlayerLoopRendering();
}

std::vector<int32_t>& TimerRates()
{
    static std::vector<int32_t> rates;
    return rates;
}
void RecordTimerRate(int32_t framesPerSecond)
{
    TimerRates().push_back(framesPerSecond);
}

class FrameEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        gNow = 20.0;
        SetTimeSinceStartupClock(&FakeClock);
        m_Time = std::make_unique<TimeManager>(kMemManager);
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInTable(ManagerContext::kTimeManager, m_Time.get());
        PlayerLoopCallbacks[56] = &CountPass;
        gPasses = 0;
        SetPlayerPauseState(kPlayerRunning);
    }
    void TearDown() override
    {
        PlayerLoopCallbacks[56] = nullptr;
        SetManagerInTable(ManagerContext::kTimeManager, nullptr);
        SetTimeSinceStartupClock(nullptr);
        SetPlayerPauseState(kPlayerRunning);
        SetDisplayTimerRetimeFunction(nullptr);
    }

    // Game time that one frame of `seconds` adds once the first frames after the reset are over.
    double AdvanceOfFrame(double seconds)
    {
        const double before = m_Time->GetCurTime();
        gNow += seconds;
        m_Time->Update();
        while (m_Time->StepFixedTime())
        {
        }
        return m_Time->GetCurTime() - before;
    }

    std::unique_ptr<TimeManager> m_Time;
};

TEST_F(FrameEntryTest, FrameSetsTheRenderingFlagsAndRunsOnePass)
{
    const struct
    {
        bool paused;
        bool rendering;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases)
    {
        gPasses = 0;
        PlayerFrame(c.paused);
        EXPECT_EQ(gPasses, 1);
        EXPECT_EQ(IsPausedFrame(), c.paused);
        EXPECT_EQ(gRenderingSeen, c.rendering);
    }
}

TEST_F(FrameEntryTest, NoPassWhilePausedButPassesWhilePausedByAVRDevice)
{
    const struct
    {
        int32_t state;
        int passes;
    } cases[] = {{kPlayerPaused, 0}, {kPlayerPausedByVRDevice, 1}, {kPlayerRunning, 1}};
    for (const auto& c : cases)
    {
        gPasses = 0;
        SetPlayerPauseState(c.state);
        PlayerFrame(false);
        EXPECT_EQ(gPasses, c.passes) << "pause state " << c.state;
    }
}

TEST_F(FrameEntryTest, PauseChangesFollowTheTransitionRules)
{
    const struct
    {
        int32_t from;
        int32_t to;
        int32_t result;
        bool marksPause;
    } cases[] = {
        {kPlayerRunning, kPlayerPaused, kPlayerPaused, true},
        {kPlayerPaused, kPlayerRunning, kPlayerRunning, true},
        {kPlayerRunning, kPlayerPausedByVRDevice, kPlayerPausedByVRDevice, true},
        {kPlayerPaused, kPlayerPausedByVRDevice, kPlayerPaused, false}, // ignored
        {kPlayerPaused, kPlayerPaused, kPlayerPaused, false},           // no change
        {kPlayerRunning, kPlayerRunning, kPlayerRunning, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        m_Time->ResetTime(true);
        AdvanceOfFrame(0.1); // the frame after the reset
        AdvanceOfFrame(0.1); // its nominal frame
        SetPlayerPauseState(c.from);

        SetPlayerPause(c.to);

        EXPECT_EQ(GetPlayerPauseState(), c.result);
        // After a marked pause the next frame adds one nominal frame, not the time spent paused.
        const double advance = AdvanceOfFrame(10.0);
        if (c.marksPause)
        {
            EXPECT_NEAR(advance, 0.02, 1e-7);
        }
        else
        {
            EXPECT_NEAR(advance, m_Time->GetMaximumTimestep(), 1e-7);
        }
    }
}

TEST_F(FrameEntryTest, TargetFrameRateIsStoredAndRetimesTheDisplayTimer)
{
    SetDisplayTimerRetimeFunction(&RecordTimerRate);
    const struct
    {
        int32_t rate;
        int32_t timerRate;
    } cases[] = {{0, 30}, {-1, 30}, {1, 1}, {45, 45}, {60, 60}, {120, 60}};
    for (const auto& c : cases)
    {
        TimerRates().clear();
        SetTargetFrameRate(c.rate);
        EXPECT_EQ(GetTargetFrameRate(), c.rate);
        EXPECT_EQ(TimerRates(), std::vector<int32_t>{c.timerRate}) << "rate " << c.rate;
    }
}
} // namespace
