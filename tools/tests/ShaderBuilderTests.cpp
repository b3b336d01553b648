#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/Compression.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/shaders/tests/serialized/SerializedShaderTestSupport.h"
#include "tools/shaderbuild/BuiltinShaders.h"

namespace
{
class ShaderBuilderEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterShaderClass);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
    void TearDown() override
    {
        ObjectModelRuntimeCleanup();
        ExecuteRuntimeCleanups();
    }
};
const testing::Environment* const gShaderBuilderEnvironment =
    testing::AddGlobalTestEnvironment(new ShaderBuilderEnvironment);

void PushWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// A counted text padded with zeros to a multiple of four.
void PushText(std::vector<uint8_t>& bytes, const std::string& text)
{
    PushWord(bytes, uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

// One pass of two variants: the second with a keyword and a vector parameter.
ShaderDescription MakeTinyDescription()
{
    ShaderDescription description;
    description.name = "Vemro/Tiny";
    SerializedProperty color;
    color.m_Name = "_Color";
    color.m_Description = "Color";
    color.m_DefValue[0] = 0.5f;
    color.m_DefValue[3] = 1.0f;
    description.properties.push_back(color);
    description.subShaderLOD = 100;
    ShaderDescriptionPass pass;
    pass.state.zWrite = SerializedShaderFloatValue(0.0f);
    ShaderDescriptionVariant plain;
    plain.glslES3 = "abc";
    plain.glslES2 = "ABC";
    plain.channelMask = 1;
    ShaderDescriptionVariant keyed;
    keyed.glslES3 = "defgh";
    keyed.glslES2 = "DEFGH";
    keyed.channelMask = 5;
    keyed.keywords = {"FOG_EXP"};
    keyed.params.push_back(SubProgramBlobParam{"_Color", false, 2, 0, 0, 4});
    pass.variants = {plain, keyed};
    description.passes.push_back(pass);
    return description;
}

// The entry of one variant, word by word as the program-blob reader expects it.
std::vector<uint8_t> HandMadeEntry(uint32_t programType, const std::vector<std::string>& keywords,
                                   const std::string& code, uint32_t channelMask,
                                   const SubProgramBlobParam* param)
{
    std::vector<uint8_t> bytes;
    PushWord(bytes, 0x0C044F32u);
    PushWord(bytes, programType);
    for (int i = 0; i < 4; ++i)
        PushWord(bytes, 0);
    PushWord(bytes, uint32_t(keywords.size()));
    for (const std::string& keyword : keywords)
        PushText(bytes, keyword);
    PushText(bytes, code);
    PushWord(bytes, channelMask);
    PushWord(bytes, 0); // channel bindings
    PushWord(bytes, 1); // the group of parameters outside constant buffers
    PushText(bytes, "");
    PushWord(bytes, 0);
    PushWord(bytes, param != nullptr ? 1 : 0);
    if (param != nullptr)
    {
        PushText(bytes, param->name);
        PushWord(bytes, uint32_t(param->rows));
        PushWord(bytes, 0);
        PushWord(bytes, uint32_t(param->columns));
        PushWord(bytes, 0);
        PushWord(bytes, uint32_t(param->arraySize));
        PushWord(bytes, uint32_t(param->index));
    }
    PushWord(bytes, 0); // resources
    return bytes;
}

std::vector<uint8_t> Decompress(const ShaderPlatformData& data, size_t entry)
{
    dynamic_array<uint32_t> offsets(kMemTempAlloc), packed(kMemTempAlloc), plain(kMemTempAlloc);
    offsets.assign(data.offsets.begin(), data.offsets.end());
    packed.assign(data.compressedLengths.begin(), data.compressedLengths.end());
    plain.assign(data.decompressedLengths.begin(), data.decompressedLengths.end());
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    blob.assign(data.compressedBlob.begin(), data.compressedBlob.end());
    dynamic_array<uint8_t> out(kMemTempAlloc);
    EXPECT_TRUE(DecompressShaderPlatformEntry(offsets, packed, plain, blob, int32_t(entry), out));
    return std::vector<uint8_t>(out.begin(), out.end());
}

TEST(ShaderBuilder, EachPlatformBlobIsTheTableAndEntriesLaidOutByHand)
{
    const ShaderDescription description = MakeTinyDescription();
    ShaderPlatformData data;
    ASSERT_TRUE(BuildShaderPlatformData(description, data));
    ASSERT_EQ(data.platforms, (std::vector<uint32_t>{9, 5}));
    // The blocks lie back to back from the start of the stored blob.
    EXPECT_EQ(data.offsets[0], 0u);
    EXPECT_EQ(data.offsets[1], data.compressedLengths[0]);
    EXPECT_EQ(data.compressedBlob.size(), size_t(data.compressedLengths[0]) + data.compressedLengths[1]);

    const uint32_t programTypes[] = {4, 5};
    for (size_t platform = 0; platform < 2; ++platform)
    {
        SCOPED_TRACE(data.platforms[platform]);
        const uint32_t type = programTypes[platform];
        const std::string firstCode = platform == 0 ? "abc" : "ABC";
        const std::string secondCode = platform == 0 ? "defgh" : "DEFGH";
        const SubProgramBlobParam& param = description.passes[0].variants[1].params[0];
        const std::vector<uint8_t> first = HandMadeEntry(type, {}, firstCode, 1, nullptr);
        const std::vector<uint8_t> second = HandMadeEntry(type, {"FOG_EXP"}, secondCode, 5, &param);
        std::vector<uint8_t> expected;
        PushWord(expected, 2);
        PushWord(expected, 20);
        PushWord(expected, uint32_t(first.size()));
        PushWord(expected, uint32_t(20 + first.size()));
        PushWord(expected, uint32_t(second.size()));
        expected.insert(expected.end(), first.begin(), first.end());
        expected.insert(expected.end(), second.begin(), second.end());

        const std::vector<uint8_t> blob = Decompress(data, platform);
        EXPECT_EQ(data.decompressedLengths[platform], expected.size());
        EXPECT_EQ(blob, expected);

        // The engine's readers find both entries and read them back.
        dynamic_array<uint8_t> engineBlob(kMemTempAlloc);
        engineBlob.assign(blob.begin(), blob.end());
        for (uint32_t index = 0; index < 2; ++index)
        {
            const uint8_t* begin = nullptr;
            const uint8_t* end = nullptr;
            ASSERT_TRUE(GetShaderBlobEntry(engineBlob, index, begin, end));
            SubProgramBlob read;
            ASSERT_TRUE(ReadSubProgramBlob(begin, end, read));
            EXPECT_EQ(read.version, type);
            EXPECT_EQ(std::string(read.code.begin(), read.code.end()), index == 0 ? firstCode : secondCode);
        }
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        EXPECT_FALSE(GetShaderBlobEntry(engineBlob, 2, begin, end));
    }
}

TEST(ShaderBuilder, AnEmptyShaderHasTablesOfNoEntries)
{
    ShaderDescription description;
    description.name = "Vemro/Empty";
    ShaderPlatformData data;
    ASSERT_TRUE(BuildShaderPlatformData(description, data));
    ASSERT_EQ(data.platforms.size(), 2u);
    for (size_t platform = 0; platform < 2; ++platform)
        EXPECT_EQ(Decompress(data, platform), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// The parsed form keeps only blob indices, numbered across passes in order.
TEST(ShaderBuilder, ParsedFormNumbersVariantsAcrossPasses)
{
    ShaderDescription description = MakeTinyDescription();
    description.passes.push_back(description.passes[0]);
    SerializedShader form;
    BuildShaderParsedForm(description, form);
    ASSERT_EQ(form.m_SubShaders.size(), 1u);
    EXPECT_EQ(form.m_SubShaders[0].m_LOD, 100);
    ASSERT_EQ(form.m_SubShaders[0].m_Passes.size(), 2u);
    uint32_t expectedIndex = 0;
    for (const SerializedPass& pass : form.m_SubShaders[0].m_Passes)
    {
        // One GLSL text holds both stages: the fragment slot names the vertex slot's entries, or the
        // engine finds the pass without a fragment program and refuses the shader.
        EXPECT_EQ(pass.m_ProgramMask, (1u << 1) | (1u << 2));
        ASSERT_EQ(pass.programs[1].m_SubPrograms.size(), 2u);
        ASSERT_EQ(pass.programs[2].m_SubPrograms.size(), 2u);
        for (size_t v = 0; v < 2; ++v)
        {
            const SerializedSubProgram& program = pass.programs[1].m_SubPrograms[v];
            EXPECT_EQ(program.m_BlobIndex, expectedIndex++);
            EXPECT_EQ(pass.programs[2].m_SubPrograms[v].m_BlobIndex, program.m_BlobIndex);
            EXPECT_EQ(program.m_GpuProgramType, 0);
            EXPECT_TRUE(program.m_VectorParams.empty());
        }
        for (int slot : {3, 4, 5})
            EXPECT_TRUE(pass.programs[slot].m_SubPrograms.empty());
    }
}

TEST(ShaderBuilder, BuiltShaderReadsTheSameThroughEveryReader)
{
    const ShaderDescription description = MakeSampleShaderDescription();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteBuiltShaderObject(description, bytes));
    Shader treeSource(kMemShader);
    treeSource.GetOrCreateParsedForm();
    TypeTree tree;
    GenerateTypeTree(treeSource, tree, 0);
    dynamic_array<uint8_t> bigEndian = ToOtherByteOrder(tree, bytes);

    ShaderPlatformData data;
    ASSERT_TRUE(BuildShaderPlatformData(description, data));
    // Without a device the reader keeps the first platform's entry.
    const std::vector<uint8_t> firstPlatform = Decompress(data, 0);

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
        EXPECT_STREQ(read.NamedObject::GetName(), kSampleShaderName);
        ASSERT_NE(read.GetParsedForm(), nullptr);
        const SerializedShader& form = *read.GetParsedForm();
        EXPECT_EQ(form.m_Name, kSampleShaderName);
        ASSERT_EQ(form.m_PropInfo.m_Props.size(), 1u);
        EXPECT_EQ(form.m_PropInfo.m_Props[0].m_Name, "_Color");
        EXPECT_EQ(form.m_PropInfo.m_Props[0].m_DefValue[3], 1.0f);
        ASSERT_EQ(form.m_SubShaders.size(), 1u);
        ASSERT_EQ(form.m_SubShaders[0].m_Passes.size(), 1u);
        const SerializedPass& pass = form.m_SubShaders[0].m_Passes[0];
        EXPECT_EQ(pass.m_State.zTest.val, 4.0f);
        EXPECT_EQ(pass.m_State.zWrite.val, 1.0f);
        ASSERT_EQ(pass.programs[1].m_SubPrograms.size(), 1u);
        EXPECT_EQ(pass.programs[1].m_SubPrograms[0].m_BlobIndex, 0u);
        EXPECT_TRUE(read.IsBaked());

        const dynamic_array<uint8_t>& blob = read.GetDecompressedBlob();
        EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.end()), firstPlatform);
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        ASSERT_TRUE(GetShaderBlobEntry(blob, 0, begin, end));
        SubProgramBlob entry;
        ASSERT_TRUE(ReadSubProgramBlob(begin, end, entry));
        EXPECT_EQ(entry.version, 4u);
        EXPECT_EQ(std::string(entry.code.begin(), entry.code.end()),
                  description.passes[0].variants[0].glslES3);
        ASSERT_EQ(entry.programParams.size(), 1u);
        EXPECT_EQ(entry.programParams[0].name, "_Color");
    }
}

} // namespace
