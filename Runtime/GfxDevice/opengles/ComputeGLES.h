#pragma once
// Compute on OpenGL ES 3.1 and later: compute programs, compute buffers by identifier with their
// hidden counters, the shared atomic-counter buffer, random-write targets and the memory-barrier
// bookkeeping every GPU write and read goes through. GL thread only; plain device state.
#include <cstdint>
#include <unordered_map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"

struct ComputeProgramGLES
{
    uint32_t program = 0;
};

enum : uint32_t
{
    kComputeBufferAppend = 2,
    kComputeBufferCounter = 4,
    kComputeBufferIndirectArguments = 0x100,
};

struct ComputeBufferGLES
{
    DataBufferGLES* data = nullptr;
    uint64_t count = 0;
    uint64_t stride = 0;
    uint32_t flags = 0;
    uint64_t writeStamp = 0;
    DataBufferGLES* counter = nullptr;
    int32_t atomicBinding = -1;
    int32_t atomicOffset = 0;
    int32_t counterSlot = -1;
    uint64_t counterStamp = 0;
    uint32_t textureView = 0; // texture identifier of the texture-buffer view, 0 until needed

    uint64_t Size() const noexcept { return count * stride; }
};

// Barrier kinds: the bits of glMemoryBarrier in order, without the unused 0x10.
enum GLESBarrierKind : int
{
    kGLESBarrierVertexAttribArray = 0,
    kGLESBarrierElementArray = 1,
    kGLESBarrierUniform = 2,
    kGLESBarrierTextureFetch = 3,
    kGLESBarrierShaderImageAccess = 4,
    kGLESBarrierCommand = 5,
    kGLESBarrierPixelBuffer = 6,
    kGLESBarrierTextureUpdate = 7,
    kGLESBarrierBufferUpdate = 8,
    kGLESBarrierFramebuffer = 9,
    kGLESBarrierTransformFeedback = 10,
    kGLESBarrierAtomicCounter = 11,
    kGLESBarrierShaderStorage = 12,
    kGLESBarrierKindCount = 13,
};

uint32_t GLESBarrierBit(int kind) noexcept;

enum : int
{
    kGLESRandomWriteTargetCount = 8,
    kGLESAtomicCounterSlots = 256,
};

struct ComputeStateGLES
{
    std::unordered_map<int32_t, ComputeBufferGLES*> buffers;
    std::unordered_map<int32_t, DataBufferGLES*> constantBuffers;

    // Stamps: a write is marked with counter + 1, a barrier of a kind remembers the counter at which
    // it was issued, so a write later than a kind's last barrier needs another one.
    uint64_t barrierCounter = 1;
    uint64_t lastBarrier[kGLESBarrierKindCount] = {};
    uint32_t pendingBarriers = 0; // GL bits
    uint32_t barrierMask = 0xFFFFFFFFu;

    DataBufferGLES* atomicCounters = nullptr; // 1024 bytes, created on first use
    ComputeBufferGLES* slotOwners[kGLESAtomicCounterSlots] = {};

    TextureID randomWriteTextures[kGLESRandomWriteTargetCount] = {};
    ComputeBufferID randomWriteBuffers[kGLESRandomWriteTargetCount] = {};
    int randomWriteHighest = -1;
};
