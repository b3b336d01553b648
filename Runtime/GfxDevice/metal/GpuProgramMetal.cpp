#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <new>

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
