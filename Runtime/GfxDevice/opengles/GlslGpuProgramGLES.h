#pragma once
// A GLSL program of the OpenGL ES back end. The shader hands one text in which each stage is
// fenced by "#ifdef VERTEX" / "#ifdef FRAGMENT" blocks; the program splits it, patches each stage
// for the driver (precision, vendor defines), compiles and links it with the vertex attributes
// bound by name, reflects its uniforms into the parameter list, and at draw time uploads the values
// that changed. A program that cannot run here stays marked unsupported. GL thread only.
#include <cstdint>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

class GpuProgramParameters;

class GlslGpuProgramGLES : public GpuProgram
{
public:
    GlslGpuProgramGLES(int32_t programType, const char* source, CreateGpuProgramOutput& output) noexcept;
    ~GlslGpuProgramGLES() noexcept override;

    int32_t GetProgramType() const noexcept { return m_ProgramType; }
    const core::string& GetSource() const noexcept { return m_Source; }
    uint32_t GetGLProgram() const noexcept { return m_Program; }
    uint32_t GetVertexChannelMask() const noexcept { return m_ChannelMask; }
    bool HasStage(int slot) const noexcept { return slot >= 1 && slot <= 5 && m_Shaders[slot] != 0; }

    // Binds the program and uploads the values buffer's values and textures.
    void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* values) noexcept;

    // Source patching, visible for the tests.
    static void SplitVersionAndExtensionHeader(const core::string& text, core::string& header,
                                               core::string& body) noexcept;
    static core::string InsertAdrenoDefine(const core::string& text) noexcept;

    // A uniform as GL reports it, read the way the shader compiler wrote it: "hlslcc_mtx" rows 'x'
    // columns and the name for matrices kept as vector arrays, "[0]" for arrays, "hlslcc_zcmp" before
    // compare samplers. False (with the array error logged) for an array without "[0]".
    struct UniformName
    {
        core::string name;
        uint32_t type = 0;
        int arraySize = 0;
        bool vectorArray = false;
    };
    static bool ParseUniformName(const char* reported, int size, uint32_t type, UniformName& out) noexcept;

private:
    bool Create(const core::string& blob) noexcept;
    bool CompileProgram(const core::string& vertex, const core::string& fragment) noexcept;
    uint32_t CompileFragmentShader(const core::string& text) noexcept;
    void BindVertexAttributes(const core::string& vertex) noexcept;
    void FillParams(GpuProgramParameters& parameters) noexcept;
    void UploadValue(int location, int type, int columns, int rows, uint32_t elements, bool vectorArray,
                     const uint8_t* data, uint32_t cacheOffset) noexcept;

    int32_t m_ProgramType;
    core::string m_Source;
    uint32_t m_Shaders[6];
    uint32_t m_Program;
    uint32_t m_ChannelMask;
    uint32_t m_ClipDistanceMask;
    dynamic_array<uint32_t> m_CacheOffsets;
    dynamic_array<float> m_ValueCache;
};
