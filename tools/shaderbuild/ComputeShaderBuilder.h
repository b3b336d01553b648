#pragma once
// Turns a small compute shader description (kernels with their source per target) into a stored
// `ComputeShader`: GLSL ES 3.1 variants for the OpenGL ES 3 renderer at levels 3 and 4, whose
// binding tables the device fills in from the linked programs, and an MSL variant for Metal, whose
// tables come from the description. The engine's own writer stores the object.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/shaders/ComputeShader.h"

struct ComputeKernelDescription
{
    std::string name;
    std::string glslES31; // the whole program, "#version 310 es" first
    std::string msl;      // empty: no Metal kernel; its entry point is "computeMain"
    uint32_t threadGroupSize[3] = {1, 1, 1};
    // Metal binding tables: (resource name, bind point).
    std::vector<std::pair<std::string, int32_t>> inBuffers;
    std::vector<std::pair<std::string, int32_t>> outBuffers;
};

struct ComputeShaderDescription
{
    std::string name;
    std::vector<ComputeKernelDescription> kernels;
};

// The OpenGL ES levels the builder writes GLSL ES 3.1 variants for.
inline constexpr int32_t kComputeBuildGLESLevels[] = {3, 4};

void BuildComputeShaderVariants(const ComputeShaderDescription& description, ComputeShader& shader) noexcept;
// The variants alone, for users without the object model.
void BuildComputeShaderVariantList(const ComputeShaderDescription& description,
                                   dynamic_array<ComputeShaderVariant>& variants) noexcept;
// The object data of the stored `ComputeShader`, as the plain (little-endian) stream reader reads it.
bool WriteBuiltComputeShaderObject(const ComputeShaderDescription& description,
                                   dynamic_array<uint8_t>& out) noexcept;
// A kernel that writes its global invocation index into an SSBO and a colour into an image.
ComputeShaderDescription MakeSampleComputeShaderDescription();
