#pragma once
// The parameters every shader may read without a material setting them: light, camera, fog,
// ambient, shadow and stereo vectors, the standard matrices and the built-in texture
// environments. Each has a fixed index in its kind's table; the name tables resolve names (and
// their aliases and array names) to indices, and every device keeps the current values in one
// BuiltinShaderParamValues block.
//
// The name tables are built once by the shader module's initialisation, before any lookup, and
// only read afterwards from any thread. A value block belongs to its device.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector4.h"

enum
{
    kShaderVecCount = 114,
    kShaderMatCount = 19,
    kShaderTexEnvCount = 23,
    kShaderProgramMatrixCount = 6,
};

// Indices the device core itself reads or writes.
enum BuiltinShaderVectorParam
{
    kShaderVecLightPosition0 = 8,
    kShaderVecProjectionParams = 38,
    kShaderVecStereoEyeIndex = 111,
    kShaderVecStereoScaleOffset = 112,
};

enum BuiltinShaderMatrixParam
{
    kShaderMatProj = 0,
    kShaderMatView = 1,
    kShaderMatInvView = 2,
    kShaderMatViewProj = 3,
};

enum BuiltinProgramMatrixParam
{
    kProgramMatObjectToWorld = 0,
    kProgramMatWorldToObject = 1,
    kProgramMatView = 2,
    kProgramMatInvView = 3,
    kProgramMatProj = 4,
    kProgramMatViewProj = 5,
};

// Builds the tables; a second call does nothing.
void InitializeBuiltinShaderParamNames() noexcept;
// Frees them; lookups fail afterwards until they are built again.
void CleanupBuiltinShaderParamNames() noexcept;

// Binary search by name (strcmp order); aliases and array names give their index. False, with
// outIndex untouched, for a name the table lacks. outIndex may be null.
bool FindBuiltinVectorParam(const char* name, int* outIndex) noexcept;
bool FindBuiltinMatrixParam(const char* name, int* outIndex) noexcept;
bool FindBuiltinTexEnvParam(const char* name, int* outIndex) noexcept;
// The same on the table of the six per-program matrices.
bool FindBuiltinProgramMatrixParam(const char* name, int* outIndex) noexcept;

// Names in declaration order; an index outside the table (negative ones too) gives "<noninit>".
const char* GetBuiltinVectorParamName(int index) noexcept;
const char* GetBuiltinMatrixParamName(int index) noexcept;
const char* GetBuiltinTexEnvParamName(int index) noexcept;
const char* GetBuiltinProgramMatrixParamName(int index) noexcept;

// 1 unless the index starts one of the array names (then the array's element count).
uint16_t GetBuiltinVectorParamArraySize(int index) noexcept;
uint16_t GetBuiltinMatrixParamArraySize(int index) noexcept;

// The current values of every built-in parameter of one device.
struct BuiltinShaderParamValues
{
    // Vectors zero except x = 1 in the eight light positions and (1, 1, 0, 0) in the stereo
    // scale-offset; matrices zero; every texture environment (0, 0, 1, 0, -1).
    BuiltinShaderParamValues() noexcept;

    Vector4f vectors[kShaderVecCount];
    Matrix4x4f matrices[kShaderMatCount];
    TexEnvValue texEnvs[kShaderTexEnvCount];

    const Vector4f& GetVector(int index) const noexcept { return vectors[index]; }
    void SetVector(int index, const Vector4f& value) noexcept { vectors[index] = value; }
    const Matrix4x4f& GetMatrix(int index) const noexcept { return matrices[index]; }
    Matrix4x4f& GetWritableMatrix(int index) noexcept { return matrices[index]; }
    const TexEnvValue& GetTexEnv(int index) const noexcept { return texEnvs[index]; }
    void SetTexEnv(int index, const TexEnvValue& value) noexcept { texEnvs[index] = value; }
};
static_assert(sizeof(Vector4f) == 16 && sizeof(TexEnvValue) == 20, "the value block packs its records");
