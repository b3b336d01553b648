#pragma once
// Until the first scene is ready the window shows a splash screen that repeats the application's
// launch screen: the launch nib when the project uses the standard launch-screen names, otherwise
// the launch image chosen for the device, its screen height, its scale and the interface
// orientation. The splash has its own view controller, which rotates only to the orientations the
// application declares. The loading activity indicator sits on top of it.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/UI/VemroViewControllerBaseiOS.h"
#include "Platform/ios/Geometry.h"
#include "Platform/ios/View.h"

// What create: reads once for the process: the declared orientations and how the splash follows
// the device.
struct SplashSettings
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    bool isOrientable = false;
    bool usesLaunchStoryboard = false;
    int32_t defaultOrientation = 1;
    int idiom = 0;
};

// The settings for the declared orientations ("UISupportedInterfaceOrientations"), the idiom, the
// main screen's bounds in points, whether the system is 8.0 or later and the launch storyboard's
// name (null when none), including the landscape adjustments of a splash that does not rotate.
SplashSettings ComputeSplashSettings(const std::vector<std::string>& supportedOrientations, int idiom,
                                     const host::Size& mainBoundsPoints, bool atLeast8_0,
                                     const char* launchStoryboardName);
// The splash controller's orientation mask (2, 4, 8 and 16 for the four declared orientations).
unsigned SplashSupportedInterfaceOrientations(const SplashSettings& settings) noexcept;
// "LaunchScreen-iPhone" for a phone, "LaunchScreen-iPad" for an iPad, empty for other idioms.
const char* SplashNibName(int idiom) noexcept;
// The asset-catalogue image asked for first (from system version 7.0).
const char* LaunchImageAssetName(int idiom, const host::Size& mainBoundsPoints) noexcept;
// The launch image's file name (without the "png" type) for orientation o.
std::string LaunchImageFileName(const SplashSettings& settings, int32_t orientation,
                                const host::Size& mainBoundsPoints, double screenScale, bool atLeast7_0);

class SplashScreen : public host::View
{
public:
    using host::View::View;
    static SplashScreen* Instance() noexcept;

    // Reports the splash's size in pixels with the orientation, then shows the launch nib's view or
    // the launch image for the orientation.
    void updateOrientation(int32_t orientation);
    void LayoutSubviews() override;
    void FreeSubviews() noexcept;

    // What is shown: the nib's view, or the image view with the path of the image it shows (empty
    // when no launch image was found).
    host::View* xibView() const noexcept { return m_XibView.get(); }
    host::View* imageView() const noexcept { return m_ImageView.get(); }
    const std::string& imagePath() const noexcept { return m_ImagePath; }
    const host::AffineTransform& transform() const noexcept { return m_Transform; }
    void setTransform(const host::AffineTransform& transform) noexcept { m_Transform = transform; }

private:
    std::shared_ptr<host::View> m_ImageView;
    std::shared_ptr<host::View> m_XibView;
    std::string m_ImagePath;
    host::AffineTransform m_Transform;
};

class SplashScreenController : public VemroViewControllerBase
{
public:
    static SplashScreenController* Instance() noexcept;

    void create(host::Window& window);
    bool ShouldAutorotate() const override { return true; }
    unsigned SupportedInterfaceOrientations() const override;
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    void ViewWillTransitionToSize(const host::Size& size, host::TransitionCoordinator* coordinator) override;
};

class ActivityIndicator : public host::View
{
public:
    explicit ActivityIndicator(int32_t style) : m_Style(style) {}
    void show(const std::shared_ptr<host::View>& parent);
    void LayoutSubviews() override;
    int32_t style() const noexcept { return m_Style; }
    bool isAnimating() const noexcept { return m_Animating; }
    void stopAnimating() noexcept { m_Animating = false; }
    const host::Point& center() const noexcept { return m_Center; }

private:
    std::shared_ptr<host::View> m_Parent;
    int32_t m_Style;
    bool m_Animating = false;
    host::Point m_Center;
};

void ShowSplashScreen(host::Window& window);
void HideSplashScreen();
void ShowActivityIndicator(const std::shared_ptr<host::View>& parent, int32_t style);
void HideActivityIndicator();
ActivityIndicator* GetActivityIndicator() noexcept;
// The information dictionary's "UILaunchStoryboardName", read once; null when absent.
const char* GetLaunchStoryboardName();
// The settings create: computed (defaults before).
const SplashSettings& GetSplashSettings() noexcept;

// Turns the view to orientation o from the controller's: the transform between the two (or, before
// system version 8.0, the transform of o) and bounds that cover the turned view.
void OrientView(const host::ViewController& controller, SplashScreen& view, int32_t orientation);
