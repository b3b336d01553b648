#pragma once
// The parsed form of a shader as stored: properties with their defaults, sub-shaders, passes with
// their render state and the compiled variants of each program type, with the names these use.
// Every record has one transfer function for all transfer kinds; in memory, names inside state
// values are property-name identifiers and tags are tag identifiers, while each pass keeps one
// name table that its parameters and keywords refer to by index when stored.
//
// A parsed form belongs to the shader that reads it; it is read on the loading thread and built
// into the run-time shader on the main thread.
#include <cstdint>
#include <map>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/shaders/ShaderKeywordSet.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderTags.h"

enum : int
{
    kSerializedProgramTypeCount = 6, // slot 0 is never stored
    kSerializedRenderTargetCount = 8,
};

enum : uint32_t
{
    kNoBlobIndex = 0xFFFFFFFFu,
};

struct SerializedShaderFloatValue
{
    float val = 0.0f;
    ShaderPropertyName name; // -1 ("<noninit>"): the value is fixed

    SerializedShaderFloatValue() noexcept = default;
    explicit SerializedShaderFloatValue(float value) noexcept : val(value) {}
    static const char* GetTypeString() noexcept { return "SerializedShaderFloatValue"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedShaderVectorValue
{
    SerializedShaderFloatValue x, y, z, w;
    ShaderPropertyName name;

    static const char* GetTypeString() noexcept { return "SerializedShaderVectorValue"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedShaderRTBlendState
{
    SerializedShaderFloatValue srcBlend{1.0f};
    SerializedShaderFloatValue destBlend{0.0f};
    SerializedShaderFloatValue srcBlendAlpha{1.0f};
    SerializedShaderFloatValue destBlendAlpha{0.0f};
    SerializedShaderFloatValue blendOp{0.0f};
    SerializedShaderFloatValue blendOpAlpha{0.0f};
    SerializedShaderFloatValue colMask{15.0f};

    static const char* GetTypeString() noexcept { return "SerializedShaderRTBlendState"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedStencilOp
{
    SerializedShaderFloatValue pass, fail, zFail, comp;

    static const char* GetTypeString() noexcept { return "SerializedStencilOp"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedShaderState
{
    core::string m_Name;
    SerializedShaderRTBlendState rtBlend[kSerializedRenderTargetCount];
    bool rtSeparateBlend = false;
    SerializedShaderFloatValue zTest, zWrite, culling, offsetFactor, offsetUnits, alphaToMask;
    SerializedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    SerializedShaderFloatValue stencilReadMask, stencilWriteMask, stencilRef;
    SerializedShaderFloatValue fogStart, fogEnd, fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    ShaderTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;

    static const char* GetTypeString() noexcept { return "SerializedShaderState"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct ShaderBindChannel
{
    int32_t source = -1; // stored as one signed byte
    int32_t target = -1; // stored as one signed byte

    static const char* GetTypeString() noexcept { return "ShaderBindChannel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct ParserBindChannels
{
    dynamic_array<ShaderBindChannel> m_Channels;
    int32_t m_SourceMap = 0;

    static const char* GetTypeString() noexcept { return "ParserBindChannels"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

// Parameter names live in memory only; stored, they are indices into the pass's name table.
struct VectorParameter
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int8_t m_Type = 0;
    int8_t m_Dim = 0;

    static const char* GetTypeString() noexcept { return "VectorParameter"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct MatrixParameter
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_ArraySize = 0;
    int8_t m_Type = 0;
    int8_t m_RowCount = 0;

    static const char* GetTypeString() noexcept { return "MatrixParameter"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct TextureParameter
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_SamplerIndex = 0;
    int8_t m_Dim = 0;

    static const char* GetTypeString() noexcept { return "TextureParameter"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct BufferBinding
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;

    static const char* GetTypeString() noexcept { return "BufferBinding"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct ConstantBuffer
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    dynamic_array<MatrixParameter> m_MatrixParams;
    dynamic_array<VectorParameter> m_VectorParams;
    int32_t m_Size = 0;

    static const char* GetTypeString() noexcept { return "ConstantBuffer"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct UAVParameter
{
    core::string m_Name;
    int32_t m_NameIndex = -1;
    int32_t m_Index = 0;
    int32_t m_OriginalIndex = 0;

    static const char* GetTypeString() noexcept { return "UAVParameter"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedSubProgram
{
    uint32_t m_BlobIndex = kNoBlobIndex;
    ParserBindChannels m_Channels;
    dynamic_array<uint16_t> m_KeywordIndices;
    int32_t m_ShaderHardwareTier = 3; // stored as one signed byte; above 2 serves every tier
    int32_t m_GpuProgramType = 0;     // stored as one signed byte
    dynamic_array<VectorParameter> m_VectorParams;
    dynamic_array<MatrixParameter> m_MatrixParams;
    dynamic_array<TextureParameter> m_TextureParams;
    dynamic_array<BufferBinding> m_BufferParams;
    dynamic_array<ConstantBuffer> m_ConstantBuffers;
    dynamic_array<BufferBinding> m_ConstantBufferBindings;
    dynamic_array<UAVParameter> m_UAVParams;
    ShaderKeywordSet m_KeywordSet; // in memory only; stored as m_KeywordIndices
    dynamic_array<uint8_t> m_Code; // in memory only: read from the program blob entry

    SerializedSubProgram() noexcept;

    // Parameters named by text (name index -1), as the program blob and hand-built programs add
    // them. Vector and matrix parameters go into the constant buffer added last, when there is one.
    void AddConstantBuffer(const char* name, int32_t size) noexcept;
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int8_t type, int8_t dim) noexcept;
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int8_t type,
                        int8_t rowCount) noexcept;
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int8_t dim) noexcept;
    void AddBufferParam(const char* name, int32_t index) noexcept;
    void AddConstantBufferBinding(const char* name, int32_t index) noexcept;
    void AddUAVParam(const char* name, int32_t index, int32_t originalIndex) noexcept;

    static const char* GetTypeString() noexcept { return "SerializedSubProgram"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedProgram
{
    dynamic_array<SerializedSubProgram> m_SubPrograms;

    static const char* GetTypeString() noexcept { return "SerializedProgram"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

typedef std::map<core::string, int32_t> SerializedPassNameIndices;

struct SerializedPass
{
    SerializedPassNameIndices m_NameIndices;
    int32_t m_Type = 0;
    SerializedShaderState m_State;
    uint32_t m_ProgramMask = 0;
    // One slot per program type so that mask bit t and slot t agree; slot 0 is never stored.
    SerializedProgram programs[kSerializedProgramTypeCount];
    bool m_HasInstancingVariant = false;
    core::string m_UseName;
    core::string m_Name;
    core::string m_TextureName;
    ShaderTagMap m_Tags;

    static const char* GetTypeString() noexcept { return "SerializedPass"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedTextureProperty
{
    core::string m_DefaultName;
    int32_t m_TexDim = 1;

    static const char* GetTypeString() noexcept { return "SerializedTextureProperty"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedProperty
{
    core::string m_Description;
    core::string m_Name;
    dynamic_array<core::string> m_Attributes;
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SerializedTextureProperty m_DefTexture;

    static const char* GetTypeString() noexcept { return "SerializedProperty"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedProperties
{
    dynamic_array<SerializedProperty> m_Props;

    static const char* GetTypeString() noexcept { return "SerializedProperties"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedSubShader
{
    dynamic_array<SerializedPass> m_Passes;
    ShaderTagMap m_Tags;
    int32_t m_LOD = 0;

    static const char* GetTypeString() noexcept { return "SerializedSubShader"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedShaderDependency
{
    core::string from;
    core::string to;

    static const char* GetTypeString() noexcept { return "SerializedShaderDependency"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct SerializedShader
{
    SerializedProperties m_PropInfo;
    dynamic_array<SerializedSubShader> m_SubShaders;
    core::string m_Name;
    core::string m_CustomEditorName;
    core::string m_FallbackName;
    dynamic_array<SerializedShaderDependency> m_Dependencies;
    bool m_DisableNoSubshadersMessage = false;

    static const char* GetTypeString() noexcept { return "SerializedShader"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

// Fills every parameter name and keyword set of the pass from its name table (after reading).
void ResolvePassNameIndices(SerializedPass& pass) noexcept;
// Numbers the pass's name table in first-use order and points every parameter and keyword at it
// (before writing).
void AssignPassNameIndices(SerializedPass& pass) noexcept;
