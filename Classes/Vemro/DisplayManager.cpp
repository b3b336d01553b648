#include "Classes/Vemro/DisplayManager.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Classes/UI/OrientationSupport.h"
#include "Classes/Vemro/DisplaySurfaceBridge.h"
#include "Classes/Vemro/GLESContext.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/AssertionHandler.h"
#include "Platform/ios/GLContext.h"
#include "Platform/ios/GLLayer.h"
#include "Platform/ios/NotificationCenter.h"
#include "Platform/ios/Screen.h"
#include "Platform/ios/View.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/platform/PlayerEntryPoints.h"

namespace
{
const char* const kDisplayManagerSourceFile = "Classes/Vemro/DisplayManager";
DisplayManager* s_DisplayManager = nullptr;

void DisplayManagerAssertion(const char* method, int line, const char* description)
{
    host::AssertionHandler::Current().HandleFailure(method, kDisplayManagerSourceFile, line, description);
}
} // namespace

DisplayConnection::DisplayConnection(host::Screen& screen) : m_Screen(&screen)
{
    // The host's screens have one mode, shown without overscan.
    const host::Rect bounds = screen.Bounds();
    m_ScreenSize = host::Size{bounds.width * screen.Scale(), bounds.height * screen.Scale()};
}

DisplayConnection::~DisplayConnection()
{
    releaseSurface();
    // The screen goes with the connection; a window someone else still holds must not name it.
    if (m_Window && m_Screen != &host::Screen::Main())
        m_Window->SetScreen(nullptr);
}

void DisplayConnection::releaseSurface() noexcept
{
    if (m_Surface == nullptr)
        return;
    if (m_Surface->api != apiMetal)
    {
        VemroDisplaySurfaceGLES* surface = surfaceGLES();
        DeviceThreadScope device;
        if (s_DisplayManager != nullptr && s_DisplayManager->mainDisplay() == this)
            ResetRenderTargetToDeviceDefault();
        ReleaseScreenBuffersGLES(surface);
        ReleaseOffscreenTargetGLES(surface);
        ReleaseDepthBufferGLES(surface);
        ReleaseEngineSurfacesGLES(surface);
        if (surface->context != nullptr && surface->context != GetMainRenderingContext())
        {
            if (GetCurrentEaglContext() == surface->context)
                SetCurrentEaglContext(GetMainRenderingContext());
            host::DestroyGLESContext(surface->context);
        }
        surface->layer = nullptr;
        std::free(surface);
    }
    else
    {
        VemroDisplaySurfaceMTL* surface = surfaceMTL();
        ReleaseScreenBuffersMTL(surface);
        ReleaseOffscreenTargetMTL(surface);
        ReleaseDepthBufferMTL(surface);
        ReleaseEngineSurfacesMTL(surface);
        surface->layer = nullptr;
        DeleteDisplaySurfaceMTL(surface);
    }
    m_Surface = nullptr;
}

void DisplayConnection::createWithWindowAndView(std::shared_ptr<host::Window> window,
                                                std::shared_ptr<host::View> view)
{
    m_Window = std::move(window);
    m_View = std::move(view);
    if (m_View)
    {
        const host::Rect bounds = m_View->Bounds();
        const double scale = m_View->ContentScaleFactor();
        m_ScreenSize = host::Size{scale * double(std::nearbyintf(float(bounds.width))),
                                  scale * double(std::nearbyintf(float(bounds.height)))};
    }
}

void DisplayConnection::createView(bool renderingView, bool showRightAway)
{
    if (m_Screen == &host::Screen::Main())
        DisplayManagerAssertion(
            "-[DisplayConnection createView:showRightAway:]", __LINE__,
            "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    if (m_View)
        return;
    const host::Rect bounds = m_Screen->Bounds();
    auto window = std::make_shared<host::Window>(bounds);
    window->SetScreen(m_Screen);
    std::shared_ptr<host::View> view =
        renderingView ? std::make_shared<VemroRenderingView>(bounds) : std::make_shared<host::View>(bounds);
    view->SetContentScaleFactor(GetScreenScale(*m_Screen));
    createWithWindowAndView(window, view);
    if (showRightAway)
    {
        window->AddSubview(view);
        window->MakeKeyAndVisible();
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (m_Window)
    {
        m_Window->SetHidden(!show);
        m_Window->SetScreen(show ? m_Screen : nullptr);
    }
}

void DisplayConnection::initRendering()
{
    if (m_Surface != nullptr)
        return;
    const int api = GetSelectedRenderingApi();
    if (api == apiMetal)
    {
        VemroDisplaySurfaceMTL* surface = NewDisplaySurfaceMTL();
        surface->layer = &m_MetalLayer;
        surface->device = static_cast<mtl::Device*>(GetMetalSystemDevice());
        surface->commandQueue = surface->device != nullptr ? surface->device->newCommandQueue() : nullptr;
        surface->api = api;
        m_Surface = surface;
        return;
    }
    VemroDisplaySurfaceGLES* surface =
        static_cast<VemroDisplaySurfaceGLES*>(std::calloc(1, sizeof(VemroDisplaySurfaceGLES)));
    if (surface == nullptr)
        return;
    surface->layer = &m_Layer;
    surface->context = CreateSharedEaglContext(GetMainRenderingContext());
    surface->api = api;
    m_Surface = surface;
}

VemroDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const noexcept
{
    if (m_Surface != nullptr && m_Surface->api != apiMetal)
    {
        DisplayManagerAssertion("-[DisplayConnection surfaceMTL]", __LINE__, "_surface->api == apiMetal");
        std::abort();
    }
    return static_cast<VemroDisplaySurfaceMTL*>(m_Surface);
}

VemroDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const noexcept
{
    if (m_Surface != nullptr && m_Surface->api == apiMetal)
    {
        DisplayManagerAssertion("-[DisplayConnection surfaceGLES]", __LINE__, "_surface->api != apiMetal");
        std::abort();
    }
    return static_cast<VemroDisplaySurfaceGLES*>(m_Surface);
}

void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    initRendering();
    if (m_Surface == nullptr)
        return;
    const float scale = GetScreenScale(*m_Screen);
    if (m_View)
        m_Layer.SetBounds(m_View->Bounds());
    m_Layer.SetContentsScale(scale);
    m_ScreenSize = host::Size{m_Layer.Bounds().width * scale, m_Layer.Bounds().height * scale};

    VemroDisplaySurfaceBase* s = m_Surface;
    const bool metal = s->api == apiMetal;
    const uint32_t oldSystemWidth = s->systemWidth;
    const uint32_t oldSystemHeight = s->systemHeight;
    const bool sizeChanged =
        m_ScreenSize.width != double(s->systemWidth) || m_ScreenSize.height != double(s->systemHeight);
    const bool msaaChanged = IsMultisampleSupported() && s->msaaSamples != params.msaaSamples;
    const bool targetChanged =
        (params.renderWidth > 0 && uint32_t(params.renderWidth) != s->targetWidth) ||
        (params.renderHeight > 0 && uint32_t(params.renderHeight) != s->targetHeight) ||
        (params.renderWidth <= 0 && s->targetWidth != oldSystemWidth) ||
        (params.renderHeight <= 0 && s->targetHeight != oldSystemHeight);
    const bool cacheChanged = s->useTextureCache != params.useTextureCache;
    const bool depthChanged = s->noDepthAndStencil != params.noDepthAndStencil;

    s->noDepthAndStencil = params.noDepthAndStencil;
    s->systemWidth = uint32_t(m_ScreenSize.width);
    s->systemHeight = uint32_t(m_ScreenSize.height);
    s->targetWidth = params.renderWidth > 0 ? uint32_t(params.renderWidth) : s->systemWidth;
    s->targetHeight = params.renderHeight > 0 ? uint32_t(params.renderHeight) : s->systemHeight;
    s->msaaSamples = IsMultisampleSupported() ? params.msaaSamples : 0;
    s->useTextureCache = params.useTextureCache;
    s->srgb = params.srgb;

    const bool rebuildScreen =
        sizeChanged || (metal ? !surfaceMTL()->systemColorTexture : surfaceGLES()->systemFramebuffer == 0);
    const bool rebuildTarget = sizeChanged || targetChanged || msaaChanged || cacheChanged;
    const bool rebuildDepth = sizeChanged || targetChanged || msaaChanged || depthChanged;
    if (metal)
    {
        VemroDisplaySurfaceMTL* surface = surfaceMTL();
        if (rebuildScreen)
            BuildScreenBuffersMTL(surface);
        if (rebuildTarget)
            BuildOffscreenTargetMTL(surface);
        if (rebuildDepth)
            BuildDepthBufferMTL(surface);
        if (rebuildScreen || rebuildTarget)
            BuildEngineSurfacesMTL(surface);
        VemroDisplaySurfaceLost(m_Screen);
        return;
    }
    VemroDisplaySurfaceGLES* surface = surfaceGLES();
    DeviceThreadScope device;
    if (rebuildScreen)
        BuildScreenBuffersGLES(surface);
    if (rebuildTarget)
        BuildOffscreenTargetGLES(surface);
    if (rebuildDepth)
        BuildDepthBufferGLES(surface);
    if (rebuildScreen || rebuildTarget)
        BuildEngineSurfacesGLES(surface);
    if (s_DisplayManager != nullptr && s_DisplayManager->mainDisplay() == this)
        BindMainScreenRenderTargets();
    VemroDisplaySurfaceLost(m_Screen);
}

void DisplayConnection::present()
{
    if (m_Surface == nullptr)
        return;
    VemroDisplaySurfaceBase* s = m_Surface;
    if (s->api == apiMetal)
    {
        PreparePresentMTL(surfaceMTL());
        PresentScreenMTL(surfaceMTL());
    }
    else
    {
        PreparePresentGLES(surfaceGLES());
        // The frame dump shows the main display: another screen presented in the same frame must
        // not take its file.
        const host::PresentingFrameScope frame(m_Screen == &host::Screen::Main() ? host::PresentingFrame()
                                                                                 : 0);
        PresentScreenGLES(surfaceGLES());
    }
    RenderingSurfaceParams params{};
    {
        std::lock_guard<std::mutex> lock(m_RequestMutex);
        if (!m_NeedRecreateSurface)
            return;
        params = RenderingSurfaceParams{s->msaaSamples,
                                        int32_t(m_RequestedRenderingSize.width),
                                        int32_t(m_RequestedRenderingSize.height),
                                        s->srgb,
                                        s->noDepthAndStencil,
                                        s->textureCache != nullptr ? 1 : 0};
    }
    recreateSurface(params);
    std::lock_guard<std::mutex> lock(m_RequestMutex);
    m_NeedRecreateSurface = false;
    m_RequestedRenderingSize = host::Size{double(s->targetWidth), double(s->targetHeight)};
}

void DisplayConnection::requestRenderingResolution(const host::Size& size)
{
    std::lock_guard<std::mutex> lock(m_RequestMutex);
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

host::Size DisplayConnection::requestedRenderingSize() const
{
    std::lock_guard<std::mutex> lock(m_RequestMutex);
    return m_RequestedRenderingSize;
}

DisplayManager::DisplayManager()
{
    host::NotificationCenter& center = host::NotificationCenter::Default();
    center.AddObserver(this, host::kScreenDidConnectNotification, nullptr,
                       [this](const host::Notification& notification)
                       {
                           host::Screen* screen =
                               static_cast<host::Screen*>(const_cast<void*>(notification.object));
                           if (screen != nullptr)
                               screenDidConnect(*screen);
                       });
    center.AddObserver(this, host::kScreenDidDisconnectNotification, nullptr,
                       [this](const host::Notification& notification)
                       {
                           host::Screen* screen =
                               static_cast<host::Screen*>(const_cast<void*>(notification.object));
                           if (screen != nullptr)
                               screenDidDisconnect(*screen);
                       });
    for (host::Screen* screen : host::Screen::Screens())
        registerScreen(*screen);
    m_MainDisplay = display(&host::Screen::Main());
}

DisplayManager::~DisplayManager()
{
    host::NotificationCenter::Default().RemoveObserver(this);
}

void DisplayManager::Initialize()
{
    if (s_DisplayManager != nullptr)
    {
        DisplayManagerAssertion("+[DisplayManager Initialize]", __LINE__,
                                "[DisplayManager Initialize] called after creating handler");
        return;
    }
    s_DisplayManager = new DisplayManager();
}

DisplayManager& DisplayManager::Instance()
{
    if (s_DisplayManager == nullptr)
        s_DisplayManager = new DisplayManager();
    return *s_DisplayManager;
}

void DisplayManager::Destroy() noexcept
{
    delete s_DisplayManager;
    s_DisplayManager = nullptr;
}

bool DisplayManager::Exists() noexcept
{
    return s_DisplayManager != nullptr;
}

void DisplayManager::registerScreen(host::Screen& screen)
{
    // A screen announced twice keeps its connection, which others may already hold.
    std::unique_ptr<DisplayConnection>& connection = m_Connections[&screen];
    if (!connection)
        connection = std::make_unique<DisplayConnection>(screen);
}

DisplayConnection* DisplayManager::display(const host::Screen* screen) const noexcept
{
    const auto found = m_Connections.find(screen);
    return found != m_Connections.end() ? found->second.get() : nullptr;
}

void DisplayManager::enumerateDisplays(const std::function<void(DisplayConnection&)>& block) const
{
    for (const auto& entry : m_Connections)
        if (entry.second->surface() != nullptr)
            block(*entry.second);
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplays(
        [](DisplayConnection& connection)
        {
            if (connection.surface()->api == apiMetal)
                BeginDisplayFrameMTL(connection.surfaceMTL());
            else
                BeginDisplayFrameGLES(connection.surfaceGLES());
        });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplays(
        [](DisplayConnection& connection)
        {
            if (connection.surface()->api == apiMetal)
                FinishDisplayFrameMTL(connection.surfaceMTL());
            else
                FinishDisplayFrameGLES(connection.surfaceGLES());
        });
}

void DisplayManager::present()
{
    enumerateDisplays([](DisplayConnection& connection) { connection.present(); });
}

void DisplayManager::updateDisplayListInVemro()
{
    std::vector<host::Screen*> screens;
    if (m_MainDisplay != nullptr)
        screens.push_back(&m_MainDisplay->screen());
    for (const auto& entry : m_Connections)
    {
        if (screens.size() == size_t(kMaxVemroDisplays))
            break;
        if (entry.second.get() != m_MainDisplay)
            screens.push_back(&entry.second->screen());
    }
    VemroUpdateDisplayList(screens.data(), int(screens.size()));
}

void DisplayManager::screenDidConnect(host::Screen& screen)
{
    registerScreen(screen);
    updateDisplayListInVemro();
}

void DisplayManager::screenDidDisconnect(host::Screen& screen)
{
    const auto found = m_Connections.find(&screen);
    if (found == m_Connections.end())
        return;
    if (const VemroDisplaySurfaceBase* surface = found->second->surface())
        DisplayDisconnected(surface->engineColorBuffer, surface->engineDepthBuffer);
    // Leaves no main display rather than a dangling one.
    if (found->second.get() == m_MainDisplay)
        m_MainDisplay = nullptr;
    m_Connections.erase(found);
    updateDisplayListInVemro();
}

int GetDisplayCount() noexcept
{
    return int(DisplayManager::Instance().displayCount());
}

void EnsureDisplayRendering(DisplayConnection& connection)
{
    if (connection.view() == nullptr)
        connection.createView(true);
    const VemroDisplaySurfaceBase* surface = connection.surface();
    const bool missing =
        surface == nullptr || (surface->api == apiMetal ? connection.surfaceMTL()->layer == nullptr
                                                        : connection.surfaceGLES()->systemFramebuffer == 0);
    if (!missing)
        return;
    connection.recreateSurface(
        RenderingSurfaceParams{0, -1, -1, 0, GetDisableDepthAndStencilBuffers() ? 1 : 0, 0});
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (main == nullptr || main->surface() == nullptr)
        return;
    if (main->surface()->api == apiMetal)
        BeginDisplayFrameMTL(main->surfaceMTL());
    else
    {
        SetCurrentEaglContext(GetMainDisplayEaglContext());
        BeginDisplayFrameGLES(main->surfaceGLES());
    }
}

void GetDisplaySystemSize(host::Screen& screen, int32_t& width, int32_t& height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(&screen);
    if (connection == nullptr)
        return;
    EnsureDisplayRendering(*connection);
    width = int32_t(connection->surface()->systemWidth);
    height = int32_t(connection->surface()->systemHeight);
}

void GetDisplayRenderingSize(host::Screen& screen, int32_t& width, int32_t& height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(&screen);
    if (connection == nullptr)
        return;
    EnsureDisplayRendering(*connection);
    width = int32_t(connection->surface()->targetWidth);
    height = int32_t(connection->surface()->targetHeight);
}

void* GetMainDisplayEaglContext() noexcept
{
    if (s_DisplayManager == nullptr || s_DisplayManager->mainDisplay() == nullptr)
        return nullptr;
    const VemroDisplaySurfaceBase* surface = s_DisplayManager->mainDisplay()->surface();
    if (surface == nullptr || surface->api == apiMetal)
        return nullptr;
    return static_cast<const VemroDisplaySurfaceGLES*>(surface)->context;
}

void StartDisplaysFrameRendering()
{
    DisplayManager::Instance().startFrameRendering();
}

void ReleaseDisplaysEngineSurfaces()
{
    if (s_DisplayManager == nullptr)
        return;
    DeviceThreadScope device;
    if (s_DisplayManager->mainDisplay() != nullptr && s_DisplayManager->mainDisplay()->surface() != nullptr)
        ResetRenderTargetToDeviceDefault();
    s_DisplayManager->enumerateDisplays(
        [](DisplayConnection& connection)
        {
            if (connection.surface()->api == apiMetal)
                ReleaseEngineSurfacesMTL(connection.surfaceMTL());
            else
                ReleaseEngineSurfacesGLES(connection.surfaceGLES());
        });
}

RenderSurfaceBase* GetMainScreenEngineColorBuffer() noexcept
{
    DisplayConnection* main = s_DisplayManager != nullptr ? s_DisplayManager->mainDisplay() : nullptr;
    return main != nullptr && main->surface() != nullptr ? main->surface()->engineColorBuffer : nullptr;
}

RenderSurfaceBase* GetMainScreenEngineDepthBuffer() noexcept
{
    DisplayConnection* main = s_DisplayManager != nullptr ? s_DisplayManager->mainDisplay() : nullptr;
    return main != nullptr && main->surface() != nullptr ? main->surface()->engineDepthBuffer : nullptr;
}

void BindMainScreenRenderTargets() noexcept
{
    if (GetMainScreenEngineColorBuffer() == nullptr)
        return;
    EaglContextScope scope(GetMainDisplayEaglContext());
    SetRenderTargetToDefault(GetMainScreenEngineColorBuffer(), GetMainScreenEngineDepthBuffer());
}

void InitMainScreenRendering()
{
    if (s_DisplayManager != nullptr && s_DisplayManager->mainDisplay() != nullptr)
        s_DisplayManager->mainDisplay()->initRendering();
}

void EndMainScreenFrameRendering()
{
    if (s_DisplayManager != nullptr)
        s_DisplayManager->endFrameRendering();
}

mtl::CommandQueue* GetMainScreenCommandQueue() noexcept
{
    DisplayConnection* main = s_DisplayManager != nullptr ? s_DisplayManager->mainDisplay() : nullptr;
    if (main == nullptr || main->surface() == nullptr || main->surface()->api != apiMetal)
        return nullptr;
    return main->surfaceMTL()->commandQueue.get();
}
