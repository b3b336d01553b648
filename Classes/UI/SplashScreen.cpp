#include "Classes/UI/SplashScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

#include "Classes/UI/OrientationSupport.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/Bundle.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/PropertyList.h"
#include "Platform/ios/Screen.h"
#include "Runtime/platform/PlayerEntryPoints.h"

namespace
{
std::shared_ptr<SplashScreen> s_Splash;
std::shared_ptr<SplashScreenController> s_SplashController;
std::shared_ptr<ActivityIndicator> s_ActivityIndicator;
SplashSettings s_SplashSettings;

bool SplashFileExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

bool SplashBoundsAre(const host::Size& bounds, double points) noexcept
{
    return bounds.width == points || bounds.height == points;
}

std::string SplashOrientationSuffix(const SplashSettings& settings, int32_t orientation)
{
    if (!settings.isOrientable)
        return std::string();
    const bool portraitFlag = settings.portrait || settings.portraitUpsideDown;
    const bool landscapeFlag = settings.landscapeRight || settings.landscapeLeft;
    if ((orientation == 1 || orientation == 2) && portraitFlag)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && landscapeFlag)
        return "-Landscape";
    return portraitFlag ? "-Portrait" : "-Landscape";
}

host::Size MainBoundsPoints() noexcept
{
    return host::Screen::Main().Bounds().GetSize();
}
} // namespace

SplashSettings ComputeSplashSettings(const std::vector<std::string>& supportedOrientations, int idiom,
                                     const host::Size& mainBoundsPoints, bool atLeast8_0,
                                     const char* launchStoryboardName)
{
    SplashSettings settings;
    const auto declared = [&](const char* name)
    {
        return std::find(supportedOrientations.begin(), supportedOrientations.end(), name) !=
               supportedOrientations.end();
    };
    settings.portrait = declared("UIInterfaceOrientationPortrait");
    settings.portraitUpsideDown = declared("UIInterfaceOrientationPortraitUpsideDown");
    settings.landscapeRight = declared("UIInterfaceOrientationLandscapeRight");
    settings.landscapeLeft = declared("UIInterfaceOrientationLandscapeLeft");
    settings.idiom = idiom;
    settings.isOrientable = idiom != 0 || SplashBoundsAre(mainBoundsPoints, 736.0);
    settings.usesLaunchStoryboard =
        atLeast8_0 && launchStoryboardName != nullptr &&
        std::strcmp(launchStoryboardName, idiom == 0 ? "LaunchScreen-iPhone" : "LaunchScreen-iPad") == 0;
    settings.defaultOrientation =
        settings.usesLaunchStoryboard && !settings.portrait && !settings.portraitUpsideDown ? 3 : 1;
    if (!settings.isOrientable)
    {
        if (settings.portrait || settings.portraitUpsideDown)
            settings.landscapeRight = settings.landscapeLeft = false;
        if (settings.landscapeLeft && settings.usesLaunchStoryboard)
        {
            if (settings.landscapeRight)
                settings.landscapeLeft = false;
            else
                settings.defaultOrientation = 4;
        }
    }
    return settings;
}

unsigned SplashSupportedInterfaceOrientations(const SplashSettings& settings) noexcept
{
    return (settings.portrait ? 2u : 0u) | (settings.portraitUpsideDown ? 4u : 0u) |
           (settings.landscapeRight ? 8u : 0u) | (settings.landscapeLeft ? 16u : 0u);
}

const char* SplashNibName(int idiom) noexcept
{
    if (idiom == 0)
        return "LaunchScreen-iPhone";
    return idiom == 1 ? "LaunchScreen-iPad" : "";
}

const char* LaunchImageAssetName(int idiom, const host::Size& bounds) noexcept
{
    if (idiom == 1)
        return "LaunchImage~iPad";
    if (idiom != 0)
        return "LaunchImage";
    if (SplashBoundsAre(bounds, 568.0))
        return "LaunchImage~568h";
    if (SplashBoundsAre(bounds, 667.0))
        return "LaunchImage~667h";
    if (SplashBoundsAre(bounds, 736.0))
        return "LaunchImage~736h";
    return "LaunchImage";
}

std::string LaunchImageFileName(const SplashSettings& settings, int32_t orientation, const host::Size& bounds,
                                double screenScale, bool atLeast7_0)
{
    std::string system = atLeast7_0 ? "-700" : "";
    const std::string orientationSuffix = SplashOrientationSuffix(settings, orientation);
    if (settings.idiom == 1)
    {
        const double s = std::min(screenScale, 2.0);
        return "LaunchImage" + system + orientationSuffix + (s <= 1.0 ? "" : "@2x") + "~ipad";
    }
    const float s = float(screenScale);
    const float capped = std::min(s, 3.0f);
    std::string scale = capped <= 1.0f ? "" : (capped > 2.0f ? "@3x" : "@2x");
    std::string height;
    if (SplashBoundsAre(bounds, 568.0))
        height = "-568h";
    else if (SplashBoundsAre(bounds, 667.0))
    {
        // A 4.7-inch screen zoomed to scale 3 still takes the 2x image.
        height = "-667h";
        system = "-800";
        if (s > 2.0f)
            scale = "@2x";
    }
    else if (SplashBoundsAre(bounds, 736.0))
    {
        height = "-736h";
        system = "-800";
    }
    return "LaunchImage" + system + orientationSuffix + height + scale;
}

SplashScreen* SplashScreen::Instance() noexcept
{
    return s_Splash.get();
}

void SplashScreen::updateOrientation(int32_t orientation)
{
    const float scale = GetScreenScale(host::Screen::Main());
    const host::Rect bounds = Bounds();
    VemroReportScreenSize(uint32_t(bounds.width * scale), uint32_t(bounds.height * scale), orientation);

    const SplashSettings& settings = s_SplashSettings;
    const std::string bundle = host::GetMainBundlePath();
    const char* nib = SplashNibName(settings.idiom);
    if (*nib != '\0' && settings.usesLaunchStoryboard && SplashFileExists(bundle + "/" + nib + ".nib"))
    {
        // The host loads no nibs: the nib's first object stands as a plain view of the splash's size.
        if (!m_XibView)
        {
            m_XibView = std::make_shared<host::View>(bounds);
            AddSubview(m_XibView);
        }
        return;
    }
    // The host has no asset catalogue: the image comes from the bundle's files.
    const std::string path =
        bundle + "/" +
        LaunchImageFileName(settings, orientation, MainBoundsPoints(), host::Screen::Main().Scale(),
                            GetOSVersionState().atLeast7_0) +
        ".png";
    m_ImagePath = SplashFileExists(path) ? path : std::string();
    if (!m_ImageView)
    {
        m_ImageView = std::make_shared<host::View>(bounds);
        AddSubview(m_ImageView);
    }
}

void SplashScreen::LayoutSubviews()
{
    if (host::View* view = m_XibView ? m_XibView.get() : m_ImageView.get())
        view->SetFrame(Bounds());
    host::View::LayoutSubviews();
}

void SplashScreen::FreeSubviews() noexcept
{
    if (m_ImageView)
        m_ImageView->RemoveFromSuperview();
    if (m_XibView)
        m_XibView->RemoveFromSuperview();
    m_ImageView.reset();
    m_XibView.reset();
}

SplashScreenController* SplashScreenController::Instance() noexcept
{
    return s_SplashController.get();
}

void SplashScreenController::create(host::Window& window)
{
    std::vector<std::string> declared;
    const host::PlistNode list =
        host::Bundle::Main().ObjectForInfoDictionaryKey("UISupportedInterfaceOrientations");
    for (size_t i = 0; i < list.Size(); ++i)
    {
        std::string name;
        if (list.At(i).GetString(name))
            declared.push_back(name);
    }
    host::Device& device = host::Device::Current();
    s_SplashSettings = ComputeSplashSettings(declared, device.UserInterfaceIdiom(), MainBoundsPoints(),
                                             GetOSVersionState().atLeast8_0, GetLaunchStoryboardName());

    s_Splash = std::make_shared<SplashScreen>(host::Screen::Main().Bounds());
    s_Splash->SetContentScaleFactor(host::Screen::Main().Scale());
    if (s_SplashSettings.isOrientable)
        s_Splash->SetAutoresizingMask(host::kAutoresizingFlexibleWidth | host::kAutoresizingFlexibleHeight);

    SetView(s_Splash);
    SetWantsFullScreenLayout(true);
    window.AddSubview(s_Splash);
    window.SetRootViewController(s_SplashController);
    window.BringSubviewToFront(s_Splash.get());

    const int32_t orientation = int32_t(ControllerOrientation(*this));
    s_Splash->updateOrientation(orientation);
    OrientView(*this, *s_Splash,
               s_SplashSettings.isOrientable ? orientation : s_SplashSettings.defaultOrientation);
}

unsigned SplashScreenController::SupportedInterfaceOrientations() const
{
    return SplashSupportedInterfaceOrientations(s_SplashSettings);
}

void SplashScreenController::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    if (s_SplashSettings.isOrientable && s_Splash)
        s_Splash->updateOrientation(orientation > 4 ? 1 : orientation);
    host::ViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void SplashScreenController::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    if (!s_SplashSettings.isOrientable && s_Splash)
        OrientView(*this, *s_Splash, s_SplashSettings.defaultOrientation);
    host::ViewController::DidRotateFromInterfaceOrientation(fromOrientation);
}

void SplashScreenController::ViewWillTransitionToSize(const host::Size& size,
                                                      host::TransitionCoordinator* coordinator)
{
    const host::AffineTransform transform =
        coordinator != nullptr ? coordinator->TargetTransform() : host::AffineTransform::Zero();
    const int32_t orientation = int32_t(OrientationAfterTransform(ControllerOrientation(*this), transform));
    if (s_SplashSettings.isOrientable && s_Splash)
        s_Splash->updateOrientation(orientation);
    if (coordinator != nullptr)
        coordinator->AnimateAlongsideTransition(nullptr,
                                                [this]()
                                                {
                                                    if (!s_SplashSettings.isOrientable && s_Splash)
                                                        OrientView(*this, *s_Splash,
                                                                   s_SplashSettings.defaultOrientation);
                                                });
    host::ViewController::ViewWillTransitionToSize(size, coordinator);
}

void ActivityIndicator::show(const std::shared_ptr<host::View>& parent)
{
    m_Parent = parent;
    if (parent)
        parent->AddSubview(std::static_pointer_cast<host::View>(shared_from_this()));
    m_Animating = true;
}

void ActivityIndicator::LayoutSubviews()
{
    if (m_Parent)
        m_Center = host::Point{m_Parent->Bounds().width / 2.0, m_Parent->Bounds().height / 2.0};
    host::View::LayoutSubviews();
}

void ShowSplashScreen(host::Window& window)
{
    s_SplashController = std::make_shared<SplashScreenController>();
    s_SplashController->create(window);
}

void HideSplashScreen()
{
    if (s_Splash)
    {
        s_Splash->RemoveFromSuperview();
        s_Splash->FreeSubviews();
    }
    s_Splash.reset();
    s_SplashController.reset();
}

void ShowActivityIndicator(const std::shared_ptr<host::View>& parent, int32_t style)
{
    if (s_ActivityIndicator || style < 0)
        return;
    s_ActivityIndicator = std::make_shared<ActivityIndicator>(style);
    s_ActivityIndicator->SetContentScaleFactor(host::Screen::Main().Scale());
    s_ActivityIndicator->show(parent);
}

void HideActivityIndicator()
{
    if (!s_ActivityIndicator)
        return;
    s_ActivityIndicator->stopAnimating();
    s_ActivityIndicator->RemoveFromSuperview();
    s_ActivityIndicator.reset();
}

ActivityIndicator* GetActivityIndicator() noexcept
{
    return s_ActivityIndicator.get();
}

const char* GetLaunchStoryboardName()
{
    static bool s_Read = false;
    static std::string s_Name;
    static bool s_Present = false;
    if (!s_Read)
    {
        s_Read = true;
        s_Present =
            host::Bundle::Main().ObjectForInfoDictionaryKey("UILaunchStoryboardName").GetString(s_Name);
    }
    return s_Present ? s_Name.c_str() : nullptr;
}

const SplashSettings& GetSplashSettings() noexcept
{
    return s_SplashSettings;
}

void OrientView(const host::ViewController& controller, SplashScreen& view, int32_t orientation)
{
    const int64_t current = ControllerOrientation(controller);
    const host::AffineTransform t = GetOSVersionState().atLeast8_0
                                        ? TransformBetweenOrientations(current, orientation)
                                        : TransformForOrientation(orientation);
    const host::Size size = view.Bounds().GetSize();
    const host::AffineTransform m = view.transform().Inverted().Concat(t);
    view.setTransform(t);
    const host::Rect frame = view.Frame();
    view.SetFrame(host::Rect{frame.x, frame.y, std::fabs(size.width * m.a + size.height * m.c),
                             std::fabs(size.width * m.b + size.height * m.d)});
}
