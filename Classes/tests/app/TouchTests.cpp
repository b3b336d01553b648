#include <gtest/gtest.h>
#include <string>

#include "Classes/UI/Keyboard.h"
#include "Classes/Vemro/DisplayManager.h"
#include "Classes/tests/app/RunningApp.h"
#include "Platform/ios/Screen.h"
#include "Platform/ios/Touch.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/TouchInput.h"
#include "TestSupport/LogCapture.h"

using namespace app_test;

namespace
{
struct Touches : ::testing::Test
{
    void SetUp() override
    {
        // One frame first: whatever an earlier test left to settle (a new surface after a rotation)
        // runs its passes before the counting starts.
        RunFrames(1);
        Passes().clear();
    }
    void TearDown() override
    {
        host::TouchScreen::Main().Reset();
        // Two frames let whatever is left end and leave the table.
        RunFrames(2);
    }
};
} // namespace

TEST_F(Touches, AFingerThatBeginsAndEndsInOneFrameIsBeganThenEndedThenGone)
{
    RunFrames(4, "2 touch began 0 100 100\n"
                 "2 touch ended 0 100 100\n");
    // Frame 1 has no touch; frame 2 lists it as began, frame 3 as ended without movement, frame 4
    // has none.
    ASSERT_EQ(Passes().size(), 4u);
    EXPECT_TRUE(Passes()[0].touches.empty());
    ASSERT_EQ(Passes()[1].touches.size(), 1u);
    EXPECT_EQ(Passes()[1].touches[0].phase, kTouchPhaseBegan);
    ASSERT_EQ(Passes()[2].touches.size(), 1u);
    EXPECT_EQ(Passes()[2].touches[0].phase, kTouchPhaseEnded);
    EXPECT_EQ(Passes()[2].touches[0].deltaPosition, Vector2f(0.f, 0.f));
    EXPECT_TRUE(Passes()[3].touches.empty());
}

TEST_F(Touches, TheViewsTopLeftIsTheScreensTopAndADragMovesUp)
{
    const int32_t height = GetScreenManager().GetHeight();
    const int32_t width = GetScreenManager().GetWidth();
    ASSERT_GT(height, 0);
    const host::Size view = EngineView().Bounds().GetSize();
    const std::string right = std::to_string(view.width);
    const std::string bottom = std::to_string(view.height);
    RunFrames(3, "1 touch began 0 0 0\n"
                 "2 touch moved 0 " +
                     right + " " + bottom +
                     "\n"
                     "3 touch ended 0 " +
                     right + " " + bottom + "\n");
    ASSERT_EQ(Passes().size(), 3u);
    ASSERT_EQ(Passes()[0].touches.size(), 1u);
    EXPECT_EQ(Passes()[0].touches[0].position, Vector2f(0.f, float(height)));
    ASSERT_EQ(Passes()[1].touches.size(), 1u);
    EXPECT_EQ(Passes()[1].touches[0].position, Vector2f(float(width), 0.f));
    EXPECT_EQ(Passes()[1].touches[0].deltaPosition, Vector2f(float(width), -float(height)));
}

// A second screen's window is made key when its display is shown; the fingers are still on the
// phone's screen, and the engine view hears them.
TEST_F(Touches, FingersReachTheEngineWhileAnotherScreensWindowIsKey)
{
    host::Screen& tv = host::Screen::Connect(960, 540, 2);
    int32_t width = 0;
    int32_t height = 0;
    GetDisplayRenderingSize(tv, width, height);
    const host::Window* tvWindow = DisplayManager::Instance().display(&tv)->window();
    ASSERT_NE(tvWindow, nullptr);
    EXPECT_TRUE(tvWindow->IsKeyWindow());
    RunFrames(2, "1 touch began 0 100 100\n"
                 "2 touch ended 0 100 100\n");
    host::Screen::Disconnect(tv);
    if (host::Window* window = DisplayManager::Instance().mainDisplay()->window())
        window->MakeKeyAndVisible();
    ASSERT_EQ(Passes().size(), 2u);
    ASSERT_EQ(Passes()[0].touches.size(), 1u);
    EXPECT_EQ(Passes()[0].touches[0].phase, kTouchPhaseBegan);
    ASSERT_EQ(Passes()[1].touches.size(), 1u);
    EXPECT_EQ(Passes()[1].touches[0].phase, kTouchPhaseEnded);
}

TEST_F(Touches, The129thFingerIsOutOfFreeTouchesAndSkipped)
{
    host::TouchScreen& screen = host::TouchScreen::Main();
    LogCapture log;
    for (int finger = 0; finger < 129; ++finger)
        ASSERT_TRUE(screen.Began(finger, host::Point{1.0 + finger, 50.0}));
    EXPECT_NE(log.Take().find("Out of free touches!"), std::string::npos);
    RunFrames(1);
    ASSERT_EQ(Passes().size(), 1u);
    EXPECT_EQ(Passes()[0].touches.size(), 128u);
    EXPECT_EQ(Passes()[0].touches.back().fingerId, 127);
    for (int finger = 0; finger < 129; ++finger)
        screen.Cancelled(finger);
}

TEST_F(Touches, TouchesOnTheKeyboardsToolbarNeverReachTheEngine)
{
    OpenKeyboardWithParams(0, 0, false, false, 0, "", "");
    ShowKeyboard();
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    ASSERT_FALSE(keyboard.editView()->IsHidden());
    // The toolbar sits just above the keyboard; its right end is free of the text field.
    const host::Rect bar = keyboard.fieldToolbar()->Frame();
    const double x = bar.x + bar.width - 5.0;
    const double y = bar.y + bar.height / 2.0;
    RunFrames(2, "1 touch began 0 " + std::to_string(x) + " " + std::to_string(y) +
                     "\n"
                     "1 touch began 1 5 5\n"
                     "2 touch ended 0 " +
                     std::to_string(x) + " " + std::to_string(y) +
                     "\n"
                     "2 touch ended 1 5 5\n");
    HideKeyboard();
    ASSERT_EQ(Passes().size(), 2u);
    ASSERT_EQ(Passes()[0].touches.size(), 1u) << "only the finger on the game";
    EXPECT_LT(Passes()[0].touches[0].rawPosition.x, 6.f);
}

TEST_F(Touches, ARedirectedViewsTouchesAreReadInTheEngineView)
{
    // A small view laid over the game, away from the engine view's corner, so its own points and
    // the engine view's differ.
    auto overlay = std::make_shared<host::View>(host::Rect{100, 120, 40, 30});
    EngineView().AddSubview(overlay);
    const std::string tap = "1 touch began 0 110 130\n"
                            "2 touch ended 0 110 130\n";

    RunFrames(2, tap);
    ASSERT_FALSE(Passes().empty());
    ASSERT_EQ(Passes()[0].touches.size(), 1u);
    const Vector2f inOverlay = Passes()[0].touches[0].position;
    EXPECT_EQ(inOverlay, ViewPointToScreenPixels(host::Point{10, 10}, *overlay));

    Passes().clear();
    SetViewTouchMode(overlay, kViewTouchModeRedirected);
    RunFrames(2, tap);
    SetViewTouchMode(overlay, -1);
    overlay->RemoveFromSuperview();
    ASSERT_FALSE(Passes().empty());
    ASSERT_EQ(Passes()[0].touches.size(), 1u);
    EXPECT_EQ(Passes()[0].touches[0].position, ViewPointToScreenPixels(host::Point{110, 130}, EngineView()));
    EXPECT_NE(Passes()[0].touches[0].position, inOverlay);
}
