#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ios/Device.h"
#include "Platform/ios/Screen.h"
#include "Platform/ios/Touch.h"
#include "Platform/ios/View.h"
#include "Platform/ios/ViewController.h"

using namespace host;

namespace
{
// A view that keeps what reaches it.
class RecordingView : public View
{
public:
    using View::View;
    void TouchesBegan(const TouchSet& touches, const TouchEvent& event) override
    {
        Record("began", touches, event);
    }
    void TouchesMoved(const TouchSet& touches, const TouchEvent& event) override
    {
        Record("moved", touches, event);
    }
    void TouchesEnded(const TouchSet& touches, const TouchEvent& event) override
    {
        Record("ended", touches, event);
    }
    void TouchesCancelled(const TouchSet& touches, const TouchEvent& event) override
    {
        Record("cancelled", touches, event);
    }

    struct Seen
    {
        std::string what;
        const View* touchView;
        Point location; // in this view
        size_t allTouches;
    };
    std::vector<Seen> seen;

private:
    void Record(const char* what, const TouchSet& touches, const TouchEvent& event)
    {
        for (const std::shared_ptr<Touch>& touch : touches)
            seen.push_back(
                Seen{what, touch->view.get(), touch->LocationInView(this), event.allTouches.size()});
    }
};

struct TouchScreenTest : ::testing::Test
{
    void SetUp() override
    {
        window = std::make_shared<Window>(Rect{0, 0, 375, 667});
        window->MakeKeyAndVisible();
        content = std::make_shared<RecordingView>(Rect{0, 0, 375, 667});
        window->AddSubview(content);
        // A control in the lower part that handles no touches itself.
        control = std::make_shared<View>(Rect{20, 500, 100, 40});
        content->AddSubview(control);
    }
    void TearDown() override { TouchScreen::Main().Reset(); }

    std::shared_ptr<Window> window;
    std::shared_ptr<RecordingView> content;
    std::shared_ptr<View> control;
};
} // namespace

// Fingers are on the main screen: they land in the key window only when it shows there, otherwise
// in the frontmost visible window of the main screen.
TEST_F(TouchScreenTest, FingersLandInTheMainScreensWindowWhicheverWindowIsKey)
{
    Screen& tv = Screen::Connect(960, 540, 2);
    auto tvWindow = std::make_shared<Window>(Rect{0, 0, 960, 540});
    tvWindow->SetScreen(&tv);
    auto tvContent = std::make_shared<RecordingView>(Rect{0, 0, 960, 540});
    tvWindow->AddSubview(tvContent);
    // Shown after the main window and key, as a display shown on a second screen is.
    tvWindow->MakeKeyAndVisible();
    auto hidden = std::make_shared<Window>(Rect{0, 0, 375, 667});
    auto hiddenContent = std::make_shared<RecordingView>(Rect{0, 0, 375, 667});
    hidden->AddSubview(hiddenContent);
    hidden->SetHidden(true);

    EXPECT_EQ(Window::TouchWindow(Screen::Main()), window.get());
    EXPECT_EQ(Window::TouchWindow(tv), tvWindow.get());
    TouchScreen& screen = TouchScreen::Main();
    ASSERT_TRUE(screen.Began(1, Point{30, 40}));
    ASSERT_TRUE(screen.Ended(1, Point{30, 40}));
    ASSERT_EQ(content->seen.size(), 2u);
    EXPECT_EQ(content->seen[0].what, "began");
    EXPECT_TRUE(tvContent->seen.empty());
    EXPECT_TRUE(hiddenContent->seen.empty());

    // A window that shows on no screen takes none; with none left on the main screen a finger finds
    // nothing.
    window->SetScreen(nullptr);
    EXPECT_FALSE(screen.Began(2, Point{30, 40}));
    hidden->SetHidden(false);
    EXPECT_EQ(Window::TouchWindow(Screen::Main()), hidden.get());
    window->SetScreen(&Screen::Main());
    tvWindow->SetScreen(nullptr);
    Screen::Disconnect(tv);
}

TEST_F(TouchScreenTest, AFingerReachesTheViewItCameDownOnForItsWholeLife)
{
    TouchScreen& screen = TouchScreen::Main();
    ASSERT_TRUE(screen.Began(1, Point{30, 510}));
    ASSERT_TRUE(screen.Moved(1, Point{200, 100}));
    ASSERT_TRUE(screen.Ended(1, Point{210, 90}));
    EXPECT_EQ(screen.FingersDown(), 0u);

    // The control passes its touches on; the touch still names the control as its view.
    ASSERT_EQ(content->seen.size(), 3u);
    EXPECT_EQ(content->seen[0].what, "began");
    EXPECT_EQ(content->seen[0].touchView, control.get());
    EXPECT_EQ(content->seen[0].location, (Point{30, 510}));
    EXPECT_EQ(content->seen[1].what, "moved");
    EXPECT_EQ(content->seen[1].touchView, control.get());
    EXPECT_EQ(content->seen[2].what, "ended");
    EXPECT_EQ(content->seen[2].location, (Point{210, 90}));
}

TEST_F(TouchScreenTest, EveryEventListsEveryFingerOnTheScreenAndIgnoresWhatCannotBe)
{
    TouchScreen& screen = TouchScreen::Main();
    ASSERT_TRUE(screen.Began(1, Point{10, 10}));
    ASSERT_TRUE(screen.Began(2, Point{20, 20}));
    EXPECT_FALSE(screen.Began(2, Point{30, 30})) << "a finger already down";
    EXPECT_FALSE(screen.Moved(3, Point{30, 30})) << "a finger that is not down";
    EXPECT_FALSE(screen.Began(4, Point{500, 10})) << "off the window";
    ASSERT_TRUE(screen.Cancelled(1));
    ASSERT_TRUE(screen.Ended(2, Point{20, 20}));

    ASSERT_EQ(content->seen.size(), 4u);
    EXPECT_EQ(content->seen[0].allTouches, 1u);
    EXPECT_EQ(content->seen[1].allTouches, 2u);
    EXPECT_EQ(content->seen[2].what, "cancelled");
    EXPECT_EQ(content->seen[2].allTouches, 2u) << "the ending touch is still on the screen in its event";
    EXPECT_EQ(content->seen[3].allTouches, 1u);
}

TEST_F(TouchScreenTest, HiddenAndNonInteractiveViewsLetTouchesThrough)
{
    control->SetHidden(true);
    ASSERT_TRUE(TouchScreen::Main().Began(1, Point{30, 510}));
    control->SetHidden(false);
    control->SetUserInteractionEnabled(false);
    ASSERT_TRUE(TouchScreen::Main().Began(2, Point{30, 510}));
    ASSERT_EQ(content->seen.size(), 2u);
    EXPECT_EQ(content->seen[0].touchView, content.get());
    EXPECT_EQ(content->seen[1].touchView, content.get());
}

namespace
{
// Records the rotation calls the system makes.
class RotatingController : public ViewController
{
public:
    unsigned supported = kAllOrientationsMask;
    bool autorotates = true;
    std::vector<std::string> calls;
    Size transitionSize;
    AffineTransform target;
    Rect boundsWhenAsked;

    bool ShouldAutorotate() const override { return autorotates; }
    unsigned SupportedInterfaceOrientations() const override { return supported; }
    void ViewWillTransitionToSize(const Size& size, TransitionCoordinator* coordinator) override
    {
        calls.push_back("transition");
        transitionSize = size;
        target = coordinator->TargetTransform();
        boundsWhenAsked = Screen::Main().Bounds();
        coordinator->AnimateAlongsideTransition(
            nullptr, [this]
            { calls.push_back("completed at " + std::to_string(int(Screen::Main().Bounds().width))); });
    }
    void WillRotateToInterfaceOrientation(int orientation, double) override
    {
        calls.push_back("will " + std::to_string(orientation));
    }
    void DidRotateFromInterfaceOrientation(int from) override
    {
        calls.push_back("did " + std::to_string(from));
    }
};

class LayoutCountingView : public View
{
public:
    using View::View;
    void LayoutSubviews() override { sizes.push_back(Bounds().GetSize()); }
    std::vector<Size> sizes;
};

struct Rotation : ::testing::Test
{
    void SetUp() override
    {
        Screen::Main().SetInterfaceOrientation(1);
        Device::Current().Reset();
        Device::Current().BeginGeneratingDeviceOrientationNotifications();
        window = std::make_shared<Window>(Screen::Main().Bounds());
        window->MakeKeyAndVisible();
        controller = std::make_shared<RotatingController>();
        view = std::make_shared<LayoutCountingView>();
        controller->SetView(view);
        window->SetRootViewController(controller);
        view->sizes.clear();
    }
    void TearDown() override
    {
        window.reset();
        Screen::Main().SetInterfaceOrientation(1);
        Device::Current().Reset();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<RotatingController> controller;
    std::shared_ptr<LayoutCountingView> view;
};

double AngleDegrees(const AffineTransform& t)
{
    return std::round(std::atan2(t.b, t.a) * 180.0 / M_PI);
}
} // namespace

TEST(InterfaceRotation, TheTargetTransformTurnsTheOldInterfaceIntoTheNew)
{
    struct Case
    {
        int from;
        int to;
        double degrees;
    };
    const Case cases[] = {{1, 3, 90},  {3, 1, -90}, {1, 4, -90}, {4, 1, 90}, {1, 2, 180},
                          {3, 4, 180}, {2, 3, -90}, {4, 2, -90}, {2, 4, 90}, {3, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(std::abs(AngleDegrees(RotationBetweenInterfaceOrientations(c.from, c.to))),
                  std::abs(c.degrees))
            << c.from << " -> " << c.to;
    // The sign matters for the quarter turns.
    EXPECT_EQ(AngleDegrees(RotationBetweenInterfaceOrientations(1, 3)), 90.0);
    EXPECT_EQ(AngleDegrees(RotationBetweenInterfaceOrientations(1, 4)), -90.0);
}

TEST_F(Rotation, TurningTheDeviceTurnsTheInterfaceAndLaysTheWindowOutInItsNewShape)
{
    Device::Current().SetOrientation(kDeviceOrientationLandscapeLeft);
    ASSERT_TRUE(RotateInterfaceToDeviceOrientation());

    EXPECT_EQ(Screen::Main().InterfaceOrientation(), 3);
    EXPECT_EQ(Screen::Main().Bounds(), (Rect{0, 0, 667, 375}));
    EXPECT_EQ(window->Frame(), (Rect{0, 0, 667, 375}));
    // The controller hears of it while the interface is still upright; the completion runs after the
    // new layout.
    EXPECT_EQ(controller->calls, (std::vector<std::string>{"transition", "completed at 667"}));
    EXPECT_EQ(controller->transitionSize, (Size{667, 375}));
    EXPECT_EQ(controller->boundsWhenAsked, (Rect{0, 0, 375, 667}));
    EXPECT_EQ(AngleDegrees(controller->target), 90.0);
    EXPECT_EQ(view->sizes, (std::vector<Size>{Size{667, 375}}));
}

TEST_F(Rotation, TheInterfaceStaysWhereTheControllerOrTheDeviceDoNotAllowATurn)
{
    struct Case
    {
        const char* what;
        int deviceOrientation;
        unsigned supported;
        bool autorotates;
    };
    const Case cases[] = {
        {"unsupported by the controller", kDeviceOrientationPortraitUpsideDown,
         OrientationMask(1) | OrientationMask(3), true},
        {"controller does not autorotate", kDeviceOrientationLandscapeLeft, kAllOrientationsMask, false},
        {"face up is no interface orientation", kDeviceOrientationFaceUp, kAllOrientationsMask, true},
        {"already there", kDeviceOrientationPortrait, kAllOrientationsMask, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        controller->supported = c.supported;
        controller->autorotates = c.autorotates;
        controller->calls.clear();
        Device::Current().SetOrientation(c.deviceOrientation);
        EXPECT_FALSE(RotateInterfaceToDeviceOrientation());
        EXPECT_EQ(Screen::Main().InterfaceOrientation(), 1);
        EXPECT_TRUE(controller->calls.empty());
    }
}

TEST_F(Rotation, BeforeSystemVersionEightTheControllerHearsWillAndDidRotate)
{
    Device::Current().SetSystemVersion("7.1");
    Device::Current().SetOrientation(kDeviceOrientationLandscapeRight);
    ASSERT_TRUE(RotateInterfaceToDeviceOrientation());
    EXPECT_EQ(controller->calls, (std::vector<std::string>{"will 4", "did 1"}));
    EXPECT_EQ(Screen::Main().InterfaceOrientation(), 4);
}

TEST_F(Rotation, ARootControllerThatCannotShowTheInterfaceTurnsIt)
{
    auto landscape = std::make_shared<RotatingController>();
    landscape->supported = OrientationMask(4);
    window->SetRootViewController(landscape);
    EXPECT_EQ(Screen::Main().InterfaceOrientation(), 4);
    EXPECT_EQ(landscape->GetView()->Frame(), (Rect{0, 0, 667, 375}));
    EXPECT_TRUE(landscape->calls.empty()) << "the controller is not told";

    // The device's own orientation is preferred when the controller allows it.
    Device::Current().SetOrientation(kDeviceOrientationPortraitUpsideDown);
    auto upright = std::make_shared<RotatingController>();
    upright->supported = OrientationMask(1) | OrientationMask(2);
    window->SetRootViewController(upright);
    EXPECT_EQ(Screen::Main().InterfaceOrientation(), 2);
}
