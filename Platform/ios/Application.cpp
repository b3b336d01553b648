#include "Platform/ios/Application.h"

#include <string>
#include <vector>

#include "Platform/ios/Bundle.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/EventScript.h"
#include "Platform/ios/Exception.h"
#include "Platform/ios/HostOptions.h"
#include "Platform/ios/NotificationCenter.h"
#include "Platform/ios/RunLoop.h"
#include "Platform/ios/Screen.h"
#include "Platform/ios/TerminationSignals.h"
#include "Platform/ios/URL.h"
#include "Platform/ios/View.h"
#include "Platform/ios/ViewController.h"

namespace host
{

const char* const kApplicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
const char* const kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
const char* const kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
const char* const kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
const char* const kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";
const char* const kApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";

const char* const kLaunchOptionsLocalNotificationKey = "UIApplicationLaunchOptionsLocalNotificationKey";
const char* const kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

namespace
{
Application* s_Shared = nullptr;

struct NamedOrientation
{
    const char* name;
    int orientation;
};
const NamedOrientation kInfoOrientations[] = {
    {"UIInterfaceOrientationPortrait", 1},
    {"UIInterfaceOrientationPortraitUpsideDown", 2},
    {"UIInterfaceOrientationLandscapeRight", 3},
    {"UIInterfaceOrientationLandscapeLeft", 4},
};

// The orientations listed in the information dictionary, in their order.
std::vector<int> ListedInterfaceOrientations()
{
    std::vector<int> listed;
    const PlistNode list = Bundle::Main().ObjectForInfoDictionaryKey("UISupportedInterfaceOrientations");
    for (size_t i = 0; i < list.Size(); ++i)
    {
        std::string name;
        if (!list.At(i).GetString(name))
            continue;
        for (const NamedOrientation& entry : kInfoOrientations)
            if (name == entry.name)
                listed.push_back(entry.orientation);
    }
    return listed;
}

// The interface orientation an application launches in.
int LaunchInterfaceOrientation()
{
    const std::vector<int> listed = ListedInterfaceOrientations();
    const int device = Device::Current().Orientation();
    const bool deviceUsable = device >= 1 && device <= 4;
    if (listed.empty())
        return deviceUsable ? device : 1;
    for (int orientation : listed)
        if (orientation == device)
            return device;
    return listed.front();
}
} // namespace

unsigned InfoDictionaryInterfaceOrientations()
{
    unsigned mask = 0;
    for (int orientation : ListedInterfaceOrientations())
        mask |= OrientationMask(orientation);
    return mask;
}

unsigned ApplicationDelegate::supportedInterfaceOrientationsForWindow(Application&, Window*)
{
    const unsigned listed = InfoDictionaryInterfaceOrientations();
    return listed != 0 ? listed : kAllOrientationsMask;
}

Application::Application()
{
    if (s_Shared)
        RaiseException(kInternalInconsistencyException, "There can only be one application at a time");
    s_Shared = this;
    Screen::Main().SetInterfaceOrientation(1);
}

Application::~Application()
{
    RunLoop::Main().Reset();
    s_Shared = nullptr;
}

Application* Application::Shared() noexcept
{
    return s_Shared;
}

void Application::Post(const char* name, PlistNode userInfo)
{
    NotificationCenter::Default().Post(name, this, userInfo);
}

void Application::Launch(const char* delegateClassName, PlistNode launchOptions)
{
    if (m_Delegate || m_Terminated)
        return;
    std::unique_ptr<HostObject> object = CreateInstanceOfClass(delegateClassName);
    ApplicationDelegate* delegate = dynamic_cast<ApplicationDelegate*>(object.get());
    if (!delegate)
    {
        const std::string reason = std::string("Unable to create the application delegate: no class named ") +
                                   (delegateClassName ? delegateClassName : "(null)") +
                                   " that makes one is loaded";
        RaiseException(kInternalInconsistencyException, reason.c_str());
    }
    m_DelegateObject = std::move(object);
    m_Delegate = delegate;
    m_State = ApplicationState::Inactive;
    Screen::Main().SetInterfaceOrientation(LaunchInterfaceOrientation());

    m_Delegate->applicationWillFinishLaunchingWithOptions(*this, launchOptions);
    m_Delegate->applicationDidFinishLaunchingWithOptions(*this, launchOptions);
    Post(kApplicationDidFinishLaunchingNotification, launchOptions);
    BecomeActive();
}

void Application::Run()
{
    RunLoop& loop = RunLoop::Main();
    const uint64_t firingsAtStart = loop.DisplayLinkFirings();
    EventQueue& events = EventQueue::Main();
    for (;;)
    {
        events.PostDue(loop.DisplayLinkFirings() - firingsAtStart + 1, loop);
        if (m_Terminated || !loop.RunOnce())
            break;
        if (m_FrameLimit != 0 && loop.DisplayLinkFirings() - firingsAtStart >= m_FrameLimit)
            break;
    }
}

void Application::BecomeActive()
{
    if (!Accepts())
        return;
    if (m_State == ApplicationState::Background)
        EnterForeground();
    if (m_State != ApplicationState::Inactive)
        return;
    m_State = ApplicationState::Active;
    m_Delegate->applicationDidBecomeActive(*this);
    Post(kApplicationDidBecomeActiveNotification);
}

void Application::ResignActive()
{
    if (!Accepts() || m_State != ApplicationState::Active)
        return;
    m_State = ApplicationState::Inactive;
    m_Delegate->applicationWillResignActive(*this);
    Post(kApplicationWillResignActiveNotification);
}

void Application::EnterBackground()
{
    if (!Accepts())
        return;
    if (m_State == ApplicationState::Active)
        ResignActive();
    if (m_State != ApplicationState::Inactive)
        return;
    m_State = ApplicationState::Background;
    m_Delegate->applicationDidEnterBackground(*this);
    Post(kApplicationDidEnterBackgroundNotification);
}

void Application::EnterForeground()
{
    if (!Accepts() || m_State != ApplicationState::Background)
        return;
    m_State = ApplicationState::Inactive;
    m_Delegate->applicationWillEnterForeground(*this);
    Post(kApplicationWillEnterForegroundNotification);
}

void Application::ReceiveMemoryWarning()
{
    if (!Accepts())
        return;
    m_Delegate->applicationDidReceiveMemoryWarning(*this);
    Post(kApplicationDidReceiveMemoryWarningNotification);
}

void Application::Terminate()
{
    if (!Accepts())
        return;
    // Marked first: whatever the delegate does in its last call cannot terminate twice.
    m_Terminated = true;
    m_Delegate->applicationWillTerminate(*this);
    Post(kApplicationWillTerminateNotification);
    RunLoop::Main().Stop();
}

bool Application::OpenURL(const char* url, const char* sourceApplication, PlistNode annotation)
{
    return Accepts() && m_Delegate->applicationOpenURL(*this, url, sourceApplication, annotation);
}

void Application::OpenSystemURL(const URL& url)
{
    m_OpenedSystemURLs.push_back(url.AbsoluteString());
}

void Application::RegisteredForRemoteNotifications(PlistNode deviceToken)
{
    if (Accepts())
        m_Delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, deviceToken);
}

void Application::FailedToRegisterForRemoteNotifications(PlistNode error)
{
    if (Accepts())
        m_Delegate->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void Application::ReceiveRemoteNotification(PlistNode payload)
{
    if (Accepts())
        m_Delegate->applicationDidReceiveRemoteNotification(*this, payload);
}

void Application::ReceiveLocalNotification(PlistNode notification)
{
    if (Accepts())
        m_Delegate->applicationDidReceiveLocalNotification(*this, notification);
}

int Application::StatusBarOrientation() const noexcept
{
    return Screen::Main().InterfaceOrientation();
}

void Application::SetStatusBarOrientation(int orientation) noexcept
{
    if (orientation < 1 || orientation > 4 || orientation == Screen::Main().InterfaceOrientation())
        return;
    Screen::Main().SetInterfaceOrientation(orientation);
    if (Window* window = Window::KeyWindow())
        window->SetFrame(Screen::Main().Bounds());
}

void Application::EndIgnoringInteractionEvents() noexcept
{
    if (m_IgnoringInteraction > 0)
        --m_IgnoringInteraction;
}

namespace
{
// The display-link firings of ApplicationMain's application: counted from its launch, and kept
// after it ends, when the run loop has forgotten them.
const Application* s_MainApplication = nullptr;
uint64_t s_MainFiringsAtStart = 0;
uint64_t s_MainFrames = 0;
} // namespace

uint64_t ApplicationMainFrames() noexcept
{
    if (s_MainApplication)
        return RunLoop::Main().DisplayLinkFirings() - s_MainFiringsAtStart;
    return s_MainFrames;
}

int ApplicationMain(int argc, char** argv, const char* delegateClassName)
{
    InstallTerminationSignalHandlers();
    {
        Application application;
        s_MainApplication = &application;
        s_MainFiringsAtStart = RunLoop::Main().DisplayLinkFirings();
        application.SetFrameLimit(GetHostOptions().frames);
        application.Launch(delegateClassName);
        application.Run();
        application.Terminate();
        s_MainFrames = ApplicationMainFrames();
        s_MainApplication = nullptr;
        RemoveTerminationSignalHandlers();
    }
    return 0;
}

} // namespace host
