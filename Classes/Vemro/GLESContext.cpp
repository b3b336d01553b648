#include "Classes/Vemro/GLESContext.h"

#include <atomic>
#include <cmath>

#include "Classes/VemroAppController.h"
#include "Platform/ios/GLContext.h"
#include "Platform/ios/Screen.h"

namespace
{
void* s_MainRenderingContext = nullptr;
std::atomic<uint64_t> s_PresentedFrames{0};
} // namespace

bool GLESInitMainContext(int api) noexcept
{
    if (s_MainRenderingContext == nullptr)
        s_MainRenderingContext = GetMainEaglContext();
    // A device made without the shell's API choice (tests, tools) still needs a context.
    if (s_MainRenderingContext == nullptr)
        s_MainRenderingContext = host::CreateGLESContext(api, nullptr);
    if (s_MainRenderingContext != nullptr)
        host::MakeGLESContextCurrent(s_MainRenderingContext);
    s_PresentedFrames.store(0);
    return s_MainRenderingContext != nullptr;
}

void GLESShutdownMainContext() noexcept
{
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
    host::MakeGLESContextCurrent(s_MainRenderingContext);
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
    s_PresentedFrames.fetch_add(1);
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
