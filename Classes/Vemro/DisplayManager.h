#pragma once
// One display connection per connected screen, each owning the display surface of the selected
// rendering API and deciding which of its pieces a new rendering request rebuilds. The main
// screen's connection uses the application's window and engine view. The manager starts and ends
// frame rendering and presents on every display that has a surface.
//
// Main thread; present runs on the thread that holds the graphics device, and the requested
// rendering size it reads is guarded.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "Classes/UI/VemroView.h"
#include "Classes/Vemro/GlesHelper.h"
#include "Classes/Vemro/MetalHelper.h"
#include "Platform/ios/GLLayer.h"
#include "Platform/ios/Geometry.h"

namespace host
{
class Screen;
class View;
class Window;
} // namespace host

class DisplayConnection
{
public:
    explicit DisplayConnection(host::Screen& screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    void createWithWindowAndView(std::shared_ptr<host::Window> window, std::shared_ptr<host::View> view);
    void createView(bool renderingView, bool showRightAway = true);
    void shouldShowWindow(bool show);
    // Allocates the surface of the selected API once.
    void initRendering();
    void recreateSurface(const RenderingSurfaceParams& params);
    void present();
    // Takes effect after the next present.
    void requestRenderingResolution(const host::Size& size);

    host::Screen& screen() const noexcept { return *m_Screen; }
    host::Window* window() const noexcept { return m_Window.get(); }
    host::View* view() const noexcept { return m_View.get(); }
    host::GLLayer& layer() noexcept { return m_Layer; }
    mtl::MetalLayer& metalLayer() noexcept { return m_MetalLayer; }
    host::Size screenSize() const noexcept { return m_ScreenSize; }
    host::Size requestedRenderingSize() const;
    VemroDisplaySurfaceBase* surface() const noexcept { return m_Surface; }
    VemroDisplaySurfaceGLES* surfaceGLES() const noexcept;
    VemroDisplaySurfaceMTL* surfaceMTL() const noexcept;

private:
    void releaseSurface() noexcept;

    mutable std::mutex m_RequestMutex;
    bool m_NeedRecreateSurface = false;
    host::Size m_RequestedRenderingSize{-1.0, -1.0};
    host::Screen* m_Screen;
    std::shared_ptr<host::Window> m_Window;
    std::shared_ptr<host::View> m_View;
    host::GLLayer m_Layer;
    mtl::MetalLayer m_MetalLayer;
    host::Size m_ScreenSize;
    VemroDisplaySurfaceBase* m_Surface = nullptr;
};

class DisplayManager
{
public:
    // Makes the shared instance; a second call is an assertion failure and keeps the first.
    static void Initialize();
    static DisplayManager& Instance();
    // Forgets the shared instance and its connections (the application is gone).
    static void Destroy() noexcept;
    static bool Exists() noexcept;

    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    DisplayConnection* mainDisplay() const noexcept { return m_MainDisplay; }
    size_t displayCount() const noexcept { return m_Connections.size(); }
    DisplayConnection* display(const host::Screen* screen) const noexcept;
    bool displayAvailable(const host::Screen* screen) const noexcept { return display(screen) != nullptr; }
    void enumerateDisplays(const std::function<void(DisplayConnection&)>& block) const;
    void startFrameRendering();
    void endFrameRendering();
    void present();
    // The main screen first, then the others, at most eight.
    void updateDisplayListInVemro();
    void screenDidConnect(host::Screen& screen);
    // Cameras drawing into the screen go back to the back buffer before its surface goes.
    void screenDidDisconnect(host::Screen& screen);

private:
    DisplayManager();
    void registerScreen(host::Screen& screen);

    std::map<const host::Screen*, std::unique_ptr<DisplayConnection>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
};

int GetDisplayCount() noexcept;
void EnsureDisplayRendering(DisplayConnection& connection);
void GetDisplaySystemSize(host::Screen& screen, int32_t& width, int32_t& height);
void GetDisplayRenderingSize(host::Screen& screen, int32_t& width, int32_t& height);
// The context of the main display's OpenGL ES surface; null without one.
void* GetMainDisplayEaglContext() noexcept;
void StartDisplaysFrameRendering();
void ReleaseDisplaysEngineSurfaces();

// The main display's engine buffers, and binding them as the default target.
struct RenderSurfaceBase;
RenderSurfaceBase* GetMainScreenEngineColorBuffer() noexcept;
RenderSurfaceBase* GetMainScreenEngineDepthBuffer() noexcept;
void BindMainScreenRenderTargets() noexcept;
void InitMainScreenRendering();
void EndMainScreenFrameRendering();
// The command queue of the main display's Metal surface; null without one.
mtl::CommandQueue* GetMainScreenCommandQueue() noexcept;
