#pragma once
// The engine's place on screen: the full-screen view the engine renders into and that takes the
// touches. It tells the screen manager its size in pixels whenever its layout changes, follows the
// content orientation through rotations, and asks for new rendering surfaces when its size or the
// wanted surface properties change.
//
// Main thread only, but for contentOrientation, which the accelerometer's thread reads to turn its
// samples with the interface.
#include <atomic>
#include <cstdint>
#include <memory>

#include "Platform/ios/View.h"

// The request for new main-display surfaces; six 32-bit fields in this order.
struct RenderingSurfaceParams
{
    int32_t msaaSamples;       // the multisample count wanted
    int32_t renderWidth;       // pixels
    int32_t renderHeight;      // pixels
    int32_t srgb;              // 1: an sRGB surface
    int32_t noDepthAndStencil; // 1: surfaces without depth and stencil buffers
    int32_t useTextureCache;   // always 0 here

    bool operator==(const RenderingSurfaceParams& other) const noexcept = default;
};
static_assert(sizeof(RenderingSurfaceParams) == 24, "six signed 32-bit fields");

// A view that lays itself out anew when the engine view does.
class VemroViewLayoutListener
{
public:
    virtual ~VemroViewLayoutListener() = default;
    virtual void onVemroUpdateViewLayout() = 0;
};

class VemroRenderingView : public host::View
{
public:
    using host::View::View;

    // The class of layer that renders the selected API; null until InitializeForAPI, and for an API
    // without one (Metal's layer is looked up in its framework at each call, and is absent here).
    static const char* layerClass() noexcept;
    static void InitializeForAPI(int32_t api) noexcept;
};

class VemroView : public VemroRenderingView
{
public:
    VemroView(const host::Rect& frame, double scale);
    explicit VemroView(const host::Rect& frame) : VemroView(frame, 1.0) {}
    // The main screen's bounds and scale.
    static std::shared_ptr<VemroView> initFromMainScreen();

    // Reports the size in pixels and the content orientation to the screen manager and keeps the
    // orientation it answers.
    void onUpdateSurfaceSize(const host::Size& size);
    void LayoutSubviews() override;
    void willRotateToOrientation(int64_t orientation, int64_t fromOrientation);
    void didRotate();
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();

    void TouchesBegan(const host::TouchSet& touches, const host::TouchEvent& event) override;
    void TouchesMoved(const host::TouchSet& touches, const host::TouchEvent& event) override;
    void TouchesEnded(const host::TouchSet& touches, const host::TouchEvent& event) override;
    void TouchesCancelled(const host::TouchSet& touches, const host::TouchEvent& event) override;

    // Any thread.
    int32_t contentOrientation() const noexcept { return m_CurOrientation.load(std::memory_order_relaxed); }
    const host::Size& surfaceSize() const noexcept { return m_SurfaceSize; }
    bool needsRecreate() const noexcept { return m_RecreateView; }

    // Until the display connection exists the view keeps the last surface request it made (as a
    // render plug-in left it). False when none was made.
    bool lastSurfaceRequest(RenderingSurfaceParams& params) const noexcept;
    uint64_t surfaceRequestCount() const noexcept { return m_SurfaceRequests; }

private:
    void initImpl(double scale);
    RenderingSurfaceParams WantedSurface() const;

    host::Size m_SurfaceSize;
    std::atomic<int32_t> m_CurOrientation{0};
    bool m_RecreateView = false;
    bool m_HasSurfaceRequest = false;
    RenderingSurfaceParams m_LastSurfaceRequest = {};
    // What the view wanted when it made that request, before a plug-in changed it.
    RenderingSurfaceParams m_LastWantedSurface = {};
    uint64_t m_SurfaceRequests = 0;
};
