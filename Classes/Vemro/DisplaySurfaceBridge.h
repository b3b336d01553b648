#pragma once
// Where the shell's display surfaces meet the graphics device: engine records made, reset and
// destroyed for the shell's buffers, the shell's framebuffers registered with the device, the
// default (back-buffer) target handed over, cameras detached from a display that went away, and the
// final copy of an off-screen target into the presentable buffer.
//
// Main thread; the calls that reach the device take it over for their duration when another thread
// holds it (DeviceThreadScope), and present-time calls run on the device's thread.
#include <cstdint>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct RenderSurfaceBase;
class GfxDeviceGLES;
class BlitProgramGLES;

// What makes or resets an engine record of a display buffer.
struct RenderSurfaceDesc
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    bool backbuffer;
};

// Holds the real device on the calling thread for a scope when the render thread holds it.
class DeviceThreadScope
{
public:
    DeviceThreadScope() noexcept;
    ~DeviceThreadScope() noexcept;
    DeviceThreadScope(const DeviceThreadScope&) = delete;
    DeviceThreadScope& operator=(const DeviceThreadScope&) = delete;

private:
    bool m_Acquired = false;
};

// The OpenGL ES device the shell's surfaces belong to; null without one.
GfxDeviceGLES* GetDisplayDeviceGLES() noexcept;

bool IsScreenshotPending() noexcept;
void CaptureScreenshotNow() noexcept;
bool GetDisableDepthAndStencilBuffers() noexcept;
int GetTargetAntiAliasing(int fallback) noexcept;
bool IsLinearColorSpace() noexcept;

// Wraps a shell texture or renderbuffer (colour or depth) as an engine record of the OpenGL ES
// device, updating `record` in place or making one when it is null. The shell keeps owning the GL
// objects.
RenderSurfaceBase* CreateGLESSurface(RenderSurfaceBase* record, bool isColor, uint32_t texture,
                                     uint32_t renderbuffer, uint32_t format,
                                     const RenderSurfaceDesc& desc) noexcept;
// Metal: wraps a texture (with its pixel format) as an engine record, updating `record` or making one,
// and keeps the texture (releasing the one kept before). The colour form also keeps the texture it
// resolves into, the depth form its stencil texture (null when none).
RenderSurfaceBase* CreateMetalSurface(RenderSurfaceBase* record, bool isColor, const mtl::TexturePtr& texture,
                                      const RenderSurfaceDesc& desc);
RenderSurfaceBase* CreateMetalColorSurface(RenderSurfaceBase* record, const mtl::TexturePtr& texture,
                                           const mtl::TexturePtr& resolveTexture,
                                           const RenderSurfaceDesc& desc);
RenderSurfaceBase* CreateMetalDepthSurface(RenderSurfaceBase* record, const mtl::TexturePtr& depthTexture,
                                           const mtl::TexturePtr& stencilTexture,
                                           const RenderSurfaceDesc& desc);
RenderSurfaceBase* InitDisplayRenderSurfaceMetal(RenderSurfaceBase* record, bool isColor,
                                                 const RenderSurfaceDesc& desc);
void DestroyDisplayRenderSurfaceMetal(RenderSurfaceBase* record) noexcept;

// A null record: a new empty back-buffer record of the current API. Otherwise the record's texture
// is released and the record reset to the description, holding nothing.
RenderSurfaceBase* InitDisplayRenderSurface(RenderSurfaceBase* record, bool isColor,
                                            const RenderSurfaceDesc& desc) noexcept;
void DestroyDisplayRenderSurface(RenderSurfaceBase* record) noexcept;
// Registers the framebuffer that renders into the pair, in the current context.
void RegisterDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                uint32_t framebuffer) noexcept;
// The framebuffer registered for the pair (0 when none).
uint32_t GetDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept;
// Cameras that render into either record go back to the back buffer.
void DisplayDisconnected(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept;
// Makes the pair the device's default target: what the back buffer means from now on.
void SetRenderTargetToDefault(RenderSurfaceBase* color, RenderSurfaceBase* depth) noexcept;
// Gives the device back its own default target (the display's records are going away).
void ResetRenderTargetToDeviceDefault() noexcept;

// Copies the source colour record over the destination pair (cleared first).
void BlitToDisplay(RenderSurfaceBase* sourceColor, RenderSurfaceBase* destColor,
                   RenderSurfaceBase* destDepth) noexcept;

// The process-wide blit program, built through the device on first use.
BlitProgramGLES* GLESGetBlitProgram() noexcept;
void GLESReleaseBlitProgram() noexcept;
void GLESDrawBlit(BlitProgramGLES* program, GfxDeviceGLES& device, TextureID texture) noexcept;
// Clears the blit program's record and the display's device bookkeeping without deleting anything
// (a new main context: the old objects are gone with the old device).
void ForgetBlitProgram() noexcept;
