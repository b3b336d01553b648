#pragma once
// Compute programs of the Metal device. A compiled kernel blob is the kernel's shading-language
// source followed by its thread-group size as three little-endian 32-bit words; the kernel's entry
// point is always "computeMain". A program keeps the pipeline from the device's compute cache and
// that size, which every dispatch of the program uses.
//
// Device thread only.
#include <cstddef>
#include <cstdint>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MetalStateCaches;

struct ComputeProgramMetal
{
    mtl::ComputePipelineStatePtr pipeline;
    uint32_t threadGroupSize[3] = {0, 0, 0}; // x, y, z
};

// Number of random-write targets draws and compute share.
constexpr int kMetalRandomWriteTargets = 8;

// A program from a blob, or null (with a console message) when the blob is shorter than its size
// words, its source does not compile or declare "computeMain", the pipeline cannot be made, or the
// pipeline allows fewer threads in a group than the size asks for.
ComputeProgramMetal* MetalCreateComputeProgram(MetalStateCaches& caches, const uint8_t* blob,
                                               size_t size) noexcept;
// Drops the program's pipeline from the cache and frees the program; the pointer becomes null.
void MetalDestroyComputeProgram(MetalStateCaches& caches, ComputeProgramMetal*& program) noexcept;

inline ComputeProgramMetal* MetalComputeProgramOf(ComputeProgramHandle handle) noexcept
{
    return reinterpret_cast<ComputeProgramMetal*>(handle);
}
