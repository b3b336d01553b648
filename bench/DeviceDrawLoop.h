#pragma once
// The OpenGL ES device's own draw loop, the baseline the draw benchmarks are read against: one
// program bound once, then per draw a world matrix and a three-index triangle from device buffers.
// The scene supplies the device, the program with its parameters, the buffers, the declaration and
// one matrix per draw.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

template <class Scene>
void RunDeviceOnlyDraws(benchmark::State& state, Scene& s, int drawsPerIteration)
{
    GfxDeviceGLES& device = *s.device;
    const uint32_t values[] = {kValuesScopeEnd, 0, kValuesEnd};
    GpuProgram* programs[kShaderTypeCount] = {nullptr, s.program};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, s.output.parameters};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(values)};
    device.BeginFrame();
    device.SetShadersThreadable(programs, parameters, buffers);
    VertexStreamSource stream{s.vertices, 12};
    DrawBuffersRange range;
    range.indexCount = 3;
    range.vertexCount = 3;
    for (auto _ : state)
    {
        for (int i = 0; i < drawsPerIteration; ++i)
        {
            device.SetWorldMatrix(s.matrices[i]);
            device.DrawBuffers(s.indices, &stream, 1, &range, 1, s.declaration, 1u);
        }
        device.GetApi().gl.glFinish();
    }
    device.EndFrame();
    state.SetItemsProcessed(state.iterations() * drawsPerIteration);
}
