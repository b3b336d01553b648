#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <new>

#include "Runtime/GfxDevice/metal/MetalFramework.h"
#include "Runtime/core/memory/MemoryMacros.h"

GpuProgramMetal::GpuProgramMetal(int32_t programType, const CreateGpuProgramOutput& output) noexcept
    : m_ProgramType(programType)
{
    m_HashA = output.hashA;
    m_HashB = output.hashB;
}

GpuProgram* CreateGpuProgramMetal(int32_t programType, const char* source,
                                  CreateGpuProgramOutput& output) noexcept
{
    (void)source;
    if (programType != kShaderGpuProgramMetalVS && programType != kShaderGpuProgramMetalFS)
        return nullptr;
    return VEMRO_NEW(GpuProgramMetal, kMemGfxDevice)(programType, output);
}

GfxDevice* CreateMetalGfxDevice() noexcept
{
    // The classes are looked up before any device is made; no Metal device class exists yet, so the
    // selection goes on to OpenGL ES.
    MetalLoadClasses();
    return nullptr;
}
