#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/player/DelayedCallManager.h"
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

// The slots the engine core fills; every other slot belongs to a module or stays empty.
const int kCoreSlots[] = {0,  12, 13, 16, 17, 18, 19, 21, 24, 27, 29, 37, 44, 49,  56,  58,  63,  64,
                          68, 69, 71, 75, 81, 84, 89, 90, 92, 94, 97, 98, 99, 100, 101, 104, 106, 107};

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

std::vector<int> gCalls;

template <size_t Slot>
void Record()
{
    gCalls.push_back(int(Slot));
}

void RecordAndUpdateTime()
{
    gCalls.push_back(0);
    GetTimeManagerPtr()->Update();
}

// A step that runs the loop again from inside a pass.
void RecordAndReenter()
{
    gCalls.push_back(56);
    PlayerLoop();
}

template <size_t... Slots>
void RecordEverySlot(std::index_sequence<Slots...>)
{
    ((PlayerLoopCallbacks[Slots] = &Record<Slots>), ...);
    PlayerLoopCallbacks[0] = &RecordAndUpdateTime;
}

class StepTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        gNow = 100.0;
        SetTimeSinceStartupClock(&FakeClock);
        ClearTable();
        gCalls.clear();
        m_Time = std::make_unique<TimeManager>(kMemManager);
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInTable(ManagerContext::kTimeManager, m_Time.get());
        SetIsBatchmode(false);
        SetPlayerLoopRendering(true);
    }
    void TearDown() override
    {
        ClearTable();
        SetManagerInTable(ManagerContext::kTimeManager, nullptr);
        SetTimeSinceStartupClock(nullptr);
    }
    static void ClearTable()
    {
        for (PlayerLoopStepFunction& slot : PlayerLoopCallbacks)
            slot = nullptr;
    }
    void Frame(double seconds)
    {
        gNow += seconds;
        gCalls.clear();
        PlayerLoop();
    }

    std::unique_ptr<TimeManager> m_Time;
};

TEST_F(StepTable, OneFrameWalksEverySlotInOrderAndTheFixedRangeOncePerPendingStep)
{
    RecordEverySlot(std::make_index_sequence<kPlayerLoopCallbackCount>());
    LogCapture log;
    // After a time reset the first two frames each leave one fixed step due and a short one none;
    // 0.06 s more then leaves three.
    const struct
    {
        double seconds;
        int fixedSteps;
    } frames[] = {{0.5, 1}, {0.5, 1}, {0.01, 0}, {0.06, 3}};
    for (const auto& frame : frames)
    {
        Frame(frame.seconds);
        EXPECT_EQ(gCalls, ExpectedPlayerLoopPass(frame.fixedSteps)) << "frame of " << frame.seconds << " s";
        for (int never : {96, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119})
            EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), never), 0) << "slot " << never;
    }
    EXPECT_EQ(log.Take(), "");
}

TEST_F(StepTable, ANestedCallLogsTheRecursionErrorAndWalksNothing)
{
    RecordEverySlot(std::make_index_sequence<kPlayerLoopCallbackCount>());
    Frame(0.5);
    Frame(0.5); // past the reset: a short frame now leaves no fixed step due
    PlayerLoopCallbacks[56] = &RecordAndReenter;
    LogCapture log;
    Frame(0.01);
    // The outer pass is complete and nothing ran twice.
    EXPECT_EQ(gCalls, ExpectedPlayerLoopPass(0));
    const std::string text = log.Take();
    EXPECT_NE(text.find(kRecursionMessage), std::string::npos) << text;
}

TEST_F(StepTable, InitializationStoresOnlyTheCoreSlots)
{
    // A marker in every slot shows which ones the initialisation overwrote.
    RecordEverySlot(std::make_index_sequence<kPlayerLoopCallbackCount>());
    PlayerLoopStepFunction before[kPlayerLoopCallbackCount];
    std::copy(std::begin(PlayerLoopCallbacks), std::end(PlayerLoopCallbacks), before);

    InitializePlayerLoopSteps();

    std::vector<int> changed;
    for (int slot = 0; slot < int(kPlayerLoopCallbackCount); ++slot)
        if (PlayerLoopCallbacks[slot] != before[slot])
            changed.push_back(slot);
    EXPECT_EQ(changed, std::vector<int>(std::begin(kCoreSlots), std::end(kCoreSlots)));
}

// The hook slots are reached only through the core steps that own them.
TEST_F(StepTable, CoreStepsCallTheirHooksInTheirPlaceOfTheFrame)
{
    InitializePlayerLoopSteps();
    PlayerLoopCallbacks[96] = &Record<96>;
    PlayerLoopCallbacks[95] = &Record<95>;
    PlayerLoopCallbacks[97] = &Record<97>;
    PlayerLoopCallbacks[110] = &Record<110>;
    PlayerLoopCallbacks[111] = &Record<111>;
    PlayerLoopCallbacks[112] = &Record<112>;
    PlayerLoopCallbacks[113] = &Record<113>;
    PlayerLoopCallbacks[114] = &Record<114>;
    PlayerLoopCallbacks[115] = &Record<115>;
    PlayerLoopCallbacks[116] = &Record<116>;
    PlayerLoopCallbacks[117] = &Record<117>;
    PlayerLoopCallbacks[118] = &Record<118>;
    PlayerLoopCallbacks[119] = &Record<119>;

    const struct
    {
        bool rendering;
        std::vector<int> calls;
    } cases[] = {
        // 21 -> 119, 69 -> 117, 71 -> 111 112, 89 -> 114 113, 92 -> 118, 95, 107 -> 96, 97.
        {true, {119, 117, 111, 112, 114, 113, 118, 95, 96, 97}},
        // Without rendering the end-of-frame and VR hooks stay silent.
        {false, {119, 117, 111, 112, 114, 113, 95, 97}},
    };
    for (const auto& c : cases)
    {
        SetPlayerLoopRendering(c.rendering);
        Frame(0.01);
        EXPECT_EQ(gCalls, c.calls) << (c.rendering ? "rendering" : "not rendering");
    }
}

TEST_F(StepTable, RenderAndPresentStepsDoNothingInBatchModeAndWithoutRendering)
{
    InitializePlayerLoopSteps();
    for (bool batch : {true, false})
    {
        SetIsBatchmode(batch);
        SetPlayerLoopRendering(!batch);
        SetFrameUnpresented(true);
        SetPresentAfterScreenChange(true);
        Frame(0.01);
        // Without a graphics device nothing is drawn; a normal frame still ends its present
        // bookkeeping, a batch-mode frame leaves it alone.
        EXPECT_EQ(GetPresentAfterScreenChange(), batch) << (batch ? "batch" : "normal");
        EXPECT_EQ(GetFrameUnpresented(), batch) << (batch ? "batch" : "normal");
    }
    SetIsBatchmode(false);
}
// Joins the three managers directly, without a game object; records its phases in gCalls as
// 1037 (fixed), 1056 (update) and 1068 (late).
class PhaseRecorder : public Behaviour
{
public:
    PhaseRecorder() noexcept : Behaviour(kMemBaseObject), m_Update(this), m_Fixed(this), m_Late(this) {}
    void Update() noexcept override { gCalls.push_back(1056); }
    void FixedUpdate() noexcept override { gCalls.push_back(1037); }
    void LateUpdate() noexcept override { gCalls.push_back(1068); }
    void AddToManager() noexcept override
    {
        GetBehaviourManager()->AddBehaviour(m_Update, 0);
        GetFixedBehaviourManager()->AddBehaviour(m_Fixed, 0);
        GetLateBehaviourManager()->AddBehaviour(m_Late, 0);
    }
    void RemoveFromManager() noexcept override {}

private:
    BehaviourListNode m_Update;
    BehaviourListNode m_Fixed;
    BehaviourListNode m_Late;
};

int RecordDelayedCall(Object*, void* mask)
{
    gCalls.push_back(2000 + int(reinterpret_cast<intptr_t>(mask)));
    return 0;
}

TEST_F(StepTable, BehavioursAndDelayedCallsRunInTheirPhasesAndFixedOnesOncePerPendingStep)
{
    InitializePlayerLoopSteps();
    ObjectModelRuntimeInitialize();
    CreateBehaviourManagers();
    PhaseRecorder behaviour;
    behaviour.AddToManager();
    DelayedCallManager calls(kMemManager);
    SetManagerInTable(ManagerContext::kDelayedCallManager, &calls);
    Object::AllocateAndAssignInstanceID(&behaviour);
    Object::InsertInInstanceIDMapWithLock(&behaviour);
    const struct
    {
        double seconds;
        int fixedSteps;
    } frames[] = {{0.5, 1}, {0.5, 1}, {0.01, 0}, {0.06, 3}};
    for (const auto& frame : frames)
    {
        // One due call per phase mask; the fixed-step one waits while a frame has no fixed step.
        for (int mask : {1, 2, 4, 32})
            if (mask != 1 || calls.GetCallCount() == 0)
                calls.CallDelayed(&RecordDelayedCall, behaviour.GetInstanceID(), -1.0f,
                                  reinterpret_cast<void*>(intptr_t(mask)), 0.0f, nullptr, mask);
        Frame(frame.seconds);
        std::vector<int> expected = {2004};
        for (int step = 0; step < frame.fixedSteps; ++step)
        {
            expected.push_back(1037);
            if (step == 0)
                expected.push_back(2001);
        }
        expected.insert(expected.end(), {1056, 2002, 1068, 2032});
        EXPECT_EQ(gCalls, expected) << "frame of " << frame.seconds << " s";
    }
    Object::RemoveFromInstanceIDMap(&behaviour);
    SetManagerInTable(ManagerContext::kDelayedCallManager, nullptr);
    DestroyBehaviourManagers();
    ObjectModelRuntimeCleanup();
}
} // namespace
