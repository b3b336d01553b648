#include <gtest/gtest.h>
#include <string>

#include "Classes/Vemro/DeviceQueries.h"
#include "Platform/ios/Application.h"
#include "Platform/morlat/InternalCall.h"
#include "Runtime/platform/PlatformInternalCalls.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/ScreenOrientation.h"

namespace
{
template <class F>
F Resolve(const char* name)
{
    return reinterpret_cast<F>(const_cast<void*>(morlat::ResolveInternalCall(name)));
}

struct Screen : ::testing::Test
{
    void SetUp() override
    {
        GetScreenRecordIPhone() = ScreenRecordIPhone();
        InitScreenManager();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        GetScreenRecordIPhone() = ScreenRecordIPhone();
    }
    static ScreenRecordIPhone& Record() { return GetScreenRecordIPhone(); }
};
} // namespace

TEST(OrientationNumbers, TheTwoNamesOfEachNumberAndTheTwoMasks)
{
    struct Case
    {
        int32_t engine;
        int32_t system;
        uint32_t controllerMask; // bit o
        uint32_t enabledMask;    // bit o - 1
    };
    // The engine's landscape left is the system's landscape right: both are 3, home button right.
    const Case cases[] = {
        {kPortrait, kInterfaceOrientationPortrait, 2, 1},
        {kPortraitUpsideDown, kInterfaceOrientationPortraitUpsideDown, 4, 2},
        {kLandscapeLeft, kInterfaceOrientationLandscapeRight, 8, 4},
        {kLandscapeRight, kInterfaceOrientationLandscapeLeft, 16, 8},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.engine, c.system);
        EXPECT_EQ(InterfaceOrientationMask(c.system), c.controllerMask) << c.engine;
        EXPECT_EQ(EnabledOrientationMask(c.engine), c.enabledMask) << c.engine;
        // Each mask leads back to its number.
        EXPECT_EQ(__builtin_ctz(c.controllerMask), c.system);
        EXPECT_EQ(__builtin_ctz(c.enabledMask) + 1, c.engine);
    }
    for (int64_t above : {5, 6, 100})
        EXPECT_EQ(ClampOrientation(above), kPortrait);
    EXPECT_EQ(ClampOrientation(0), kOrientationUnknown);
}

TEST_F(Screen, AReportedSizeCorrectsAnOrientationThatDoesNotFitItsShape)
{
    struct Case
    {
        int32_t width, height, orientation;
        int32_t answered;
    };
    const Case cases[] = {
        {1136, 640, 1, 3}, {1136, 640, 2, 4}, {640, 1136, 3, 2}, {640, 1136, 4, 1},
        {1136, 640, 3, 3}, {640, 1136, 1, 1}, {800, 800, 1, 1},  {800, 800, 4, 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(VemroReportScreenSize(c.width, c.height, c.orientation), c.answered)
            << c.width << "x" << c.height << " " << c.orientation;
        EXPECT_EQ(Record().orientation, c.answered);
        EXPECT_EQ(GetScreenManager().GetScreenOrientation(), c.answered);
        EXPECT_EQ(GetScreenManager().GetWidth(), c.width);
        EXPECT_EQ(GetScreenManager().GetHeight(), c.height);
    }
}

TEST_F(Screen, AnUnknownOrientationOnlyStoresTheReport)
{
    VemroReportScreenSize(1334, 750, 3);
    EXPECT_EQ(VemroReportScreenSize(640, 1136, 0), 0);
    EXPECT_EQ(Record().reportedWidth, 640);
    EXPECT_EQ(Record().reportedHeight, 1136);
    EXPECT_EQ(GetScreenManager().GetWidth(), 1334) << "the rendering size stays";
}

TEST_F(Screen, ARequestedResolutionTurnsWithTheOrientationAndBecomesTheRenderingSize)
{
    VemroReportScreenSize(750, 1334, kPortrait);
    GetScreenManager().RequestResolution(640, 1136, 1, 60);
    EXPECT_EQ(Record().requestedWidth, 640);
    EXPECT_EQ(VemroReportScreenSize(1334, 750, kLandscapeLeft), kLandscapeLeft);
    EXPECT_EQ(Record().requestedWidth, 1136);
    EXPECT_EQ(Record().requestedHeight, 640);
    EXPECT_EQ(GetScreenManager().GetWidth(), 1136);
    EXPECT_EQ(GetScreenManager().GetHeight(), 640);
    int32_t width = 0;
    int32_t height = 0;
    VemroGetRenderingResolution(&width, &height);
    EXPECT_EQ(width, 1136);
    EXPECT_EQ(height, 640);

    // A request made while a portrait orientation is pending is fitted to that.
    GetScreenManager().RequestOrientation(kPortrait);
    GetScreenManager().RequestResolution(1136, 640, -1, -1);
    EXPECT_EQ(Record().requestedWidth, 640);
    EXPECT_EQ(Record().requestedHeight, 1136);
}

TEST_F(Screen, PendingResolutionRequestsAreAppliedOnceFromTheCurrentValues)
{
    VemroReportScreenSize(1334, 750, kLandscapeLeft);
    ScreenManager& screen = GetScreenManager();
    EXPECT_FALSE(screen.ApplyRequestedResolution()) << "nothing requested";
    screen.RequestResolution(-1, -1, -1, 30);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_FALSE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 60);
    EXPECT_EQ(screen.GetCurrentResolution().width, 1334);
}

TEST_F(Screen, OrientationRequestsWaitForTheShellAndOnlyAutoRotationSetsItsFlag)
{
    ScreenManager& screen = GetScreenManager();
    VemroReportScreenSize(750, 1334, kPortrait);
    EXPECT_FALSE(VemroHasOrientationRequest());
    EXPECT_EQ(VemroRequestedOrientation(), kPortrait) << "the current one while none is pending";

    struct Case
    {
        int32_t request;
        bool autoRotation;
    };
    for (const Case& c : {Case{kAutoRotation, true}, Case{kLandscapeRight, false}, Case{kAutoRotation, true},
                          Case{kPortraitUpsideDown, false}})
    {
        screen.RequestOrientation(c.request);
        EXPECT_TRUE(VemroHasOrientationRequest());
        EXPECT_EQ(VemroRequestedOrientation(), c.request);
        EXPECT_EQ(VemroIsAutoRotation(), c.autoRotation) << c.request;
    }
    VemroOrientationRequestHandled();
    EXPECT_FALSE(VemroHasOrientationRequest());
    EXPECT_EQ(VemroRequestedOrientation(), kPortrait);
    EXPECT_FALSE(VemroIsAutoRotation()) << "the last request decides";
}

TEST_F(Screen, SettingTheOrientationDirectlyOnlyWarns)
{
    testing::internal::CaptureStdout();
    VemroReportScreenSize(750, 1334, kPortrait);
    GetScreenManager().SetScreenOrientation(kLandscapeLeft);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n"), std::string::npos) << out;
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kPortrait);
}

TEST_F(Screen, TheSleepTimeoutIsTheSystemsIdleTimer)
{
    host::Application application;
    ScreenManager& screen = GetScreenManager();
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    screen.SetSleepTimeout(-1);
    EXPECT_TRUE(application.IsIdleTimerDisabled());
    EXPECT_FALSE(GetIdleTimerEnabled());
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    screen.SetSleepTimeout(0);
    EXPECT_FALSE(application.IsIdleTimerDisabled());
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
}

TEST_F(Screen, AutoRotationSwitchesAndTheDefaultOrientationComeFromTheSettings)
{
    // Portrait, upside down, landscape right, landscape left, as the settings list them.
    const bool onlyLandscapes[4] = {false, false, true, true};
    ApplyScreenStartupSettings(onlyLandscapes, 2);
    EXPECT_EQ(GetScreenManager().GetEnabledOrientations(), 4u | 8u);
    EXPECT_FALSE(VemroIsOrientationEnabled(kPortrait));
    EXPECT_TRUE(VemroIsOrientationEnabled(kLandscapeLeft));
    EXPECT_TRUE(VemroIsOrientationEnabled(kLandscapeRight));
    EXPECT_FALSE(VemroIsOrientationEnabled(5));

    struct Case
    {
        int32_t setting;
        int32_t request; // 0: none
    };
    const Case cases[] = {{0, kPortrait},
                          {1, kPortraitUpsideDown},
                          {2, kLandscapeRight},
                          {3, kLandscapeLeft},
                          {4, kAutoRotation},
                          {5, 0},
                          {-1, 0}};
    const bool all[4] = {true, true, true, true};
    for (const Case& c : cases)
    {
        VemroOrientationRequestHandled();
        ApplyScreenStartupSettings(all, c.setting);
        EXPECT_EQ(VemroHasOrientationRequest(), c.request != 0) << c.setting;
        if (c.request != 0)
        {
            EXPECT_EQ(VemroRequestedOrientation(), c.request) << c.setting;
        }
    }
    EXPECT_EQ(GetScreenManager().GetEnabledOrientations(), 15u);
}

TEST_F(Screen, TheCursorIsShownOnlyWhileInsideAndNotLocked)
{
    ScreenManager& screen = GetScreenManager();
    screen.SetCursorInsideScreen(true);
    EXPECT_TRUE(screen.GetCursorInsideScreen());
    screen.SetAllowCursor(false);
    EXPECT_FALSE(screen.GetAllowCursor());
    EXPECT_EQ(screen.GetLockCursor(), 0);
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_FALSE(screen.IsStereoscopic());
    EXPECT_FALSE(screen.GetFullScreen());
}

TEST_F(Screen, TheScriptsReachTheScreenByTheCallsNames)
{
    RegisterPlatformInternalCalls();
    VemroReportScreenSize(1334, 750, kLandscapeLeft);
    using IntGetter = int32_t (*)();
    using IntSetter = void (*)(int32_t);
    using BoolSetter = void (*)(bool);
    const auto width = Resolve<IntGetter>("VemroEngine.Screen::get_width");
    const auto orientation = Resolve<IntGetter>("VemroEngine.Screen::get_orientation()");
    const auto request = Resolve<IntSetter>("VemroEngine.Screen::set_orientation");
    const auto portrait = Resolve<BoolSetter>("VemroEngine.Screen::set_autorotateToPortrait");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(orientation, nullptr);
    ASSERT_NE(request, nullptr);
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(width(), 1334);
    EXPECT_EQ(orientation(), kLandscapeLeft);
    request(kAutoRotation);
    EXPECT_TRUE(VemroIsAutoRotation());
    portrait(true);
    EXPECT_EQ(GetScreenManager().GetEnabledOrientations() & 1u, 1u);

    for (const char* name :
         {"VemroEngine.Screen::get_height", "VemroEngine.Screen::get_dpi",
          "VemroEngine.Screen::set_autorotateToPortraitUpsideDown",
          "VemroEngine.Screen::set_autorotateToLandscapeLeft",
          "VemroEngine.Screen::set_autorotateToLandscapeRight", "VemroEngine.Screen::set_sleepTimeout",
          "VemroEngine.Cursor::set_visible", "VemroEngine.Cursor::get_lockState",
          "VemroEngine.Cursor::set_lockState", "VemroEngine.Input::get_touchCount",
          "VemroEngine.Input::INTERNAL_CALL_GetTouch", "VemroEngine.Input::get_mousePresent",
          "VemroEngine.Input::get_deviceOrientation", "VemroEngine.Application::get_internetReachability",
          "VemroEngine.Application::get_systemLanguage", "VemroEngine.Handheld::Vibrate"})
        EXPECT_NE(morlat::ResolveInternalCall(name), nullptr) << name;
}

TEST_F(Screen, ARequestIsRecordedInTheShapeOfTheOrientationItIsMadeIn)
{
    struct Case
    {
        int32_t orientation;
        int32_t width, height;
        int32_t recordedWidth, recordedHeight;
    };
    const Case cases[] = {
        {kPortrait, 1024, 768, 768, 1024},
        {kPortraitUpsideDown, 1024, 768, 768, 1024},
        {kLandscapeLeft, 768, 1024, 1024, 768},
        {kLandscapeRight, 1024, 768, 1024, 768},
        // Only a size with both sides set is turned.
        {kPortrait, 1024, -1, 1024, -1},
    };
    for (const Case& c : cases)
    {
        Record().orientation = c.orientation;
        GetScreenManager().RequestResolution(c.width, c.height, -1, -1);
        EXPECT_EQ(Record().requestedWidth, c.recordedWidth) << c.orientation << " " << c.width;
        EXPECT_EQ(Record().requestedHeight, c.recordedHeight) << c.orientation << " " << c.width;
    }
}

namespace
{
// The base manager's answers, with a fixed size and the last immediate change recorded.
struct RecordingScreen : ScreenManager
{
    int32_t GetWidth() const noexcept override { return 320; }
    int32_t GetHeight() const noexcept override { return 200; }
    Resolution GetCurrentResolutionAndRate() const noexcept override { return Resolution{320, 200, 75}; }
    bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullScreen,
                                int32_t refreshRate) noexcept override
    {
        applied = Resolution{width, height, refreshRate};
        appliedFullScreen = fullScreen;
        ++calls;
        return false;
    }
    Resolution applied;
    int32_t appliedFullScreen = -2;
    int calls = 0;
};
} // namespace

TEST(ScreenRequests, AMissingPartOfAResolutionRequestIsTakenFromTheCurrentScreen)
{
    RecordingScreen screen;
    EXPECT_FALSE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.calls, 0);
    screen.RequestResolution(800, -1, -1, -1);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.calls, 1);
    EXPECT_EQ(screen.applied.width, 800);
    EXPECT_EQ(screen.applied.height, 200);
    EXPECT_EQ(screen.applied.refreshRate, 75);
    EXPECT_EQ(screen.appliedFullScreen, 0);
    EXPECT_FALSE(screen.ApplyRequestedResolution()) << "the request is forgotten once applied";
    EXPECT_EQ(screen.calls, 1);
}

TEST(ScreenRequests, EachAutoRotationSwitchChangesOnlyItsOwnBit)
{
    RegisterPlatformInternalCalls();
    InitScreenManager();
    using BoolSetter = void (*)(bool);
    const struct
    {
        const char* name;
        uint32_t bit;
    } cases[] = {{"VemroEngine.Screen::set_autorotateToPortrait", 1},
                 {"VemroEngine.Screen::set_autorotateToPortraitUpsideDown", 2},
                 {"VemroEngine.Screen::set_autorotateToLandscapeLeft", 4},
                 {"VemroEngine.Screen::set_autorotateToLandscapeRight", 8}};
    for (const auto& c : cases)
    {
        const auto set = Resolve<BoolSetter>(c.name);
        ASSERT_NE(set, nullptr) << c.name;
        GetScreenManager().SetIsOrientationEnabled(15, true);
        set(false);
        EXPECT_EQ(GetScreenManager().GetEnabledOrientations(), 15u & ~c.bit) << c.name;
        GetScreenManager().SetIsOrientationEnabled(15, false);
        set(true);
        EXPECT_EQ(GetScreenManager().GetEnabledOrientations(), c.bit) << c.name;
    }
    ReleaseScreenManager();
}
