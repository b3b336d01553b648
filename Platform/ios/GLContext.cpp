#include "Platform/ios/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <mutex>

namespace
{
struct HostEGL
{
    EGLDisplay display = EGL_NO_DISPLAY;
    bool ready = false;
};

HostEGL& GetHostEGL() noexcept
{
    static HostEGL egl;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                           eglGetProcAddress("eglGetPlatformDisplayEXT"));
                       if (getPlatformDisplay == nullptr)
                           return;
                       EGLDisplay display =
                           getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
                       if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
                           return;
                       // Core GL functions are found by name in the process image, as if the library were
                       // linked.
                       if (dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_GLOBAL) == nullptr)
                           return;
                       egl.display = display;
                       egl.ready = true;
                   });
    return egl;
}
} // namespace

namespace host
{
void* CreateGLESContext(int majorVersion, void* share) noexcept
{
    HostEGL& egl = GetHostEGL();
    if (!egl.ready || !eglBindAPI(EGL_OPENGL_ES_API))
        return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, majorVersion >= 3 ? 3 : 2, EGL_NONE};
    EGLContext context =
        eglCreateContext(egl.display, EGL_NO_CONFIG_KHR,
                         share != nullptr ? static_cast<EGLContext>(share) : EGL_NO_CONTEXT, attributes);
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

void DestroyGLESContext(void* context) noexcept
{
    HostEGL& egl = GetHostEGL();
    if (!egl.ready || context == nullptr)
        return;
    if (eglGetCurrentContext() == context)
        eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl.display, static_cast<EGLContext>(context));
}

bool MakeGLESContextCurrent(void* context) noexcept
{
    HostEGL& egl = GetHostEGL();
    if (!egl.ready)
        return context == nullptr;
    return eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                          context != nullptr ? static_cast<EGLContext>(context) : EGL_NO_CONTEXT) == EGL_TRUE;
}

void* GetCurrentGLESContext() noexcept
{
    EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

void* GetGLESProcAddress(const char* name) noexcept
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
} // namespace host
