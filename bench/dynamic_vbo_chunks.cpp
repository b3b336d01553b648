// A thousand quads of four CPU-written vertices each, through the OpenGL ES device's dynamic VBO
// (acquire, write, commit, render) beside raw GL writing the same vertices with glBufferSubData
// and drawing them with a fixed index buffer. Both finish the GPU work every iteration; read the
// two as a ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/DynamicVBO.h"
#include "bench/DeviceDrawLoop.h"

namespace
{
DeviceDrawScene& BenchScene()
{
    static const float positions[] = {0.f, 0.f, 0.f, 0.01f, 0.f, 0.f, 0.01f, 0.01f, 0.f, 0.f, 0.01f, 0.f};
    static const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    static DeviceDrawScene* scene = NewDeviceDrawScene(positions, indices);
    return *scene;
}

// The quad of chunk i: four corners at its place on a 40 x 25 grid.
void WriteQuad(float* out, int i)
{
    const float x = -0.9f + 1.8f * float(i % 40) / 40.f, y = -0.9f + 1.8f * float(i / 40) / 25.f;
    const float corners[12] = {x, y, 0.f, x + 0.01f, y, 0.f, x + 0.01f, y + 0.01f, 0.f, x, y + 0.01f, 0.f};
    std::memcpy(out, corners, sizeof(corners));
}

void BM_DynamicVBOQuadChunks(benchmark::State& state)
{
    DeviceDrawScene& s = BenchScene();
    GfxDeviceGLES& device = *s.device;
    device.BeginFrame();
    device.SetWorldMatrix(Matrix4x4f::identity);
    BindDeviceDrawProgram(s);
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawsPerIteration; ++i)
        {
            DynamicChunkRef chunk;
            if (!vbo.AcquireChunk(12, 4, 0, kPrimitiveQuads, &chunk))
                continue;
            WriteQuad(static_cast<float*>(chunk.vertexPtr), i);
            vbo.CommitChunk(chunk, 4, 0);
            vbo.RenderChunk(chunk, 1u, 1u, s.declaration, nullptr, 0);
        }
        device.GetApi().gl.glFinish();
        device.SetDynamicVBOFrame(DynamicVBO::AdvanceMainFrame());
    }
    device.EndFrame();
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_DynamicVBOQuadChunks)->Unit(benchmark::kMicrosecond);

void BM_RawGLBufferSubDataDraws(benchmark::State& state)
{
    RawGLFrame frame(BenchScene());
    const GLESEntryPoints& gl = frame.gl;
    gl.glUniformMatrix4fv(frame.worldLocation, 1, GL_FALSE, Matrix4x4f::identity.GetPtr());
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, 48 * kDrawsPerIteration, nullptr, GL_STREAM_DRAW);
    gl.glEnableVertexAttribArray(0);
    float quad[12];
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawsPerIteration; ++i)
        {
            WriteQuad(quad, i);
            gl.glBufferSubData(GL_ARRAY_BUFFER, 48 * i, sizeof(quad), quad);
            gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12,
                                     reinterpret_cast<const void*>(uintptr_t(48 * i)));
            gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        gl.glFinish();
    }
    gl.glDeleteBuffers(1, &buffer);
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_RawGLBufferSubDataDraws)->Unit(benchmark::kMicrosecond);
} // namespace
