#pragma once
// What the tests that draw on Mesa through the OpenGL ES device share: the process set-up they need
// (runtime initialisers, the job queue, the native texture registry, no shader cache so that every
// run compiles what it draws), a triangle covering the back buffer, a textured draw of it and the
// raw read-back of the main framebuffer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace vemro_test
{
// A global environment; a test that needs more of the engine derives and wraps SetUp and TearDown.
class GLESDrawEnvironment : public testing::Environment
{
public:
    explicit GLESDrawEnvironment(int workerThreads = 2) : m_WorkerThreads(workerThreads) {}
    void SetUp() override
    {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        ExecuteRuntimeInitializers();
        if (!JobQueueExists())
            CreateJobQueue("Vemro Job System", "Worker Thread", m_WorkerThreads);
        CreateNativeTextureRegistry();
    }
    void TearDown() override
    {
        DestroyNativeTextureRegistry();
        if (JobQueueExists())
            DestroyJobQueue();
        ExecuteRuntimeCleanups();
    }

private:
    int m_WorkerThreads;
};

// One triangle whose clipped part is the whole back buffer, as a vertex buffer of positions.
struct FullScreenTriangle
{
    static constexpr float kPositions[9] = {-1.f, -1.f, 0.f, 3.f, -1.f, 0.f, -1.f, 3.f, 0.f};

    GfxBuffer* vertices = nullptr;
    VertexDeclaration* declaration = nullptr;

    void Create(GfxDeviceGLES& device)
    {
        vertices = device.CreateBuffer(GfxBufferDesc{uint32_t(sizeof(kPositions)), kGfxBufferTargetVertex, 1},
                                       kPositions);
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration = device.GetVertexDeclaration(layout);
    }
    void Release(GfxDeviceGLES& device)
    {
        if (vertices != nullptr)
            device.DeleteBuffer(vertices);
        vertices = nullptr;
    }
    // Draws the triangle with whatever programs and states are set.
    void Draw(GfxDeviceGLES& device) const
    {
        VertexStreamSource stream{vertices, 12};
        DrawBuffersRange range;
        range.vertexCount = 3;
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1u);
    }
};

// The main framebuffer's pixels as GL reads them: rows bottom first, RGBA8.
struct BackBufferPixels
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    std::array<uint8_t, 4> Pixel(int x, int y) const
    {
        const uint8_t* p = At(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    std::array<uint8_t, 4> Centre() const { return Pixel(width / 2, height / 2); }
};

inline std::array<uint8_t, 4> ReadMainFramebufferPixel(GfxDeviceGLES& device, int x, int y)
{
    std::array<uint8_t, 4> pixel{};
    device.GetApi().gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, device.GetMainFramebuffer());
    device.GetApi().gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

inline BackBufferPixels ReadMainFramebuffer(GfxDeviceGLES& device)
{
    BackBufferPixels frame;
    const RenderSurfaceBase* back = device.GetBackBufferColorSurface();
    frame.width = back->width;
    frame.height = back->height;
    frame.rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
    device.GetApi().gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, device.GetMainFramebuffer());
    device.GetApi().gl.glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE,
                                    frame.rgba.data());
    return frame;
}

// One frame: the fragment program samples the texture bound at unit 0 over the whole back buffer,
// culling off, and the frame is read back before it ends.
inline BackBufferPixels DrawTexturedFrame(GfxDeviceGLES& device, GpuProgram* fragmentProgram,
                                          const GpuProgramParameters* parameters, TextureID texture,
                                          const FullScreenTriangle& triangle)
{
    const uint32_t values[] = {kValuesScopeEnd, 1, 0, 0, uint32_t(texture.m_ID), kValuesEnd};
    GpuProgram* programs[kShaderTypeCount] = {nullptr, fragmentProgram};
    const GpuProgramParameters* programParameters[kShaderTypeCount] = {nullptr, parameters};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(values)};
    device.BeginFrame();
    GfxRasterState noCull;
    noCull.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(noCull));
    device.SetShadersThreadable(programs, programParameters, buffers);
    triangle.Draw(device);
    BackBufferPixels frame = ReadMainFramebuffer(device);
    device.EndFrame();
    return frame;
}
} // namespace vemro_test
