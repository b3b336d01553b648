#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "TestSupport/LogCapture.h"

namespace
{
const char kTimeScaleMessage[] = "Time.timeScale is out of range. Needs to be between 0 and 100.";
const float kMaximumAllowedTimestep = 0.33333334f;

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        gNow = 1000.0;
        SetTimeSinceStartupClock(&FakeClock);
        m_Time = std::make_unique<TimeManager>(kMemManager);
        m_Time->Reset();
        m_Time->ResetTime(true);
    }
    void TearDown() override { SetTimeSinceStartupClock(nullptr); }

    // One frame of the given real duration, as the player loop runs it; answers the fixed steps.
    int Frame(double seconds)
    {
        gNow += seconds;
        m_Time->Update();
        int steps = 0;
        while (m_Time->StepFixedTime())
            ++steps;
        return steps;
    }
    // After a time reset: the frame that does not advance, then the one nominal frame of 0.02 s
    // (a reset also counts as a pause). Afterwards frames advance by real time.
    void Start()
    {
        Frame(0.1);
        Frame(0.1);
    }

    LogCapture m_Log;
    std::unique_ptr<TimeManager> m_Time;
};

TEST_F(TimeManagerTest, FirstFrameAfterResetKeepsGameTimeAndRunsOneFixedStepAtZero)
{
    EXPECT_TRUE(m_Time->IsFixedStepDue());
    gNow += 0.7;
    m_Time->Update();
    EXPECT_EQ(m_Time->GetFrameCount(), 1);
    EXPECT_EQ(m_Time->GetRenderFrameCount(), 1);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    // Real time kept running; the active clock is left as the reset made it.
    EXPECT_NEAR(m_Time->GetRealtimeSinceStartup(), 0.7, 1e-9);
    EXPECT_EQ(m_Time->GetUnscaledTime(), 0.0);

    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_EQ(m_Time->GetFixedTime(), 0.0);
    EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
    EXPECT_FALSE(m_Time->StepFixedTime());
    EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
    EXPECT_FALSE(m_Time->IsFixedStepDue());
}

TEST_F(TimeManagerTest, StallAdvancesGameTimeByTheMaximumStepAndBoundsFixedSteps)
{
    // Lag of fixed time behind game time before the stall, and the fixed steps the stall then runs:
    // floor((lag + 1/3) / 0.02).
    const struct
    {
        double frameBeforeStall;
        int fixedSteps;
    } cases[] = {
        {0.0, 16},
        {0.019, 17},
        {0.01, 17},
        {0.005, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frameBeforeStall);
        m_Time->ResetTime(true);
        Start();
        if (c.frameBeforeStall > 0.0)
        {
            EXPECT_EQ(Frame(c.frameBeforeStall), 0);
        }
        const double before = m_Time->GetCurTime();

        EXPECT_EQ(Frame(2.0), c.fixedSteps);
        EXPECT_DOUBLE_EQ(m_Time->GetCurTime() - before, double(kMaximumAllowedTimestep));
        EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), kMaximumAllowedTimestep);
        EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), 2.0f, 1e-6);
        // Fixed time ends less than one fixed step behind game time.
        EXPECT_LE(m_Time->GetFixedTime(), m_Time->GetCurTime());
        EXPECT_GT(m_Time->GetFixedTime() + 0.02, m_Time->GetCurTime());
    }
}

TEST_F(TimeManagerTest, StallIsScaledByTheTimeScale)
{
    m_Time->SetTimeScale(2.0f);
    Start();
    const double before = m_Time->GetCurTime();
    Frame(5.0);
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime() - before, double(kMaximumAllowedTimestep * 2.0f));
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsGameAndFixedTimeButNotRealTime)
{
    Frame(0.1); // the first frame's fixed step at fixed time 0
    m_Time->SetTimeScale(0.0f);
    const double fixedUnscaledBefore = m_Time->GetFixedTime();
    for (int frame = 0; frame < 5; ++frame)
    {
        EXPECT_EQ(Frame(0.05), 0);
        EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    }
    EXPECT_EQ(m_Time->GetFixedTime(), fixedUnscaledBefore);
    EXPECT_NEAR(m_Time->GetUnscaledTime(), 0.35, 1e-9);
    EXPECT_FLOAT_EQ(m_Time->GetUnscaledDeltaTime(), 0.05f);
    EXPECT_EQ(m_Time->GetFrameCount(), 6);
}

TEST_F(TimeManagerTest, TimeScaleZeroStillRunsTheFirstFixedStepAfterAReset)
{
    m_Time->SetTimeScale(0.0f);
    EXPECT_EQ(Frame(0.1), 1);
    EXPECT_EQ(Frame(0.1), 0);
}

TEST_F(TimeManagerTest, ScaleOneGivesExactRealElapsedTime)
{
    Start();
    const double zero = gNow - m_Time->GetCurTime();
    const double start = m_Time->GetCurTime();
    // Durations whose single-precision sum would drift from the double clock.
    double elapsed = 0.0;
    for (double seconds : {0.0171, 0.0163, 0.0333, 0.0169, 0.1, 0.0166667})
    {
        Frame(seconds);
        elapsed += seconds;
        EXPECT_EQ(m_Time->GetCurTime(), gNow - zero);
    }
    EXPECT_NEAR(m_Time->GetCurTime() - start, elapsed, 1e-9);
}

TEST_F(TimeManagerTest, OtherScalesMultiplyTheFrameTime)
{
    m_Time->SetTimeScale(0.5f);
    Start();
    const double before = m_Time->GetCurTime();
    Frame(0.04);
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.02, 1e-7);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.02f, 1e-7);
    EXPECT_NEAR(m_Time->GetInvDeltaTime(), 50.0f, 1e-3);
}

TEST_F(TimeManagerTest, TooShortFrameStillAdvancesByTheMinimum)
{
    Start();
    const double before = m_Time->GetCurTime();
    Frame(0.0);
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.00001, 1e-9);
    // The guarded reciprocal gives 1 at or below the minimum.
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 1.0f);
}

TEST_F(TimeManagerTest, FirstFrameAfterPauseAdvancesByOneNominalFrame)
{
    Start();
    Frame(0.05);
    const double before = m_Time->GetCurTime();
    m_Time->SetTimeScale(0.5f);
    m_Time->SetFirstFrameAfterPause();
    Frame(30.0); // time spent paused
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.01, 1e-7);
    // The smoothing starts over: the next frame's smooth delta is its delta.
    Frame(0.02);
    EXPECT_FLOAT_EQ(m_Time->GetSmoothDeltaTime(), m_Time->GetDeltaTime());
}

TEST_F(TimeManagerTest, SmoothDeltaTimeStartsAtTheDeltaAndFollowsWithWeightFallingToOneFifth)
{
    Start(); // the nominal frame starts the weight over
    Frame(0.05);
    EXPECT_FLOAT_EQ(m_Time->GetSmoothDeltaTime(), m_Time->GetDeltaTime());
    Frame(0.1);
    // Weight 0.2 * 0.8 + 0.2 = 0.36: the new delta counts 0.2 / 0.36.
    const float w = 0.2f / 0.36f;
    EXPECT_NEAR(m_Time->GetSmoothDeltaTime(), 0.1f * w + 0.05f * (1.0f - w), 1e-6);
}

TEST_F(TimeManagerTest, SetTimeScaleAcceptsZeroToHundredAndReportsTheRest)
{
    const struct
    {
        float scale;
        bool accepted;
    } cases[] = {
        {0.0f, true},
        {1.5f, true},
        {100.0f, true},
        {100.5f, false},
        {-0.1f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        m_Time->SetTimeScale(0.75f);
        m_Log.Take();
        m_Time->SetTimeScale(c.scale);
        const std::string log = m_Log.Take();
        if (c.accepted)
        {
            EXPECT_EQ(m_Time->GetTimeScale(), c.scale);
            EXPECT_EQ(log, "");
        }
        else
        {
            EXPECT_EQ(m_Time->GetTimeScale(), 0.75f);
            EXPECT_NE(log.find(kTimeScaleMessage), std::string::npos) << log;
        }
    }
}

TEST_F(TimeManagerTest, SceneLoadHoldsTheNextFrameAndNominalAdvanceAfter)
{
    Start();
    Frame(0.5);
    const double loadedAt = m_Time->GetCurTime();
    m_Time->ResetTimeSinceLevelLoad();
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.0, 1e-12);
    Frame(3.0); // the load itself
    EXPECT_EQ(m_Time->GetCurTime(), loadedAt);
    Frame(0.5);
    EXPECT_NEAR(m_Time->GetCurTime(), loadedAt + 0.02, 1e-7);
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.02, 1e-7);
}

TEST_F(TimeManagerTest, ResetTimeWithTheWorldStoppedHasNoFirstDelta)
{
    m_Time->ResetTime(false);
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(m_Time->GetInvDeltaTime(), 0.0f);
    m_Time->ResetTime(true);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 50.0f);
}

TEST_F(TimeManagerTest, RealtimeSinceStartupCountsFromTheLastReset)
{
    gNow += 4.0;
    EXPECT_DOUBLE_EQ(m_Time->GetRealtimeSinceStartup(), 4.0);
    m_Time->ResetTime(true);
    gNow += 1.5;
    EXPECT_DOUBLE_EQ(m_Time->GetRealtimeSinceStartup(), 1.5);
}

TEST_F(TimeManagerTest, ResetGivesTheSettingsDefaults)
{
    m_Time->SetTimeScale(3.0f);
    m_Time->Reset();
    EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(m_Time->GetTimeScale(), 1.0f);
    EXPECT_EQ(m_Time->GetMaximumTimestep(), kMaximumAllowedTimestep);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumParticleTimestep(), 0.03f);
}

TEST(TimeSinceStartup, FirstCallFixesTheZeroAndAClockChangeFixesANewOne)
{
    gNow = 250.0;
    SetTimeSinceStartupClock(&FakeClock);
    EXPECT_EQ(GetTimeSinceStartup(), 0.0);
    gNow = 252.5;
    EXPECT_EQ(GetTimeSinceStartup(), 2.5);
    SetTimeSinceStartupClock(&FakeClock);
    EXPECT_EQ(GetTimeSinceStartup(), 0.0);
    SetTimeSinceStartupClock(nullptr);
    const double first = GetTimeSinceStartup();
    const double second = GetTimeSinceStartup();
    EXPECT_EQ(first, 0.0);
    EXPECT_GE(second, first);
}
} // namespace
