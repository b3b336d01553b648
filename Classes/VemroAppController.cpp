#include "Classes/VemroAppController.h"

#include <cstdio>
#include <cstdlib>

#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/VemroView.h"
#include "Classes/Vemro/DisplayManager.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/ios/AssertionHandler.h"
#include "Platform/ios/Bundle.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/NotificationCenter.h"
#include "Platform/ios/RunLoop.h"
#include "Platform/ios/Screen.h"
#include "Runtime/platform/BridgeHelpers.h"
#include "Runtime/platform/MessageQueue.h"
#include "Runtime/platform/PlayerEntryPoints.h"

namespace
{
const char* const kSourceFile = "Classes/VemroAppController";

ShellState s_ShellState = {};
OSVersionState s_OSVersionState = {};

std::unique_ptr<host::HostObject> CreateVemroAppController()
{
    return std::make_unique<VemroAppController>();
}

// The player's two quit paths, taken after the shut-down when a frame finds that it must quit.
void QuitPlayer()
{
    s_ShellState.appInactive = true;
    VemroAppController* controller = VemroAppController::Shared();
    if (controller && controller->quitHandler())
    {
        controller->quitHandler()();
        return;
    }
    std::exit(0);
}

void StopPlayer()
{
    if (VemroAppController* controller = VemroAppController::Shared())
        controller->destroyDisplayLink();
}

void PrintLine(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}
} // namespace

const char* const kVemroAppControllerClassName = "VemroAppController";

ShellState& GetShellState() noexcept
{
    return s_ShellState;
}

OSVersionState& GetOSVersionState() noexcept
{
    return s_OSVersionState;
}

bool RegisterVemroAppControllerClass() noexcept
{
    return host::RegisterClass({kVemroAppControllerClassName, &CreateVemroAppController, nullptr});
}

VemroAppController::VemroAppController() = default;

VemroAppController::~VemroAppController()
{
    destroyDisplayLink();
    DisplayManager::Destroy();
}

VemroAppController* VemroAppController::Shared() noexcept
{
    host::Application* application = host::Application::Shared();
    if (!application)
        return nullptr;
    return dynamic_cast<VemroAppController*>(application->Delegate());
}

bool VemroAppController::applicationWillFinishLaunchingWithOptions(host::Application&, host::PlistNode)
{
    return true;
}

bool VemroAppController::applicationDidFinishLaunchingWithOptions(host::Application& application,
                                                                  host::PlistNode launchOptions)
{
    PrintLine("-> applicationDidFinishLaunching()");

    // A local notification in the launch options waits for the notification queue, which does not
    // exist yet on this platform.

    host::Device& device = host::Device::Current();
    if (!device.IsGeneratingDeviceOrientationNotifications())
        device.BeginGeneratingDeviceOrientationNotifications();

    SetPlayerQuitPaths(&QuitPlayer, &StopPlayer);
    VemroInitNoGraphics(host::GetMainBundlePath().c_str());

    selectRenderingAPI();
    VemroRenderingView::InitializeForAPI(renderingAPI());

    m_Window = std::make_shared<host::Window>(host::Screen::Main().Bounds());
    m_VemroView = createVemroView();
    DisplayManager::Initialize();
    DisplayManager::Instance().mainDisplay()->createWithWindowAndView(m_Window, m_VemroView);
    createUI();

    preStartVemro();
    KeyboardDelegate::Initialize();
    return true;
}

void VemroAppController::startVemro(host::Application& application)
{
    if (s_ShellState.gameUiShown)
        host::AssertionHandler::Current().HandleFailure(
            "-[VemroAppController startVemro:]", kSourceFile, __LINE__,
            "[VemroAppController startVemro:] called after Vemro has been initialized");

    VemroInitGraphics(false);
    DisplayManager::Instance().updateDisplayListInVemro();
    VemroLoadFirstScene();
    showGameUI();
    createDisplayLink();
    VemroSetFocus(true);
}

void VemroAppController::applicationDidBecomeActive(host::Application& application)
{
    PrintLine("-> applicationDidBecomeActive()");

    removeSnapshotView();

    if (s_ShellState.gameUiShown)
    {
        if (VemroIsPaused() && !s_ShellState.pausedAtResign)
        {
            VemroQueueResumeEvent();
            VemroPause(0);
        }
        VemroSetFocus(true);
    }
    else if (!s_ShellState.startScheduled)
    {
        s_ShellState.startScheduled = true;
        // The start runs after the activation has returned, on the next pass of the main run loop.
        host::Application* app = &application;
        host::RunLoop::Main().PerformAfterDelay(
            [this, app]()
            {
                if (host::Application::Shared() == app && app->Delegate() == this)
                    startVemro(*app);
            },
            0.0);
    }
    s_ShellState.appInactive = false;
}

void VemroAppController::applicationWillResignActive(host::Application&)
{
    PrintLine("-> applicationWillResignActive()");
    if (s_ShellState.gameUiShown)
    {
        VemroSetFocus(false);
        s_ShellState.pausedAtResign = VemroIsPaused();
        const int32_t behaviour = GetBehaviourInBackground();
        if (!s_ShellState.pausedAtResign && (behaviour == 0 || behaviour == 1))
        {
            VemroQueuePauseEvent();
            // One last frame, so that the pause event reaches the scripts before the player stops.
            repaint();
            VemroPause(1);
            // The system takes its picture of the application after this returns: the game's
            // screen is covered by then, unless the application became active again meanwhile.
            host::RunLoop::Main().Post(
                [this]()
                {
                    if (VemroAppController::Shared() == this)
                        showSnapshotViewIfStillInactive();
                });
        }
    }
    s_ShellState.appInactive = true;
}

void VemroAppController::applicationDidEnterBackground(host::Application&)
{
    PrintLine("-> applicationDidEnterBackground()");
}

void VemroAppController::applicationWillEnterForeground(host::Application&)
{
    PrintLine("-> applicationWillEnterForeground()");
    if (s_ShellState.gameUiShown && m_VemroView)
        m_VemroView->recreateGLESSurfaceIfNeeded();
}

void VemroAppController::applicationDidReceiveMemoryWarning(host::Application&)
{
    PrintLine("WARNING -> applicationDidReceiveMemoryWarning()");
    VemroLowMemory();
}

void VemroAppController::applicationWillTerminate(host::Application&)
{
    PrintLine("-> applicationWillTerminate()");
    VemroSendMessage("TqListener", "didTerminateApp", "");
    VemroShutdown();
    StopMotionSensors();
}

void VemroAppController::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    host::Application&, host::PlistNode deviceToken)
{
    host::NotificationCenter::Default().Post("kVemroDidRegisterForRemoteNotificationsWithDeviceToken", this,
                                             deviceToken);
}

void VemroAppController::applicationDidFailToRegisterForRemoteNotificationsWithError(host::Application&,
                                                                                     host::PlistNode error)
{
    host::NotificationCenter::Default().Post("kVemroDidFailToRegisterForRemoteNotificationsWithError", this,
                                             error);
}

void VemroAppController::applicationDidReceiveRemoteNotification(host::Application&, host::PlistNode payload)
{
    host::NotificationCenter::Default().Post("kVemroDidReceiveRemoteNotification", this, payload);
}

void VemroAppController::applicationDidReceiveLocalNotification(host::Application&,
                                                                host::PlistNode notification)
{
    host::NotificationCenter::Default().Post("kVemroDidReceiveLocalNotification", this, notification);
}

bool VemroAppController::applicationOpenURL(host::Application&, const char* url,
                                            const char* sourceApplication, host::PlistNode annotation)
{
    host::PropertyList info = host::PropertyList::NewDictionary();
    if (url)
        info.Set("url", host::PropertyList::NewString(url));
    if (sourceApplication)
        info.Set("sourceApplication", host::PropertyList::NewString(sourceApplication));
    if (!annotation.IsNull())
        info.Set("annotation", host::PropertyList::Copy(annotation));
    host::NotificationCenter::Default().Post("kVemroOnOpenURL", this, info.Root());
    return true;
}

bool VemroAppController::paused() const noexcept
{
    return VemroIsPaused();
}

void VemroAppController::setPaused(bool paused)
{
    VemroPause(paused ? 1 : 0);
}
