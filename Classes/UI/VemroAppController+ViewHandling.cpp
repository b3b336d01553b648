// The view side of the application delegate: the view-controller hierarchy, showing the game once
// the engine has started, and the orientation changes the game asks for.
#include <cstdlib>
#include <string>

#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VemroView.h"
#include "Classes/UI/VemroViewControllerBaseiOS.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/AssertionHandler.h"
#include "Platform/ios/Bundle.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/RunLoop.h"
#include "Platform/ios/Screen.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenOrientation.h"

namespace
{
const char* const kViewHandlingFile = "Classes/UI/VemroAppController+ViewHandling";

void ViewHandlingAssertion(const char* method, int line, const char* description)
{
    host::AssertionHandler::Current().HandleFailure(method, kViewHandlingFile, line, description);
}
} // namespace

std::shared_ptr<VemroView> VemroAppController::createVemroView()
{
    return VemroView::initFromMainScreen();
}

std::shared_ptr<host::ViewController> VemroAppController::createAutorotatingVemroViewController()
{
    return std::make_shared<VemroDefaultViewController>();
}

std::shared_ptr<host::ViewController>
VemroAppController::createVemroViewControllerForOrientation(int64_t orientation)
{
    switch (orientation)
    {
    case kInterfaceOrientationPortrait:
        return std::make_shared<VemroPortraitOnlyViewController>();
    case kInterfaceOrientationPortraitUpsideDown:
        return std::make_shared<VemroPortraitUpsideDownOnlyViewController>();
    case kInterfaceOrientationLandscapeRight:
        return std::make_shared<VemroLandscapeRightOnlyViewController>();
    case kInterfaceOrientationLandscapeLeft:
        return std::make_shared<VemroLandscapeLeftOnlyViewController>();
    default:
        ViewHandlingAssertion("-[VemroAppController createVemroViewControllerForOrientation:]", __LINE__,
                              "bad UIInterfaceOrientation provided");
        return nullptr;
    }
}

std::shared_ptr<host::ViewController>
VemroAppController::createRootViewControllerForOrientation(int64_t orientation)
{
    if (orientation == kOrientationUnknown)
        ViewHandlingAssertion("-[VemroAppController createRootViewControllerForOrientation:]", __LINE__,
                              "Bad UIInterfaceOrientation provided");
    // Slots 1 to 4 only: anything else has no controller to keep (and makes none).
    if (orientation < kInterfaceOrientationPortrait || orientation > kInterfaceOrientationLandscapeLeft)
        return createVemroViewControllerForOrientation(orientation);
    std::shared_ptr<host::ViewController>& cached = m_ViewControllerForOrientation[orientation];
    if (!cached)
        cached = createVemroViewControllerForOrientation(orientation);
    return cached;
}

std::shared_ptr<host::ViewController> VemroAppController::createRootViewController()
{
    std::shared_ptr<host::ViewController> controller;
    if (VemroIsAutoRotation())
    {
        if (!m_ViewControllerForOrientation[0])
            m_ViewControllerForOrientation[0] = createAutorotatingVemroViewController();
        controller = m_ViewControllerForOrientation[0];
    }
    else
        controller = createRootViewControllerForOrientation(VemroRequestedOrientation());
    if (m_CurOrientation == kOrientationUnknown && controller)
        updateAppOrientation(controller->InterfaceOrientation());
    return controller;
}

host::ViewController* VemroAppController::topMostController() const
{
    host::ViewController* top = m_Window ? m_Window->RootViewController() : nullptr;
    while (top && top->PresentedViewController())
        top = top->PresentedViewController();
    return top;
}

void VemroAppController::willStartWithViewController(host::ViewController*)
{
    m_VemroView->SetContentScaleFactor(GetScreenScale(host::Screen::Main()));
    m_VemroView->SetAutoresizingMask(host::kAutoresizingFlexibleWidth | host::kAutoresizingFlexibleHeight);
    m_RootView = m_VemroView;
    m_RootController->SetView(m_RootView);
    m_RootController->SetWantsFullScreenLayout(true);
}

void VemroAppController::createUI()
{
    if (!m_VemroView)
        ViewHandlingAssertion("-[VemroAppController createUI]", __LINE__,
                              "_vemroView should be inited at this point");
    if (!m_Window)
        ViewHandlingAssertion("-[VemroAppController createUI]", __LINE__,
                              "_window should be inited at this point");

    m_RootController = createRootViewController();
    if (m_VemroView && m_RootController)
        willStartWithViewController(m_RootController.get());

    if (!m_RootView)
        ViewHandlingAssertion("-[VemroAppController createUI]", __LINE__,
                              "_rootView  should be inited at this point");
    if (!m_RootController)
        ViewHandlingAssertion("-[VemroAppController createUI]", __LINE__,
                              "_rootController should be inited at this point");

    if (m_Window)
        m_Window->MakeKeyAndVisible();
    host::View::SetAnimationsEnabled(false);
    if (!m_Window)
        return;
    ShowSplashScreen(*m_Window);
    int64_t style = -1;
    const host::PlistNode styleNode =
        host::Bundle::Main().ObjectForInfoDictionaryKey("Vemro_LoadingActivityIndicatorStyle");
    std::string styleText;
    if (!styleNode.GetInteger(style) && styleNode.GetString(styleText))
        style = std::atoi(styleText.c_str());
    if (SplashScreen* splash = SplashScreen::Instance())
        ShowActivityIndicator(std::static_pointer_cast<host::View>(splash->shared_from_this()),
                              int32_t(style));
}

void VemroAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    checkOrientationRequest();
    if (m_VemroView)
        m_VemroView->recreateGLESSurface();
    if (m_Window && m_RootView)
    {
        m_Window->AddSubview(m_RootView);
        m_Window->SetRootViewController(m_RootController);
        m_Window->BringSubviewToFront(m_RootView.get());
    }
    GetShellState().gameUiShown = true;
    // The first frame is drawn before any surface is on screen: presenting it would show nothing.
    if (!VemroIsPaused())
        RunPlayerLoopPass(true);
    repaint();
    host::View::SetAnimationsEnabled(true);
}

void VemroAppController::transitionToViewController(std::shared_ptr<host::ViewController> controller)
{
    willTransitionToViewController(controller.get(), m_RootController.get());
    if (m_Window)
    {
        m_Window->SetHidden(true);
        if (m_RootController)
            m_RootController->SetView(nullptr);
        m_Window->SetRootViewController(nullptr);
    }
    m_RootController = controller;
    if (m_RootController)
        m_RootController->SetView(m_RootView);
    if (m_Window)
    {
        m_Window->SetRootViewController(m_RootController);
        m_Window->SetHidden(false);
        m_Window->MakeKeyAndVisible();
        m_Window->LayoutSubviews();
    }
}

void VemroAppController::orientInterface(int64_t orientation)
{
    if (orientation == m_CurOrientation && m_RootController != m_ViewControllerForOrientation[0])
        return;
    if (GetShellState().gameUiShown)
        VemroOrientInterface();
    KeyboardDelegate::StartReorientation();

    const int64_t old = m_CurOrientation;
    interfaceWillChangeOrientationTo(orientation);
    transitionToViewController(createRootViewControllerForOrientation(orientation));
    interfaceDidChangeOrientationFrom(old);

    if (host::Application* application = host::Application::Shared())
        application->SetStatusBarOrientation(int(orientation));
    KeyboardDelegate::FinishReorientation();
}

void VemroAppController::orientVemro(int64_t orientation)
{
    orientInterface(orientation);
}

void VemroAppController::checkOrientationRequest()
{
    if (!VemroHasOrientationRequest())
        return;
    if (VemroIsAutoRotation())
    {
        if (m_RootController != m_ViewControllerForOrientation[0])
        {
            transitionToViewController(createRootViewController());
            host::ViewController::AttemptRotationToDeviceOrientation();
        }
    }
    else
        orientVemro(VemroRequestedOrientation());
    VemroOrientationRequestHandled();
}

void VemroAppController::updateAppOrientation(int64_t orientation)
{
    m_CurOrientation = orientation;
    if (m_VemroView)
    {
        m_VemroView->willRotateToOrientation(orientation, kOrientationUnknown);
        m_VemroView->didRotate();
    }
}

void VemroAppController::interfaceWillChangeOrientationTo(int64_t orientation)
{
    const int64_t old = m_CurOrientation;
    m_CurOrientation = orientation;
    if (m_VemroView)
        m_VemroView->willRotateToOrientation(orientation, old);
}

void VemroAppController::interfaceDidChangeOrientationFrom(int64_t)
{
    if (m_VemroView)
        m_VemroView->didRotate();
}

std::shared_ptr<host::View> VemroAppController::createSnapshotView()
{
    if (!GetOSVersionState().atLeast8_0 || !m_RootView)
        return nullptr;
    return m_RootView->SnapshotViewAfterScreenUpdates(true);
}

void VemroAppController::removeSnapshotView()
{
    host::RunLoop::Main().Post(
        [this]()
        {
            if (VemroAppController::Shared() != this || !m_SnapshotView)
                return;
            m_SnapshotView->RemoveFromSuperview();
            m_SnapshotView.reset();
        });
}

void VemroAppController::showSnapshotViewIfStillInactive()
{
    if (!GetShellState().appInactive)
        return;
    m_SnapshotView = createSnapshotView();
    if (m_SnapshotView && m_RootView)
        m_RootView->AddSubview(m_SnapshotView);
}
