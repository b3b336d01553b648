#include <gtest/gtest.h>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/GUIEventManager.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/InputSteps.h"
#include "Runtime/player/PlayerLoop.h"

namespace
{
class InputStepsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = VEMRO_NEW(InputManager, kMemInput)(kMemInput);
        SetManagerInTable(ManagerContext::kInputManager, m_Input);
    }
    void TearDown() override
    {
        SetManagerInTable(ManagerContext::kInputManager, nullptr);
        DestroyUnregisteredObject(m_Input);
    }
    InputManager* m_Input = nullptr;
};

TEST_F(InputStepsTest, ResetRunsOnlyForARequestMadeAfterTheSnapshot)
{
    struct Case
    {
        bool requestAtSnapshot;
        bool requestAtEnd;
        bool resets;
    };
    const Case cases[] = {
        {false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.requestAtSnapshot << " " << c.requestAtEnd);
        m_Input->SetKeyState(StringToKey("a"), true);
        m_Input->SetResetRequest(c.requestAtSnapshot);
        InputSnapshotStep();
        m_Input->SetResetRequest(c.requestAtEnd);
        InputResetIfRequestedStep();
        EXPECT_EQ(m_Input->GetKey(StringToKey("a")), !c.resets);
    }
}

TEST_F(InputStepsTest, EndOfFrameStepsClearTheFramesInputAndTheEventQueue)
{
    m_Input->SetKeyState(StringToKey("b"), true);
    m_Input->GetInputString() = "b";
    GetGUIEventManager().QueueEvent(InputEvent(0));
    InputEndOfFrameStep();
    ClearGUIEventsStep();
    EXPECT_FALSE(m_Input->GetKeyDown(StringToKey("b")));
    EXPECT_TRUE(m_Input->GetKey(StringToKey("b")));
    EXPECT_TRUE(m_Input->GetInputString().empty());
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0u);
}

TEST_F(InputStepsTest, ProcessStepUpdatesTheAxesWhileTheWorldPlays)
{
    // One empty pass takes the world-playing flag for the frame.
    for (PlayerLoopStepFunction& step : PlayerLoopCallbacks)
        step = nullptr;
    PlayerLoop();
    ASSERT_TRUE(IsWorldPlayingThisFrame());
    // Without a time manager no time passes; snapping to 0 shows the update ran.
    m_Input->GetAxes()[0].value = -0.5f;
    m_Input->SetKeyState(StringToKey("right"), true);
    InputProcessStep();
    EXPECT_EQ(m_Input->GetAxes()[0].value, 0.f);
    EXPECT_EQ(m_Input->GetAxes()[0].rawValue, 1.f);
}

TEST(InputStepsWithoutManager, StepsDoNothing)
{
    ASSERT_EQ(GetInputManagerPtr(), nullptr);
    InputProcessStep();
    InputSnapshotStep();
    InputEndOfFrameStep();
    InputResetIfRequestedStep();
}
} // namespace
