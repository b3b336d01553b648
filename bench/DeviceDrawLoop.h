#pragma once
// What the OpenGL ES draw benchmarks share: one scene (the device, a position-only program, the
// buffers of one small shape and a world matrix per draw on a 40 x 25 grid), the program bound
// with no values but the end markers, and the device's own draw loop, the baseline the draw
// benchmarks are read against: the program bound once, then per draw a world matrix and a
// three-index triangle from device buffers.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

constexpr int kDrawsPerIteration = 1000;

// Positions through the world matrix, one fixed colour: llvmpipe recompiles its fragment state
// when fragment values change, which would swamp what the benchmarks compare.
inline const char* const kDeviceDrawProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
    "uniform mat4 vemro_ObjectToWorld;\n"
    "void main() { gl_Position = vemro_ObjectToWorld * in_POSITION0; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nout vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0, 0.5, 0.25, 1.0); }\n#endif\n";

struct DeviceDrawScene
{
    GfxDeviceGLES* device = nullptr;
    GlslGpuProgramGLES* program = nullptr;
    CreateGpuProgramOutput output;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    Matrix4x4f matrices[kDrawsPerIteration];
};

// Once per process, after the runtime initializers. Mesa's shader cache stays off so that every
// run compiles the program alike.
template <size_t kPositionCount, size_t kIndexCount>
void BuildDeviceDrawScene(DeviceDrawScene& s, const char* programSource,
                          const float (&positions)[kPositionCount], const uint16_t (&indices)[kIndexCount])
{
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    s.device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
    s.device->InitAtLevel(4);
    s.program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, programSource, s.output);
    s.vertices =
        s.device->CreateBuffer(GfxBufferDesc{sizeof(positions), kGfxBufferTargetVertex, 1}, positions);
    s.indices = s.device->CreateBuffer(GfxBufferDesc{sizeof(indices), kGfxBufferTargetIndex, 1}, indices);
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    s.declaration = s.device->GetVertexDeclaration(layout);
    for (int i = 0; i < kDrawsPerIteration; ++i)
    {
        s.matrices[i].SetIdentity();
        s.matrices[i].Get(0, 3) = -0.9f + 1.8f * float(i % 40) / 40.f;
        s.matrices[i].Get(1, 3) = -0.9f + 1.8f * float(i / 40) / 25.f;
    }
}

// A process's only scene, for benchmarks that need nothing beyond the device and the program.
template <size_t kPositionCount, size_t kIndexCount>
DeviceDrawScene* NewDeviceDrawScene(const float (&positions)[kPositionCount],
                                    const uint16_t (&indices)[kIndexCount])
{
    ExecuteRuntimeInitializers();
    CreateNativeTextureRegistry();
    DeviceDrawScene* s = new DeviceDrawScene();
    BuildDeviceDrawScene(*s, kDeviceDrawProgram, positions, indices);
    return s;
}

// The raw GL baselines' frame: the scene's program in use, its world-matrix location, a vertex
// array of their own bound and the scene's index buffer bound to it. The raw calls go around the
// device, so its state shadow is dropped when the frame ends.
struct RawGLFrame
{
    explicit RawGLFrame(DeviceDrawScene& scene) : s(scene), gl(scene.device->GetApi().gl)
    {
        s.device->BeginFrame();
        s.device->BeforeDrawCall();
        const GLuint program = s.program->GetGLProgram();
        gl.glUseProgram(program);
        worldLocation = gl.glGetUniformLocation(program, "vemro_ObjectToWorld");
        gl.glGenVertexArrays(1, &vertexArray);
        gl.glBindVertexArray(vertexArray);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(reinterpret_cast<uintptr_t>(
                                                     s.device->GetNativeIndexBufferPointer(s.indices))));
    }
    ~RawGLFrame()
    {
        gl.glDeleteVertexArrays(1, &vertexArray);
        s.device->InvalidateState();
        s.device->EndFrame();
    }
    RawGLFrame(const RawGLFrame&) = delete;
    RawGLFrame& operator=(const RawGLFrame&) = delete;

    DeviceDrawScene& s;
    const GLESEntryPoints& gl;
    GLint worldLocation = -1;
    GLuint vertexArray = 0;
};

// The value buffer outlives the call: the device may read it at the next draw.
inline void BindDeviceDrawProgram(DeviceDrawScene& s)
{
    static const uint32_t values[] = {kValuesScopeEnd, 0, kValuesEnd};
    GpuProgram* programs[kShaderTypeCount] = {nullptr, s.program};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, s.output.parameters};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(values)};
    s.device->SetShadersThreadable(programs, parameters, buffers);
}

inline void RunDeviceOnlyDraws(benchmark::State& state, DeviceDrawScene& s)
{
    GfxDeviceGLES& device = *s.device;
    device.BeginFrame();
    BindDeviceDrawProgram(s);
    VertexStreamSource stream{s.vertices, 12};
    DrawBuffersRange range;
    range.indexCount = 3;
    range.vertexCount = 3;
    for (auto _ : state)
    {
        for (int i = 0; i < kDrawsPerIteration; ++i)
        {
            device.SetWorldMatrix(s.matrices[i]);
            device.DrawBuffers(s.indices, &stream, 1, &range, 1, s.declaration, 1u);
        }
        device.GetApi().gl.glFinish();
    }
    device.EndFrame();
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
