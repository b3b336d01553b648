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
        const float positions[] = {0.f, 0.f, 0.f, 0.01f, 0.f, 0.f, 0.01f, 0.01f, 0.f, 0.f, 0.01f, 0.f};
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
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

// The quad of chunk i: four corners at its place on a 40 x 25 grid.
void WriteQuad(float* out, int i)
{
    const float x = -0.9f + 1.8f * float(i % 40) / 40.f, y = -0.9f + 1.8f * float(i / 40) / 25.f;
    const float corners[12] = {x, y, 0.f, x + 0.01f, y, 0.f, x + 0.01f, y + 0.01f, 0.f, x, y + 0.01f, 0.f};
    std::memcpy(out, corners, sizeof(corners));
}

void BM_DynamicVBOQuadChunks(benchmark::State& state)
{
    GLESBenchScene& s = BenchScene();
    GfxDeviceGLES& device = *s.device;
    const uint32_t values[] = {kValuesScopeEnd, 0, kValuesEnd};
    GpuProgram* programs[kShaderTypeCount] = {nullptr, s.program};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, s.output.parameters};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(values)};
    device.BeginFrame();
    device.SetWorldMatrix(Matrix4x4f::identity);
    device.SetShadersThreadable(programs, parameters, buffers);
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
    GLESBenchScene& s = BenchScene();
    const GLESEntryPoints& gl = s.device->GetApi().gl;
    s.device->BeginFrame();
    s.device->BeforeDrawCall();
    const GLuint program = s.program->GetGLProgram();
    gl.glUseProgram(program);
    const GLint location = gl.glGetUniformLocation(program, "vemro_ObjectToWorld");
    gl.glUniformMatrix4fv(location, 1, GL_FALSE, Matrix4x4f::identity.GetPtr());
    GLuint vertexArray = 0, buffer = 0;
    gl.glGenVertexArrays(1, &vertexArray);
    gl.glBindVertexArray(vertexArray);
    gl.glGenBuffers(1, &buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, 48 * kDrawsPerIteration, nullptr, GL_STREAM_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER,
                    GLuint(reinterpret_cast<uintptr_t>(s.device->GetNativeIndexBufferPointer(s.indices))));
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
    gl.glDeleteVertexArrays(1, &vertexArray);
    s.device->InvalidateState();
    s.device->EndFrame();
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_RawGLBufferSubDataDraws)->Unit(benchmark::kMicrosecond);
} // namespace
