#pragma once
// A recording device whose GPU programs are made from their code text: code containing "bad"
// makes a program the device cannot run. It remembers the programs and states a pass binds.
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/shaders/ShaderKeywordSet.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace shader_test
{
class TextGpuProgram : public GpuProgram
{
public:
    explicit TextGpuProgram(const char* code) noexcept : text(code)
    {
        m_NotSupported = std::strstr(code, "bad") != nullptr;
    }
    std::string text;
};

class ShaderTestDevice : public vemro_test::RecordingGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(int32_t, const char* source,
                                 CreateGpuProgramOutput& output) noexcept override
    {
        ++created;
        CreateGpuProgramParameters(output);
        return VEMRO_NEW(TextGpuProgram, kMemGfxDevice)(source);
    }
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const p[kShaderTypeCount],
                              const uint8_t* const b[kShaderTypeCount]) noexcept override
    {
        RecordingGfxDevice::SetShadersThreadable(programs, p, b);
        for (int i = 0; i < kShaderTypeCount; ++i)
            bound[i] = programs[i];
    }
    void SetBlendState(const DeviceBlendState* state) noexcept override { blend = state; }
    void SetRasterState(const DeviceRasterState* state) noexcept override { raster = state; }
    void SetDepthState(const DeviceDepthState* state) noexcept override { depth = state; }
    void SetStencilState(const DeviceStencilState* state, int reference) noexcept override
    {
        stencil = state;
        stencilReference = reference;
    }

    int created = 0;
    GpuProgram* bound[kShaderTypeCount] = {};
    const DeviceBlendState* blend = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceStencilState* stencil = nullptr;
    int stencilReference = -1;
};

inline ShaderKeywordSet Keywords(std::initializer_list<int> indices)
{
    ShaderKeywordSet set;
    for (int index : indices)
        set.Enable(index);
    return set;
}
} // namespace shader_test
