#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/PlayerLoopOrder.h"

using testsupport::ExpectedPlayerLoopPass;

namespace
{
const char kRecursionMessage[] =
    "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
    "Please contact Customer Support with a sample project so that we can reproduce the problem and "
    "troubleshoot it.";

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

std::vector<int>& Calls()
{
    static std::vector<int> calls;
    return calls;
}

template <size_t Entry>
void Record()
{
    Calls().push_back(int(Entry));
}

// Entry 0 is where the engine advances time; the instrumented one does both.
void RecordAndUpdateTime()
{
    Calls().push_back(0);
    GetTimeManagerPtr()->Update();
}

template <size_t... Entries>
void InstrumentEveryEntry(std::index_sequence<Entries...>)
{
    ((PlayerLoopCallbacks[Entries] = &Record<Entries>), ...);
    PlayerLoopCallbacks[0] = &RecordAndUpdateTime;
}

void ClearTable()
{
    for (PlayerLoopStepFunction& entry : PlayerLoopCallbacks)
        entry = nullptr;
}

size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        gNow = 500.0;
        SetTimeSinceStartupClock(&FakeClock);
        ClearTable();
        Calls().clear();
        m_Time = std::make_unique<TimeManager>(kMemManager);
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInTable(ManagerContext::kTimeManager, m_Time.get());
    }
    void TearDown() override
    {
        ClearTable();
        SetManagerInTable(ManagerContext::kTimeManager, nullptr);
        SetTimeSinceStartupClock(nullptr);
    }

    void Frame(double seconds)
    {
        gNow += seconds;
        Calls().clear();
        PlayerLoop();
    }

    LogCapture m_Log;
    std::unique_ptr<TimeManager> m_Time;
};

TEST_F(PlayerLoopTest, WalksEntriesInContractOrderWithFixedRangeOncePerPendingStep)
{
    InstrumentEveryEntry(std::make_index_sequence<kPlayerLoopCallbackCount>());
    // Each frame's real duration after a time reset, and the fixed steps it leaves due.
    const struct
    {
        double seconds;
        int fixedSteps;
    } frames[] = {
        {0.5, 1},  // first frame after a reset: game time stays 0, one fixed step at fixed time 0
        {0.5, 1},  // then one nominal frame of 0.02 s: fixed step at 0.02
        {0.01, 0}, // game time 0.03: the next fixed step (0.04) is not due
        {0.06, 3}, // game time 0.09: fixed steps at 0.04, 0.06 and 0.08
        {0.02, 1}, // game time 0.11: fixed step at 0.10
    };
    for (const auto& frame : frames)
    {
        Frame(frame.seconds);
        EXPECT_EQ(Calls(), ExpectedPlayerLoopPass(frame.fixedSteps)) << "frame of " << frame.seconds << " s";
    }
    EXPECT_EQ(m_Log.Take(), "");
}

TEST_F(PlayerLoopTest, NeverWalksTheHookEntries)
{
    InstrumentEveryEntry(std::make_index_sequence<kPlayerLoopCallbackCount>());
    Frame(0.1);
    Frame(0.1);
    for (int hook : {96, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119})
        EXPECT_EQ(std::count(Calls().begin(), Calls().end(), hook), 0) << "hook " << hook;
}

TEST_F(PlayerLoopTest, SkipsAnEntryThatItsModuleClearedAtShutdown)
{
    InstrumentEveryEntry(std::make_index_sequence<kPlayerLoopCallbackCount>());
    Frame(0.01);
    ASSERT_EQ(std::count(Calls().begin(), Calls().end(), 56), 1);
    PlayerLoopCallbacks[56] = nullptr;
    Frame(0.01);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), 56), 0);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), 106), 1);
}

TEST_F(PlayerLoopTest, EmptyTableOnlyCopiesTheWorldPlayingFlag)
{
    // With and without a time manager loaded: the fixed-step loop asks it when there is one.
    for (bool withTimeManager : {true, false})
    {
        SCOPED_TRACE(withTimeManager ? "time manager loaded" : "no time manager");
        SetManagerInTable(ManagerContext::kTimeManager, withTimeManager ? m_Time.get() : nullptr);
        SetPlayerLoopRendering(true);
        SetPausedFrame(false);
        SetPresentAfterScreenChange(true);
        SetFrameUnpresented(true);
        SetTargetFrameRateValue(45);
        SetPlayerPauseState(kPlayerPausedByVRDevice);
        const bool fixedStepDueBefore = m_Time->IsFixedStepDue();

        Frame(0.25);

        EXPECT_EQ(IsWorldPlayingThisFrame(), IsWorldPlaying());
        EXPECT_TRUE(IsPlayerLoopRendering());
        EXPECT_FALSE(IsPausedFrame());
        EXPECT_TRUE(GetPresentAfterScreenChange());
        EXPECT_TRUE(GetFrameUnpresented());
        EXPECT_EQ(GetTargetFrameRate(), 45);
        EXPECT_EQ(GetPlayerPauseState(), kPlayerPausedByVRDevice);
        for (PlayerLoopStepFunction entry : PlayerLoopCallbacks)
            EXPECT_EQ(entry, nullptr);
        if (withTimeManager)
        {
            // The pending first fixed step after the reset was taken; nothing advanced game time.
            EXPECT_TRUE(fixedStepDueBefore);
            EXPECT_FALSE(m_Time->IsFixedStepDue());
            EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
            EXPECT_EQ(m_Time->GetFrameCount(), 0);
        }
        EXPECT_EQ(m_Log.Take(), "");
    }
    SetPresentAfterScreenChange(false);
    SetFrameUnpresented(false);
    SetTargetFrameRateValue(0);
    SetPlayerPauseState(kPlayerRunning);
}

void CallLoopAgain()
{
    Calls().push_back(56);
    PlayerLoop();
}

TEST_F(PlayerLoopTest, NestedCallLogsOnceAndTheOuterPassCompletes)
{
    InstrumentEveryEntry(std::make_index_sequence<kPlayerLoopCallbackCount>());
    PlayerLoopCallbacks[56] = &CallLoopAgain;

    Frame(0.01);

    // The nested call walked nothing: the pass is exactly one ordinary walk.
    EXPECT_EQ(Calls(), ExpectedPlayerLoopPass(1));
    EXPECT_EQ(CountOccurrences(m_Log.Take(), kRecursionMessage), 1u);

    // The guard is down again after the pass.
    PlayerLoopCallbacks[56] = &Record<56>;
    Frame(0.01);
    EXPECT_EQ(Calls(), ExpectedPlayerLoopPass(1));
    EXPECT_EQ(m_Log.Take(), "");
}

void ThrowFromStep()
{
    Calls().push_back(37);
    throw std::runtime_error("step failed");
}

TEST_F(PlayerLoopTest, StepThatThrowsLeavesThePassWithoutLockingOutTheNextFrame)
{
    InstrumentEveryEntry(std::make_index_sequence<kPlayerLoopCallbackCount>());
    PlayerLoopCallbacks[37] = &ThrowFromStep;

    EXPECT_THROW(Frame(0.01), std::runtime_error);
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().back(), 37);

    PlayerLoopCallbacks[37] = &Record<37>;
    Frame(0.05);
    EXPECT_EQ(Calls(), ExpectedPlayerLoopPass(1));
    EXPECT_EQ(CountOccurrences(m_Log.Take(), kRecursionMessage), 0u);
}

std::vector<std::pair<double, bool>>& SeenTimes()
{
    static std::vector<std::pair<double, bool>> seen;
    return seen;
}

void UpdateTime()
{
    GetTimeManagerPtr()->Update();
}

void RecordActiveTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    SeenTimes().emplace_back(time->GetCurTime(), time->IsUsingFixedTimeStep());
}

TEST_F(PlayerLoopTest, FixedStepsSeeFixedTimeAndTheRestSeesFrameTime)
{
    PlayerLoopCallbacks[0] = &UpdateTime;
    PlayerLoopCallbacks[37] = &RecordActiveTime;
    PlayerLoopCallbacks[56] = &RecordActiveTime;
    const struct
    {
        double seconds;
        std::vector<std::pair<double, bool>> seen;
    } frames[] = {
        {0.5, {{0.0, true}, {0.0, false}}},
        {0.5, {{0.02, true}, {0.02, false}}},
        {0.05, {{0.04, true}, {0.06, true}, {0.07, false}}},
    };
    for (const auto& frame : frames)
    {
        SeenTimes().clear();
        Frame(frame.seconds);
        ASSERT_EQ(SeenTimes().size(), frame.seen.size());
        for (size_t i = 0; i < frame.seen.size(); ++i)
        {
            EXPECT_NEAR(SeenTimes()[i].first, frame.seen[i].first, 1e-6) << "call " << i;
            EXPECT_EQ(SeenTimes()[i].second, frame.seen[i].second) << "call " << i;
        }
    }
}

int gFixedSteps = 0;
void CountFixedStep()
{
    ++gFixedSteps;
}

TEST_F(PlayerLoopTest, StallRunsTheBoundedNumberOfFixedStepsNotOnePerElapsedInterval)
{
    PlayerLoopCallbacks[0] = &UpdateTime;
    PlayerLoopCallbacks[37] = &CountFixedStep;
    Frame(0.5); // the frame after the reset
    Frame(0.5); // one nominal frame: game and fixed time 0.02
    gFixedSteps = 0;
    Frame(2.0);
    // Game time advanced by the maximum allowed step (1/3 s): 16 fixed steps of 0.02 s.
    EXPECT_EQ(gFixedSteps, 16);
}
} // namespace
