// The shell's entry points into the OpenGL ES device, declared with the other player entry points.
#include "Classes/Vemro/GLESContext.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/platform/PlayerEntryPoints.h"

bool VemroGLESHasExtension(const char* name)
{
    GfxDeviceGLES* device = GetCurrentGfxDeviceGLES();
    return device != nullptr && device->GetApi().QueryExtension(name);
}

void VemroGLESSetCurrentContext(void* context)
{
    if (GfxDeviceGLES* device = GetCurrentGfxDeviceGLES())
        device->GetApi().SetCurrentContext(context != nullptr ? uint64_t(uintptr_t(context))
                                                              : kGLESNoContext);
}

void VemroGLESBindFramebuffer(int slot, uint32_t framebuffer)
{
    GfxDeviceGLES* device = GetCurrentGfxDeviceGLES();
    if (device == nullptr)
        return;
    void* current = GLESGetCurrentContext();
    device->GetApi().BindFramebuffer(slot, framebuffer,
                                     current != nullptr ? uint64_t(uintptr_t(current)) : kGLESNoContext);
}

void VemroGLESCreateRenderSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    GfxDeviceGLES* device = GetCurrentGfxDeviceGLES();
    if (device == nullptr)
        return;
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    device->GetFramebufferState().RegisterFramebuffer(setup, framebuffer);
}
