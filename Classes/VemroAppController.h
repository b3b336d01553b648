#pragma once
// The application delegate: the object the application calls for every life-cycle event. It owns
// the window, the engine view and the view controllers, starts the engine in two halves (without
// graphics at launch, with graphics on the first activation), drives the frames from a display
// link, pauses and resumes the player as the application leaves and regains the foreground (showing
// a snapshot of the game while it is inactive), carries out the orientation changes the game asks
// for, and shuts the player down on termination.
//
// Main thread only. Its life-cycle methods print one line each to standard output.
#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/ios/Application.h"
#include "Platform/ios/DisplayLink.h"
#include "Platform/ios/View.h"
#include "Platform/ios/ViewController.h"

class RenderPluginDelegate;
class VemroView;
struct VemroFrameStats;

// The rendering API value: chosen once at launch.
enum VemroRenderingApi : int32_t
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// Process-wide shell state (main thread only; plain data so that tests can stage a situation).
struct ShellState
{
    bool gameUiShown;    // set once the game's view hierarchy is first shown; never cleared
    bool pausedAtResign; // whether the player was already paused when the app last resigned active
    bool appInactive;    // while set, the display link's firings do nothing
    bool startScheduled; // set once the first activation scheduled startVemro
};
ShellState& GetShellState() noexcept;

// The OS version flags, set once by the entry function from the device's system version.
struct OSVersionState
{
    bool atLeast7_0;
    bool atLeast8_0;
    bool atLeast9_0;
    bool atLeast9_1;
};
OSVersionState& GetOSVersionState() noexcept;

// What the application delegate's class is called; the entry function registers it under this name.
extern const char* const kVemroAppControllerClassName;
// Makes the class visible to the application's lookup by name. False when the name is taken.
bool RegisterVemroAppControllerClass() noexcept;

class VemroAppController : public host::ApplicationDelegate
{
public:
    VemroAppController();
    ~VemroAppController() override;

    // The delegate of the running application; null when there is none (or it is of another class).
    static VemroAppController* Shared() noexcept;

    // Life-cycle events.
    bool applicationWillFinishLaunchingWithOptions(host::Application& application,
                                                   host::PlistNode launchOptions) override;
    bool applicationDidFinishLaunchingWithOptions(host::Application& application,
                                                  host::PlistNode launchOptions) override;
    void applicationDidBecomeActive(host::Application& application) override;
    void applicationWillResignActive(host::Application& application) override;
    void applicationDidEnterBackground(host::Application& application) override;
    void applicationWillEnterForeground(host::Application& application) override;
    void applicationDidReceiveMemoryWarning(host::Application& application) override;
    void applicationWillTerminate(host::Application& application) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(host::Application& application,
                                                                     host::PlistNode deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(host::Application& application,
                                                                     host::PlistNode error) override;
    void applicationDidReceiveRemoteNotification(host::Application& application,
                                                 host::PlistNode payload) override;
    void applicationDidReceiveLocalNotification(host::Application& application,
                                                host::PlistNode notification) override;
    bool applicationOpenURL(host::Application& application, const char* url, const char* sourceApplication,
                            host::PlistNode annotation) override;
    // All four interface orientations.
    unsigned supportedInterfaceOrientationsForWindow(host::Application& application,
                                                     host::Window* window) override
    {
        return 30;
    }

    // The graphics half of the start; run once, from the run loop, after the first activation.
    void startVemro(host::Application& application);
    // Hooks for subclasses: after the launch has created the UI, and just before the render
    // plug-in delegate is told about the main display.
    virtual void preStartVemro() {}
    virtual void shouldAttachRenderDelegate() {}
    // Marks the game's view hierarchy as shown and runs the first frame (without presenting it).
    void showGameUI();

    bool paused() const noexcept;
    void setPaused(bool paused);

    // Run when the player asks to quit; empty means the process exits with status 0.
    const std::function<void()>& quitHandler() const noexcept { return m_QuitHandler; }
    void setQuitHandler(std::function<void()> handler) { m_QuitHandler = std::move(handler); }

    RenderPluginDelegate* renderDelegate() const noexcept { return m_RenderDelegate.get(); }
    void setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate)
    {
        m_RenderDelegate = std::move(delegate);
    }

    // The objects the delegate owns; null before the launch made them.
    host::Window* window() const noexcept { return m_Window.get(); }
    VemroView* vemroView() const noexcept { return m_VemroView.get(); }
    host::View* rootView() const noexcept { return m_RootView.get(); }
    host::ViewController* rootViewController() const noexcept { return m_RootController.get(); }
    host::View* snapshotView() const noexcept { return m_SnapshotView.get(); }
    // The current interface orientation; 0 until known.
    int64_t interfaceOrientation() const noexcept { return m_CurOrientation; }

    // View handling (UI/VemroAppController+ViewHandling.cpp). The create methods are the places
    // where a subclass puts views and controllers of its own.
    virtual std::shared_ptr<VemroView> createVemroView();
    virtual std::shared_ptr<host::ViewController> createAutorotatingVemroViewController();
    // 1 to 4; any other value is an assertion failure and gives null.
    virtual std::shared_ptr<host::ViewController>
    createVemroViewControllerForOrientation(int64_t orientation);
    // The cached controller of that orientation, made on first use.
    std::shared_ptr<host::ViewController> createRootViewControllerForOrientation(int64_t orientation);
    std::shared_ptr<host::ViewController> createRootViewController();
    host::ViewController* topMostController() const;
    virtual void willStartWithViewController(host::ViewController* controller);
    virtual void willTransitionToViewController(host::ViewController* toController,
                                                host::ViewController* fromController)
    {
    }
    void createUI();
    void transitionToViewController(std::shared_ptr<host::ViewController> controller);
    // An orientation the game asks for (system's numbering).
    void orientInterface(int64_t orientation);
    void orientVemro(int64_t orientation);
    // Takes up the screen manager's pending orientation request, if any.
    void checkOrientationRequest();
    void updateAppOrientation(int64_t orientation);
    void interfaceWillChangeOrientationTo(int64_t orientation);
    void interfaceDidChangeOrientationFrom(int64_t orientation);
    std::shared_ptr<host::View> createSnapshotView();
    void removeSnapshotView();

    // Rendering side (VemroAppController+Rendering.cpp).
    void selectRenderingAPI();
    int32_t renderingAPI();
    void createDisplayLink();
    void destroyDisplayLink() noexcept;
    host::DisplayLink* displayLink() const noexcept { return m_DisplayLink.get(); }
    void callbackFramerateChange(int32_t framesPerSecond);
    void repaintDisplayLink();
    void repaint();
    void processTouchEvents();
    void callbackGfxInited();
    void callbackPresent(const VemroFrameStats* stats);

    // Call-backs of the publisher's platform client (VemroAppController+Client.cpp).
    void didFinishedShowLogo();
    void didFinishedLogin();
    void didFinishedLoginForLink();
    void didFailedLogin(int32_t code);
    void didFinishedLogout();
    void didFailedLogout();
    void didNotConnectedNetwork();
    void didAgreedTerms();
    void didAgreedTermsAndNightPush();
    void didReceivePushUrl(const char* url);
    void didFinishedBilling(int32_t code);
    void didFinishedGetAccountLinkStatus();
    void didReceivedBannerLink(const char* linkURL);
    void didFinishedBanner(const char* name);

private:
    void showSnapshotViewIfStillInactive();

    std::shared_ptr<VemroView> m_VemroView;
    std::shared_ptr<host::DisplayLink> m_DisplayLink;
    std::shared_ptr<host::Window> m_Window;
    std::shared_ptr<host::View> m_RootView;
    std::shared_ptr<host::ViewController> m_RootController;
    std::shared_ptr<host::View> m_SnapshotView;
    // 0: the autorotating controller; 1 to 4: the fixed controller of that orientation.
    std::shared_ptr<host::ViewController> m_ViewControllerForOrientation[5];
    int64_t m_CurOrientation = 0;
    std::shared_ptr<RenderPluginDelegate> m_RenderDelegate;
    std::function<void()> m_QuitHandler;
};

// One player-loop pass (input, then the frame). showGameUI runs one with the present suppressed.
void RunPlayerLoopPass(bool suppressPresent = false);

// Frame interval of the display link for a target frame rate: max(1, n), where n is 1 below 1 fps
// and otherwise 60 / rate in single precision, truncated.
int FrameIntervalForTargetFrameRate(int32_t framesPerSecond) noexcept;

// The engine's calls into the shell's rendering side.
void NotifyGraphicsInitialized();
void NotifyFramePresent(const VemroFrameStats* stats);
void NotifyTargetFrameRateChanged(int32_t framesPerSecond);
// The Metal framework and device when Metal was tried / selected; null otherwise.
void* GetMetalFrameworkBundle() noexcept;
void* GetMetalSystemDevice() noexcept;
// The main OpenGL ES context; null until the display surfaces bring one.
void* GetMainEaglContext() noexcept;
int32_t GetSelectedRenderingApi() noexcept;
// Whether each frame also lets the run loop take pending input.
bool IsInputPumpedEachFrame() noexcept;
bool IsGraphicsReady() noexcept;
// Whether multisampled surfaces may be made (set when graphics start).
bool IsMultisampleSupported() noexcept;
void SetMultisampleSupported(bool supported) noexcept;
// Stages a selected API (and Metal device) without the launch's selection: for shells that stage a
// device, such as tests of one API's surfaces.
void OverrideSelectedRenderingApi(int32_t api, void* metalDevice) noexcept;
// Set while a frame runs from inside view set-up; presenting does nothing meanwhile.
bool IsPresentSuppressed() noexcept;
// Forgets the selection and the frame statics (a new application in the same process).
void ResetRenderingState() noexcept;
