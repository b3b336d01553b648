#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ios/Application.h"
#include "Platform/ios/DisplayLink.h"
#include "Platform/ios/Exception.h"
#include "Platform/ios/HostOptions.h"
#include "Platform/ios/NotificationCenter.h"
#include "Platform/ios/RunLoop.h"

using namespace host;

namespace
{
std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// Starts its frames the way the shell does: the first activation schedules the start on the next
// pass, and the start creates a display link at interval 2.
class RecordingDelegate : public ApplicationDelegate
{
public:
    bool applicationWillFinishLaunchingWithOptions(Application&, PlistNode options) override
    {
        Events().push_back("willFinishLaunching");
        return true;
    }
    bool applicationDidFinishLaunchingWithOptions(Application&, PlistNode options) override
    {
        std::string url;
        options.Get("url").GetString(url);
        Events().push_back("didFinishLaunching" + (url.empty() ? "" : " " + url));
        return true;
    }
    void applicationDidBecomeActive(Application&) override
    {
        Events().push_back("didBecomeActive");
        if (!startScheduled)
        {
            startScheduled = true;
            RunLoop::Main().PerformAfterDelay(
                [this]
                {
                    Events().push_back("start");
                    link = DisplayLink::Create([] { Events().push_back("frame"); });
                    link->SetFrameInterval(2);
                    link->AddToRunLoop(RunLoop::Main());
                },
                0.0);
        }
    }
    void applicationWillResignActive(Application&) override { Events().push_back("willResignActive"); }
    void applicationDidEnterBackground(Application&) override { Events().push_back("didEnterBackground"); }
    void applicationWillEnterForeground(Application&) override { Events().push_back("willEnterForeground"); }
    void applicationDidReceiveMemoryWarning(Application&) override { Events().push_back("memoryWarning"); }
    void applicationWillTerminate(Application&) override { Events().push_back("willTerminate"); }
    bool applicationOpenURL(Application&, const char* url, const char* source, PlistNode) override
    {
        Events().push_back(std::string("openURL ") + (url ? url : "-") + " " + (source ? source : "-"));
        return true;
    }

    bool startScheduled = false;
    std::shared_ptr<DisplayLink> link;
};

struct ApplicationLifeCycle : ::testing::Test
{
    static void SetUpTestSuite()
    {
        RegisterClass({"RecordingDelegate", [] { return std::unique_ptr<HostObject>(new RecordingDelegate); },
                       nullptr});
    }

    VirtualClock clock;

    void SetUp() override
    {
        RunLoop::Main().SetClock(clock);
        Events().clear();
        for (const char* name :
             {kApplicationDidFinishLaunchingNotification, kApplicationDidBecomeActiveNotification,
              kApplicationWillResignActiveNotification, kApplicationDidEnterBackgroundNotification,
              kApplicationWillEnterForegroundNotification, kApplicationDidReceiveMemoryWarningNotification,
              kApplicationWillTerminateNotification})
            NotificationCenter::Default().AddObserver(this, name, nullptr,
                                                      [](const Notification& n)
                                                      {
                                                          EXPECT_EQ(n.object, Application::Shared());
                                                          Events().push_back(std::string("posted ") + n.name);
                                                      });
    }
    void TearDown() override
    {
        NotificationCenter::Default().RemoveObserver(this);
        ConfigureHost(HostOptions());
    }

    static std::vector<std::string> Frames(int count)
    {
        return std::vector<std::string>(size_t(count), "frame");
    }
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST_F(ApplicationLifeCycle, LaunchTellsTheDelegateThenPostsAndStartsOnTheNextPass)
{
    Application application;
    PropertyList options = PropertyList::NewDictionary();
    options.Set("url", PropertyList::NewString("vemro://x"));
    application.Launch("RecordingDelegate", options.Root());

    EXPECT_EQ(Application::Shared(), &application);
    EXPECT_NE(dynamic_cast<RecordingDelegate*>(application.Delegate()), nullptr);
    EXPECT_EQ(application.State(), ApplicationState::Active);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"willFinishLaunching", "didFinishLaunching vemro://x",
                                        std::string("posted ") + kApplicationDidFinishLaunchingNotification,
                                        "didBecomeActive",
                                        std::string("posted ") + kApplicationDidBecomeActiveNotification}));
    Events().clear();
    ASSERT_TRUE(RunLoop::Main().RunOnce());
    EXPECT_EQ(Events(), (std::vector<std::string>{"start"}));
}

TEST_F(ApplicationLifeCycle, EventsPassThroughTheStatesInBetween)
{
    Application application;
    application.Launch("RecordingDelegate");
    Events().clear();

    struct Step
    {
        void (Application::*event)();
        ApplicationState state;
        std::vector<std::string> told;
    };
    const Step steps[] = {
        {&Application::EnterBackground,
         ApplicationState::Background,
         {"willResignActive", "didEnterBackground"}},
        {&Application::EnterBackground, ApplicationState::Background, {}},
        {&Application::ResignActive, ApplicationState::Background, {}},
        {&Application::BecomeActive, ApplicationState::Active, {"willEnterForeground", "didBecomeActive"}},
        {&Application::BecomeActive, ApplicationState::Active, {}},
        {&Application::ResignActive, ApplicationState::Inactive, {"willResignActive"}},
        {&Application::EnterForeground, ApplicationState::Inactive, {}},
        {&Application::BecomeActive, ApplicationState::Active, {"didBecomeActive"}},
        {&Application::ReceiveMemoryWarning, ApplicationState::Active, {"memoryWarning"}},
        {&Application::Terminate, ApplicationState::Active, {"willTerminate"}},
        {&Application::Terminate, ApplicationState::Active, {}},
        {&Application::EnterBackground, ApplicationState::Active, {}},
    };
    int index = 0;
    for (const Step& step : steps)
    {
        Events().clear();
        (application.*step.event)();
        std::vector<std::string> told;
        for (const std::string& event : Events())
            if (event.rfind("posted ", 0) != 0)
                told.push_back(event);
        EXPECT_EQ(told, step.told) << "step " << index;
        EXPECT_EQ(application.State(), step.state) << "step " << index;
        EXPECT_EQ(Events().size(), 2 * told.size())
            << "each event is followed by its notification, step " << index;
        ++index;
    }
    EXPECT_TRUE(application.IsTerminated());
    EXPECT_TRUE(RunLoop::Main().IsStopped());
    EXPECT_FALSE(application.OpenURL("vemro://late", nullptr, PlistNode()));
}

TEST_F(ApplicationLifeCycle, RunStopsAfterTheFrameLimit)
{
    Application application;
    application.SetFrameLimit(10);
    application.Launch("RecordingDelegate");
    Events().clear();
    application.Run();
    EXPECT_EQ(Events(), std::vector<std::string>{"start"} + Frames(10));
    EXPECT_EQ(RunLoop::Main().DisplayLinkFirings(), 10u);
    EXPECT_DOUBLE_EQ(clock.Now(), 19.0 / 60.0) << "ten frames at interval 2, the first on the first refresh";
}

TEST_F(ApplicationLifeCycle, ScheduledLifeCycleEventsInterleaveWithFrames)
{
    Application application;
    application.SetFrameLimit(6);
    application.Launch("RecordingDelegate");
    Events().clear();
    // Frames come every second refresh; the trip to the background lasts across two of them.
    RunLoop::Main().PerformAfterDelay([&] { application.EnterBackground(); }, 4.5 / 60.0);
    RunLoop::Main().PerformAfterDelay([&] { application.BecomeActive(); }, 8.5 / 60.0);
    application.Run();

    std::vector<std::string> told;
    for (const std::string& event : Events())
        if (event.rfind("posted ", 0) != 0)
            told.push_back(event);
    EXPECT_EQ(told, (std::vector<std::string>{"start", "frame", "frame", "willResignActive",
                                              "didEnterBackground", "frame", "frame", "willEnterForeground",
                                              "didBecomeActive", "frame", "frame"}));
}

TEST_F(ApplicationLifeCycle, ApplicationMainRunsFromLaunchToTerminationWithTheHostsFrameLimit)
{
    HostOptions options;
    options.frames = 3;
    ConfigureHost(options);
    char name[] = "player";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(ApplicationMain(1, argv, "RecordingDelegate"), 0);

    std::vector<std::string> told;
    for (const std::string& event : Events())
        if (event.rfind("posted ", 0) != 0)
            told.push_back(event);
    EXPECT_EQ(told, (std::vector<std::string>{"willFinishLaunching", "didFinishLaunching", "didBecomeActive",
                                              "start"} +
                     Frames(3) + std::vector<std::string>{"willTerminate"}));
    EXPECT_EQ(Application::Shared(), nullptr);
}

TEST_F(ApplicationLifeCycle, OpenURLAndNotificationsReachTheDelegateOnlyWhileRunning)
{
    Application application;
    EXPECT_FALSE(application.OpenURL("vemro://early", "com.example", PlistNode()));
    application.Launch("RecordingDelegate");
    Events().clear();
    EXPECT_TRUE(application.OpenURL("vemro://now", nullptr, PlistNode()));
    EXPECT_EQ(Events(), (std::vector<std::string>{"openURL vemro://now -"}));
}

TEST_F(ApplicationLifeCycle, UnknownDelegateClassRaises)
{
    Application application;
    EXPECT_THROW(application.Launch("NoSuchDelegate"), Exception);
    EXPECT_FALSE(application.IsLaunched());
    RegisterClass({"NotADelegate", [] { return std::make_unique<HostObject>(); }, nullptr});
    try
    {
        application.Launch("NotADelegate");
        FAIL() << "a class that makes no delegate must raise";
    }
    catch (const Exception& exception)
    {
        EXPECT_EQ(exception.Name(), kInternalInconsistencyException);
        EXPECT_NE(exception.Reason().find("NotADelegate"), std::string::npos);
    }
}

TEST_F(ApplicationLifeCycle, OnlyOneApplicationAtATime)
{
    Application application;
    EXPECT_THROW(Application second, Exception);
    EXPECT_EQ(Application::Shared(), &application);
}

TEST_F(ApplicationLifeCycle, RunEndsWhenNothingIsLeftToHappen)
{
    Application application;
    application.Launch("RecordingDelegate");
    RunLoop::Main().Post(
        [] { static_cast<RecordingDelegate*>(Application::Shared()->Delegate())->link->Invalidate(); });
    application.Run();
    EXPECT_FALSE(application.IsTerminated()) << "idle is not termination";
}
