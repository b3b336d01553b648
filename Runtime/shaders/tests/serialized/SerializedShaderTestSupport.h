#pragma once
// Writing and reading shader records through each transfer kind, a byte-order converter that turns
// our little-endian output into what a big-endian writer would store (led by the type tree), and a
// small shader made in code.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderKeywords.h"

inline dynamic_array<uint8_t> WriteShaderObject(Shader& shader)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(shader).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

// A record written on its own, as the root of a stream.
template <class T>
dynamic_array<uint8_t> WriteRecord(T& record)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    writer.Transfer(record, "Base");
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

template <class T>
void GenerateRecordTree(T& record, TypeTree& tree)
{
    TypeTreeGenerator generator(0, tree, &record, sizeof(T));
    generator.Transfer(record, "Base");
}

template <class T>
void ReadRecordChecked(const TypeTree& tree, dynamic_array<uint8_t>& bytes, T& record)
{
    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc);
    reader.Transfer(record, "Base");
}

namespace shader_test_detail
{
inline void SwapNode(TypeTreeIterator node, const uint8_t* in, uint8_t* out, size_t size, size_t& position)
{
    if (node.IsArray())
    {
        const TypeTreeIterator sizeNode = node.FirstChild();
        const TypeTreeIterator element = sizeNode.NextSibling();
        int32_t count = 0;
        std::memcpy(&count, in + position, 4);
        for (int i = 0; i < 4; ++i)
            out[position + size_t(i)] = in[position + size_t(3 - i)];
        position += 4;
        for (int32_t i = 0; i < count && position <= size; ++i)
            SwapNode(element, in, out, size, position);
    }
    else if (node.FirstChild().IsNull())
    {
        const size_t n = size_t(node.ByteSize());
        for (size_t i = 0; i < n; ++i)
            out[position + i] = in[position + n - 1 - i];
        position += n;
    }
    else
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
            SwapNode(child, in, out, size, position);
    if (node.MetaFlags() & kAlignAfterField)
        position = (position + 3) & ~size_t(3);
}
} // namespace shader_test_detail

// The bytes a writer of the other byte order would have stored for the same object.
inline dynamic_array<uint8_t> ToOtherByteOrder(const TypeTree& tree, const dynamic_array<uint8_t>& bytes)
{
    dynamic_array<uint8_t> swapped(kMemTempAlloc);
    swapped.assign(bytes.begin(), bytes.end());
    size_t position = 0;
    shader_test_detail::SwapNode(tree.Root(), bytes.data(), swapped.data(), bytes.size(), position);
    EXPECT_EQ(position, bytes.size());
    return swapped;
}

inline VectorParameter MakeVectorParameter(const char* name, int32_t index)
{
    VectorParameter parameter;
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_Dim = 4;
    return parameter;
}

// One property of each kind, one sub-shader with tags and LOD, one pass with a property-driven
// blend factor, fixed depth state, tags and a vertex and a fragment program with parameters and
// keywords.
inline void FillSampleParsedForm(SerializedShader& form)
{
    form.m_Name = "Vemro/Sample";
    form.m_FallbackName = "Vemro/Fallback";
    form.m_CustomEditorName = "SampleEditor";
    SerializedShaderDependency dependency;
    dependency.from = "BaseShader";
    dependency.to = "Vemro/Base";
    form.m_Dependencies.push_back(dependency);
    form.m_DisableNoSubshadersMessage = true;

    SerializedProperty color;
    color.m_Name = "_Color";
    color.m_Description = "Tint";
    color.m_Attributes.push_back(core::string("HDR"));
    color.m_Type = 0;
    color.m_DefValue[0] = 1.0f;
    color.m_DefValue[1] = 0.5f;
    color.m_DefValue[2] = 0.25f;
    color.m_DefValue[3] = 1.0f;
    form.m_PropInfo.m_Props.push_back(color);
    SerializedProperty texture;
    texture.m_Name = "_MainTex";
    texture.m_Type = 4;
    texture.m_Flags = 0x20;
    texture.m_DefTexture.m_DefaultName = "white";
    texture.m_DefTexture.m_TexDim = 2;
    form.m_PropInfo.m_Props.push_back(texture);

    SerializedSubShader sub;
    sub.m_LOD = 200;
    sub.m_Tags[GetShaderTagID("RenderType")] = GetShaderTagID("Opaque");
    SerializedPass pass;
    pass.m_Name = "FORWARD";
    pass.m_Tags[GetShaderTagID("LightMode")] = GetShaderTagID("ForwardBase");
    pass.m_State.m_Name = "FORWARD";
    pass.m_State.rtBlend[0].srcBlend = SerializedShaderFloatValue(5.0f);
    pass.m_State.rtBlend[0].destBlend.name = ShaderPropertyName("_DstBlend");
    pass.m_State.zTest = SerializedShaderFloatValue(4.0f);
    pass.m_State.culling = SerializedShaderFloatValue(2.0f);
    pass.m_State.stencilOpBack.comp = SerializedShaderFloatValue(8.0f);
    pass.m_State.fogColor.name = ShaderPropertyName("_FogTint");
    pass.m_State.fogColor.z = SerializedShaderFloatValue(0.75f);
    pass.m_State.lighting = true;
    pass.m_ProgramMask = (1u << 1) | (1u << 2);

    SerializedSubProgram vertex;
    vertex.m_BlobIndex = 0;
    vertex.m_GpuProgramType = 4;
    vertex.m_ShaderHardwareTier = 1;
    ShaderBindChannel channel;
    channel.source = 0;
    channel.target = 0;
    vertex.m_Channels.m_Channels.push_back(channel);
    channel.source = 2;
    channel.target = 3;
    vertex.m_Channels.m_Channels.push_back(channel);
    vertex.m_Channels.m_SourceMap = 5;
    vertex.m_VectorParams.push_back(MakeVectorParameter("_Color", 0));
    MatrixParameter matrix;
    matrix.m_Name = "vemro_ObjectToWorld";
    matrix.m_RowCount = 4;
    vertex.m_MatrixParams.push_back(matrix);
    vertex.m_KeywordSet.Enable(ShaderKeyword::Create("FOG_EXP"));
    vertex.m_KeywordSet.Enable(ShaderKeyword::Create("SAMPLE_TINT"));
    pass.programs[1].m_SubPrograms.push_back(vertex);

    SerializedSubProgram fragment;
    fragment.m_BlobIndex = 1;
    fragment.m_GpuProgramType = 5;
    TextureParameter sampler;
    sampler.m_Name = "_MainTex";
    sampler.m_SamplerIndex = 1;
    sampler.m_Dim = 2;
    fragment.m_TextureParams.push_back(sampler);
    ConstantBuffer buffer;
    buffer.m_Name = "SampleBlock";
    buffer.m_Size = 20;
    buffer.m_VectorParams.push_back(MakeVectorParameter("_Color", 16));
    fragment.m_ConstantBuffers.push_back(buffer);
    BufferBinding binding;
    binding.m_Name = "SampleBlock";
    binding.m_Index = 2;
    fragment.m_ConstantBufferBindings.push_back(binding);
    pass.programs[2].m_SubPrograms.push_back(fragment);

    sub.m_Passes.push_back(pass);
    form.m_SubShaders.push_back(sub);
}
