#include "Classes/Vemro/GLESContext.h"

#include <atomic>
#include <cmath>

#include "Classes/Vemro/DisplayManager.h"
#include "Classes/Vemro/DisplaySurfaceBridge.h"
#include "Classes/Vemro/GlesHelper.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/GLContext.h"
#include "Platform/ios/Screen.h"

// The engine's per-frame statistics as the shell's present call-back receives them; the shell reads
// none of the fields.
struct VemroFrameStats
{
    uint64_t values1[9];
    int32_t values2[2];
    uint64_t value3;
    int32_t values4[3];
    uint64_t value5;
    int32_t values6[8];
};

namespace
{
void* s_MainRenderingContext = nullptr;
void* s_MainDisplayContext = nullptr;
std::atomic<uint64_t> s_PresentedFrames{0};
// What the present parameters hold; nothing writes them.
VemroFrameStats s_PresentParameters = {};

// The context the device renders with: the main display's when the shell made one, else the main
// rendering context (a device made without the shell).
void* DeviceContext() noexcept
{
    if (s_MainDisplayContext == nullptr)
        s_MainDisplayContext = GetMainDisplayEaglContext();
    return s_MainDisplayContext != nullptr ? s_MainDisplayContext : s_MainRenderingContext;
}
} // namespace

bool GLESInitMainContext(int api) noexcept
{
    if (s_MainRenderingContext == nullptr)
        s_MainRenderingContext = GetMainEaglContext();
    // A device made without the shell's API choice (tests, tools) still needs a context.
    if (s_MainRenderingContext == nullptr)
        s_MainRenderingContext = host::CreateGLESContext(api, nullptr);
    s_MainDisplayContext = nullptr;
    if (s_MainRenderingContext != nullptr)
    {
        InitMainScreenRendering();
        s_MainDisplayContext = GetMainDisplayEaglContext();
        if (s_MainDisplayContext == nullptr)
            s_MainDisplayContext = GetMainDisplayEaglContext();
        host::MakeGLESContextCurrent(DeviceContext());
    }
    ForgetBlitProgram();
    s_PresentedFrames.store(0);
    return s_MainRenderingContext != nullptr;
}

void GLESShutdownMainContext() noexcept
{
    // The device that built the blit program is gone; its objects went with it.
    ForgetBlitProgram();
    s_MainDisplayContext = nullptr;
    host::MakeGLESContextCurrent(nullptr);
}

bool GLESIsValidState() noexcept
{
    return true;
}

bool GLESHandleInvalidState(bool* outLost) noexcept
{
    if (outLost != nullptr)
        *outLost = false;
    return true;
}

bool GLESMakeCurrent() noexcept
{
    if (s_MainRenderingContext == nullptr)
        s_MainRenderingContext = GetMainEaglContext();
    host::MakeGLESContextCurrent(DeviceContext());
    return true;
}

void GLESReleaseContext() noexcept
{
    host::MakeGLESContextCurrent(nullptr);
}

void* GLESGetCurrentContext() noexcept
{
    return host::GetCurrentGLESContext();
}

void GLESPresent() noexcept
{
    VemroFrameStats stats = {};
    for (int i = 0; i < 7; ++i)
        stats.values1[i] = s_PresentParameters.values1[i];
    stats.values2[0] = s_PresentParameters.values2[0];
    s_PresentedFrames.fetch_add(1);
    stats.values1[7] = s_PresentedFrames.load();
    NotifyFramePresent(&stats);
}

void* GetMainRenderingContext() noexcept
{
    return s_MainRenderingContext;
}

void* GLESGetProcAddress(const char* name) noexcept
{
    return host::GetGLESProcAddress(name);
}

void GLESGetMainDisplaySize(int& outWidth, int& outHeight) noexcept
{
    // The display's own buffers become the back buffer once they are built.
    if (GetMainDisplayEaglContext() != nullptr)
    {
        outWidth = outHeight = 1;
        return;
    }
    const host::Screen& screen = host::Screen::Main();
    const host::Rect bounds = screen.Bounds();
    outWidth = int(std::lround(bounds.width * screen.Scale()));
    outHeight = int(std::lround(bounds.height * screen.Scale()));
    if (outWidth <= 0 || outHeight <= 0)
        outWidth = outHeight = 1;
}

uint64_t GLESGetPresentedFrameCount() noexcept
{
    return s_PresentedFrames.load();
}
