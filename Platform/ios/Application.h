#pragma once
// The application object: plays the operating system's part towards the shell. It creates the
// application delegate from its class name, takes the application through its life-cycle states,
// tells the delegate about each change and then posts the matching notification on the default
// centre (with the application as the object), and runs the main run loop in between.
//
// States: a launching application is inactive, then active; resigning makes it inactive, entering
// the background moves it from inactive to background. Each event first passes through the states
// in between, so a move to the background from the active state also resigns, and a return to active
// from the background also enters the foreground. Events before launch or after termination are
// ignored.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/PropertyList.h"

namespace host
{

class Application;
class URL;
class Window;

extern const char* const kApplicationDidFinishLaunchingNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationDidReceiveMemoryWarningNotification;
extern const char* const kApplicationWillTerminateNotification;

// Keys of the launch options.
extern const char* const kLaunchOptionsLocalNotificationKey;
extern const char* const kLaunchOptionsRemoteNotificationKey;

enum class ApplicationState
{
    Active,
    Inactive,
    Background,
};

// What the application tells its delegate. The delegate class derives from this and registers
// itself by name with RegisterClass; every method has a default that does nothing.
class ApplicationDelegate : public HostObject
{
public:
    virtual bool applicationWillFinishLaunchingWithOptions(Application& application, PlistNode launchOptions)
    {
        return true;
    }
    virtual bool applicationDidFinishLaunchingWithOptions(Application& application, PlistNode launchOptions)
    {
        return true;
    }
    virtual void applicationDidBecomeActive(Application& application) {}
    virtual void applicationWillResignActive(Application& application) {}
    virtual void applicationDidEnterBackground(Application& application) {}
    virtual void applicationWillEnterForeground(Application& application) {}
    virtual void applicationDidReceiveMemoryWarning(Application& application) {}
    virtual void applicationWillTerminate(Application& application) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& application,
                                                                             PlistNode deviceToken)
    {
    }
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application& application,
                                                                             PlistNode error)
    {
    }
    virtual void applicationDidReceiveRemoteNotification(Application& application, PlistNode payload) {}
    virtual void applicationDidReceiveLocalNotification(Application& application, PlistNode notification) {}
    // url and sourceApplication may be null.
    virtual bool applicationOpenURL(Application& application, const char* url, const char* sourceApplication,
                                    PlistNode annotation)
    {
        return false;
    }
    // The interface orientations the window may take (a mask of 1 << orientation). By default those
    // the bundle's information dictionary lists under "UISupportedInterfaceOrientations"; all four
    // when it lists none.
    virtual unsigned supportedInterfaceOrientationsForWindow(Application& application, Window* window);
};

// The mask of the interface orientations the main bundle's information dictionary lists; 0 when it
// lists none it knows.
unsigned InfoDictionaryInterfaceOrientations();

class Application
{
public:
    // There is one application at a time; making a second one raises an exception.
    Application();
    // Drops what is left on the main run loop, which would otherwise outlive the delegate.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application that exists now; null when there is none.
    static Application* Shared() noexcept;

    ApplicationDelegate* Delegate() const noexcept { return m_Delegate; }
    ApplicationState State() const noexcept { return m_State; }
    bool IsLaunched() const noexcept { return m_Delegate != nullptr; }
    bool IsTerminated() const noexcept { return m_Terminated; }

    // Creates the delegate from the class of that name, finishes launching with the options and
    // becomes active. Raises an exception when no visible class of that name makes an application
    // delegate. Launching twice does nothing.
    void Launch(const char* delegateClassName, PlistNode launchOptions = PlistNode());

    // Runs the main run loop until the application terminates, the frame limit is reached, the loop
    // is stopped or nothing is left that could happen. Before each pass, the scripted events due
    // before the next display-link firing (EventQueue::Main(), frames counted from the start of Run)
    // are posted to the loop.
    void Run();
    // After this many display-link firings within Run, Run returns; 0: no limit.
    void SetFrameLimit(uint64_t frames) noexcept { m_FrameLimit = frames; }

    void BecomeActive();
    void ResignActive();
    void EnterBackground();
    void EnterForeground();
    void ReceiveMemoryWarning();
    // Tells the delegate the application will terminate and stops the main run loop. Once only.
    void Terminate();

    // The delegate's answer; false before launch.
    bool OpenURL(const char* url, const char* sourceApplication, PlistNode annotation);
    void RegisteredForRemoteNotifications(PlistNode deviceToken);
    void FailedToRegisterForRemoteNotifications(PlistNode error);
    void ReceiveRemoteNotification(PlistNode payload);
    void ReceiveLocalNotification(PlistNode notification);

    // The application asks the system to open a URL elsewhere (the browser, another application).
    // Nothing leaves this host: the URLs are kept, in order, for whoever watches the run.
    void OpenSystemURL(const URL& url);
    const std::vector<std::string>& OpenedSystemURLs() const noexcept { return m_OpenedSystemURLs; }

    // The status bar starts shown; the shell shows and hides it around views of its own.
    bool IsStatusBarHidden() const noexcept { return m_StatusBarHidden; }
    void SetStatusBarHidden(bool hidden) noexcept { m_StatusBarHidden = hidden; }

    // The interface orientation the status bar shows (1 to 4): the main screen's. A new application
    // starts in portrait; launching turns the interface to the device's orientation when the
    // information dictionary lists it, else to the first orientation listed there.
    int StatusBarOrientation() const noexcept;
    void SetStatusBarOrientation(int orientation) noexcept;

    // While disabled, the device does not dim and lock its screen when nobody touches it.
    bool IsIdleTimerDisabled() const noexcept { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) noexcept { m_IdleTimerDisabled = disabled; }

    // Nested: interaction resumes when every Begin has its End.
    bool IsIgnoringInteractionEvents() const noexcept { return m_IgnoringInteraction > 0; }
    void BeginIgnoringInteractionEvents() noexcept { ++m_IgnoringInteraction; }
    void EndIgnoringInteractionEvents() noexcept;

private:
    bool Accepts() const noexcept { return m_Delegate && !m_Terminated; }
    void Post(const char* name, PlistNode userInfo = PlistNode());

    std::unique_ptr<HostObject> m_DelegateObject;
    ApplicationDelegate* m_Delegate = nullptr;
    ApplicationState m_State = ApplicationState::Inactive;
    bool m_Terminated = false;
    uint64_t m_FrameLimit = 0;
    int m_IgnoringInteraction = 0;
    bool m_IdleTimerDisabled = false;
    bool m_StatusBarHidden = false;
    std::vector<std::string> m_OpenedSystemURLs;
};

// The process's application from launch to termination, with the host's configuration (its clock and
// frame limit, see HostOptions.h): creates the application, launches it with the named delegate
// class, runs it and, unless it has already terminated, terminates it as the system would. While it
// runs, SIGINT and SIGTERM terminate the application (TerminationSignals.h). Returns the exit
// status, 0.
int ApplicationMain(int argc, char** argv, const char* delegateClassName);

// The display-link firings of ApplicationMain's application so far; after it has ended, the number
// it ran. For the host's report at exit, which may come from inside a frame.
uint64_t ApplicationMainFrames() noexcept;

} // namespace host
