#include "Classes/UI/VemroView.h"

#include <algorithm>

#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/Vemro/DisplayManager.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/Screen.h"
#include "Platform/ios/Touch.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/ScreenOrientation.h"
#include "Runtime/platform/TouchInput.h"
#include "Runtime/player/QualitySettings.h"

namespace
{
const char* const kQuartzCoreFrameworkPath = "/System/Library/Frameworks/QuartzCore.framework";

int32_t s_LayerApi = apiNone;

// The current quality level's sample count, 0 without quality settings, kept to 0..4.
int32_t WantedSurfaceSampleCount() noexcept
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t samples =
        quality != nullptr && !quality->GetLevels().empty() ? quality->GetCurrent().antiAliasing : 0;
    return std::clamp(samples, 0, 4);
}

// The player settings do not carry a colour space or the depth-and-stencil switch yet: gamma
// surfaces with depth and stencil, as a new project has.
int32_t WantedSurfaceIsSRGB() noexcept
{
    return 0;
}

int32_t WantedSurfaceWithoutDepth() noexcept
{
    return 0;
}
} // namespace

const char* VemroRenderingView::layerClass() noexcept
{
    switch (s_LayerApi)
    {
    case apiOpenGLES2:
    case apiOpenGLES3:
        return "CAEAGLLayer";
    case apiMetal:
    {
        host::Framework* quartz = host::Framework::WithPath(kQuartzCoreFrameworkPath);
        if (quartz == nullptr || !quartz->Load())
            return nullptr;
        const host::HostClass* layer = host::ClassFromName("CAMetalLayer");
        return layer != nullptr && layer->Framework() == kQuartzCoreFrameworkPath ? "CAMetalLayer" : nullptr;
    }
    default:
        return nullptr;
    }
}

void VemroRenderingView::InitializeForAPI(int32_t api) noexcept
{
    s_LayerApi = api;
}

VemroView::VemroView(const host::Rect& frame, double scale) : VemroRenderingView(frame)
{
    initImpl(scale);
}

std::shared_ptr<VemroView> VemroView::initFromMainScreen()
{
    const host::Screen& screen = host::Screen::Main();
    return std::make_shared<VemroView>(screen.Bounds(), GetScreenScale(screen));
}

void VemroView::initImpl(double scale)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    SetContentScaleFactor(scale);
    SetAccessibilityElement(true);
    SetAccessibilityTraits(host::kAccessibilityTraitAllowsDirectInteraction);
    onUpdateSurfaceSize(Frame().GetSize());
}

void VemroView::onUpdateSurfaceSize(const host::Size& size)
{
    m_SurfaceSize = size;
    const double scale = ContentScaleFactor();
    const unsigned width = unsigned(size.width * scale);
    const unsigned height = unsigned(size.height * scale);
    const int32_t orientation = VemroReportScreenSize(width, height, contentOrientation());
    m_CurOrientation.store(orientation, std::memory_order_relaxed);
}

void VemroView::LayoutSubviews()
{
    const host::Size bounds = Bounds().GetSize();
    if (!(m_SurfaceSize == bounds))
        m_RecreateView = true;
    onUpdateSurfaceSize(bounds);
    // A copy: a subview may rearrange the views while it lays itself out.
    const std::vector<std::shared_ptr<host::View>> views = Subviews();
    for (const std::shared_ptr<host::View>& view : views)
        if (VemroViewLayoutListener* listener = dynamic_cast<VemroViewLayoutListener*>(view.get()))
            listener->onVemroUpdateViewLayout();
    VemroRenderingView::LayoutSubviews();
}

void VemroView::willRotateToOrientation(int64_t orientation, int64_t fromOrientation)
{
    int64_t result = orientation;
    if (fromOrientation != kOrientationUnknown)
        result = OrientationAfterTransform(contentOrientation(),
                                           TransformBetweenOrientations(fromOrientation, orientation));
    m_CurOrientation.store(ClampOrientation(result), std::memory_order_relaxed);
}

void VemroView::didRotate()
{
    if (!m_RecreateView)
        return;
    recreateGLESSurface();
    if (GetShellState().gameUiShown && !VemroIsPaused())
        RunPlayerLoopPass();
}

RenderingSurfaceParams VemroView::WantedSurface() const
{
    int32_t width = 0;
    int32_t height = 0;
    VemroGetRenderingResolution(&width, &height);
    return RenderingSurfaceParams{WantedSurfaceSampleCount(),  width, height, WantedSurfaceIsSRGB(),
                                  WantedSurfaceWithoutDepth(), 0};
}

void VemroView::recreateGLESSurfaceIfNeeded()
{
    // Compared with what was wanted last time, not with what a render plug-in made of it: a plug-in
    // that changes the request would otherwise have the surfaces rebuilt every frame.
    const RenderingSurfaceParams wanted = WantedSurface();
    const RenderingSurfaceParams& last = m_LastWantedSurface;
    if (!m_RecreateView && m_HasSurfaceRequest && last.renderWidth == wanted.renderWidth &&
        last.renderHeight == wanted.renderHeight && last.noDepthAndStencil == wanted.noDepthAndStencil &&
        last.srgb == wanted.srgb && (!IsMultisampleSupported() || last.msaaSamples == wanted.msaaSamples))
        return;
    recreateGLESSurface();
}

void VemroView::recreateGLESSurface()
{
    if (IsGraphicsReady())
    {
        RenderingSurfaceParams params = WantedSurface();
        m_LastWantedSurface = params;
        VemroAppController* controller = VemroAppController::Shared();
        RenderPluginDelegate* plugin = controller != nullptr ? controller->renderDelegate() : nullptr;
        if (plugin != nullptr && (plugin->RespondsTo() & kOnBeforeMainDisplaySurfaceRecreate) != 0)
            plugin->onBeforeMainDisplaySurfaceRecreate(&params);
        m_LastSurfaceRequest = params;
        if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
            main->recreateSurface(params);
        m_HasSurfaceRequest = true;
        ++m_SurfaceRequests;
        if (plugin != nullptr && (plugin->RespondsTo() & kOnAfterMainDisplaySurfaceRecreate) != 0)
            plugin->onAfterMainDisplaySurfaceRecreate();
        if (GetShellState().gameUiShown && !VemroIsPaused())
            RunPlayerLoopPass(true);
    }
    m_RecreateView = false;
}

bool VemroView::lastSurfaceRequest(RenderingSurfaceParams& params) const noexcept
{
    if (m_HasSurfaceRequest)
        params = m_LastSurfaceRequest;
    return m_HasSurfaceRequest;
}

void VemroView::TouchesBegan(const host::TouchSet& touches, const host::TouchEvent& event)
{
    ForwardTouchesBegan(touches, event);
}

void VemroView::TouchesMoved(const host::TouchSet& touches, const host::TouchEvent& event)
{
    ForwardTouchesMoved(touches, event);
}

void VemroView::TouchesEnded(const host::TouchSet& touches, const host::TouchEvent& event)
{
    ForwardTouchesEnded(touches, event);
}

void VemroView::TouchesCancelled(const host::TouchSet& touches, const host::TouchEvent& event)
{
    ForwardTouchesCancelled(touches, event);
}
