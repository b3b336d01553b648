#pragma once
// The OpenGL ES half of a display's surface: the presentable renderbuffer whose storage is the
// view's layer, an optional off-screen target of another size, an optional multisampled buffer, a
// depth buffer, and the engine's records of them. The display connection decides which pieces to
// rebuild; these functions build and release each piece, resolve and discard before presenting,
// and present. Every GL call runs with the surface's context current (EaglContextScope), and every
// framebuffer binding goes through the device so that its record of the bindings stays true.
//
// Main thread, or the thread that holds the graphics device (present runs there).
#include <cstdint>

namespace host
{
class GLLayer;
}
struct RenderSurfaceBase;

// What the OpenGL ES and the Metal surfaces share; the display connection allocates it zeroed.
struct VemroDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer; // what the engine renders into
    RenderSurfaceBase* engineDepthBuffer;
    RenderSurfaceBase* systemColorBuffer; // the presentable buffer; null when the engine renders into it
    RenderSurfaceBase* systemDepthBuffer;
    void* textureCache; // video texture cache of the target, or null
    void* cacheTexture;
    void* cachePixelBuffer;
    uint32_t targetWidth, targetHeight;
    uint32_t systemWidth, systemHeight;
    int32_t msaaSamples; // 0 when multisampling is not supported
    int32_t useTextureCache;
    int32_t srgb;
    int32_t noDepthAndStencil;
    int32_t allowScreenshot;
    int32_t api;
};

struct VemroDisplaySurfaceGLES : VemroDisplaySurfaceBase
{
    host::GLLayer* layer;
    void* context;
    uint32_t systemFramebuffer;
    uint32_t systemColorRenderbuffer;
    uint32_t targetFramebuffer;
    uint32_t targetTexture;
    uint32_t msaaFramebuffer;
    uint32_t msaaColorRenderbuffer;
    RenderSurfaceBase* resolvedColorBuffer; // the target texture's record when both a multisampled
                                            // buffer and a target exist
    uint32_t depthRenderbuffer;
    uint32_t colorFormat; // always RGBA8
    uint32_t
        depthFormat; // 24-bit depth with 8-bit stencil when packed depth-stencil exists, else 24-bit depth
};

// Process-wide extension flags, set by InitRenderingGLES.
bool IsDiscardSupportedGLES() noexcept;
bool IsPackedDepthStencilSupportedGLES() noexcept;
// Once, when graphics start; the selected API must be OpenGL ES 2 or 3 (a fatal assertion otherwise).
void InitRenderingGLES() noexcept;

void* CreateSharedEaglContext(void* context) noexcept;
void SetCurrentEaglContext(void* context) noexcept;
void* GetCurrentEaglContext() noexcept;

// Makes a context current for a scope and tells the device; the previous one comes back at the end.
class EaglContextScope
{
public:
    explicit EaglContextScope(void* context) noexcept;
    explicit EaglContextScope(const VemroDisplaySurfaceBase* surface) noexcept;
    ~EaglContextScope() noexcept;
    EaglContextScope(const EaglContextScope&) = delete;
    EaglContextScope& operator=(const EaglContextScope&) = delete;

private:
    void Enter(void* context) noexcept;
    void* m_Previous = nullptr;
    bool m_Switched = false;
};

void BuildScreenBuffersGLES(VemroDisplaySurfaceGLES* surface) noexcept;
void ReleaseScreenBuffersGLES(VemroDisplaySurfaceGLES* surface) noexcept;
void BuildOffscreenTargetGLES(VemroDisplaySurfaceGLES* surface) noexcept;
void ReleaseOffscreenTargetGLES(VemroDisplaySurfaceGLES* surface) noexcept;
void BuildDepthBufferGLES(VemroDisplaySurfaceGLES* surface) noexcept;
void ReleaseDepthBufferGLES(VemroDisplaySurfaceGLES* surface) noexcept;
void BuildEngineSurfacesGLES(VemroDisplaySurfaceGLES* surface) noexcept;
void ReleaseEngineSurfacesGLES(VemroDisplaySurfaceGLES* surface) noexcept;
void PreparePresentGLES(VemroDisplaySurfaceGLES* surface) noexcept;
void PresentScreenGLES(VemroDisplaySurfaceGLES* surface) noexcept;
void BeginDisplayFrameGLES(VemroDisplaySurfaceGLES* surface) noexcept;
void FinishDisplayFrameGLES(VemroDisplaySurfaceGLES* surface) noexcept;
