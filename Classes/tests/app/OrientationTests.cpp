#include <gtest/gtest.h>
#include <memory>

#include "Classes/UI/VemroViewControllerBaseiOS.h"
#include "Classes/tests/app/RunningApp.h"
#include "Classes/tests/shell/ShellFixture.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/Screen.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenManager.h"

using namespace app_test;

namespace
{
struct Orientation : ::testing::Test
{
    void SetUp() override
    {
        // Auto-rotation asked for (before anything asks the autorotating controller), every
        // orientation enabled, the device held as the interface is.
        GetScreenManager().RequestOrientation(kAutoRotation);
        GetScreenManager().SetIsOrientationEnabled(15, true);
        RunFrames(1, "1 rotate landscape-left\n");
        ASSERT_EQ(Controller().rootViewController(), Autorotating());
        ASSERT_EQ(Controller().interfaceOrientation(), kInterfaceOrientationLandscapeRight);
    }
    static host::ViewController* Autorotating() { return dynamic_cast<VemroDefaultViewController*>(Root()); }
    static host::ViewController* Root() { return Controller().rootViewController(); }
    // The shell, the view and the screen manager agree on the orientation.
    static void ExpectEverywhere(int32_t orientation, int32_t width, int32_t height)
    {
        EXPECT_EQ(Controller().interfaceOrientation(), orientation);
        EXPECT_EQ(EngineView().contentOrientation(), orientation);
        EXPECT_EQ(GetScreenManager().GetScreenOrientation(), orientation);
        EXPECT_EQ(host::Screen::Main().InterfaceOrientation(), orientation);
        EXPECT_EQ(GetScreenManager().GetWidth(), width);
        EXPECT_EQ(GetScreenManager().GetHeight(), height);
    }
};
} // namespace

TEST_F(Orientation, TheGameStartedInTheFirstOrientationItsBundleLists)
{
    // The launch found the device upright, which the bundle does not list; the screen is a 4.7-inch
    // phone at scale 2 on its side.
    ExpectEverywhere(kLandscapeLeft, 1334, 750);
}

TEST_F(Orientation, TurningTheDeviceTurnsTheViewControllersTheViewAndTheScreenManager)
{
    RunFrames(2, "1 rotate portrait\n");
    ExpectEverywhere(kPortrait, 750, 1334);
    EXPECT_EQ(EngineView().surfaceSize(), (host::Size{375, 667}));

    RunFrames(2, "1 rotate landscape-right\n");
    ExpectEverywhere(kLandscapeRight, 1334, 750);

    RunFrames(2, "1 rotate portrait-upside-down\n");
    ExpectEverywhere(kPortraitUpsideDown, 750, 1334);

    // Face up is no interface orientation: nothing turns.
    RunFrames(1, "1 rotate face-up\n");
    ExpectEverywhere(kPortraitUpsideDown, 750, 1334);
}

TEST_F(Orientation, ADeviceRotationTheControllerDoesNotSupportChangesNothing)
{
    GetScreenManager().SetIsOrientationEnabled(EnabledOrientationMask(kPortrait), false);
    RunFrames(1, "1 rotate portrait\n");
    ExpectEverywhere(kLandscapeLeft, 1334, 750);

    // Called directly, as a system might, the controller only runs the system's own handling.
    host::TransitionCoordinator coordinator(host::RotationBetweenInterfaceOrientations(3, 1));
    Root()->ViewWillTransitionToSize(host::Size{375, 667}, &coordinator);
    coordinator.Complete();
    EXPECT_EQ(Controller().interfaceOrientation(), kInterfaceOrientationLandscapeRight);
    GetScreenManager().SetIsOrientationEnabled(EnabledOrientationMask(kPortrait), true);
}

TEST_F(Orientation, AnOrientationTheGameAsksForIsTakenUpAtTheNextFrame)
{
    GetScreenManager().RequestOrientation(kLandscapeRight);
    RunFrames(1);
    EXPECT_FALSE(VemroHasOrientationRequest());
    EXPECT_NE(dynamic_cast<VemroLandscapeLeftOnlyViewController*>(Root()), nullptr)
        << "the system's name for 4";
    ExpectEverywhere(kLandscapeRight, 1334, 750);
    EXPECT_EQ(RunningApp::Application().StatusBarOrientation(), 4);

    // Turning the device does not turn a fixed controller.
    RunFrames(1, "1 rotate portrait\n");
    ExpectEverywhere(kLandscapeRight, 1334, 750);

    GetScreenManager().RequestOrientation(kPortrait);
    RunFrames(1);
    EXPECT_NE(dynamic_cast<VemroPortraitOnlyViewController*>(Root()), nullptr);
    ExpectEverywhere(kPortrait, 750, 1334);

    // Back to auto-rotation: the autorotating controller returns and the interface follows the
    // device, which is still upright.
    GetScreenManager().RequestOrientation(kAutoRotation);
    RunFrames(1);
    EXPECT_EQ(Root(), Autorotating());
    ExpectEverywhere(kPortrait, 750, 1334);
}

TEST_F(Orientation, ARequestForTheCurrentOrientationTransitionsOnlyFromTheAutorotatingController)
{
    // From the autorotating controller a request for the orientation it shows still moves to the
    // fixed controller.
    Controller().orientInterface(kInterfaceOrientationLandscapeRight);
    host::ViewController* fixed = Root();
    EXPECT_NE(dynamic_cast<VemroLandscapeRightOnlyViewController*>(fixed), nullptr);
    // From that controller the same request does nothing at all.
    Controller().orientInterface(kInterfaceOrientationLandscapeRight);
    EXPECT_EQ(Root(), fixed);
    ExpectEverywhere(kLandscapeLeft, 1334, 750);
    // The controllers are made once and kept.
    EXPECT_EQ(Controller().createRootViewControllerForOrientation(3).get(), fixed);
}

TEST_F(Orientation, TheAutorotatingControllerAllowsTheEnabledOrientations)
{
    struct Case
    {
        uint32_t enabled; // the screen manager's mask: bit o - 1
        unsigned allowed; // the controller's: bit o
    };
    const Case cases[] = {{15, 30}, {1, 2}, {4, 8}, {8, 16}, {12, 24}, {3, 6}, {0, 0}};
    VemroDefaultViewController& controller = dynamic_cast<VemroDefaultViewController&>(*Root());
    for (const Case& c : cases)
    {
        GetScreenManager().SetIsOrientationEnabled(15, false);
        GetScreenManager().SetIsOrientationEnabled(c.enabled, true);
        EXPECT_EQ(controller.SupportedInterfaceOrientations(), c.allowed) << c.enabled;
    }
    GetScreenManager().SetIsOrientationEnabled(15, true);

    RecordingAssertionHandler assertions;
    host::AssertionHandler::SetCurrent(&assertions);
    // While the request for a fixed orientation waits for the next frame, the controller may still
    // be asked; once it has been taken up, asking it is a mistake.
    GetScreenManager().RequestOrientation(kLandscapeLeft);
    EXPECT_EQ(controller.SupportedInterfaceOrientations(), 30u);
    EXPECT_TRUE(assertions.failures.empty());
    VemroOrientationRequestHandled();
    controller.SupportedInterfaceOrientations();
    host::AssertionHandler::SetCurrent(nullptr);
    GetScreenManager().RequestOrientation(kAutoRotation);
    VemroOrientationRequestHandled();
    ASSERT_EQ(assertions.failures.size(), 1u);
    EXPECT_EQ(assertions.failures[0],
              "Classes/UI/VemroViewControllerBaseiOS: VemroDefaultViewController should be "
              "used only if vemro is set to autorotate");
}

TEST_F(Orientation, TurningTheDeviceJustAfterTheGameAskedForAFixedOrientationIsSafe)
{
    // The device turns in the frame the game asks for an orientation; the next frame's orientation
    // check decides.
    GetScreenManager().RequestOrientation(kLandscapeRight);
    RunFrames(1, "1 rotate portrait\n");
    EXPECT_NE(dynamic_cast<VemroLandscapeLeftOnlyViewController*>(Root()), nullptr);
    ExpectEverywhere(kLandscapeRight, 1334, 750);
}

TEST_F(Orientation, AskingForAControllerOfNoOrientationIsAnAssertionFailure)
{
    RecordingAssertionHandler assertions;
    host::AssertionHandler::SetCurrent(&assertions);
    EXPECT_EQ(Controller().createVemroViewControllerForOrientation(5), nullptr);
    EXPECT_EQ(Controller().createRootViewControllerForOrientation(0), nullptr);
    host::AssertionHandler::SetCurrent(nullptr);
    EXPECT_EQ(assertions.failures,
              (std::vector<std::string>{
                  "Classes/UI/VemroAppController+ViewHandling: bad UIInterfaceOrientation provided",
                  "Classes/UI/VemroAppController+ViewHandling: Bad UIInterfaceOrientation provided",
                  "Classes/UI/VemroAppController+ViewHandling: bad UIInterfaceOrientation provided"}));
}

TEST_F(Orientation, ALayoutOfTheSameSizeReportsAgainWithoutAskingForNewSurfaces)
{
    GetScreenRecordIPhone().width = 1;
    EngineView().LayoutSubviews();
    EXPECT_FALSE(EngineView().needsRecreate());
    EXPECT_EQ(GetScreenManager().GetWidth(), 1334) << "reported again";

    EngineView().SetFrame(host::Rect{0, 0, 600, 375});
    EngineView().LayoutSubviews();
    EXPECT_TRUE(EngineView().needsRecreate());
    EngineView().SetFrame(host::Rect{0, 0, 667, 375});
    EngineView().LayoutSubviews();
    EngineView().didRotate();
    EXPECT_FALSE(EngineView().needsRecreate());
}
