#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

namespace
{
constexpr int32_t kGlslImplementationKind = 6;
}

GlslGpuProgramGLES::GlslGpuProgramGLES(int32_t programType, const char* source,
                                       CreateGpuProgramOutput& output) noexcept
    : m_ProgramType(programType), m_Source(source != nullptr ? source : "")
{
    m_ImplementationKind = kGlslImplementationKind;
    CreateGpuProgramParameters(output);
}
