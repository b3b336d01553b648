#pragma once
// The shell's view controllers: the autorotating one, which allows the orientations the screen
// manager has enabled, and one fixed controller per interface orientation. Each reports its
// status-bar and system-gesture preferences and passes the system's rotations on to the
// application delegate, the keyboard and the view listeners.
//
// Plain functions reach the delegate's views and post the view notifications.
//
// Main thread only, but for GetAppContentOrientation, which the accelerometer's thread reads.
#include <cstdint>

#include "Platform/ios/NotificationCenter.h"
#include "Platform/ios/PropertyList.h"
#include "Platform/ios/ViewController.h"

class VemroView;

class VemroViewControllerBase : public host::ViewController
{
public:
    // Installs the rotation methods that fit the system version: the size transition from version 8
    // on, the will-rotate and did-rotate pair before.
    VemroViewControllerBase();

    bool ShouldAutorotate() const override { return true; }
    // From the main bundle's information dictionary, read once for the process.
    bool prefersStatusBarHidden() const;
    int64_t preferredStatusBarStyle() const;
    // The player's deferred-system-gestures bits as the system's edge mask (top 1, left 2, bottom 4,
    // right 8).
    uint32_t preferredScreenEdgesDeferringSystemGestures() const;
    bool prefersHomeIndicatorAutoHidden() const;

    void ViewWillTransitionToSize(const host::Size& size, host::TransitionCoordinator* coordinator) override;
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;

    enum RotationMethods
    {
        kSystemRotationMethods, // none installed: the system's own handling only
        kTransitionMethod,
        kWillAndDidRotateMethods,
    };
    static RotationMethods InstalledRotationMethods() noexcept;
};

class VemroDefaultViewController : public VemroViewControllerBase
{
public:
    // Only for an engine set to autorotate (an assertion failure otherwise, unless a request for a
    // fixed orientation waits for the next frame): the orientations the screen manager has enabled.
    unsigned SupportedInterfaceOrientations() const override;
};

class VemroPortraitOnlyViewController : public VemroViewControllerBase
{
public:
    unsigned SupportedInterfaceOrientations() const override { return 2; }
    void ViewWillAppear(bool animated) override;
};

class VemroPortraitUpsideDownOnlyViewController : public VemroViewControllerBase
{
public:
    unsigned SupportedInterfaceOrientations() const override { return 4; }
    void ViewWillAppear(bool animated) override;
};

class VemroLandscapeLeftOnlyViewController : public VemroViewControllerBase
{
public:
    unsigned SupportedInterfaceOrientations() const override { return 16; }
    void ViewWillAppear(bool animated) override;
};

class VemroLandscapeRightOnlyViewController : public VemroViewControllerBase
{
public:
    unsigned SupportedInterfaceOrientations() const override { return 8; }
    void ViewWillAppear(bool animated) override;
};

// What the information dictionary says of the status bar: hidden unless "UIStatusBarHidden" is
// false; style 1 (light content) for the two black styles, else 0.
bool StatusBarHiddenFromInfo(host::PlistNode info);
int64_t StatusBarStyleFromInfo(host::PlistNode info);

// A listener of the view notifications; it answers the ones RespondsTo names.
class VemroViewControllerListener
{
public:
    enum : unsigned
    {
        kViewWillLayoutSubviews = 1u << 0,
        kViewDidLayoutSubviews = 1u << 1,
        kViewWillDisappear = 1u << 2,
        kViewDidDisappear = 1u << 3,
        kViewWillAppear = 1u << 4,
        kViewDidAppear = 1u << 5,
        kInterfaceWillChangeOrientation = 1u << 6,
        kInterfaceDidChangeOrientation = 1u << 7,
    };
    virtual ~VemroViewControllerListener() = default;
    virtual unsigned RespondsTo() const noexcept = 0;
    virtual void viewWillLayoutSubviews(const host::Notification& notification) {}
    virtual void viewDidLayoutSubviews(const host::Notification& notification) {}
    virtual void viewWillDisappear(const host::Notification& notification) {}
    virtual void viewDidDisappear(const host::Notification& notification) {}
    virtual void viewWillAppear(const host::Notification& notification) {}
    virtual void viewDidAppear(const host::Notification& notification) {}
    virtual void interfaceWillChangeOrientation(const host::Notification& notification) {}
    virtual void interfaceDidChangeOrientation(const host::Notification& notification) {}
};

// The application delegate's root view controller and engine view; null without them.
host::ViewController* GetAppRootViewController() noexcept;
VemroView* GetAppEngineView() noexcept;
// The engine view's content orientation; 0 without one. Any thread.
int32_t GetAppContentOrientation() noexcept;
void PostRootViewControllerNotification(const char* name);
void PostAppDelegateNotification(const char* name, host::PlistNode userInfo);
// Registers the listener for each of the eight view notifications it answers, from any object.
void AddViewNotificationListener(VemroViewControllerListener* listener);
void RemoveViewNotificationListener(VemroViewControllerListener* listener);
// The system checks the interface's orientation against the allowed ones again.
void AttemptRotationToDeviceOrientation();
