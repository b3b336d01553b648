#include "Runtime/shaders/GraphicsRequirements.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/player/PlayerSettings.h"

namespace
{
constexpr int32_t kDepthRenderTextureFormat = 1;
// Below this much memory the pre-pass loop's extra targets do not fit.
constexpr uint32_t kMinPrePassMemoryMB = 450;

std::string FormatRequirement(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
std::string FormatRequirement(const char* format, ...) noexcept
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}
} // namespace

void DeriveRenderLoopCaps(GraphicsCaps& caps, uint32_t physicalMemoryMB) noexcept
{
    caps.hasPrePassRenderLoop = caps.shaderLevel >= 30 &&
                                caps.renderTextureFormatSupport[kDepthRenderTextureFormat] &&
                                (physicalMemoryMB == 0 || physicalMemoryMB >= kMinPrePassMemoryMB);
    caps.hasDeferredRenderLoop = false;
}

std::string CheckGraphicsRequirements(const GraphicsCaps& caps, int32_t renderer, int32_t colorSpace) noexcept
{
    const char* name = caps.rendererString.c_str();
    const int32_t major = caps.gles.majorVersion;
    const int32_t minor = caps.gles.minorVersion;
    const int32_t version = major * 10 + minor;
    if (!caps.hasSRGBReadWrite && renderer != kGfxRendererNull && colorSpace == 1)
        return FormatRequirement("Your GPU (%s) or driver doesn't support linear rendering", name);
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
    {
        switch (caps.gles.contextLevel)
        {
        case 3:
        case 4:
            if (version > 30)
                return std::string();
            return FormatRequirement(
                "OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                name, major, minor);
        case 1:
            if (version > 19)
                return std::string();
            return FormatRequirement(
                "OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                name, major, minor);
        case 2:
            if (version == 0)
                return FormatRequirement("Your GPU (%s) or driver doesn't support OpenGL ES 3", name);
            if (version > 29)
                return std::string();
            return FormatRequirement(
                "OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                name, major, minor);
        default:
            return std::string();
        }
    }
    if (renderer == kGfxRendererOpenGLESExtra && version <= 31)
        return FormatRequirement(
            "OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", name, major,
            minor);
    return std::string();
}

std::string CheckGraphicsRequirements(const GraphicsCaps& caps) noexcept
{
    const int32_t renderer =
        IsGfxDevice() ? GetUncheckedRealGfxDevice().GetRenderer() : int32_t(kGfxRendererNull);
    return CheckGraphicsRequirements(caps, renderer, GetActiveColorSpace());
}
