#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/tests/serialized/SerializedShaderTestSupport.h"

namespace
{
void RegisterShaderModuleClasses() noexcept
{
    RegisterShaderClass();
    RegisterScriptMapperClass();
}

class SerializedShaderEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterShaderModuleClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
    void TearDown() override
    {
        ObjectModelRuntimeCleanup();
        ExecuteRuntimeCleanups();
    }
};
const testing::Environment* const gSerializedShaderEnvironment =
    testing::AddGlobalTestEnvironment(new SerializedShaderEnvironment);

std::string Text(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

// What every reader must give back for the sample shader.
void ExpectSampleParsedForm(const SerializedShader& form)
{
    EXPECT_EQ(Text(form.m_Name), "Vemro/Sample");
    EXPECT_EQ(Text(form.m_FallbackName), "Vemro/Fallback");
    EXPECT_EQ(Text(form.m_CustomEditorName), "SampleEditor");
    ASSERT_EQ(form.m_Dependencies.size(), 1u);
    EXPECT_EQ(Text(form.m_Dependencies[0].to), "Vemro/Base");
    EXPECT_TRUE(form.m_DisableNoSubshadersMessage);

    ASSERT_EQ(form.m_PropInfo.m_Props.size(), 2u);
    const SerializedProperty& color = form.m_PropInfo.m_Props[0];
    EXPECT_EQ(Text(color.m_Name), "_Color");
    EXPECT_EQ(Text(color.m_Description), "Tint");
    ASSERT_EQ(color.m_Attributes.size(), 1u);
    EXPECT_EQ(Text(color.m_Attributes[0]), "HDR");
    EXPECT_FLOAT_EQ(color.m_DefValue[1], 0.5f);
    EXPECT_FLOAT_EQ(color.m_DefValue[2], 0.25f);
    const SerializedProperty& texture = form.m_PropInfo.m_Props[1];
    EXPECT_EQ(texture.m_Type, 4);
    EXPECT_EQ(texture.m_Flags, 0x20u);
    EXPECT_EQ(Text(texture.m_DefTexture.m_DefaultName), "white");
    EXPECT_EQ(texture.m_DefTexture.m_TexDim, 2);

    ASSERT_EQ(form.m_SubShaders.size(), 1u);
    const SerializedSubShader& sub = form.m_SubShaders[0];
    EXPECT_EQ(sub.m_LOD, 200);
    EXPECT_EQ(FindShaderTag(sub.m_Tags, GetShaderTagID("RenderType")), GetShaderTagID("Opaque"));
    ASSERT_EQ(sub.m_Passes.size(), 1u);
    const SerializedPass& pass = sub.m_Passes[0];
    EXPECT_EQ(Text(pass.m_Name), "FORWARD");
    EXPECT_EQ(FindShaderTag(pass.m_Tags, kShaderTagLightMode), GetShaderTagID("ForwardBase"));
    const SerializedShaderState& state = pass.m_State;
    EXPECT_EQ(Text(state.m_Name), "FORWARD");
    EXPECT_FLOAT_EQ(state.rtBlend[0].srcBlend.val, 5.0f);
    EXPECT_EQ(state.rtBlend[0].srcBlend.name.index, -1);
    EXPECT_EQ(state.rtBlend[0].destBlend.name.index, ShaderPropertyName("_DstBlend").index);
    EXPECT_FLOAT_EQ(state.rtBlend[7].colMask.val, 15.0f);
    EXPECT_FLOAT_EQ(state.zTest.val, 4.0f);
    EXPECT_FLOAT_EQ(state.culling.val, 2.0f);
    EXPECT_FLOAT_EQ(state.stencilOpBack.comp.val, 8.0f);
    EXPECT_FLOAT_EQ(state.fogColor.z.val, 0.75f);
    EXPECT_EQ(state.fogColor.name.index, ShaderPropertyName("_FogTint").index);
    EXPECT_EQ(state.fogMode, -1);
    EXPECT_EQ(state.gpuProgramID, -1);
    EXPECT_TRUE(state.lighting);

    EXPECT_EQ(pass.m_ProgramMask, 6u);
    ASSERT_EQ(pass.programs[1].m_SubPrograms.size(), 1u);
    const SerializedSubProgram& vertex = pass.programs[1].m_SubPrograms[0];
    EXPECT_EQ(vertex.m_BlobIndex, 0u);
    EXPECT_EQ(vertex.m_GpuProgramType, 4);
    EXPECT_EQ(vertex.m_ShaderHardwareTier, 1);
    ASSERT_EQ(vertex.m_Channels.m_Channels.size(), 2u);
    EXPECT_EQ(vertex.m_Channels.m_Channels[1].source, 2);
    EXPECT_EQ(vertex.m_Channels.m_Channels[1].target, 3);
    EXPECT_EQ(vertex.m_Channels.m_SourceMap, 5);
    ASSERT_EQ(vertex.m_VectorParams.size(), 1u);
    EXPECT_EQ(Text(vertex.m_VectorParams[0].m_Name), "_Color");
    ASSERT_EQ(vertex.m_MatrixParams.size(), 1u);
    EXPECT_EQ(Text(vertex.m_MatrixParams[0].m_Name), "vemro_ObjectToWorld");
    EXPECT_EQ(vertex.m_MatrixParams[0].m_RowCount, 4);
    ShaderKeywordSet keywords;
    keywords.Enable(ShaderKeyword::Create("FOG_EXP"));
    keywords.Enable(ShaderKeyword::Create("SAMPLE_TINT"));
    EXPECT_TRUE(vertex.m_KeywordSet == keywords);

    ASSERT_EQ(pass.programs[2].m_SubPrograms.size(), 1u);
    const SerializedSubProgram& fragment = pass.programs[2].m_SubPrograms[0];
    EXPECT_EQ(fragment.m_BlobIndex, 1u);
    EXPECT_EQ(fragment.m_ShaderHardwareTier, 3);
    ASSERT_EQ(fragment.m_TextureParams.size(), 1u);
    EXPECT_EQ(Text(fragment.m_TextureParams[0].m_Name), "_MainTex");
    EXPECT_EQ(fragment.m_TextureParams[0].m_SamplerIndex, 1);
    ASSERT_EQ(fragment.m_ConstantBuffers.size(), 1u);
    EXPECT_EQ(Text(fragment.m_ConstantBuffers[0].m_Name), "SampleBlock");
    EXPECT_EQ(fragment.m_ConstantBuffers[0].m_Size, 20);
    ASSERT_EQ(fragment.m_ConstantBuffers[0].m_VectorParams.size(), 1u);
    EXPECT_EQ(Text(fragment.m_ConstantBuffers[0].m_VectorParams[0].m_Name), "_Color");
    ASSERT_EQ(fragment.m_ConstantBufferBindings.size(), 1u);
    EXPECT_EQ(Text(fragment.m_ConstantBufferBindings[0].m_Name), "SampleBlock");
}

TEST(SerializedShader, EveryReaderGivesBackTheWrittenShaderWithoutPlatformData)
{
    Shader written(kMemShader);
    written.SetName("Vemro/Sample");
    FillSampleParsedForm(written.GetOrCreateParsedForm());
    written.GetDependenciesForEdit().push_back(PPtr<Shader>(1234));
    dynamic_array<uint8_t> bytes = WriteShaderObject(written);
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    dynamic_array<uint8_t> bigEndian = ToOtherByteOrder(tree, bytes);

    struct Case
    {
        const char* reader;
        int kind;
    };
    const Case cases[] = {{"plain", 0}, {"swapping", 1}, {"converting", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reader);
        Shader read(kMemShader);
        if (c.kind == 0)
        {
            MemoryCacheReader source(bytes);
            BinaryStreamReader reader(0, source, 0, bytes.size());
            static_cast<Object&>(read).TransferVirtual(reader);
            EXPECT_EQ(reader.EndReading(), bytes.size());
        }
        else if (c.kind == 1)
        {
            MemoryCacheReader source(bigEndian);
            SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, bigEndian.size());
            static_cast<Object&>(read).TransferVirtual(reader);
            EXPECT_EQ(reader.EndReading(), bigEndian.size());
        }
        else
        {
            MemoryCacheReader source(bytes);
            TypeCheckedReader reader(source);
            reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemShader);
            static_cast<Object&>(read).TransferVirtual(reader);
        }
        // The shader's own name comes from the parsed form when it is built; the object name reads back.
        EXPECT_STREQ(read.NamedObject::GetName(), "Vemro/Sample");
        ASSERT_NE(read.GetParsedForm(), nullptr);
        ExpectSampleParsedForm(*read.GetParsedForm());
        EXPECT_TRUE(read.GetDecompressedBlob().empty());
        EXPECT_TRUE(read.IsBaked());
        ASSERT_EQ(read.GetDependencies().size(), 1u);
        EXPECT_EQ(read.GetDependencies()[0].GetInstanceID(), 1234);
    }
}

TEST(SerializedShader, TypeTreeNamesTheStoredFieldsTheirTypesVersionsAndAlignment)
{
    Shader shader(kMemShader);
    FillSampleParsedForm(shader.GetOrCreateParsedForm());
    TypeTree tree;
    GenerateTypeTree(shader, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "Shader");

    const char* const expected[][2] = {
        {"m_Name", "string"},         {"m_ParsedForm", "SerializedShader"}, {"platforms", "vector"},
        {"offsets", "vector"},        {"compressedLengths", "vector"},      {"decompressedLengths", "vector"},
        {"compressedBlob", "vector"}, {"m_Dependencies", "vector"},         {"m_ShaderIsBaked", "bool"},
    };
    TypeTreeIterator field = root.FirstChild();
    for (const auto& row : expected)
    {
        ASSERT_FALSE(field.IsNull()) << row[0];
        EXPECT_STREQ(field.Name(), row[0]);
        EXPECT_STREQ(field.Type(), row[1]);
        EXPECT_EQ(field.MetaFlags() & ~uint32_t(kAlignAfterField | kDescendantAligns), 0u) << row[0];
        field = field.NextSibling();
    }
    EXPECT_TRUE(field.IsNull());
    EXPECT_NE(root.FindChildPath("m_ShaderIsBaked").MetaFlags() & kAlignAfterField, 0u);
    EXPECT_NE(root.FindChildPath("compressedBlob.Array").MetaFlags() & kAlignAfterField, 0u);
    EXPECT_EQ(root.FindChildPath("platforms.Array").MetaFlags() & kAlignAfterField, 0u);
    EXPECT_STREQ(root.FindChildPath("compressedBlob.Array.data").Type(), "UInt8");
    EXPECT_STREQ(root.FindChildPath("m_Dependencies.Array.data").Type(), "PPtr<Shader>");

    struct Node
    {
        const char* path;
        const char* type;
        int32_t byteSize;
        int16_t version;
    };
    const char* const pass = "m_ParsedForm.m_SubShaders.Array.data.m_Passes.Array.data.";
    const Node nodes[] = {
        {"m_State", "SerializedShaderState", -1, 2},
        {"m_State.rtBlend7.colMask.val", "float", 4, 1},
        {"m_State.fogColor", "SerializedShaderVectorValue", -1, 1},
        {"m_NameIndices.Array.data", "pair", -1, 1},
        {"m_NameIndices.Array.data.second", "int", 4, 1},
        {"progVertex.m_SubPrograms.Array.data", "SerializedSubProgram", -1, 2},
        {"progVertex.m_SubPrograms.Array.data.m_KeywordIndices.Array.data", "UInt16", 2, 1},
        {"progVertex.m_SubPrograms.Array.data.m_ShaderHardwareTier", "SInt8", 1, 1},
        {"progVertex.m_SubPrograms.Array.data.m_Channels.m_Channels.Array.data.source", "SInt8", 1, 1},
        {"progDomain.m_SubPrograms.Array.data.m_ConstantBuffers.Array.data", "ConstantBuffer", -1, 1},
        {"m_Tags", "SerializedTagMap", -1, 1},
        {"m_Tags.tags", "map", -1, 1},
    };
    for (const Node& node : nodes)
    {
        const std::string path = std::string(pass) + node.path;
        const TypeTreeIterator it = root.FindChildPath(path.c_str());
        ASSERT_FALSE(it.IsNull()) << path;
        EXPECT_STREQ(it.Type(), node.type) << path;
        if (node.byteSize != -1)
        {
            EXPECT_EQ(it.ByteSize(), node.byteSize) << path;
        }
        EXPECT_EQ(it.Version(), node.version) << path;
    }
    const TypeTreeIterator tier = root.FindChildPath(
        (std::string(pass) + "progVertex.m_SubPrograms.Array.data.m_GpuProgramType").c_str());
    EXPECT_NE(tier.MetaFlags() & kAlignAfterField, 0u);
    const TypeTreeIterator keywords = root.FindChildPath(
        (std::string(pass) + "progVertex.m_SubPrograms.Array.data.m_KeywordIndices").c_str());
    EXPECT_EQ(keywords.MetaFlags() & kAlignAfterField, 0u);
}

TEST(SerializedShader, AValueWithoutPropertyIsStoredAsNoninitInTwentyBytes)
{
    SerializedShaderFloatValue value(2.0f);
    dynamic_array<uint8_t> bytes = WriteRecord(value);
    uint8_t expected[20] = {};
    const float two = 2.0f;
    std::memcpy(expected, &two, 4);
    expected[4] = 9;
    std::memcpy(expected + 8, "<noninit>", 9);
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 20), 0);

    SerializedShaderFloatValue read;
    read.name = ShaderPropertyName("_Something");
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    reader.Transfer(read, "Base");
    EXPECT_EQ(read.name.index, -1);
    EXPECT_FLOAT_EQ(read.val, 2.0f);
}

// The first layout of the state record: one blend state at the top of the record.
struct FirstLayoutShaderState
{
    core::string m_Name{"OLD"};
    SerializedShaderFloatValue srcBlend{5.0f}, destBlend{10.0f}, srcBlendAlpha{1.0f}, destBlendAlpha{0.0f};
    SerializedShaderFloatValue blendOp{2.0f}, blendOpAlpha{0.0f}, colMask{7.0f};
    SerializedShaderFloatValue zTest{3.0f};
    int32_t fogMode = 2;

    static const char* GetTypeString() noexcept { return "SerializedShaderState"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(srcBlend, "srcBlend");
        transfer.Transfer(destBlend, "destBlend");
        transfer.Transfer(srcBlendAlpha, "srcBlendAlpha");
        transfer.Transfer(destBlendAlpha, "destBlendAlpha");
        transfer.Transfer(blendOp, "blendOp");
        transfer.Transfer(blendOpAlpha, "blendOpAlpha");
        transfer.Transfer(colMask, "colMask");
        transfer.Transfer(zTest, "zTest");
        transfer.Transfer(fogMode, "fogMode");
    }
};

TEST(SerializedShader, AFirstLayoutStateFillsRenderTargetZeroAndLeavesTheOthersAtTheirDefaults)
{
    FirstLayoutShaderState old;
    dynamic_array<uint8_t> bytes = WriteRecord(old);
    TypeTree tree;
    GenerateRecordTree(old, tree);

    SerializedShaderState state;
    state.rtSeparateBlend = true;
    ReadRecordChecked(tree, bytes, state);
    EXPECT_EQ(Text(state.m_Name), "OLD");
    EXPECT_FLOAT_EQ(state.rtBlend[0].srcBlend.val, 5.0f);
    EXPECT_FLOAT_EQ(state.rtBlend[0].destBlend.val, 10.0f);
    EXPECT_FLOAT_EQ(state.rtBlend[0].blendOp.val, 2.0f);
    EXPECT_FLOAT_EQ(state.rtBlend[0].colMask.val, 7.0f);
    EXPECT_FALSE(state.rtSeparateBlend);
    for (int target = 1; target < kSerializedRenderTargetCount; ++target)
    {
        const SerializedShaderRTBlendState& blend = state.rtBlend[target];
        const float values[] = {blend.srcBlend.val,       blend.destBlend.val, blend.srcBlendAlpha.val,
                                blend.destBlendAlpha.val, blend.blendOp.val,   blend.blendOpAlpha.val,
                                blend.colMask.val};
        const float defaults[] = {1, 0, 1, 0, 0, 0, 15};
        for (int i = 0; i < 7; ++i)
            EXPECT_FLOAT_EQ(values[i], defaults[i]) << "target " << target << " field " << i;
    }
    EXPECT_FLOAT_EQ(state.zTest.val, 3.0f);
    EXPECT_EQ(state.fogMode, 2);
    EXPECT_EQ(state.gpuProgramID, -1);
}

TEST(SerializedShader, ConvertingReaderKeepsTheDefaultsOfFieldsTheDataLacks)
{
    Shader written(kMemShader);
    FillSampleParsedForm(written.GetOrCreateParsedForm());
    dynamic_array<uint8_t> bytes = WriteShaderObject(written);
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);

    const std::string passPath = "m_ParsedForm.m_SubShaders.Array.data.m_Passes.Array.data.";
    const std::string renamed[] = {
        "m_ParsedForm.m_PropInfo.m_Props.Array.data.m_DefTexture",
        passPath + "progFragment.m_SubPrograms.Array.data.m_ShaderHardwareTier",
        passPath + "m_State.fogMode",
    };
    for (const std::string& name : renamed)
    {
        const char* path = name.c_str();
        const TypeTreeIterator it = tree.Root().FindChildPath(path);
        ASSERT_FALSE(it.IsNull()) << path;
        tree.SetName(it, "m_RetiredField");
    }
    Shader read(kMemShader);
    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemShader);
    static_cast<Object&>(read).TransferVirtual(reader);

    const SerializedShader& form = *read.GetParsedForm();
    ASSERT_EQ(form.m_PropInfo.m_Props.size(), 2u);
    EXPECT_EQ(form.m_PropInfo.m_Props[1].m_DefTexture.m_TexDim, 1);
    EXPECT_TRUE(form.m_PropInfo.m_Props[1].m_DefTexture.m_DefaultName.empty());
    const SerializedPass& pass = form.m_SubShaders[0].m_Passes[0];
    EXPECT_EQ(pass.programs[2].m_SubPrograms[0].m_ShaderHardwareTier, 3);
    EXPECT_EQ(pass.m_State.fogMode, -1);
    // The fields after the missing ones are still found.
    EXPECT_EQ(pass.programs[2].m_SubPrograms[0].m_GpuProgramType, 5);
    EXPECT_TRUE(pass.m_State.lighting);
}

TEST(SerializedShader, PassNameTableIsNumberedInFirstUseOrderAndResolvedByIndex)
{
    SerializedPass pass;
    pass.m_ProgramMask = 1u << 1;
    SerializedSubProgram sub;
    sub.m_VectorParams.push_back(MakeVectorParameter("A", 0));
    sub.m_VectorParams.push_back(MakeVectorParameter("B", 1));
    MatrixParameter matrix;
    matrix.m_Name = "A";
    sub.m_MatrixParams.push_back(matrix);
    const int32_t late = ShaderKeyword::Create("NAME_TABLE_LATE");
    sub.m_KeywordSet.Enable(late);
    sub.m_KeywordSet.Enable(ShaderKeyword::Create("FOG_EXP2")); // 18: written first
    pass.programs[1].m_SubPrograms.push_back(sub);
    // A program type whose mask bit is clear takes no part in the table.
    pass.programs[3].m_SubPrograms.push_back(sub);
    pass.programs[3].m_SubPrograms[0].m_VectorParams[0].m_Name = "Unlisted";

    dynamic_array<uint8_t> bytes = WriteRecord(pass);
    ASSERT_EQ(pass.m_NameIndices.size(), 4u);
    EXPECT_EQ(pass.m_NameIndices.at(core::string("A")), 0);
    EXPECT_EQ(pass.m_NameIndices.at(core::string("B")), 1);
    EXPECT_EQ(pass.m_NameIndices.at(core::string("FOG_EXP2")), 2);
    EXPECT_EQ(pass.m_NameIndices.at(core::string("NAME_TABLE_LATE")), 3);
    const SerializedSubProgram& numbered = pass.programs[1].m_SubPrograms[0];
    EXPECT_EQ(numbered.m_VectorParams[0].m_NameIndex, 0);
    EXPECT_EQ(numbered.m_VectorParams[1].m_NameIndex, 1);
    EXPECT_EQ(numbered.m_MatrixParams[0].m_NameIndex, 0);
    ASSERT_EQ(numbered.m_KeywordIndices.size(), 2u);
    EXPECT_EQ(numbered.m_KeywordIndices[0], 2);
    EXPECT_EQ(numbered.m_KeywordIndices[1], 3);

    // Written twice, the same table.
    dynamic_array<uint8_t> again = WriteRecord(pass);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);

    SerializedPass read;
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    reader.Transfer(read, "Base");
    EXPECT_EQ(reader.EndReading(), bytes.size());
    const SerializedSubProgram& resolved = read.programs[1].m_SubPrograms[0];
    EXPECT_EQ(Text(resolved.m_VectorParams[1].m_Name), "B");
    EXPECT_EQ(Text(resolved.m_MatrixParams[0].m_Name), "A");
    EXPECT_TRUE(resolved.m_KeywordSet.IsEnabled(late));
    EXPECT_TRUE(resolved.m_KeywordSet.IsEnabled(18));

    // A keyword index the table lacks sets no bit; a parameter without a name index keeps its name.
    read.m_NameIndices.erase(core::string("NAME_TABLE_LATE"));
    SerializedSubProgram& edited = read.programs[1].m_SubPrograms[0];
    edited.m_VectorParams[0].m_NameIndex = -1;
    edited.m_VectorParams[0].m_Name = "KeptInMemory";
    ResolvePassNameIndices(read);
    EXPECT_EQ(Text(edited.m_VectorParams[0].m_Name), "KeptInMemory");
    EXPECT_FALSE(edited.m_KeywordSet.IsEnabled(late));
    EXPECT_TRUE(edited.m_KeywordSet.IsEnabled(18));
}

TEST(SerializedShader, ANewPassIsWrittenWithAnEmptyMaskAndFiveEmptyPrograms)
{
    SerializedPass pass;
    TypeTree tree;
    GenerateRecordTree(pass, tree);
    dynamic_array<uint8_t> bytes = WriteRecord(pass);
    SerializedPass read;
    read.m_ProgramMask = 99;
    ReadRecordChecked(tree, bytes, read);
    EXPECT_EQ(read.m_ProgramMask, 0u);
    for (int type = 0; type < kSerializedProgramTypeCount; ++type)
        EXPECT_TRUE(read.programs[type].m_SubPrograms.empty());
    EXPECT_EQ(read.m_State.rtBlend[3].colMask.name.index, -1);
}

TEST(SerializedShader, TagsAreStoredAsTextsAndAnEmptyValueIsTagZero)
{
    SerializedSubShader sub;
    sub.m_Tags[GetShaderTagID("Queue")] = GetShaderTagID("Transparent");
    sub.m_Tags[GetShaderTagID("SerializedOnlyTag")] = 0;
    dynamic_array<uint8_t> bytes = WriteRecord(sub);
    // "m_Passes" count, then the map: count 2, then texts in identifier order.
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    EXPECT_EQ(count, 2);
    const std::string raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_NE(raw.find("Transparent"), std::string::npos);
    EXPECT_NE(raw.find("SerializedOnlyTag"), std::string::npos);

    SerializedSubShader read;
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    reader.Transfer(read, "Base");
    EXPECT_EQ(read.m_Tags.size(), 2u);
    EXPECT_EQ(FindShaderTag(read.m_Tags, kShaderTagQueue), GetShaderTagID("Transparent"));
    const auto it = read.m_Tags.find(GetShaderTagID("SerializedOnlyTag"));
    ASSERT_NE(it, read.m_Tags.end());
    EXPECT_EQ(it->second, 0);
}
} // namespace
