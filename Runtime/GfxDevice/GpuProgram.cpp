#include "Runtime/GfxDevice/GpuProgram.h"

#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
bool IsOpenGLESRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLESExtra;
}

int32_t GetProgramRenderer(const GfxDevice& fallback)
{
    return IsGfxDevice() ? GetRealGfxDevice().GetRenderer() : fallback.GetRenderer();
}

bool IsProgramTypeListedInCaps(int32_t type)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr && caps->IsProgramTypeSupported(type);
}
} // namespace

GpuProgram* GfxDevice::CreateGpuProgram(int32_t programType, const char* source,
                                        CreateGpuProgramOutput& output) noexcept
{
    if (programType <= kShaderGpuProgramUnknown || programType >= kShaderGpuProgramTypeCount)
    {
        LogMessage(
            "GpuProgram creation error: shader program type is unrecognised. You might have a precompiled "
            "shader asset from an old Vemro version.",
            0, "", __LINE__, kError | kDontExtractStacktrace, 0, 0, nullptr);
        return nullptr;
    }
    const int32_t renderer = GetProgramRenderer(*this);
    if (programType >= kShaderGpuProgramGLESFirst && programType <= kShaderGpuProgramGLESLast)
    {
        if (IsOpenGLESRenderer(renderer) && IsProgramTypeListedInCaps(programType))
            return VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(programType, source, output);
        return nullptr;
    }
    if (programType == kShaderGpuProgramMetalVS || programType == kShaderGpuProgramMetalFS)
    {
        if (renderer == kGfxRendererMetal)
            return CreateGpuProgramMetal(programType, source, output);
        return nullptr;
    }
    return nullptr;
}

bool IsGpuProgramTypeUnusable(int32_t programType) noexcept
{
    const int32_t renderer = IsGfxDevice() ? GetRealGfxDevice().GetRenderer() : int32_t(kGfxRendererNull);
    if (renderer == kGfxRendererNull)
        return false;
    if (programType == kShaderGpuProgramNone)
        return true;
    if (programType >= kShaderGpuProgramGLESFirst && programType <= kShaderGpuProgramGLESLast)
        return !(IsOpenGLESRenderer(renderer) && IsProgramTypeListedInCaps(programType));
    if ((programType >= kShaderGpuProgramOtherFirst && programType <= kShaderGpuProgramOtherLast) ||
        programType == kShaderGpuProgramReserved)
        return true;
    if (programType == kShaderGpuProgramMetalVS || programType == kShaderGpuProgramMetalFS)
        return renderer != kGfxRendererMetal;
    return false;
}

GpuProgramParameters* CreateGpuProgramParameters(CreateGpuProgramOutput& output) noexcept
{
    output.parameters = VEMRO_NEW(GpuProgramParameters, kMemShader)();
    return output.parameters;
}
