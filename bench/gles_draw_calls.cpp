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
constexpr int kDrawsPerIteration = 1000;

const char* const kBenchProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
    "uniform mat4 vemro_ObjectToWorld;\n"
    "void main() { gl_Position = vemro_ObjectToWorld * in_POSITION0; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nout vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0, 0.5, 0.25, 1.0); }\n#endif\n";

struct GLESBenchScene
{
    GfxDeviceGLES* device = nullptr;
    GlslGpuProgramGLES* program = nullptr;
    CreateGpuProgramOutput output;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    Matrix4x4f matrices[kDrawsPerIteration];
};

GLESBenchScene& BenchScene()
{
    static GLESBenchScene* scene = []
    {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        ExecuteRuntimeInitializers();
        CreateNativeTextureRegistry();
        GLESBenchScene* s = new GLESBenchScene();
        s->device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        s->device->InitAtLevel(4);
        s->program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, kBenchProgram, s->output);
        const float positions[] = {0.f, 0.f, 0.f, 0.01f, 0.f, 0.f, 0.f, 0.01f, 0.f};
        const uint16_t indices[] = {0, 1, 2};
        s->vertices =
            s->device->CreateBuffer(GfxBufferDesc{sizeof(positions), kGfxBufferTargetVertex, 1}, positions);
        s->indices =
            s->device->CreateBuffer(GfxBufferDesc{sizeof(indices), kGfxBufferTargetIndex, 1}, indices);
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        s->declaration = s->device->GetVertexDeclaration(layout);
        for (int i = 0; i < kDrawsPerIteration; ++i)
        {
            s->matrices[i].SetIdentity();
            s->matrices[i].Get(0, 3) = -0.9f + 1.8f * float(i % 40) / 40.f;
            s->matrices[i].Get(1, 3) = -0.9f + 1.8f * float(i / 40) / 25.f;
        }
        return s;
    }();
    return *scene;
}

void BM_DeviceDraws(benchmark::State& state)
{
    RunDeviceOnlyDraws(state, BenchScene(), kDrawsPerIteration);
}
BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMicrosecond);

void BM_RawGLDraws(benchmark::State& state)
{
    GLESBenchScene& s = BenchScene();
    const GLESEntryPoints& gl = s.device->GetApi().gl;
    s.device->BeginFrame();
    s.device->BeforeDrawCall();
    const GLuint program = s.program->GetGLProgram();
    gl.glUseProgram(program);
    const GLint location = gl.glGetUniformLocation(program, "vemro_ObjectToWorld");
    GLuint vertexArray = 0;
    gl.glGenVertexArrays(1, &vertexArray);
    gl.glBindVertexArray(vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER,
                    GLuint(reinterpret_cast<uintptr_t>(s.device->GetNativeVertexBufferPointer(s.vertices))));
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER,
                    GLuint(reinterpret_cast<uintptr_t>(s.device->GetNativeIndexBufferPointer(s.indices))));
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawsPerIteration; ++i)
        {
            gl.glUniformMatrix4fv(location, 1, GL_FALSE, s.matrices[i].GetPtr());
            gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        }
        gl.glFinish();
    }
    gl.glDeleteVertexArrays(1, &vertexArray);
    s.device->InvalidateState();
    s.device->EndFrame();
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_RawGLDraws)->Unit(benchmark::kMicrosecond);
} // namespace
