#pragma once
// The parameters a GPU program reads, by property identifier: value parameters (floats, vectors,
// matrices; global or in constant buffers), textures, samplers, buffers, and the six per-program
// matrices the device sets per draw. Filled by a back end's shader reflection while the program
// is created, finalised once, then read-only: PrepareValues turns it and the current property
// sheets into the flat values buffer the back ends upload from.
//
// The values buffer, little-endian 32-bit words: per scope (the global one, then each constant
// buffer) each value parameter as a header (element count << 16 | index in the scope) and its
// elements (4, 16 or 64 bytes each), the scope closed by 0xffff; a texture count and per texture
// (bind index, sampler index, texture); per buffer (index, buffer); the end word -1.
#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

class GfxDevice;
class ShaderPropertySheet;

enum GpuProgramValueFlags : uint8_t
{
    kGpuValueParamMatrix = 1u << 0,
};

// Kinds of a constant buffer: ordinary buffers are written by PrepareValues; instancing buffers
// come from the per-instance sheets; external ones are bound by their owner and never written.
enum GpuConstantBufferKind : int32_t
{
    kConstantBufferOrdinary = 0,
    kConstantBufferInstancing = 1,
    kConstantBufferExternal = 2,
};

enum : uint32_t
{
    kValuesScopeEnd = 0xffffu,
    kValuesEnd = 0xffffffffu,
};

struct GpuProgramValueParam
{
    int32_t nameID = -1;
    int32_t index = 0;
    int32_t arraySize = 0; // 0: not an array
    int32_t type = 0;
    uint8_t rows = 1;
    uint8_t columns = 1;
    uint8_t flags = 0;

    uint32_t GetElementCount() const noexcept { return arraySize == 0 ? 1u : uint32_t(arraySize); }
    bool IsMatrix() const noexcept { return (flags & kGpuValueParamMatrix) != 0; }
};

struct GpuProgramTextureParam
{
    int32_t nameID = -1;
    int32_t index = 0;
    int32_t samplerIndex = 0;
    int32_t dimension = 0;
};

struct GpuProgramSamplerParam
{
    int32_t nameID = -1;
    int32_t index = 0;
    int32_t value = 0;
};

struct GpuProgramBufferParam
{
    int32_t nameID = -1;
    int32_t index = 0;
    int32_t value = 0;
    int32_t value2 = 0;
};

struct GpuProgramConstantBuffer
{
    int32_t nameID = -1;
    int32_t size = 0;
    dynamic_array<GpuProgramValueParam> valueParams = dynamic_array<GpuProgramValueParam>(kMemDynamicArray);
    int32_t kind = kConstantBufferOrdinary;
    int32_t floatCount = 0;
    int32_t vectorCount = 0;
    int32_t matrixCount = 0;
};

// Where a per-program matrix lives in the program; location -1 when the program does not use it.
struct GpuProgramMatrixParam
{
    int32_t location = -1;
    uint16_t rows = 0;
    uint16_t columns = 0;
    uint32_t constantBufferBinding = 0; // buffer identifier in the low 16 bits, its size in the high 16
    bool flag = false;
};

// A value or texture that did not come from the first sheet: its place in the values buffer, so
// that it can be refreshed without rebuilding the buffer.
struct GpuProgramParameterPatch
{
    enum Source : uint8_t
    {
        kFromBuiltin = 0,
        kFromSecondSheet = 1,
        kDefault = 2,
    };

    uint32_t offset = 0; // byte offset of the first element (plus the caller's offset base)
    int32_t nameID = -1; // built-in texture environments under their index tagged 0xc0000000
    uint16_t elementCount = 0;
    uint8_t kind = 0; // ShaderPropertyKind
    uint8_t source = kDefault;
};

class GpuProgramParameters
{
public:
    GpuProgramParameters() noexcept;
    GpuProgramParameters(const GpuProgramParameters&) = delete;
    GpuProgramParameters& operator=(const GpuProgramParameters&) = delete;

    // Each Add turns the name into a property identifier; a non-built-in identifier goes into
    // outIdentifiers (sorted, once) when given.
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension,
                        int32_t constantBufferIndex, dynamic_array<int32_t>* outIdentifiers) noexcept;
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rows,
                        int32_t columns, int32_t constantBufferIndex, uint8_t flags,
                        dynamic_array<int32_t>* outIdentifiers) noexcept;
    void AddMatrixParamDefault(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rows,
                               int32_t columns, int32_t constantBufferIndex,
                               dynamic_array<int32_t>* outIdentifiers) noexcept
    {
        AddMatrixParam(name, index, arraySize, type, rows, columns, constantBufferIndex, kGpuValueParamMatrix,
                       outIdentifiers);
    }
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension,
                         dynamic_array<int32_t>* outIdentifiers) noexcept;
    void AddSamplerParam(const char* name, int32_t index, int32_t value,
                         dynamic_array<int32_t>* outIdentifiers) noexcept;
    void AddBufferParam(const char* name, int32_t index, dynamic_array<int32_t>* outIdentifiers,
                        int32_t value, int32_t value2) noexcept;
    // Adds a constant buffer (the reflection marks instancing buffers by name); returns its index.
    int32_t AddConstantBuffer(const char* name, int32_t size, int32_t kind) noexcept;

    // Sorts the value lists (floats, vectors, matrices), counts them and sizes the values buffer.
    void Finalize() noexcept;

    // Writes the values buffer at the end of out: built-in values from builtins, others from the
    // first sheet, else the second, else zeros. Values (and textures) that did not come from the
    // first sheet are listed in patches when given. missingTexture tells whether a texture was
    // found nowhere (it then binds the default texture of its dimension).
    void PrepareValues(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* firstSheet,
                       const ShaderPropertySheet* secondSheet, dynamic_array<uint8_t>& out,
                       uint32_t offsetBase, dynamic_array<GpuProgramParameterPatch>* patches,
                       bool* missingTexture) const noexcept;
    // The same format from one sheet alone: what the sheet does not hold gets no entry.
    void PrepareValuesFromSheet(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& out) const noexcept;

    const dynamic_array<GpuProgramValueParam>& GetValueParams() const noexcept { return m_ValueParams; }
    const dynamic_array<GpuProgramTextureParam>& GetTextureParams() const noexcept { return m_TextureParams; }
    const dynamic_array<GpuProgramSamplerParam>& GetSamplerParams() const noexcept { return m_SamplerParams; }
    const dynamic_array<GpuProgramBufferParam>& GetBufferParams() const noexcept { return m_BufferParams; }
    const dynamic_array<GpuProgramConstantBuffer>& GetConstantBuffers() const noexcept
    {
        return m_ConstantBuffers;
    }
    const GpuProgramMatrixParam& GetProgramMatrix(int index) const noexcept
    {
        return m_ProgramMatrices[index];
    }
    int32_t GetFloatCount() const noexcept { return m_FloatCount; }
    int32_t GetVectorCount() const noexcept { return m_VectorCount; }
    int32_t GetMatrixCount() const noexcept { return m_MatrixCount; }
    uint32_t GetValuesSize() const noexcept { return m_ValuesSize; }
    bool IsFinalized() const noexcept { return m_Finalized; }

private:
    dynamic_array<GpuProgramValueParam>* GetValueList(int32_t constantBufferIndex) noexcept;

    int32_t m_FloatCount;
    int32_t m_VectorCount;
    int32_t m_MatrixCount;
    uint32_t m_ValuesSize;
    dynamic_array<GpuProgramValueParam> m_ValueParams;
    dynamic_array<GpuProgramTextureParam> m_TextureParams;
    dynamic_array<GpuProgramSamplerParam> m_SamplerParams;
    dynamic_array<GpuProgramBufferParam> m_BufferParams;
    dynamic_array<GpuProgramConstantBuffer> m_ConstantBuffers;
    GpuProgramMatrixParam m_ProgramMatrices[kShaderProgramMatrixCount];
    bool m_Finalized;
};

// Binds the texture section of a values buffer on the device's stage; returns the position after
// it. values points at the texture count word.
const uint8_t* ApplyTextureBindings(const uint8_t* values, GfxDevice& device, ShaderType stage) noexcept;

// The text of every "#ifdef name" block of source (up to its matching "#endif"), and in remainder
// everything outside those blocks.
core::string ExtractIfdefBlocks(const char* name, const core::string& source,
                                core::string& remainder) noexcept;

// endsInIndexZero: the name has at least 4 characters and ends with "[0]". True when it does or
// the array size is above 1.
bool IsArrayUniformName(const char* name, int length, int arraySize, bool& endsInIndexZero) noexcept;

// Float offsets of every value parameter (global, then per constant buffer, in list order) and a
// cache of that many floats filled with quiet NaN, so that the first comparison always differs.
void BuildUniformCacheLayout(dynamic_array<uint32_t>& outOffsets, dynamic_array<float>& outCache,
                             const GpuProgramParameters& parameters) noexcept;

// Whether a constant buffer of this name holds per-instance arrays ("VemroDrawCallInfo" or a name
// beginning with "VemroInstancing").
bool IsInstancingConstantBufferName(const char* name) noexcept;

class GpuProgram;

// Packs the values of every stage that has a program and parameters into one buffer (appended at
// its end, stages in order) and records those stages' programs and parameters; the other stages get
// null entries. The value pointers are taken only after the last stage, because the buffer may move
// while it grows.
void PackShaderStageParameters(dynamic_array<uint8_t>& buffer, const BuiltinShaderParamValues& builtins,
                               GpuProgram* const programs[kShaderTypeCount],
                               const GpuProgramParameters* const parameterSets[kShaderTypeCount],
                               const uint8_t* valuePointers[kShaderTypeCount],
                               GpuProgram* usedPrograms[kShaderTypeCount],
                               const GpuProgramParameters* usedParameters[kShaderTypeCount],
                               const ShaderPropertySheet* sheet,
                               const ShaderPropertySheet* globalSheet) noexcept;
