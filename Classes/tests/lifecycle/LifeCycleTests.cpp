#include <gtest/gtest.h>

#include "Classes/tests/shell/ShellFixture.h"
#include "Platform/ios/NotificationCenter.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/tests/startup/StartupTestSupport.h"

namespace
{
int s_Passes = 0;
// An entry of the step table that the engine core leaves empty.
constexpr size_t kCountingEntry = 56;

// Pausing and focus only reach the player once its settings are loaded: the engine is launched
// (without graphics) from a data folder written by the project's builder, with the start-up tests'
// stand-ins for the settings managers whose classes are not built yet.
class LaunchedEngine : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_App = MakeApplicationFolder(DataFolderContents());
        RuntimePreInitialize();
        SetRegisterModuleClasses(&RegisterStartupStandIns);
        VemroInitNoGraphics(m_App.c_str());
    }
    void TearDown() override { RemoveApplicationFolder(m_App); }

private:
    std::string m_App;
};
const ::testing::Environment* const s_Engine = ::testing::AddGlobalTestEnvironment(new LaunchedEngine);

// The application is there (the delegate methods take it) but not launched: each test plays the
// events itself, from the point the game UI is shown.
struct LifeCycle : ShellFixture
{
    void SetUp() override
    {
        ShellFixture::SetUp();
        s_Passes = 0;
        saved = PlayerLoopCallbacks[kCountingEntry];
        PlayerLoopCallbacks[kCountingEntry] = []() { ++s_Passes; };
        GetShellState().gameUiShown = true;
    }
    void TearDown() override
    {
        PlayerLoopCallbacks[kCountingEntry] = saved;
        ShellFixture::TearDown();
    }

    host::Application application;
    VemroAppController controller;
    PlayerLoopStepFunction saved = nullptr;
};

TEST_F(LifeCycle, ResigningPausesThePlayerOnlyForBackgroundBehaviourZeroOrOne)
{
    struct Case
    {
        int32_t behaviour;
        bool pauses;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {-1, false}};
    ASSERT_NE(GetPlayerSettingsPtr(), nullptr) << "the shell reads the loaded player settings";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.behaviour);
        SetPlayerPauseState(kPlayerRunning);
        SetBackgroundBehaviourSetting(c.behaviour);
        s_Passes = 0;

        controller.applicationWillResignActive(application);
        EXPECT_EQ(VemroIsPaused(), c.pauses);
        EXPECT_FALSE(GetShellState().pausedAtResign);
        // Either way the frames stop while the application is inactive.
        EXPECT_TRUE(GetShellState().appInactive);
        // Pausing runs one last frame first, so the pause event reaches the scripts.
        EXPECT_EQ(s_Passes, c.pauses ? 1 : 0);

        controller.applicationDidBecomeActive(application);
        EXPECT_FALSE(VemroIsPaused());
        EXPECT_FALSE(GetShellState().appInactive);
    }
}

TEST_F(LifeCycle, APauseTheGameRequestedSurvivesBackgroundAndForeground)
{
    controller.setPaused(true);
    ASSERT_TRUE(controller.paused());
    s_Passes = 0;

    controller.applicationWillResignActive(application);
    EXPECT_TRUE(GetShellState().pausedAtResign);
    EXPECT_EQ(s_Passes, 0);
    controller.applicationDidEnterBackground(application);
    controller.applicationWillEnterForeground(application);
    controller.applicationDidBecomeActive(application);

    EXPECT_TRUE(controller.paused());
    EXPECT_FALSE(GetShellState().appInactive);

    controller.setPaused(false);
    EXPECT_FALSE(controller.paused());
}

TEST_F(LifeCycle, BeforeTheGameUIIsShownResigningOnlyMarksTheAppInactiveAndActivationSchedulesTheStartOnce)
{
    GetShellState().gameUiShown = false;
    controller.applicationWillResignActive(application);
    EXPECT_TRUE(GetShellState().appInactive);
    EXPECT_FALSE(VemroIsPaused());

    controller.applicationDidBecomeActive(application);
    EXPECT_TRUE(GetShellState().startScheduled);
    EXPECT_FALSE(GetShellState().appInactive);
    // The start waits for the next run-loop pass: nothing of it has happened yet.
    EXPECT_FALSE(GetShellState().gameUiShown);
    EXPECT_EQ(s_Passes, 0);
}

TEST_F(LifeCycle, EachEventPrintsItsLine)
{
    testing::internal::CaptureStdout();
    controller.applicationWillResignActive(application);
    controller.applicationDidEnterBackground(application);
    controller.applicationWillEnterForeground(application);
    controller.applicationDidBecomeActive(application);
    controller.applicationDidReceiveMemoryWarning(application);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "-> applicationWillResignActive()\n"
                   "-> applicationDidEnterBackground()\n"
                   "-> applicationWillEnterForeground()\n"
                   "-> applicationDidBecomeActive()\n"
                   "WARNING -> applicationDidReceiveMemoryWarning()\n");
}

TEST_F(LifeCycle, OpenURLPostsOnlyThePairsThatHaveAValueAndAlwaysAnswersYes)
{
    std::vector<std::string> keys;
    const void* object = nullptr;
    int observer = 0;
    host::NotificationCenter::Default().AddObserver(
        &observer, "kVemroOnOpenURL", nullptr,
        [&](const host::Notification& n)
        {
            object = n.object;
            for (const char* key : {"url", "sourceApplication", "annotation"})
                if (!n.userInfo.Get(key).IsNull())
                    keys.push_back(key);
        });
    EXPECT_TRUE(controller.applicationOpenURL(application, "vemro://open", nullptr, host::PlistNode()));
    host::NotificationCenter::Default().RemoveObserver(&observer);

    EXPECT_EQ(keys, std::vector<std::string>{"url"});
    EXPECT_EQ(object, &controller);
}
} // namespace
