#pragma once
// Compiled GPU programs. A shader variant reaches the device as a program type and its source;
// the device makes the program of its back end's kind and, as a side product, the parameter list
// the values buffer is written from (GpuProgramParameters.h). Programs are created and destroyed
// on the thread that owns the device.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/hash/Hash128.h"

class GpuProgramParameters;

// Program types: 1 none, 2..8 OpenGL ES source, 9..22 other APIs, 23 and 24 Metal, 25 reserved;
// 0 and 26 or more are unknown.
enum ShaderGpuProgramType : int32_t
{
    kShaderGpuProgramUnknown = 0,
    kShaderGpuProgramNone = 1,
    kShaderGpuProgramGLESFirst = 2,
    kShaderGpuProgramGLESLast = 8,
    kShaderGpuProgramOtherFirst = 9,
    kShaderGpuProgramOtherLast = 22,
    kShaderGpuProgramMetalVS = 23,
    kShaderGpuProgramMetalFS = 24,
    kShaderGpuProgramReserved = 25,
    kShaderGpuProgramTypeCount = 26,
};

// What the shader runtime hands CreateGpuProgram, and what the back end fills in.
struct CreateGpuProgramOutput
{
    GpuProgramParameters* parameters = nullptr; // made during creation, owned by the shader runtime
    int32_t programIndex = -1;                  // written by the OpenGL ES back end
    const char* shaderName = "";                // for messages
    size_t sourceSize = 0;                      // bytes of a binary source (the Metal program blob)
    Hash128 hashA = Hash128(~0ull, ~0ull);
    Hash128 hashB = Hash128(~0ull, ~0ull);
};

class GpuProgram
{
public:
    GpuProgram() noexcept = default;
    virtual ~GpuProgram() noexcept = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    virtual bool IsSupported() const noexcept { return !m_NotSupported; }

    int32_t GetImplementationKind() const noexcept { return m_ImplementationKind; }
    const Hash128& GetHashA() const noexcept { return m_HashA; }
    const Hash128& GetHashB() const noexcept { return m_HashB; }

protected:
    int32_t m_ImplementationKind = -1; // set by the back end (OpenGL ES 6)
    bool m_NotSupported = false;
    bool m_SecondFlag = false;
    int32_t m_Value = 1;
    Hash128 m_HashA = Hash128(~0ull, ~0ull);
    Hash128 m_HashB = Hash128(~0ull, ~0ull);
};

// True when the global real device cannot use the type: any type is usable without a renderer (4);
// 1 never; 2..8 only on OpenGL ES when the caps list the type; 9..22 and 25 never; 23 and 24 only
// on Metal; 0 and 26 or more count as usable (their creation reports them).
bool IsGpuProgramTypeUnusable(int32_t programType) noexcept;

// A new empty parameter list, stored in the creation record.
GpuProgramParameters* CreateGpuProgramParameters(CreateGpuProgramOutput& output) noexcept;
