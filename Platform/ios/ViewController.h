#pragma once
// A view controller: owns a view, says which interface orientations it supports, and hears of the
// interface turning. The shell's controllers derive from it.
//
// The interface turns when the device is turned to an orientation that both the application and
// the window's root view controller support (RotateInterfaceToDeviceOrientation): on system version
// 8 and later the root controller hears ViewWillTransitionToSize with a coordinator whose target
// transform turns the old interface into the new one; before 8, WillRotateToInterfaceOrientation and
// DidRotateFromInterfaceOrientation. In between, the screen's bounds and the window's frame take the
// new orientation and the window lays out its views.
//
// Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "Platform/ios/Geometry.h"
#include "Platform/ios/View.h"

namespace host
{

// Interface orientations: 1 portrait, 2 portrait upside down, 3 landscape right, 4 landscape left;
// in a mask, orientation o is the bit 1 << o.
constexpr unsigned OrientationMask(int orientation) noexcept
{
    return 1u << unsigned(orientation);
}
constexpr unsigned kAllOrientationsMask =
    OrientationMask(1) | OrientationMask(2) | OrientationMask(3) | OrientationMask(4);
static_assert(kAllOrientationsMask == 30);

// The interface turn from one orientation to another as a rotation of the content: a quarter turn
// counter-clockwise from portrait to landscape right (3), clockwise to landscape left (4), a half
// turn to upside down (2).
AffineTransform RotationBetweenInterfaceOrientations(int from, int to) noexcept;

// What a view controller hears while the interface turns.
class TransitionCoordinator
{
public:
    explicit TransitionCoordinator(const AffineTransform& targetTransform) noexcept
        : m_TargetTransform(targetTransform)
    {
    }
    TransitionCoordinator(const TransitionCoordinator&) = delete;
    TransitionCoordinator& operator=(const TransitionCoordinator&) = delete;

    const AffineTransform& TargetTransform() const noexcept { return m_TargetTransform; }
    // The animation (may be empty) runs with the turn, the completion after it.
    void AnimateAlongsideTransition(std::function<void()> animation, std::function<void()> completion);

    // The system's side: runs the animations, then (after the new layout) the completions.
    void RunAnimations();
    void Complete();

private:
    AffineTransform m_TargetTransform;
    std::vector<std::function<void()>> m_Animations;
    std::vector<std::function<void()>> m_Completions;
};

class ViewController
{
public:
    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Created by LoadView on first use.
    View* GetView();
    const std::shared_ptr<View>& ViewHandle();
    bool IsViewLoaded() const noexcept { return m_View != nullptr; }
    // Null releases the view; the next GetView loads a new one.
    void SetView(std::shared_ptr<View> view) noexcept { m_View = std::move(view); }

    // The controller presented on top of this one; null when none.
    ViewController* PresentedViewController() const noexcept { return m_Presented.get(); }
    void PresentViewController(std::shared_ptr<ViewController> controller) noexcept
    {
        m_Presented = std::move(controller);
    }
    void DismissPresentedViewController() noexcept { m_Presented.reset(); }

    // The orientation the interface is shown in now.
    int InterfaceOrientation() const noexcept;
    virtual bool ShouldAutorotate() const { return true; }
    // A phone's default: every orientation but upside down.
    virtual unsigned SupportedInterfaceOrientations() const
    {
        return kAllOrientationsMask & ~OrientationMask(2);
    }
    // Ignored by this host, kept for the controllers that set it.
    void SetWantsFullScreenLayout(bool wants) noexcept { m_WantsFullScreenLayout = wants; }
    bool WantsFullScreenLayout() const noexcept { return m_WantsFullScreenLayout; }

    virtual void ViewWillAppear(bool animated) {}
    virtual void ViewDidAppear(bool animated) {}
    virtual void ViewWillDisappear(bool animated) {}
    virtual void ViewDidDisappear(bool animated) {}

    // The interface turns (see the top of this file). The defaults do nothing.
    virtual void ViewWillTransitionToSize(const Size& size, TransitionCoordinator* coordinator) {}
    virtual void WillRotateToInterfaceOrientation(int orientation, double duration) {}
    virtual void DidRotateFromInterfaceOrientation(int fromOrientation) {}

    // Asks the system to turn the interface to the device's orientation now, if it may.
    static void AttemptRotationToDeviceOrientation();

protected:
    // Makes a plain view the size of the main screen.
    virtual std::shared_ptr<View> LoadView();

private:
    std::shared_ptr<View> m_View;
    std::shared_ptr<ViewController> m_Presented;
    bool m_WantsFullScreenLayout = false;
};

// The orientations the application allows for the window: its delegate's answer when it has a
// delegate, else all four.
unsigned SupportedInterfaceOrientationsForWindow(Window& window);

// Turns the key window's interface to the device's orientation when the device is held in one of
// the four interface orientations, the orientation differs from the interface's, and both the
// application and the root view controller (which must also agree to autorotate) support it.
// Whether it turned.
bool RotateInterfaceToDeviceOrientation();

// A root view controller that does not support the interface's orientation turns the interface to
// the device's orientation when it supports that, else to the first orientation it supports. Only
// the screen and the window change; the controller hears nothing.
void TurnInterfaceForController(Window& window, ViewController& controller);

} // namespace host
