#include "Platform/ios/ViewController.h"

#include <cmath>

#include "Platform/ios/Application.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/SystemVersion.h"
#include "Platform/ios/TextInput.h"

namespace host
{
namespace
{
// How far the content of an interface orientation is turned from portrait, counter-clockwise.
double InterfaceAngle(int orientation) noexcept
{
    switch (orientation)
    {
    case 2:
        return M_PI;
    case 3:
        return M_PI / 2.0;
    case 4:
        return -M_PI / 2.0;
    default:
        return 0.0;
    }
}

// The system's rotation animation; the host does not wait for it.
constexpr double kRotationDuration = 0.3;

// The controller turns the interface only when it and the application agree.
bool MaySupport(Window& window, ViewController& controller, int orientation)
{
    const unsigned mask =
        controller.SupportedInterfaceOrientations() & SupportedInterfaceOrientationsForWindow(window);
    return (mask & OrientationMask(orientation)) != 0;
}

void SetInterfaceOrientation(Window& window, int orientation)
{
    Screen::Main().SetInterfaceOrientation(orientation);
    window.SetFrame(Screen::Main().Bounds());
}

void PerformInterfaceRotation(Window& window, ViewController& controller, int to)
{
    const int from = Screen::Main().InterfaceOrientation();
    const bool transitions = IsSystemVersionAtLeast(Device::Current().SystemVersion().c_str(), "8.0");
    const Size size = IsLandscapeInterfaceOrientation(from) == IsLandscapeInterfaceOrientation(to)
                          ? Screen::Main().Bounds().GetSize()
                          : Size{Screen::Main().Bounds().height, Screen::Main().Bounds().width};

    TransitionCoordinator coordinator(RotationBetweenInterfaceOrientations(from, to));
    if (transitions)
        controller.ViewWillTransitionToSize(size, &coordinator);
    else
        controller.WillRotateToInterfaceOrientation(to, kRotationDuration);

    // The keyboard leaves the screen while it turns and comes back laid out for the new one.
    const bool keyboardShown = SystemKeyboard::Main().IsVisible();
    if (keyboardShown)
        SystemKeyboard::Main().InterfaceWillRotate();
    SetInterfaceOrientation(window, to);
    coordinator.RunAnimations();
    window.LayoutSubviews();
    if (keyboardShown)
        SystemKeyboard::Main().InterfaceDidRotate();

    if (transitions)
        coordinator.Complete();
    else
        controller.DidRotateFromInterfaceOrientation(from);
}
} // namespace

AffineTransform RotationBetweenInterfaceOrientations(int from, int to) noexcept
{
    double angle = InterfaceAngle(to) - InterfaceAngle(from);
    // Kept within one half turn either way, so that the angle reads as a quarter or a half turn.
    if (angle > M_PI + 1e-9)
        angle -= 2.0 * M_PI;
    else if (angle < -M_PI - 1e-9)
        angle += 2.0 * M_PI;
    return AffineTransform::Rotation(angle);
}

void TransitionCoordinator::AnimateAlongsideTransition(std::function<void()> animation,
                                                       std::function<void()> completion)
{
    if (animation)
        m_Animations.push_back(std::move(animation));
    if (completion)
        m_Completions.push_back(std::move(completion));
}

void TransitionCoordinator::RunAnimations()
{
    std::vector<std::function<void()>> animations;
    animations.swap(m_Animations);
    for (std::function<void()>& animation : animations)
        animation();
}

void TransitionCoordinator::Complete()
{
    std::vector<std::function<void()>> completions;
    completions.swap(m_Completions);
    for (std::function<void()>& completion : completions)
        completion();
}

View* ViewController::GetView()
{
    return ViewHandle().get();
}

const std::shared_ptr<View>& ViewController::ViewHandle()
{
    if (!m_View)
        m_View = LoadView();
    return m_View;
}

std::shared_ptr<View> ViewController::LoadView()
{
    return std::make_shared<View>(Screen::Main().Bounds());
}

int ViewController::InterfaceOrientation() const noexcept
{
    return Screen::Main().InterfaceOrientation();
}

void ViewController::AttemptRotationToDeviceOrientation()
{
    RotateInterfaceToDeviceOrientation();
}

unsigned SupportedInterfaceOrientationsForWindow(Window& window)
{
    Application* application = Application::Shared();
    if (application && application->Delegate())
        return application->Delegate()->supportedInterfaceOrientationsForWindow(*application, &window);
    return kAllOrientationsMask;
}

bool RotateInterfaceToDeviceOrientation()
{
    Window* window = Window::KeyWindow();
    const int orientation = Device::Current().Orientation();
    if (!window || orientation < 1 || orientation > 4 || orientation == Screen::Main().InterfaceOrientation())
        return false;
    // Held: the controller may replace the window's root controller while it turns.
    const std::shared_ptr<ViewController> controller = window->RootViewControllerHandle();
    if (!controller || !controller->ShouldAutorotate() || !MaySupport(*window, *controller, orientation))
        return false;
    PerformInterfaceRotation(*window, *controller, orientation);
    if (Application* application = Application::Shared())
        application->SetStatusBarOrientation(orientation);
    return true;
}

void TurnInterfaceForController(Window& window, ViewController& controller)
{
    const int current = Screen::Main().InterfaceOrientation();
    if (MaySupport(window, controller, current))
        return;
    const int device = Device::Current().Orientation();
    int target = 0;
    if (device >= 1 && device <= 4 && MaySupport(window, controller, device))
        target = device;
    for (int orientation = 1; orientation <= 4 && target == 0; ++orientation)
        if (MaySupport(window, controller, orientation))
            target = orientation;
    if (target != 0)
        SetInterfaceOrientation(window, target);
}

} // namespace host
