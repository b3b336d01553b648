#include "Runtime/shaders/SerializedShader.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferTraits.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/ShaderKeywords.h"

namespace
{
template <class TransferFunction>
constexpr bool kSerializedShaderSkipsData = std::is_same_v<TransferFunction, PPtrRemapTransfer>;

// Values held as 32 bits and stored as one signed byte.
template <class TransferFunction>
void TransferAsSInt8(TransferFunction& transfer, int32_t& value, const char* name) noexcept
{
    int8_t stored = int8_t(value);
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::IsReading())
        value = stored;
}

// A property name stored as its text; "<noninit>" stands for no property.
template <class TransferFunction>
void TransferPropertyNameText(TransferFunction& transfer, ShaderPropertyName& id, const char* name) noexcept
{
    if constexpr (kSerializedShaderSkipsData<TransferFunction>)
        return;
    // Pre-set to the held name, so that a converting read of data without the field keeps it.
    core::string text(ShaderPropertyName::GetName(id.index));
    transfer.Transfer(text, name);
    if constexpr (TransferFunction::IsReading())
        id.index = std::strcmp(text.c_str(), "<noninit>") == 0 ? -1 : ShaderPropertyName::GetID(text.c_str());
}

// Tags are held as identifiers and stored as their texts.
struct SerializedTagMapTransfer
{
    ShaderTagMap& tags;

    static const char* GetTypeString() noexcept { return "SerializedTagMap"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        if constexpr (kSerializedShaderSkipsData<TransferFunction>)
            return;
        TransferMap<core::string, core::string> texts;
        if constexpr (TransferFunction::IsWriting())
            for (const auto& entry : tags)
            {
                TransferPair<core::string, core::string> pair;
                pair.first = core::string(GetShaderTagName(entry.first).c_str());
                pair.second = core::string(GetShaderTagName(entry.second).c_str());
                texts.push_back(pair);
            }
        transfer.Transfer(texts, "tags");
        if constexpr (TransferFunction::IsReading())
            for (const auto& pair : texts)
                tags[GetShaderTagID(pair.first.c_str())] = GetShaderTagID(pair.second.c_str());
    }
};

template <class TransferFunction>
void TransferTagMap(TransferFunction& transfer, ShaderTagMap& tags, const char* name) noexcept
{
    if constexpr (kSerializedShaderSkipsData<TransferFunction>)
        return;
    SerializedTagMapTransfer wrapper{tags};
    transfer.Transfer(wrapper, name);
}

// Index-to-name lookup of one pass's name table.
typedef std::unordered_map<int32_t, const core::string*> PassNameLookup;

template <class Parameter>
void ResolveParameterNames(dynamic_array<Parameter>& parameters, const PassNameLookup& lookup) noexcept
{
    for (Parameter& parameter : parameters)
    {
        if (parameter.m_NameIndex == -1)
            continue;
        const auto it = lookup.find(parameter.m_NameIndex);
        if (it != lookup.end())
            parameter.m_Name = *it->second;
    }
}

class PassNameNumbering
{
public:
    explicit PassNameNumbering(SerializedPassNameIndices& table) noexcept : m_Table(table)
    {
        m_Table.clear();
    }

    int32_t IndexOf(const core::string& name) noexcept
    {
        const auto it = m_Table.find(name);
        if (it != m_Table.end())
            return it->second;
        const int32_t index = int32_t(m_Table.size());
        m_Table.emplace(name, index);
        return index;
    }
    template <class Parameter>
    void Number(dynamic_array<Parameter>& parameters) noexcept
    {
        for (Parameter& parameter : parameters)
            parameter.m_NameIndex = IndexOf(parameter.m_Name);
    }

private:
    SerializedPassNameIndices& m_Table;
};
} // namespace

template <class TransferFunction>
void SerializedShaderFloatValue::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(val, "val");
    TransferPropertyNameText(transfer, name, "name");
}

template <class TransferFunction>
void SerializedShaderVectorValue::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
    TransferPropertyNameText(transfer, name, "name");
}

template <class TransferFunction>
void SerializedShaderRTBlendState::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(srcBlend, "srcBlend");
    transfer.Transfer(destBlend, "destBlend");
    transfer.Transfer(srcBlendAlpha, "srcBlendAlpha");
    transfer.Transfer(destBlendAlpha, "destBlendAlpha");
    transfer.Transfer(blendOp, "blendOp");
    transfer.Transfer(blendOpAlpha, "blendOpAlpha");
    transfer.Transfer(colMask, "colMask");
}

template <class TransferFunction>
void SerializedStencilOp::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(pass, "pass");
    transfer.Transfer(fail, "fail");
    transfer.Transfer(zFail, "zFail");
    transfer.Transfer(comp, "comp");
}

template <class TransferFunction>
void SerializedShaderState::Transfer(TransferFunction& transfer) noexcept
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Name, "m_Name");
    for (int i = 0; i < kSerializedRenderTargetCount; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "rtBlend%d", i);
        transfer.Transfer(rtBlend[i], name);
    }
    transfer.Transfer(rtSeparateBlend, "rtSeparateBlend");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        // The first layout kept a single blend state at the top of the record.
        if (transfer.IsVersion(1))
        {
            rtBlend[0].Transfer(transfer);
            rtSeparateBlend = false;
        }
    }
    transfer.Transfer(zTest, "zTest");
    transfer.Transfer(zWrite, "zWrite");
    transfer.Transfer(culling, "culling");
    transfer.Transfer(offsetFactor, "offsetFactor");
    transfer.Transfer(offsetUnits, "offsetUnits");
    transfer.Transfer(alphaToMask, "alphaToMask");
    transfer.Transfer(stencilOp, "stencilOp");
    transfer.Transfer(stencilOpFront, "stencilOpFront");
    transfer.Transfer(stencilOpBack, "stencilOpBack");
    transfer.Transfer(stencilReadMask, "stencilReadMask");
    transfer.Transfer(stencilWriteMask, "stencilWriteMask");
    transfer.Transfer(stencilRef, "stencilRef");
    transfer.Transfer(fogStart, "fogStart");
    transfer.Transfer(fogEnd, "fogEnd");
    transfer.Transfer(fogDensity, "fogDensity");
    transfer.Transfer(fogColor, "fogColor");
    transfer.Transfer(fogMode, "fogMode");
    transfer.Transfer(gpuProgramID, "gpuProgramID");
    TransferTagMap(transfer, m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
    transfer.Transfer(lighting, "lighting");
    transfer.Align();
}

template <class TransferFunction>
void ShaderBindChannel::Transfer(TransferFunction& transfer) noexcept
{
    TransferAsSInt8(transfer, source, "source");
    TransferAsSInt8(transfer, target, "target");
}

template <class TransferFunction>
void ParserBindChannels::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Align();
    transfer.Transfer(m_SourceMap, "m_SourceMap");
}

template <class TransferFunction>
void VectorParameter::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Dim, "m_Dim");
    transfer.Align();
}

template <class TransferFunction>
void MatrixParameter::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_RowCount, "m_RowCount");
    transfer.Align();
}

template <class TransferFunction>
void TextureParameter::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_SamplerIndex, "m_SamplerIndex");
    transfer.Transfer(m_Dim, "m_Dim");
    transfer.Align();
}

template <class TransferFunction>
void BufferBinding::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
}

template <class TransferFunction>
void ConstantBuffer::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_MatrixParams, "m_MatrixParams");
    transfer.Transfer(m_VectorParams, "m_VectorParams");
    transfer.Transfer(m_Size, "m_Size");
}

template <class TransferFunction>
void UAVParameter::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_OriginalIndex, "m_OriginalIndex");
}

SerializedSubProgram::SerializedSubProgram() noexcept
{
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

void SerializedSubProgram::AddConstantBuffer(const char* name, int32_t size) noexcept
{
    ConstantBuffer buffer;
    buffer.m_Name = name;
    buffer.m_Size = size;
    m_ConstantBuffers.push_back(std::move(buffer));
}

void SerializedSubProgram::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int8_t type,
                                          int8_t dim) noexcept
{
    VectorParameter p;
    p.m_Name = name;
    p.m_Index = index;
    p.m_ArraySize = arraySize;
    p.m_Type = type;
    p.m_Dim = dim;
    (m_ConstantBuffers.empty() ? m_VectorParams : m_ConstantBuffers.back().m_VectorParams).push_back(p);
}

void SerializedSubProgram::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int8_t type,
                                          int8_t rowCount) noexcept
{
    MatrixParameter p;
    p.m_Name = name;
    p.m_Index = index;
    p.m_ArraySize = arraySize;
    p.m_Type = type;
    p.m_RowCount = rowCount;
    (m_ConstantBuffers.empty() ? m_MatrixParams : m_ConstantBuffers.back().m_MatrixParams).push_back(p);
}

void SerializedSubProgram::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex,
                                           int8_t dim) noexcept
{
    TextureParameter p;
    p.m_Name = name;
    p.m_Index = index;
    p.m_SamplerIndex = samplerIndex;
    p.m_Dim = dim;
    m_TextureParams.push_back(p);
}

namespace
{
BufferBinding MakeBufferBinding(const char* name, int32_t index) noexcept
{
    BufferBinding p;
    p.m_Name = name;
    p.m_Index = index;
    return p;
}
} // namespace

void SerializedSubProgram::AddBufferParam(const char* name, int32_t index) noexcept
{
    m_BufferParams.push_back(MakeBufferBinding(name, index));
}

void SerializedSubProgram::AddConstantBufferBinding(const char* name, int32_t index) noexcept
{
    m_ConstantBufferBindings.push_back(MakeBufferBinding(name, index));
}

void SerializedSubProgram::AddUAVParam(const char* name, int32_t index, int32_t originalIndex) noexcept
{
    UAVParameter p;
    p.m_Name = name;
    p.m_Index = index;
    p.m_OriginalIndex = originalIndex;
    m_UAVParams.push_back(p);
}

template <class TransferFunction>
void SerializedSubProgram::Transfer(TransferFunction& transfer) noexcept
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BlobIndex, "m_BlobIndex");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_KeywordIndices, "m_KeywordIndices");
    TransferAsSInt8(transfer, m_ShaderHardwareTier, "m_ShaderHardwareTier");
    TransferAsSInt8(transfer, m_GpuProgramType, "m_GpuProgramType");
    transfer.Align();
    transfer.Transfer(m_VectorParams, "m_VectorParams");
    transfer.Transfer(m_MatrixParams, "m_MatrixParams");
    transfer.Transfer(m_TextureParams, "m_TextureParams");
    transfer.Transfer(m_BufferParams, "m_BufferParams");
    transfer.Transfer(m_ConstantBuffers, "m_ConstantBuffers");
    transfer.Transfer(m_ConstantBufferBindings, "m_ConstantBufferBindings");
    transfer.Transfer(m_UAVParams, "m_UAVParams");
}

template <class TransferFunction>
void SerializedProgram::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_SubPrograms, "m_SubPrograms");
}

template <class TransferFunction>
void SerializedPass::Transfer(TransferFunction& transfer) noexcept
{
    if constexpr (kSerializedShaderSkipsData<TransferFunction>)
        return;
    if constexpr (TransferFunction::IsWriting())
        AssignPassNameIndices(*this);

    TransferMap<core::string, int32_t> names;
    if constexpr (TransferFunction::IsWriting())
        for (const auto& entry : m_NameIndices)
        {
            TransferPair<core::string, int32_t> pair;
            pair.first = entry.first;
            pair.second = entry.second;
            names.push_back(pair);
        }
    transfer.Transfer(names, "m_NameIndices");
    if constexpr (TransferFunction::IsReading())
    {
        m_NameIndices.clear();
        for (const auto& pair : names)
            m_NameIndices.emplace(pair.first, pair.second); // the first index of a name stays
    }

    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_State, "m_State");
    transfer.Transfer(m_ProgramMask, "m_ProgramMask");
    transfer.Transfer(programs[1], "progVertex");
    transfer.Transfer(programs[2], "progFragment");
    transfer.Transfer(programs[3], "progGeometry");
    transfer.Transfer(programs[4], "progHull");
    transfer.Transfer(programs[5], "progDomain");
    transfer.Transfer(m_HasInstancingVariant, "m_HasInstancingVariant");
    transfer.Align();
    transfer.Transfer(m_UseName, "m_UseName");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_TextureName, "m_TextureName");
    TransferTagMap(transfer, m_Tags, "m_Tags");

    if constexpr (TransferFunction::IsReading())
        ResolvePassNameIndices(*this);
}

template <class TransferFunction>
void SerializedTextureProperty::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_DefaultName, "m_DefaultName");
    transfer.Transfer(m_TexDim, "m_TexDim");
}

template <class TransferFunction>
void SerializedProperty::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Description, "m_Description");
    transfer.Transfer(m_Attributes, "m_Attributes");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Flags, "m_Flags");
    transfer.Transfer(m_DefValue[0], "m_DefValue[0]");
    transfer.Transfer(m_DefValue[1], "m_DefValue[1]");
    transfer.Transfer(m_DefValue[2], "m_DefValue[2]");
    transfer.Transfer(m_DefValue[3], "m_DefValue[3]");
    transfer.Transfer(m_DefTexture, "m_DefTexture");
}

template <class TransferFunction>
void SerializedProperties::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_Props, "m_Props");
}

template <class TransferFunction>
void SerializedSubShader::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_Passes, "m_Passes");
    TransferTagMap(transfer, m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
}

template <class TransferFunction>
void SerializedShaderDependency::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(from, "from");
    transfer.Transfer(to, "to");
}

template <class TransferFunction>
void SerializedShader::Transfer(TransferFunction& transfer) noexcept
{
    if constexpr (kSerializedShaderSkipsData<TransferFunction>)
        return;
    transfer.Transfer(m_PropInfo, "m_PropInfo");
    transfer.Transfer(m_SubShaders, "m_SubShaders");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_CustomEditorName, "m_CustomEditorName");
    transfer.Transfer(m_FallbackName, "m_FallbackName");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_DisableNoSubshadersMessage, "m_DisableNoSubshadersMessage");
    transfer.Align();
}

void ResolvePassNameIndices(SerializedPass& pass) noexcept
{
    PassNameLookup lookup;
    lookup.reserve(pass.m_NameIndices.size());
    for (const auto& entry : pass.m_NameIndices)
        lookup.emplace(entry.second, &entry.first);

    for (int type = 0; type < kSerializedProgramTypeCount; ++type)
    {
        if ((pass.m_ProgramMask & (1u << type)) == 0)
            continue;
        for (SerializedSubProgram& sub : pass.programs[type].m_SubPrograms)
        {
            ResolveParameterNames(sub.m_VectorParams, lookup);
            ResolveParameterNames(sub.m_MatrixParams, lookup);
            ResolveParameterNames(sub.m_TextureParams, lookup);
            ResolveParameterNames(sub.m_UAVParams, lookup);
            ResolveParameterNames(sub.m_ConstantBuffers, lookup);
            for (ConstantBuffer& buffer : sub.m_ConstantBuffers)
            {
                ResolveParameterNames(buffer.m_VectorParams, lookup);
                ResolveParameterNames(buffer.m_MatrixParams, lookup);
            }
            ResolveParameterNames(sub.m_ConstantBufferBindings, lookup);
            ResolveParameterNames(sub.m_BufferParams, lookup);

            sub.m_KeywordSet = ShaderKeywordSet();
            for (uint16_t index : sub.m_KeywordIndices)
            {
                const auto it = lookup.find(int32_t(index));
                if (it == lookup.end())
                    continue;
                const int32_t keyword = ShaderKeyword::Create(it->second->c_str());
                if (keyword != kInvalidShaderKeyword)
                    sub.m_KeywordSet.Enable(keyword);
            }
        }
    }
}

void AssignPassNameIndices(SerializedPass& pass) noexcept
{
    PassNameNumbering numbering(pass.m_NameIndices);
    for (int type = 0; type < kSerializedProgramTypeCount; ++type)
    {
        if ((pass.m_ProgramMask & (1u << type)) == 0)
            continue;
        for (SerializedSubProgram& sub : pass.programs[type].m_SubPrograms)
        {
            numbering.Number(sub.m_VectorParams);
            numbering.Number(sub.m_MatrixParams);
            numbering.Number(sub.m_TextureParams);
            numbering.Number(sub.m_UAVParams);
            numbering.Number(sub.m_ConstantBuffers);
            for (ConstantBuffer& buffer : sub.m_ConstantBuffers)
            {
                numbering.Number(buffer.m_VectorParams);
                numbering.Number(buffer.m_MatrixParams);
            }
            numbering.Number(sub.m_ConstantBufferBindings);
            numbering.Number(sub.m_BufferParams);

            sub.m_KeywordIndices.clear();
            for (int32_t keyword = 0; keyword < kMaxShaderKeywords; ++keyword)
                if (sub.m_KeywordSet.IsEnabled(keyword))
                {
                    const std::string name = ShaderKeyword::GetName(keyword);
                    sub.m_KeywordIndices.push_back(
                        uint16_t(numbering.IndexOf(core::string(name.c_str(), name.size()))));
                }
        }
    }
}

#define VEMRO_SERIALIZED_SHADER_INSTANTIATE(Record)                                                          \
    template void Record::Transfer(BinaryStreamWriter&) noexcept;                                            \
    template void Record::Transfer(BinaryStreamReaderT<false>&) noexcept;                                    \
    template void Record::Transfer(BinaryStreamReaderT<true>&) noexcept;                                     \
    template void Record::Transfer(PPtrRemapTransfer&) noexcept;                                             \
    template void Record::Transfer(TypeTreeGenerator&) noexcept;                                             \
    template void Record::Transfer(TypeCheckedReader&) noexcept;
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedShaderFloatValue)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedShaderVectorValue)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedShaderRTBlendState)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedStencilOp)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedShaderState)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(ShaderBindChannel)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(ParserBindChannels)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(VectorParameter)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(MatrixParameter)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(TextureParameter)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(BufferBinding)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(ConstantBuffer)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(UAVParameter)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedSubProgram)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedProgram)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedPass)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedTextureProperty)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedProperty)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedProperties)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedSubShader)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedShaderDependency)
VEMRO_SERIALIZED_SHADER_INSTANTIATE(SerializedShader)
#undef VEMRO_SERIALIZED_SHADER_INSTANTIATE
