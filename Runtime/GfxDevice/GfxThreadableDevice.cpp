#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/core/log/LogAssert.h"

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount],
                                               const GpuProgramParameters* const parameters[kShaderTypeCount],
                                               const ShaderPropertySheet* properties) noexcept
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}
