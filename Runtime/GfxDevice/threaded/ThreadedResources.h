#pragma once
// The objects the threaded client hands out at once for device objects that only the render
// thread may create: each names its real object across the threads by its own address, and the
// worker stores the real object into it while it replays the creation command. The main thread
// owns everything but the real-object field; the worker writes that field once, before any later
// command that reads it (commands run in order), and deletions are commands themselves.
#include <cstdint>

#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GpuProgram;

struct ClientBlendState : DeviceBlendState
{
    const DeviceBlendState* real = nullptr;
};
struct ClientDepthState : DeviceDepthState
{
    const DeviceDepthState* real = nullptr;
};
struct ClientStencilState : DeviceStencilState
{
    const DeviceStencilState* real = nullptr;
};
struct ClientRasterState : DeviceRasterState
{
    const DeviceRasterState* real = nullptr;
};

// Restore states of a client surface record: what the frame did to its contents.
enum ClientSurfaceRestoreState : int32_t
{
    kClientSurfaceNothingPending = 0,
    kClientSurfaceCleared = 1,
    kClientSurfaceDrawn = 2,
    kClientSurfaceNeedsRestore = 3,
};

// The client's render-surface record: the descriptor the engine reads at once, then the real
// record of the back end.
struct ClientRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* real; // 8 bytes: null until created
    int32_t extraValue;      // 4 bytes: the shared-data value
    int32_t restoreState;    // 4 bytes: ClientSurfaceRestoreState
};
static_assert(sizeof(ClientRenderSurface) == 48, "the client's surface record is 48 bytes");

// Initialises a record as a new surface: zero, depth 1, dimension 2, the colour flag as asked.
void InitClientRenderSurface(ClientRenderSurface& surface, bool colorSurface) noexcept;

class ThreadedBuffer : public GfxBuffer
{
public:
    explicit ThreadedBuffer(const GfxBufferDesc& desc) noexcept : GfxBuffer(desc) {}
    ~ThreadedBuffer() noexcept override {}

    void* staging = nullptr;    // main thread only, between BeginBufferWrite and EndBufferWrite
    uint64_t stagingOffset = 0; // 64-bit
    uint64_t stagingSize = 0;   // 64-bit
    GfxBuffer* real = nullptr;
};

class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    ~ThreadedGPUSkinPoseBuffer() noexcept override {}
    GPUSkinPoseBuffer* real = nullptr;
};

struct ClientComputeProgram
{
    ComputeProgramHandle real = nullptr;
};

struct ClientConstantBuffer
{
    ConstantBufferHandle real = nullptr;
    uint32_t size = 0;
};

// The client hands these out under the device's own handle types.
inline ComputeProgramHandle ToHandle(ClientComputeProgram* program) noexcept
{
    return reinterpret_cast<ComputeProgramHandle>(program);
}
inline ClientComputeProgram* FromHandle(ComputeProgramHandle program) noexcept
{
    return reinterpret_cast<ClientComputeProgram*>(program);
}
inline ConstantBufferHandle ToHandle(ClientConstantBuffer* buffer) noexcept
{
    return reinterpret_cast<ConstantBufferHandle>(buffer);
}
inline ClientConstantBuffer* FromHandle(ConstantBufferHandle buffer) noexcept
{
    return reinterpret_cast<ClientConstantBuffer*>(buffer);
}
