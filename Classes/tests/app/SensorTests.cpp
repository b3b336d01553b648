#include <gtest/gtest.h>
#include <string>

#include "Classes/iPhone_Sensors.h"
#include "Classes/tests/app/RunningApp.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/SensorInput.h"
#include "Runtime/player/InputManager.h"
#include "TestSupport/LogCapture.h"

using namespace app_test;

namespace
{
struct Sensors : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE(GetInputManagerPtr(), nullptr);
        // Landscape with the home button on the right: the content orientation is 3.
        GetScreenManager().RequestOrientation(kLandscapeLeft);
        RunFrames(1);
        ASSERT_EQ(EngineView().contentOrientation(), 3);
    }
    static bool Held(const char* key) { return GetInputManagerPtr()->GetKey(StringToKey(key)); }
    static float Axis(int joystick, int axis)
    {
        return GetInputManagerPtr()->GetJoystickPosition(joystick, axis);
    }
};
} // namespace

TEST_F(Sensors, ScriptedReadingsReachTheInputTurnedWithTheInterface)
{
    RunFrames(1, "1 accelerometer 1 0 0\n"
                 "1 accelerometer 1 0 0.5\n"
                 "1 gyroscope 0 2 0\n");
    ASSERT_EQ(GetAccelerationEventCount(), 2u);
    AccelerationEvent event{};
    ASSERT_TRUE(GetAccelerationEvent(0, event));
    EXPECT_EQ(event.x, 0.f);
    EXPECT_EQ(event.y, 1.f);
    EXPECT_EQ(event.deltaTime, 0.f) << "both samples came at the same moment";
    EXPECT_EQ(GetAcceleration(), Vector3f(0.f, 1.f, 0.5f));
    // A rate about y in landscape reads as one about -x.
    EXPECT_EQ(GetMotionReadings().rotationRate, Vector3f(-2.f, 0.f, 0.f));
    EXPECT_TRUE(IsGyroAvailable());
}

TEST_F(Sensors, ControllerButtonsBecomeJoystickKeysAndAxes)
{
    RunFrames(2, "1 controller 1 connect extended wired Acme\n"
                 "1 controller 2 connect basic wireless\n"
                 "2 controller 2 press a\n"
                 "2 controller 2 press right\n");
    EXPECT_TRUE(Held("joystick 2 button 14"));
    EXPECT_TRUE(Held("joystick button 14"));
    EXPECT_FALSE(Held("joystick 1 button 14"));
    // The basic profile's d-pad gives axes 0 and 1 (y downwards) and its buttons' axes.
    EXPECT_EQ(Axis(2, 0), 1.f);
    EXPECT_EQ(Axis(2, 1), -0.f);
    EXPECT_EQ(Axis(2, 5), 1.f);
    EXPECT_EQ(Axis(2, 14), 1.f);

    char name[128];
    GetJoystickName(0, name, sizeof(name));
    EXPECT_STREQ(name, "[extended,wired] joystick 1 by Acme");
    GetJoystickName(1, name, sizeof(name));
    EXPECT_STREQ(name, "[basic,wireless] joystick 2 by Vemro Controller");
    GetJoystickName(2, name, sizeof(name));
    EXPECT_STREQ(name, "unknown");
    EXPECT_EQ(GetJoystickCount(), 2);

    RunFrames(1, "1 controller 2 release a\n");
    EXPECT_FALSE(Held("joystick 2 button 14"));
    EXPECT_FALSE(Held("joystick button 14"));
    RunFrames(1, "1 controller 1 disconnect\n"
                 "1 controller 2 disconnect\n");
    EXPECT_EQ(GetJoystickCount(), 0);
}

TEST_F(Sensors, ThePauseButtonIsPressedForExactlyOneFrame)
{
    RunFrames(1, "1 controller 1 connect extended wired\n");
    RunFrames(1, "1 controller 1 pause\n");
    EXPECT_TRUE(Held("joystick 1 button 0"));
    EXPECT_TRUE(Held("joystick button 0"));
    RunFrames(1);
    EXPECT_FALSE(Held("joystick 1 button 0"));
    EXPECT_FALSE(Held("joystick button 0"));
    RunFrames(1, "1 controller 1 disconnect\n");
}

TEST_F(Sensors, AButtonPastTheAggregatedOnesIsRefusedWithoutAWrite)
{
    LogCapture log;
    ReportAggregatedJoystickButton(1, 17, true);
    ReportAggregatedJoystickButton(1, -1, true);
    const std::string text = log.Take();
    EXPECT_NE(text.find("buttonNum < BTN_COUNT"), std::string::npos) << text;
    EXPECT_FALSE(Held("joystick 1 button 17"));
    EXPECT_FALSE(Held("joystick button 17"));
    // The last aggregated button is still taken.
    ReportAggregatedJoystickButton(1, 16, true);
    EXPECT_TRUE(Held("joystick 1 button 16"));
    ReportAggregatedJoystickButton(1, 16, false);
    RunFrames(1);
    EXPECT_FALSE(Held("joystick 1 button 16"));
}

TEST_F(Sensors, TheDeviceOrientationIsTheWayTheDeviceIsHeld)
{
    RunFrames(1, "1 rotate face-down\n");
    EXPECT_EQ(GetDeviceOrientation(), 6);
    RunFrames(1, "1 rotate landscape-left\n");
    EXPECT_EQ(GetDeviceOrientation(), 3);
}
