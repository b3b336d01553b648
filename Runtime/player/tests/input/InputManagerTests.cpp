#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/GUIEventManager.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/TouchFeed.h"

namespace
{
constexpr float kFrame = 1.f / 60.f;

class InputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = VEMRO_NEW(InputManager, kMemInput)(kMemInput);
        GetGUIEventManager().ClearEvents();
        SetFrameTouches(nullptr, 0);
    }
    void TearDown() override { DestroyUnregisteredObject(m_Input); }

    void Hold(const char* key, bool down) { m_Input->SetKeyState(StringToKey(key), down); }
    void Frame()
    {
        m_Input->ProcessInput(kFrame);
        m_Input->InputEndOfFrame();
    }
    float Axis(const char* name) const { return m_Input->GetAxis(core::string(name)); }
    float AxisRaw(const char* name) const { return m_Input->GetAxisRaw(core::string(name)); }

    InputManager* m_Input = nullptr;
};

TEST_F(InputTest, HeldKeyRaisesTheAxisByItsStepUpToOneAndTheOppositeKeySnapsToZero)
{
    struct Step
    {
        const char* action; // key to press ("+name") or release ("-name"), or "" for none
        int frames;
        float value; // after the last of these frames
        float raw;
    };
    // Default "Horizontal": sensitivity 3 at 60 frames per second is 0.05 per frame; snap is on.
    const Step steps[] = {
        {"+right", 1, 0.05f, 1.f}, {"", 9, 0.5f, 1.f},        {"", 10, 1.f, 1.f},    {"", 5, 1.f, 1.f},
        {"-right", 0, 1.f, 1.f},   {"+left", 1, 0.f, -1.f},   {"", 1, -0.05f, -1.f}, {"", 30, -1.f, -1.f},
        {"+right", 3, -1.f, 0.f},                             // both held: unchanged, raw 0
        {"-right", 0, -1.f, 0.f},  {"-left", 1, -0.95f, 0.f}, // gravity 3 brings it back
        {"", 25, 0.f, 0.f},                                   // and stops at 0 without crossing
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.action) + " x" + std::to_string(step.frames));
        if (step.action[0] != '\0')
            Hold(step.action + 1, step.action[0] == '+');
        for (int i = 0; i < step.frames; ++i)
            Frame();
        EXPECT_NEAR(Axis("Horizontal"), step.value, 1e-5f);
        EXPECT_EQ(AxisRaw("Horizontal"), step.raw);
    }
}

TEST_F(InputTest, JoystickAxesApplyTheDeadZoneAndInversion)
{
    struct Case
    {
        float position;
        float horizontal; // dead zone 0.19
        float vertical;   // the same, inverted
    };
    const Case cases[] = {
        {0.1f, 0.f, 0.f},       {-0.18f, 0.f, 0.f}, {0.595f, 0.5f, -0.5f},
        {-0.595f, -0.5f, 0.5f}, {1.5f, 1.f, -1.f},  {0.19f, 0.f, -0.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        // Any one joystick feeds joystick 0, which the default axes read.
        m_Input->SetJoystickPosition(3, 0, c.position);
        m_Input->SetJoystickPosition(3, 1, c.position);
        Frame();
        EXPECT_NEAR(Axis("Horizontal"), c.horizontal, 1e-6f);
        EXPECT_NEAR(Axis("Vertical"), c.vertical, 1e-6f);
        EXPECT_EQ(m_Input->GetJoystickPosition(0, 0), c.position);
    }
}

TEST_F(InputTest, JoystickZeroTakesTheStrongestOfAllJoysticks)
{
    m_Input->SetJoystickPosition(1, 5, 0.3f);
    m_Input->SetJoystickPosition(2, 5, -0.7f);
    m_Input->SetJoystickPosition(11, 5, 0.6f);
    m_Input->ProcessInput(kFrame);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 5), -0.7f);
    // Rows and axes outside the table read 0 and ignore writes.
    m_Input->SetJoystickPosition(12, 0, 1.f);
    m_Input->SetJoystickPosition(1, 28, 1.f);
    EXPECT_EQ(m_Input->GetJoystickPosition(12, 0), 0.f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 28), 0.f);
    EXPECT_EQ(m_Input->GetJoystickPosition(-1, 0), 0.f);
}

TEST_F(InputTest, AxisOfSeveralWithOneNameIsTheStrongest)
{
    // Keyboard "Horizontal" at 0.3 (six frames of 0.05), joystick "Horizontal" at -0.8.
    Hold("right", true);
    for (int i = 0; i < 6; ++i)
        Frame();
    Hold("right", false);
    const float joystick = -(0.8f * 0.81f + 0.19f); // gives -0.8 after the dead zone
    m_Input->SetJoystickPosition(1, 0, joystick);
    m_Input->GetAxes()[0].gravity = 0.f; // keep the keyboard value still
    Frame();
    EXPECT_NEAR(m_Input->GetAxes()[0].value, 0.3f, 1e-5f);
    EXPECT_NEAR(Axis("Horizontal"), -0.8f, 1e-5f);
    EXPECT_EQ(Axis("No Such Axis"), 0.f);
}

TEST_F(InputTest, MouseAxesScaleTheMovementOfTheFrame)
{
    m_Input->SetMouseDelta(10.f, -20.f, 1.f, 2.f);
    m_Input->ProcessInput(kFrame);
    EXPECT_NEAR(Axis("Mouse X"), 1.f, 1e-6f);
    EXPECT_NEAR(Axis("Mouse Y"), -2.f, 1e-6f);
    EXPECT_NEAR(Axis("Mouse ScrollWheel"), 0.2f, 1e-6f); // axis 2 is scroll y
    EXPECT_EQ(AxisRaw("Mouse X"),
              Axis("Mouse X")); // not the raw movement of 10: a mouse axis answers its value
}

TEST_F(InputTest, KeyPressedAndReleasedInOneFrameCountsForThatFrame)
{
    const int space = StringToKey("space");
    m_Input->SetKeyState(space, true);
    m_Input->SetKeyState(space, false);
    EXPECT_TRUE(m_Input->GetKey(space));
    EXPECT_TRUE(m_Input->GetKeyDown(space));
    EXPECT_TRUE(m_Input->GetKeyUp(space));
    EXPECT_TRUE(m_Input->AnyKeyDown());
    EXPECT_TRUE(m_Input->GetButtonDown(core::string("Jump")));
    m_Input->InputEndOfFrame();
    EXPECT_FALSE(m_Input->GetKey(space));
    EXPECT_FALSE(m_Input->AnyKeyDown());
    EXPECT_FALSE(m_Input->GetButtonDown(core::string("Jump")));

    // A key already held does not count as pressed again.
    m_Input->SetKeyState(space, true);
    m_Input->InputEndOfFrame();
    m_Input->SetKeyState(space, true);
    EXPECT_FALSE(m_Input->GetKeyDown(space));
    EXPECT_TRUE(m_Input->GetKey(space));
    // Codes outside the table do nothing.
    m_Input->SetKeyState(kKeyCodeCount, true);
    m_Input->SetKeyState(-1, true);
    EXPECT_FALSE(m_Input->GetKey(kKeyCodeCount));
}

TEST_F(InputTest, ResetInputClearsStateButKeepsRawValues)
{
    Hold("right", true);
    Frame();
    m_Input->SetJoystickPosition(2, 2, 0.5f);
    m_Input->SetMouseDelta(1.f, 1.f, 1.f, 1.f);
    m_Input->ResetInput();
    EXPECT_EQ(m_Input->GetAxes()[0].value, 0.f);
    EXPECT_EQ(m_Input->GetAxes()[0].rawValue, 1.f);
    EXPECT_FALSE(m_Input->GetKey(StringToKey("right")));
    EXPECT_EQ(m_Input->GetJoystickPosition(2, 2), 0.f);
    EXPECT_EQ(m_Input->GetMouseDelta(3), 0.f);
}

TEST_F(InputTest, ResetBuildsTheEighteenDefaultAxes)
{
    m_Input->GetAxes().clear();
    m_Input->GetCompositionString() = "composing";
    m_Input->Reset();
    const dynamic_array<InputAxis>& axes = m_Input->GetAxes();
    ASSERT_EQ(axes.size(), 18u);
    const char* const names[] = {"Horizontal", "Vertical", "Fire1",
                                 "Fire2",      "Fire3",    "Jump",
                                 "Mouse X",    "Mouse Y",  "Mouse ScrollWheel",
                                 "Horizontal", "Vertical", "Fire1",
                                 "Fire2",      "Fire3",    "Jump",
                                 "Submit",     "Submit",   "Cancel"};
    for (size_t i = 0; i < axes.size(); ++i)
        EXPECT_STREQ(axes[i].GetName().c_str(), names[i]) << i;
    EXPECT_EQ(axes[0].altNegativeButton, StringToKey("a"));
    EXPECT_EQ(axes[2].altPositiveButton, kMouseButtonKeyBase);
    EXPECT_EQ(axes[17].altPositiveButton, StringToKey("joystick button 1"));
    EXPECT_TRUE(axes[10].invert);
    EXPECT_EQ(axes[10].dead, 0.19f);
    EXPECT_TRUE(m_Input->GetCompositionString().empty());
}

TEST(KeyNames, CodesAndNamesMapBothWays)
{
    struct Case
    {
        int key;
        const char* name;
    };
    const Case cases[] = {
        {8, "backspace"},
        {36, "$"},
        {48, "0"},
        {64, "@"},
        {91, "["},
        {97, "a"},
        {122, "z"},
        {127, "delete"},
        {160, "world 0"},
        {255, "world 95"},
        {256, "[0]"},
        {266, "[.]"},
        {271, "enter"},
        {272, "equals"},
        {281, "page down"},
        {282, "f1"},
        {296, "f15"},
        {300, "numlock"},
        {313, "alt gr"},
        {322, "undo"},
        {323, "mouse 0"},
        {329, "mouse 6"},
        {330, "joystick button 0"},
        {349, "joystick button 19"},
        {350, "joystick 1 button 0"},
        {569, "joystick 11 button 19"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(KeyToString(c.key).c_str(), c.name) << c.key;
        EXPECT_EQ(StringToKey(c.name), c.key) << c.name;
    }
    for (int key : {0, 1, 7, 37, 65, 90, 128, 297, 299, 570, -1})
        EXPECT_TRUE(KeyToString(key).empty()) << key;
    EXPECT_EQ(StringToKey(""), 0);
    EXPECT_EQ(StringToKey("no such key"), 0);
    EXPECT_EQ(StringToKey("joystick 11 button 19 and more"), 0);
}

TEST(KeyNames, JoystickButtonKeysStopAtTheTablesLimits)
{
    EXPECT_EQ(GetJoystickButtonKey(0, 3), 333);
    EXPECT_EQ(GetJoystickButtonKey(1, 0), 350);
    EXPECT_EQ(GetJoystickButtonKey(11, 19), 569);
    EXPECT_EQ(GetJoystickButtonKey(12, 0), 0);
    EXPECT_EQ(GetJoystickButtonKey(1, 20), 0);
    EXPECT_EQ(GetJoystickButtonKey(0, 20), 0);
}

TEST(AxisNames, HashIsFnv1aOfTheBytes)
{
    EXPECT_EQ(HashAxisName("", 0), 0x811c9dc5u);
    EXPECT_EQ(HashAxisName("a", 1), 0xe40c292cu);
    InputAxis axis("Fire1");
    EXPECT_EQ(axis.GetNameHash(), HashAxisName("Fire1", 5));
    axis.SetName(core::string("Jump"));
    EXPECT_EQ(axis.GetNameHash(), HashAxisName("Jump", 4));
}

// ---- Touches as the mouse ----

float ScreenHeight()
{
    return 480.f;
}

Touch Finger(float x, float y, int phase, int taps = 1, int type = kTouchTypeDirect)
{
    Touch touch{};
    touch.position = Vector2f(x, y);
    touch.phase = phase;
    touch.tapCount = taps;
    touch.type = type;
    return touch;
}

struct SeenEvent
{
    int type;
    int button;
    float x;
    float y;
    bool operator==(const SeenEvent& other) const
    {
        return type == other.type && button == other.button && x == other.x && y == other.y;
    }
};

std::vector<SeenEvent> TakeEvents()
{
    std::vector<SeenEvent> events;
    InputEvent event;
    while (GetGUIEventManager().GetNextEvent(event))
        events.push_back(SeenEvent{event.type, event.button, event.mousePosition.x, event.mousePosition.y});
    return events;
}

class TouchInputTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        InputManager::SetScreenHeightFunction(&ScreenHeight);
    }
    void TearDown() override
    {
        InputManager::SetScreenHeightFunction(nullptr);
        InputTest::TearDown();
    }
    void TouchFrame(std::vector<Touch> touches)
    {
        SetFrameTouches(touches.data(), int(touches.size()));
        m_Input->UpdateMouseFromTouches(0);
    }
};

TEST_F(TouchInputTest, FingerPressesDragsAndLiftsMouseButtonZero)
{
    const int mouse0 = kMouseButtonKeyBase;
    TouchFrame({Finger(100.f, 80.f, kTouchPhaseBegan)});
    EXPECT_TRUE(m_Input->GetKeyDown(mouse0));
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(100.f, 80.f));
    // The first touch moves the mouse from (0, 0), then presses: GUI y runs downwards.
    EXPECT_EQ(TakeEvents(), (std::vector<SeenEvent>{{InputEvent::kMouseMove, 0, 100.f, 400.f},
                                                    {InputEvent::kMouseDown, 0, 100.f, 400.f}}));
    m_Input->InputEndOfFrame();

    TouchFrame({Finger(110.f, 90.f, kTouchPhaseMoved)});
    EXPECT_TRUE(m_Input->GetKey(mouse0));
    EXPECT_FALSE(m_Input->GetKeyDown(mouse0));
    EXPECT_EQ(m_Input->GetMouseDelta(0), 10.f);
    EXPECT_EQ(TakeEvents(), (std::vector<SeenEvent>{{InputEvent::kMouseDrag, 0, 110.f, 390.f}}));
    m_Input->InputEndOfFrame();

    // The lifted finger is still reported in its last frame, as ended: one release, then a release
    // far away so that nothing stays under the pointer.
    TouchFrame({Finger(110.f, 90.f, kTouchPhaseEnded)});
    EXPECT_TRUE(m_Input->GetKeyUp(mouse0));
    EXPECT_FALSE(m_Input->GetKey(mouse0));
    EXPECT_EQ(TakeEvents(), (std::vector<SeenEvent>{{InputEvent::kMouseUp, 0, 110.f, 390.f},
                                                    {InputEvent::kMouseUp, 0, FLT_MAX, FLT_MAX}}));
    m_Input->InputEndOfFrame();

    // No touch at all: the mouse stays where it was and nothing is queued.
    TouchFrame({});
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(110.f, 90.f));
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TouchInputTest, TwoFingersPressTwoButtonsAndPutTheMouseBetweenThem)
{
    TouchFrame({Finger(0.f, 0.f, kTouchPhaseBegan), Finger(100.f, 200.f, kTouchPhaseBegan, 2)});
    EXPECT_TRUE(m_Input->GetKey(kMouseButtonKeyBase));
    EXPECT_TRUE(m_Input->GetKey(kMouseButtonKeyBase + 1));
    EXPECT_FALSE(m_Input->GetKey(kMouseButtonKeyBase + 2));
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(50.f, 100.f));
    InputEvent event;
    ASSERT_TRUE(GetGUIEventManager().GetNextEvent(event));
    EXPECT_EQ(event.clickCount, 2); // the greatest tap count of the active touches
    EXPECT_EQ(event.pressure, 1.f);
    GetGUIEventManager().ClearEvents();
    m_Input->InputEndOfFrame();

    // An indirect touch counts in the divisor but not in the sum, nor as a button.
    TouchFrame({Finger(100.f, 100.f, kTouchPhaseStationary),
                Finger(900.f, 900.f, kTouchPhaseMoved, 1, kTouchTypeIndirect)});
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(50.f, 50.f));
    EXPECT_TRUE(m_Input->GetKeyUp(kMouseButtonKeyBase + 1));
}

TEST_F(TouchInputTest, WithoutMouseSimulationTouchesPressNoKeys)
{
    m_Input->SetSimulateMouseWithTouches(false);
    TouchFrame({Finger(10.f, 10.f, kTouchPhaseBegan)});
    EXPECT_FALSE(m_Input->GetKey(kMouseButtonKeyBase));
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(10.f, 10.f));
}

TEST(TouchFeed, CountsActiveTouchesAndRefusesIndicesOutsideTheFrame)
{
    const Touch touches[] = {Finger(1.f, 1.f, kTouchPhaseBegan), Finger(2.f, 2.f, kTouchPhaseEnded),
                             Finger(3.f, 3.f, kTouchPhaseCanceled),
                             Finger(4.f, 4.f, kTouchPhaseMoved, 1, kTouchTypeIndirect),
                             Finger(5.f, 5.f, kTouchPhaseStationary, 1, kTouchTypeStylus)};
    SetFrameTouches(touches, 5);
    EXPECT_EQ(GetTouchCount(), 5);
    EXPECT_EQ(GetActiveTouchCount(), 2);
    Touch out{};
    EXPECT_TRUE(GetTouch(4, out));
    EXPECT_EQ(out.position.x, 5.f);
    EXPECT_FALSE(GetTouch(5, out));
    EXPECT_FALSE(GetTouch(-1, out));
    SetFrameTouches(nullptr, 0);
    EXPECT_EQ(GetTouchCount(), 0);
}

// ---- Quit flags ----

TEST_F(InputTest, QuitRequestSetsBothFlagsAndCancelClearsBoth)
{
    EXPECT_FALSE(m_Input->GetShouldQuit());
    EXPECT_FALSE(m_Input->GetShouldQuitOnPlatform());
    m_Input->RequestQuit();
    EXPECT_TRUE(m_Input->GetShouldQuit());
    EXPECT_TRUE(m_Input->GetShouldQuitOnPlatform());
    m_Input->CancelQuit();
    EXPECT_FALSE(m_Input->GetShouldQuit());
    EXPECT_FALSE(m_Input->GetShouldQuitOnPlatform());
}

// ---- GUI event queue ----

TEST(GUIEventQueue, EventsLeaveInOrderAndOwnTheirCommandNames)
{
    GUIEventManager queue;
    for (int i = 0; i < 150; ++i) // more than two blocks
    {
        InputEvent event(i % 3);
        event.button = i;
        if (i == 1)
            event.SetCommandName("Copy");
        queue.QueueEvent(event);
    }
    EXPECT_EQ(queue.GetEventCount(), 150u);
    EXPECT_EQ(queue.GetLastEventForDisplay(1)->button, 148);
    EXPECT_EQ(queue.GetLastEventForDisplay(7), nullptr);
    queue.RemoveEvent(2);

    InputEvent out;
    ASSERT_TRUE(queue.GetNextEvent(out));
    EXPECT_EQ(out.button, 0);
    EXPECT_EQ(out.commandName, nullptr);
    ASSERT_TRUE(queue.GetNextEvent(out));
    EXPECT_EQ(out.button, 1);
    ASSERT_NE(out.commandName, nullptr);
    EXPECT_STREQ(out.commandName, "Copy");
    ASSERT_TRUE(queue.GetNextEvent(out));
    EXPECT_EQ(out.button, 3);
    EXPECT_EQ(out.commandName, nullptr); // assigning an event without a name drops the old copy
    queue.ClearEvents();
    EXPECT_FALSE(queue.GetNextEvent(out));

    InputEvent fresh(4);
    EXPECT_EQ(fresh.type, InputEvent::kIgnore);
    EXPECT_EQ(fresh.displayIndex, 4);
}

// ---- Joystick names ----

double gNow = 0.0;
int gRefreshes = 0;
double Now()
{
    return gNow;
}
void PlatformNames(dynamic_array<core::string>& names)
{
    ++gRefreshes;
    names.push_back(core::string("Pad"));
}

TEST(JoystickNames, RegisteredNamesKeepTheirIndexAndThePlatformListRefreshesEverySecond)
{
    ResetJoystickNames();
    SetJoystickNameSources(&PlatformNames, &Now);
    gNow = 0.0;
    gRefreshes = 0;
    EXPECT_EQ(GetJoystickIndex(core::string("Pad A"), false), -1);
    EXPECT_EQ(gRefreshes, 1); // the first call refreshes (last refresh starts at -2)
    EXPECT_EQ(GetJoystickIndex(core::string("Pad A"), true), 0);
    EXPECT_EQ(GetJoystickIndex(core::string("Pad B"), true), 1);
    EXPECT_EQ(GetJoystickIndex(core::string("Pad A"), true), 0);
    EXPECT_TRUE(IsJoystickConnected(1));
    SetJoystickConnected(core::string("Pad B"), 0);
    EXPECT_FALSE(IsJoystickConnected(1));
    EXPECT_TRUE(IsJoystickConnected(0));

    gNow = 1.0; // not more than a second
    GetJoystickIndex(core::string("Pad A"), false);
    EXPECT_EQ(gRefreshes, 1);
    gNow = 1.01;
    GetJoystickIndex(core::string("Pad A"), false);
    EXPECT_EQ(gRefreshes, 2);
    EXPECT_EQ(GetPlatformJoystickNameList().size(), 1u); // emptied before each refill
    SetJoystickNameSources(nullptr, nullptr);
    ResetJoystickNames();
}

TEST(Cursor, DefaultCursorIsAlsoCurrentAndFlagged)
{
    SetDefaultCursor(77, Vector2f(3.f, 4.f));
    const CursorState& state = GetCursorState();
    EXPECT_EQ(state.defaultCursor.textureInstanceID, 77);
    EXPECT_EQ(state.currentCursor.textureInstanceID, 77);
    EXPECT_EQ(state.currentCursor.hotspot, Vector2f(3.f, 4.f));
    EXPECT_TRUE(state.changed);
}
} // namespace
