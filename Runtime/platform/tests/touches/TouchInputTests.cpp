#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Classes/VemroAppController.h"
#include "Platform/ios/Touch.h"
#include "Platform/ios/View.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/TouchInput.h"
#include "TestSupport/LogCapture.h"

namespace
{
// The screen is 750 x 1334 pixels, the view 375 x 667 points.
constexpr float kW = 750.f;
constexpr float kH = 1334.f;

struct TouchTable : ::testing::Test
{
    void SetUp() override
    {
        GetScreenRecordIPhone() = ScreenRecordIPhone();
        VemroReportScreenSize(750, 1334, 1);
        view = std::make_shared<host::View>(host::Rect{0, 0, 375, 667});
        InitTouchInput();
    }
    void TearDown() override { ResetTouches(); }

    std::shared_ptr<host::Touch> Make(int phase, double x, double y, double time = 0.0)
    {
        auto touch = std::make_shared<host::Touch>();
        touch->view = view;
        Change(*touch, phase, x, y, time);
        touch->previousLocation = touch->location;
        return touch;
    }
    static void Change(host::Touch& touch, int phase, double x, double y, double time)
    {
        touch.phase = phase;
        touch.previousLocation = touch.location;
        touch.location = host::Point{x, y};
        touch.timestamp = time;
    }
    // One event of the changed touches; every touch the test holds is on the screen.
    void Event(const host::TouchSet& changed) { ProcessTouches(changed, down); }

    std::vector<Touch> Frame()
    {
        UpdateTouchesForFrame();
        std::vector<Touch> touches(static_cast<size_t>(GetTouchCount()));
        for (size_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(GetTouch(int(i), touches[i]));
        return touches;
    }

    std::shared_ptr<host::View> view;
    host::TouchSet down;
};
} // namespace

TEST_F(TouchTable, ATapWithinOneFrameIsBeganThenEndedWithoutMovementThenGone)
{
    auto finger = Make(host::kTouchPhaseBegan, 100, 100, 1.0);
    down = {finger};
    Event({finger});
    Change(*finger, host::kTouchPhaseEnded, 110, 120, 1.01);
    Event({finger});
    down.clear();

    const std::vector<Touch> first = Frame();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].phase, kTouchPhaseBegan);
    const std::vector<Touch> second = Frame();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].phase, kTouchPhaseEnded);
    EXPECT_EQ(second[0].fingerId, first[0].fingerId);
    EXPECT_EQ(second[0].deltaPosition, Vector2f(0.f, 0.f));
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(GetTouchSlotsUsed(), 0u);
}

TEST_F(TouchTable, AFingerWithoutEventsIsStationaryAndKeepsItsDeltaTime)
{
    auto finger = Make(host::kTouchPhaseBegan, 100, 100, 1.0);
    down = {finger};
    Event({finger});
    Frame();
    Change(*finger, host::kTouchPhaseMoved, 110, 100, 1.25);
    Event({finger});
    const std::vector<Touch> moved = Frame();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].phase, kTouchPhaseMoved);
    EXPECT_NEAR(moved[0].deltaPosition.x, 20.f, 1e-3f);
    EXPECT_FLOAT_EQ(moved[0].deltaTime, 0.25f);
    for (int frame = 0; frame < 3; ++frame)
    {
        const std::vector<Touch> resting = Frame();
        ASSERT_EQ(resting.size(), 1u);
        EXPECT_EQ(resting[0].phase, kTouchPhaseStationary);
        EXPECT_EQ(resting[0].deltaPosition, Vector2f(0.f, 0.f));
        EXPECT_FLOAT_EQ(resting[0].deltaTime, 0.25f) << "kept until the next event";
    }
}

TEST_F(TouchTable, EventsOfOneFrameAddUpAndMovingOverridesStationary)
{
    auto finger = Make(host::kTouchPhaseBegan, 100, 100, 1.0);
    down = {finger};
    Event({finger});
    Frame();

    Change(*finger, host::kTouchPhaseMoved, 110, 100, 1.1);
    Event({finger});
    Change(*finger, host::kTouchPhaseMoved, 130, 90, 1.2);
    Event({finger});
    const std::vector<Touch> twoMoves = Frame();
    ASSERT_EQ(twoMoves.size(), 1u);
    EXPECT_NEAR(twoMoves[0].deltaPosition.x, 60.f, 1e-3f);
    EXPECT_NEAR(twoMoves[0].deltaPosition.y, 20.f, 1e-3f) << "y grows upwards";
    EXPECT_NEAR(twoMoves[0].deltaTime, 0.2f, 1e-6f);

    Change(*finger, host::kTouchPhaseStationary, 130, 90, 1.3);
    Event({finger});
    Change(*finger, host::kTouchPhaseMoved, 131, 90, 1.4);
    Event({finger});
    const std::vector<Touch> stationaryThenMoved = Frame();
    ASSERT_EQ(stationaryThenMoved.size(), 1u);
    EXPECT_EQ(stationaryThenMoved[0].phase, kTouchPhaseMoved);
}

TEST_F(TouchTable, ViewPointsBecomeScreenPixelsWithTheOriginAtTheBottomLeft)
{
    struct Case
    {
        double x, y;
        Vector2f pixels;
    };
    const Case cases[] = {{0, 0, Vector2f(0.f, kH)},
                          {375, 667, Vector2f(kW, 0.f)},
                          {187.5, 333.5, Vector2f(kW / 2, kH / 2)},
                          {100, 600, Vector2f(200.f, kH - 1200.f)}};
    for (const Case& c : cases)
    {
        const Vector2f pixels = ViewPointToScreenPixels(host::Point{c.x, c.y}, *view);
        EXPECT_FLOAT_EQ(pixels.x, c.pixels.x) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(pixels.y, c.pixels.y) << c.x << "," << c.y;
    }
    auto finger = Make(host::kTouchPhaseBegan, 0, 0);
    down = {finger};
    Event({finger});
    const std::vector<Touch> touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].position, Vector2f(0.f, kH));
    EXPECT_EQ(touches[0].rawPosition, Vector2f(0.f, 0.f)) << "as the system gave it";
    EXPECT_EQ(touches[0].pressure, 1.f) << "a device without force touch";
}

TEST_F(TouchTable, The129thFingerIsRefusedAndAFreedSlotGoesToTheNextNewFinger)
{
    std::vector<std::shared_ptr<host::Touch>> fingers;
    for (int i = 0; i < 128; ++i)
        fingers.push_back(Make(host::kTouchPhaseBegan, i, i));
    down = fingers;
    Event(fingers);
    auto extra = Make(host::kTouchPhaseBegan, 300, 300);
    down.push_back(extra);
    LogCapture log;
    Event({extra});
    EXPECT_NE(log.Take().find("Out of free touches!"), std::string::npos);
    const std::vector<Touch> all = Frame();
    ASSERT_EQ(all.size(), 128u);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(all[size_t(i)].fingerId, i);

    // Finger 5 lifts; once its end has been listed, the next new finger gets its slot and id.
    Change(*fingers[5], host::kTouchPhaseEnded, 5, 5, 0);
    down.erase(down.begin() + 5);
    Event({fingers[5]});
    Frame();
    auto next = Make(host::kTouchPhaseBegan, 200, 200);
    down.push_back(next);
    Event({next});
    const std::vector<Touch> after = Frame();
    ASSERT_EQ(after.size(), 128u);
    EXPECT_EQ(after[5].fingerId, 5);
    EXPECT_EQ(after[5].phase, kTouchPhaseBegan);
    EXPECT_FLOAT_EQ(after[5].position.x, 400.f);
}

TEST_F(TouchTable, TouchesOnAnIgnoredViewNeverReachTheEngine)
{
    auto toolbar = std::make_shared<host::View>(host::Rect{0, 627, 375, 40});
    view->AddSubview(toolbar);
    SetViewTouchMode(toolbar, kViewTouchModeIgnored);
    auto onToolbar = Make(host::kTouchPhaseBegan, 10, 640);
    onToolbar->view = toolbar;
    auto onGame = Make(host::kTouchPhaseBegan, 10, 10);
    down = {onToolbar, onGame};
    Event({onToolbar, onGame});
    const std::vector<Touch> touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_FLOAT_EQ(touches[0].position.y, kH - 20.f);

    // Any other mode takes it out of the set again.
    SetViewTouchMode(toolbar, 7);
    EXPECT_FALSE(IsViewTouchIgnored(toolbar.get()));
}

TEST_F(TouchTable, ATouchTheSystemStopsReportingIsCancelled)
{
    auto kept = Make(host::kTouchPhaseBegan, 10, 10);
    auto lost = Make(host::kTouchPhaseBegan, 20, 20);
    down = {kept, lost};
    Event({kept, lost});
    Frame();
    // The next event no longer lists the lost touch among all touches.
    down = {kept};
    Change(*kept, host::kTouchPhaseMoved, 12, 10, 0);
    Event({kept});
    const std::vector<Touch> touches = Frame();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, kTouchPhaseMoved);
    EXPECT_EQ(touches[1].phase, kTouchPhaseCanceled);
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(TouchTable, AskingPastTheSnapshotAnswersFalseAndWritesNothing)
{
    auto finger = Make(host::kTouchPhaseBegan, 10, 10);
    down = {finger};
    Event({finger});
    Frame();
    Touch out{};
    out.fingerId = 99;
    EXPECT_FALSE(GetTouch(1, out));
    EXPECT_FALSE(GetTouch(-1, out));
    EXPECT_EQ(out.fingerId, 99);
    EXPECT_EQ(GetActiveTouchCount(), 1);
}

TEST_F(TouchTable, TheTouchFrameStartsAtOneAndCountsFrames)
{
    EXPECT_EQ(GetTouchFrameNumber(), 1u);
    Frame();
    Frame();
    EXPECT_EQ(GetTouchFrameNumber(), 3u);
    InitTouchInput();
    EXPECT_EQ(GetTouchFrameNumber(), 1u);
    EXPECT_FALSE(IsMousePresent());
}

TEST_F(TouchTable, OlderSystemsLeaveRadiusTypeAndPressureAsTheyWere)
{
    struct Case
    {
        const char* system;
        OSVersionState os;
        float radius, radiusVariance;
        int32_t type;
        float pressure;
    };
    // A pen touch with a radius and a force, on a screen without force touch.
    const Case cases[] = {
        {"7", {true, false, false, false}, 0.f, 0.f, kTouchTypeDirect, 1.f},
        {"8", {true, true, false, false}, 20.f, 5.f, kTouchTypeDirect, 1.f},
        {"9", {true, true, true, false}, 20.f, 5.f, kTouchTypeStylus, 0.5f},
    };
    const OSVersionState saved = GetOSVersionState();
    for (const Case& c : cases)
    {
        GetOSVersionState() = c.os;
        auto finger = Make(host::kTouchPhaseBegan, 10, 10);
        finger->type = host::kTouchTypeStylus;
        finger->majorRadius = 20.0;
        finger->majorRadiusTolerance = 5.0;
        finger->force = 0.5;
        finger->maximumPossibleForce = 4.0;
        down = {finger};
        Event({finger});
        const std::vector<Touch> touches = Frame();
        ASSERT_EQ(touches.size(), 1u) << c.system;
        EXPECT_EQ(touches[0].radius, c.radius) << c.system;
        EXPECT_EQ(touches[0].radiusVariance, c.radiusVariance) << c.system;
        EXPECT_EQ(touches[0].type, c.type) << c.system;
        EXPECT_EQ(touches[0].pressure, c.pressure) << c.system;
        Change(*finger, host::kTouchPhaseCancelled, 10, 10, 0.0);
        Event({finger});
        down.clear();
        ResetTouches();
    }
    GetOSVersionState() = saved;
}
