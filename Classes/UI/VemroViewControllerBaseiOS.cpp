#include "Classes/UI/VemroViewControllerBaseiOS.h"

#include <iterator>
#include <string>

#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/VemroView.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/AssertionHandler.h"
#include "Platform/ios/Bundle.h"
#include "Runtime/platform/BridgeHelpers.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenOrientation.h"

namespace
{
const char* const kViewControllerFile = "Classes/UI/VemroViewControllerBaseiOS";

VemroViewControllerBase::RotationMethods s_RotationMethods = VemroViewControllerBase::kSystemRotationMethods;

struct ViewNotification
{
    const char* name;
    unsigned method;
    void (VemroViewControllerListener::*call)(const host::Notification&);
};

const ViewNotification kViewNotifications[] = {
    {"kVemroViewWillLayoutSubviews", VemroViewControllerListener::kViewWillLayoutSubviews,
     &VemroViewControllerListener::viewWillLayoutSubviews},
    {"kVemroViewDidLayoutSubviews", VemroViewControllerListener::kViewDidLayoutSubviews,
     &VemroViewControllerListener::viewDidLayoutSubviews},
    {"kVemroViewWillDisappear", VemroViewControllerListener::kViewWillDisappear,
     &VemroViewControllerListener::viewWillDisappear},
    {"kVemroViewDidDisappear", VemroViewControllerListener::kViewDidDisappear,
     &VemroViewControllerListener::viewDidDisappear},
    {"kVemroViewWillAppear", VemroViewControllerListener::kViewWillAppear,
     &VemroViewControllerListener::viewWillAppear},
    {"kVemroViewDidAppear", VemroViewControllerListener::kViewDidAppear,
     &VemroViewControllerListener::viewDidAppear},
    {"kVemroInterfaceWillChangeOrientation", VemroViewControllerListener::kInterfaceWillChangeOrientation,
     &VemroViewControllerListener::interfaceWillChangeOrientation},
    {"kVemroInterfaceDidChangeOrientation", VemroViewControllerListener::kInterfaceDidChangeOrientation,
     &VemroViewControllerListener::interfaceDidChangeOrientation},
};

void UpdateDelegateOrientation(int64_t orientation)
{
    if (VemroAppController* controller = VemroAppController::Shared())
        controller->updateAppOrientation(orientation);
}
} // namespace

bool StatusBarHiddenFromInfo(host::PlistNode info)
{
    bool hidden = true;
    info.Get("UIStatusBarHidden").GetBoolean(hidden);
    return hidden;
}

int64_t StatusBarStyleFromInfo(host::PlistNode info)
{
    std::string style;
    if (!info.Get("UIStatusBarStyle").GetString(style))
        return 0;
    return style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
}

VemroViewControllerBase::VemroViewControllerBase()
{
    // Installed on every construction; the same choice each time.
    s_RotationMethods = GetOSVersionState().atLeast8_0 ? kTransitionMethod : kWillAndDidRotateMethods;
}

VemroViewControllerBase::RotationMethods VemroViewControllerBase::InstalledRotationMethods() noexcept
{
    return s_RotationMethods;
}

bool VemroViewControllerBase::prefersStatusBarHidden() const
{
    static const bool hidden = StatusBarHiddenFromInfo(host::Bundle::Main().InfoDictionary());
    return hidden;
}

int64_t VemroViewControllerBase::preferredStatusBarStyle() const
{
    static const int64_t style = StatusBarStyleFromInfo(host::Bundle::Main().InfoDictionary());
    return style;
}

uint32_t VemroViewControllerBase::preferredScreenEdgesDeferringSystemGestures() const
{
    return (GetDeferSystemGesturesTop() ? 1u : 0u) | (GetDeferSystemGesturesLeft() ? 2u : 0u) |
           (GetDeferSystemGesturesBottom() ? 4u : 0u) | (GetDeferSystemGesturesRight() ? 8u : 0u);
}

bool VemroViewControllerBase::prefersHomeIndicatorAutoHidden() const
{
    return GetHideHomeIndicator();
}

void VemroViewControllerBase::ViewWillTransitionToSize(const host::Size& size,
                                                       host::TransitionCoordinator* coordinator)
{
    if (s_RotationMethods == kTransitionMethod)
    {
        const int64_t current = InterfaceOrientation();
        const int64_t target = OrientationAfterTransform(
            current, coordinator ? coordinator->TargetTransform() : host::AffineTransform::Zero());
        if ((SupportedInterfaceOrientations() &
             InterfaceOrientationMask(int32_t(ClampOrientation(target)))) != 0)
        {
            host::View::SetAnimationsEnabled(GetAnimatedAutorotation());
            KeyboardDelegate::StartReorientation();
            if (VemroAppController* controller = VemroAppController::Shared())
                controller->interfaceWillChangeOrientationTo(target);
            if (coordinator)
            {
                coordinator->AnimateAlongsideTransition(
                    nullptr,
                    [this, current]()
                    {
                        if (IsViewLoaded())
                            GetView()->SetNeedsLayout();
                        if (VemroAppController* controller = VemroAppController::Shared())
                            controller->interfaceDidChangeOrientationFrom(current);
                        KeyboardDelegate::FinishReorientation();
                        host::View::SetAnimationsEnabled(true);
                    });
            }
        }
    }
    host::ViewController::ViewWillTransitionToSize(size, coordinator);
}

void VemroViewControllerBase::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    if (s_RotationMethods == kWillAndDidRotateMethods)
    {
        host::View::SetAnimationsEnabled(GetAnimatedAutorotation());
        if (VemroAppController* controller = VemroAppController::Shared())
            controller->interfaceWillChangeOrientationTo(orientation);
        KeyboardDelegate::StartReorientation();
        PostRootViewControllerNotification("kVemroInterfaceWillChangeOrientation");
    }
    host::ViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void VemroViewControllerBase::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    if (s_RotationMethods == kWillAndDidRotateMethods)
    {
        if (IsViewLoaded())
            GetView()->LayoutSubviews();
        if (VemroAppController* controller = VemroAppController::Shared())
            controller->interfaceDidChangeOrientationFrom(fromOrientation);
        KeyboardDelegate::FinishReorientation();
        host::View::SetAnimationsEnabled(true);
        PostRootViewControllerNotification("kVemroInterfaceDidChangeOrientation");
    }
    host::ViewController::DidRotateFromInterfaceOrientation(fromOrientation);
}

unsigned VemroDefaultViewController::SupportedInterfaceOrientations() const
{
    // Between a script's request for a fixed orientation and the frame that takes it up, this
    // controller is still the root one and the system may ask it (the device is turned): that is no
    // misuse, and it answers as before until the shell replaces it.
    if (!VemroIsAutoRotation() && !VemroHasOrientationRequest())
        host::AssertionHandler::Current().HandleFailure(
            "-[VemroDefaultViewController supportedInterfaceOrientations]", kViewControllerFile, __LINE__,
            "VemroDefaultViewController should be used only if vemro is set to autorotate");
    unsigned mask = 0;
    for (int32_t orientation = kPortrait; orientation <= kLandscapeRight; ++orientation)
        if (VemroIsOrientationEnabled(orientation))
            mask |= InterfaceOrientationMask(orientation);
    return mask;
}

void VemroPortraitOnlyViewController::ViewWillAppear(bool animated)
{
    UpdateDelegateOrientation(kInterfaceOrientationPortrait);
    VemroViewControllerBase::ViewWillAppear(animated);
}

void VemroPortraitUpsideDownOnlyViewController::ViewWillAppear(bool animated)
{
    UpdateDelegateOrientation(kInterfaceOrientationPortraitUpsideDown);
    VemroViewControllerBase::ViewWillAppear(animated);
}

void VemroLandscapeLeftOnlyViewController::ViewWillAppear(bool animated)
{
    UpdateDelegateOrientation(kInterfaceOrientationLandscapeLeft);
    VemroViewControllerBase::ViewWillAppear(animated);
}

void VemroLandscapeRightOnlyViewController::ViewWillAppear(bool animated)
{
    UpdateDelegateOrientation(kInterfaceOrientationLandscapeRight);
    VemroViewControllerBase::ViewWillAppear(animated);
}

host::ViewController* GetAppRootViewController() noexcept
{
    const VemroAppController* controller = VemroAppController::Shared();
    return controller ? controller->rootViewController() : nullptr;
}

VemroView* GetAppEngineView() noexcept
{
    const VemroAppController* controller = VemroAppController::Shared();
    return controller ? controller->vemroView() : nullptr;
}

int32_t GetAppContentOrientation() noexcept
{
    const VemroView* view = GetAppEngineView();
    return view ? view->contentOrientation() : 0;
}

void PostRootViewControllerNotification(const char* name)
{
    host::NotificationCenter::Default().Post(name, GetAppRootViewController());
}

void PostAppDelegateNotification(const char* name, host::PlistNode userInfo)
{
    host::Application* application = host::Application::Shared();
    host::NotificationCenter::Default().Post(name, application ? application->Delegate() : nullptr, userInfo);
}

void AddViewNotificationListener(VemroViewControllerListener* listener)
{
    if (!listener)
        return;
    const unsigned answers = listener->RespondsTo();
    for (const ViewNotification& notification : kViewNotifications)
    {
        if ((answers & notification.method) == 0)
            continue;
        const auto call = notification.call;
        host::NotificationCenter::Default().AddObserver(listener, notification.name, nullptr,
                                                        [listener, call](const host::Notification& n)
                                                        { (listener->*call)(n); });
    }
}

void RemoveViewNotificationListener(VemroViewControllerListener* listener)
{
    for (const ViewNotification& notification : kViewNotifications)
        host::NotificationCenter::Default().RemoveObserver(listener, notification.name);
}

void AttemptRotationToDeviceOrientation()
{
    host::ViewController::AttemptRotationToDeviceOrientation();
}
