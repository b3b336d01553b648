// A thousand draws of one small triangle, the world matrix changing before each, through the OpenGL
// ES device (SetWorldMatrix, DrawBuffers) beside raw GL making the same calls (one matrix upload
// and one indexed draw each). Both finish the GPU work every iteration; read the two as a ratio.
// The fragment values stay fixed: llvmpipe recompiles its fragment state when they change.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "bench/DeviceDrawLoop.h"

namespace
{
DeviceDrawScene& BenchScene()
{
    static const float positions[] = {0.f, 0.f, 0.f, 0.01f, 0.f, 0.f, 0.f, 0.01f, 0.f};
    static const uint16_t indices[] = {0, 1, 2};
    static DeviceDrawScene* scene = NewDeviceDrawScene(positions, indices);
    return *scene;
}

void BM_DeviceDraws(benchmark::State& state)
{
    RunDeviceOnlyDraws(state, BenchScene());
}
BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMicrosecond);

void BM_RawGLDraws(benchmark::State& state)
{
    DeviceDrawScene& s = BenchScene();
    RawGLFrame frame(s);
    const GLESEntryPoints& gl = frame.gl;
    gl.glBindBuffer(GL_ARRAY_BUFFER,
                    GLuint(reinterpret_cast<uintptr_t>(s.device->GetNativeVertexBufferPointer(s.vertices))));
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawsPerIteration; ++i)
        {
            gl.glUniformMatrix4fv(frame.worldLocation, 1, GL_FALSE, s.matrices[i].GetPtr());
            gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        }
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_RawGLDraws)->Unit(benchmark::kMicrosecond);
} // namespace
