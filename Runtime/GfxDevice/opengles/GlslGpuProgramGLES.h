#pragma once
// A GLSL program of the OpenGL ES back end. Until the back end compiles programs it only keeps its
// type and source and makes the program's parameter list; the reflection that fills the list and
// the compilation come with the back end's drawing.
#include <cstdint>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/core/strings/String.h"

class GlslGpuProgramGLES : public GpuProgram
{
public:
    GlslGpuProgramGLES(int32_t programType, const char* source, CreateGpuProgramOutput& output) noexcept;

    int32_t GetProgramType() const noexcept { return m_ProgramType; }
    const core::string& GetSource() const noexcept { return m_Source; }

private:
    int32_t m_ProgramType;
    core::string m_Source;
};
