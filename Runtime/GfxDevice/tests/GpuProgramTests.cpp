#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"
#include "Runtime/graphics/DefaultTextures.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/LogCapture.h"

namespace
{
const char kUnrecognisedType[] =
    "GpuProgram creation error: shader program type is unrecognised. You might have a "
    "precompiled shader asset from an old Vemro version.";

TEST(GpuProgramCreation, DependsOnTheRealDevicesRendererAndTheListedTypes)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    caps.supportedProgramTypes[0] = 8;
    caps.supportedProgramTypeCount = 1;
    struct Case
    {
        GfxDeviceRenderer renderer;
        int32_t type;
        bool created;
        bool logged;
        bool unusable;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES20, 0, false, true, false},  {kGfxRendererOpenGLES20, 1, false, false, true},
        {kGfxRendererOpenGLES20, 8, true, false, false},  {kGfxRendererOpenGLES20, 5, false, false, true},
        {kGfxRendererOpenGLES3x, 8, true, false, false},  {kGfxRendererOpenGLES20, 12, false, false, true},
        {kGfxRendererOpenGLES20, 23, false, false, true}, {kGfxRendererOpenGLES20, 25, false, false, true},
        {kGfxRendererOpenGLES20, 26, false, true, false}, {kGfxRendererMetal, 8, false, false, true},
        {kGfxRendererMetal, 23, true, false, false},      {kGfxRendererMetal, 24, true, false, false},
        {kGfxRendererMetal, 0, false, true, false},       {kGfxRendererNull, 8, false, false, false},
        {kGfxRendererNull, 1, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "renderer " << c.renderer << " type " << c.type);
        vemro_test::RecordingGfxDevice device(c.renderer);
        SetGfxDevice(&device);
        LogCapture log;
        CreateGpuProgramOutput output;
        output.hashA = Hash128(1, 2);
        GpuProgram* program = device.CreateGpuProgram(c.type, "void main() {}", output);
        EXPECT_EQ(program != nullptr, c.created);
        EXPECT_EQ(log.Take().find(kUnrecognisedType) != std::string::npos, c.logged);
        EXPECT_EQ(IsGpuProgramTypeUnusable(c.type), c.unusable);
        if (program != nullptr && c.renderer == kGfxRendererMetal)
        {
            EXPECT_EQ(program->GetHashA(), Hash128(1, 2));
        }
        if (program != nullptr && c.renderer != kGfxRendererMetal)
        {
            EXPECT_EQ(program->GetImplementationKind(), 6);
            EXPECT_NE(output.parameters, nullptr) << "the program makes its parameter list";
            DeleteWithLabel(output.parameters, kMemShader);
        }
        device.DestroyGpuProgram(program);
        device.DestroyGpuProgram(nullptr);
        SetGfxDevice(nullptr);
    }
    caps.supportedProgramTypeCount = 0;
}

TEST(GpuProgramParameterLists, KeepObjectMatricesPerProgramAndListOtherIdentifiersOnce)
{
    GpuProgramParameters parameters;
    dynamic_array<int32_t> identifiers;
    parameters.AddMatrixParamDefault("vemro_ObjectToWorld", 10, 0, 0, 4, 4, -1, &identifiers);
    parameters.AddMatrixParamDefault("vemro_MatrixVP", 11, 0, 0, 4, 4, -1, &identifiers);
    parameters.AddVectorParam("_ColorOfTheProgram", 12, 0, 0, 4, -1, &identifiers);
    parameters.AddVectorParam("_ColorOfTheProgram", 13, 0, 0, 4, -1, &identifiers);
    parameters.AddVectorParam("_Time", 14, 0, 0, 4, -1, &identifiers);
    EXPECT_EQ(parameters.GetProgramMatrix(kProgramMatObjectToWorld).location, 10);
    EXPECT_EQ(parameters.GetProgramMatrix(kProgramMatViewProj).location, 11);
    EXPECT_EQ(parameters.GetProgramMatrix(kProgramMatView).location, -1);
    const int32_t vp = ShaderPropertyName::GetID("vemro_MatrixVP");
    int listedVP = 0;
    for (const GpuProgramValueParam& param : parameters.GetValueParams())
    {
        EXPECT_NE(param.index, 10) << "the object matrix is not a value parameter";
        listedVP += param.nameID == vp;
    }
    EXPECT_EQ(listedVP, 1);
    const std::vector<int32_t> expected = {std::min(ShaderPropertyName::GetID("vemro_ObjectToWorld"),
                                                    ShaderPropertyName::GetID("_ColorOfTheProgram")),
                                           std::max(ShaderPropertyName::GetID("vemro_ObjectToWorld"),
                                                    ShaderPropertyName::GetID("_ColorOfTheProgram"))};
    EXPECT_EQ(std::vector<int32_t>(identifiers.begin(), identifiers.end()), expected)
        << "sorted, once, without built-ins";
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.begin(), bytes.size());
    return bytes;
}

void AppendFloats(std::vector<uint8_t>& bytes, std::initializer_list<float> floats)
{
    const size_t at = bytes.size();
    bytes.resize(at + floats.size() * 4);
    std::memcpy(bytes.data() + at, floats.begin(), floats.size() * 4);
}

void AppendWords(std::vector<uint8_t>& bytes, std::initializer_list<uint32_t> words)
{
    const std::vector<uint8_t> more = Words(words);
    bytes.insert(bytes.end(), more.begin(), more.end());
}

TEST(GpuProgramValues, WriteScopesTexturesAndTheEndWordAsAssembledByHand)
{
    SetDefaultTextureForDimension(kTexDim2D, TextureID(77));
    GpuProgramParameters parameters;
    parameters.AddMatrixParamDefault("_MatrixOfTheValues", 2, 0, 0, 4, 4, -1, nullptr);
    parameters.AddVectorParam("_VectorOfTheValues", 1, 0, 0, 4, -1, nullptr);
    parameters.AddVectorParam("_FloatsOfTheValues", 0, 4, 0, 1, -1, nullptr);
    parameters.AddTextureParam("_TextureOfTheValues", 3, 5, kTexDim2D, nullptr);
    parameters.Finalize();
    EXPECT_EQ(parameters.GetFloatCount(), 1);
    EXPECT_EQ(parameters.GetVectorCount(), 1);
    EXPECT_EQ(parameters.GetMatrixCount(), 1);

    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    const float floats[] = {1.f, 2.f};
    sheet->SetFloatArray(ShaderPropertyName::GetID("_FloatsOfTheValues"), floats, 2);
    sheet->SetVector(ShaderPropertyName::GetID("_VectorOfTheValues"), Vector4f(1.f, 2.f, 3.f, 4.f));
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i) + 0.5f;
    sheet->SetMatrix(ShaderPropertyName::GetID("_MatrixOfTheValues"), matrix);

    std::vector<uint8_t> expected;
    AppendWords(expected, {(4u << 16) | 0u});
    AppendFloats(expected, {1.f, 2.f, 0.f, 0.f});
    AppendWords(expected, {(1u << 16) | 1u});
    AppendFloats(expected, {1.f, 2.f, 3.f, 4.f});
    AppendWords(expected, {(1u << 16) | 2u});
    const size_t matrixAt = expected.size();
    expected.resize(matrixAt + 64);
    std::memcpy(expected.data() + matrixAt, &matrix, 64);
    AppendWords(expected, {0xffffu, 1u, 3u, 5u, 77u, 0xffffffffu});

    const BuiltinShaderParamValues builtins;
    dynamic_array<uint8_t> out;
    dynamic_array<GpuProgramParameterPatch> patches;
    bool missing = false;
    parameters.PrepareValues(builtins, sheet, nullptr, out, 0, &patches, &missing);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), expected);
    EXPECT_EQ(parameters.GetValuesSize(), expected.size());
    EXPECT_TRUE(missing);
    EXPECT_TRUE(patches.empty()) << "everything came from the first sheet or nowhere";

    // The same values from a second sheet are patched; the texture found there too.
    ShaderPropertySheet* second = ShaderPropertySheet::Create(kMemTest);
    second->SetVector(ShaderPropertyName::GetID("_VectorOfTheValues"), Vector4f(9.f, 9.f, 9.f, 9.f));
    ShaderTextureInfo texture;
    texture.textureID = TextureID(88);
    texture.dimension = kTexDim2D;
    second->SetTextureID(ShaderPropertyName::GetID("_TextureOfTheValues"), texture);
    out.clear();
    patches.clear();
    parameters.PrepareValues(builtins, nullptr, second, out, 1000, &patches, &missing);
    EXPECT_FALSE(missing);
    ASSERT_EQ(patches.size(), 4u);
    EXPECT_EQ(patches[1].source, GpuProgramParameterPatch::kFromSecondSheet);
    EXPECT_EQ(patches[1].offset, 1000u + 24u) << "the float scope takes 20 bytes, then the vector's header";
    float patched;
    std::memcpy(&patched, out.data() + 24, 4);
    EXPECT_EQ(patched, 9.f);
    EXPECT_EQ(patches[3].kind, kShaderPropTexture);

    // From one sheet alone, only what it holds is written.
    out.clear();
    parameters.PrepareValuesFromSheet(*second, out);
    std::vector<uint8_t> fromSheet;
    AppendWords(fromSheet, {(1u << 16) | 1u});
    AppendFloats(fromSheet, {9.f, 9.f, 9.f, 9.f});
    AppendWords(fromSheet, {0xffffu, 1u, 3u, 5u, 88u, 0xffffffffu});
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), fromSheet);
    sheet->Release();
    second->Release();
    SetDefaultTextureForDimension(kTexDim2D, TextureID());
}

TEST(GpuProgramValues, BuiltinsComeFromTheDeviceValuesAndTexturesBindByStage)
{
    GpuProgramParameters parameters;
    parameters.AddVectorParam("vemro_LightColor", 0, 8, 0, 4, -1, nullptr);
    parameters.Finalize();
    BuiltinShaderParamValues builtins;
    for (int i = 0; i < 8; ++i)
        builtins.vectors[i] = Vector4f(float(i), 0.f, 0.f, 1.f);
    dynamic_array<uint8_t> out;
    dynamic_array<GpuProgramParameterPatch> patches;
    parameters.PrepareValues(builtins, nullptr, nullptr, out, 0, &patches, nullptr);
    float seventh;
    std::memcpy(&seventh, out.data() + 4 + 7 * 16, 4);
    EXPECT_EQ(seventh, 7.f);
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].source, GpuProgramParameterPatch::kFromBuiltin);
    EXPECT_EQ(patches[0].elementCount, 8);

    vemro_test::RecordingGfxDevice device;
    const std::vector<uint8_t> textures = Words({2u, 0u, 1u, 30u, 4u, 5u, 31u, 0xffffffffu});
    const uint8_t* after = ApplyTextureBindings(textures.data(), device, kShaderFragment);
    EXPECT_EQ(after, textures.data() + 28);
    const auto binds = device.CallsNamed("SetTextures");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0]->args, (std::vector<int64_t>{kShaderFragment, 2, 0, 1, 30, 4, 5, 31}));
    const std::vector<uint8_t> none = Words({0u});
    ApplyTextureBindings(none.data(), device, kShaderVertex);
    EXPECT_EQ(device.CallsNamed("SetTextures").size(), 1u);
}

TEST(ShaderSourceBlocks, ExtractEveryIfdefBlockOfTheNameAndKeepTheRest)
{
    struct Case
    {
        const char* source;
        const char* blocks;
        const char* remainder;
    };
    const Case cases[] = {
        {"#ifdef VERTEX_LIT\nx\n#endif\n", "", "#ifdef VERTEX_LIT\nx\n#endif\n"},
        {"#ifdef VERTEX\n#if A\n#endif\nbody\n#endif\n", "\n#if A\n#endif\nbody\n", ""},
        {"pre\n#ifdef VERTEX\nv1\n#endif\nmid\n#ifdef VERTEX\tv2\n#endif\npost", "\nv1\n\tv2\n",
         "pre\nmid\npost"},
        {"#ifdef VERTEX\nunclosed\n", "", "#ifdef VERTEX\nunclosed\n"},
        {"#ifdef VERTEX", "", "#ifdef VERTEX"},
        {"#ifdef VERTEX\n#ifdef B\n#endif\n#ifndef C\n#endif\nv\n#endif",
         "\n#ifdef B\n#endif\n#ifndef C\n#endif\nv\n", ""},
        // A block that starts right at the previous one's "#endif": nothing between them is kept.
        {"a\n#ifdef VERTEX\nv1\n#endif#ifdef VERTEX\nv2\n#endif\nz", "\nv1\n\nv2\n", "a\nz"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        core::string remainder("stale");
        const core::string blocks = ExtractIfdefBlocks("VERTEX", core::string(c.source), remainder);
        EXPECT_STREQ(blocks.c_str(), c.blocks);
        EXPECT_STREQ(remainder.c_str(), c.remainder);
    }
}

TEST(UniformNames, ArraysByNameOrSizeAndTheirCacheLayout)
{
    bool zero = false;
    EXPECT_TRUE(IsArrayUniformName("u[0]", 4, 1, zero));
    EXPECT_TRUE(zero);
    EXPECT_FALSE(IsArrayUniformName("u", 1, 1, zero));
    EXPECT_FALSE(zero);
    EXPECT_TRUE(IsArrayUniformName("u", 1, 2, zero));
    EXPECT_FALSE(IsArrayUniformName("[0]", 3, 1, zero));

    GpuProgramParameters parameters;
    parameters.AddVectorParam("_CacheA", 0, 0, 0, 4, -1, nullptr);
    parameters.AddMatrixParamDefault("_CacheB", 1, 2, 0, 4, 4, -1, nullptr);
    const int32_t buffer = parameters.AddConstantBuffer("_CacheBuffer", 64, kConstantBufferOrdinary);
    parameters.AddVectorParam("_CacheC", 0, 0, 0, 1, buffer, nullptr);
    dynamic_array<uint32_t> offsets;
    dynamic_array<float> cache;
    BuildUniformCacheLayout(offsets, cache, parameters);
    EXPECT_EQ(std::vector<uint32_t>(offsets.begin(), offsets.end()), (std::vector<uint32_t>{0, 4, 36}));
    ASSERT_EQ(cache.size(), 37u);
    uint32_t bits;
    std::memcpy(&bits, &cache[36], 4);
    EXPECT_EQ(bits, 0x7fc00000u);
    EXPECT_TRUE(IsInstancingConstantBufferName("VemroDrawCallInfo"));
    EXPECT_TRUE(IsInstancingConstantBufferName("VemroInstancingProps"));
    EXPECT_FALSE(IsInstancingConstantBufferName("VemroDrawCallInfo2"));
}
} // namespace

namespace
{
TEST(GpuProgramValues, StagePackingKeepsEachStagesValuesReachableAfterTheBufferGrew)
{
    GpuProgramParameters vertex;
    vertex.AddVectorParam("_VectorOfTheVertexStage", 0, 0, 0, 4, -1, nullptr);
    vertex.Finalize();
    GpuProgramParameters fragment;
    fragment.AddMatrixParamDefault("_MatrixOfTheFragmentStage", 0, 0, 0, 4, 4, -1, nullptr);
    fragment.Finalize();

    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheet->SetVector(ShaderPropertyName::GetID("_VectorOfTheVertexStage"), Vector4f(1.f, 2.f, 3.f, 4.f));
    ShaderPropertySheet* global = ShaderPropertySheet::Create(kMemTest);
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    global->SetMatrix(ShaderPropertyName::GetID("_MatrixOfTheFragmentStage"), matrix);

    // Never dereferenced: the packing only records which stage has which program.
    alignas(16) unsigned char programStorage[3][16] = {};
    GpuProgram* programs[kShaderTypeCount] = {reinterpret_cast<GpuProgram*>(programStorage[0]),
                                              reinterpret_cast<GpuProgram*>(programStorage[1]), nullptr,
                                              reinterpret_cast<GpuProgram*>(programStorage[2])};
    // Stage 1 has a program but no parameters, stage 2 parameters but no program.
    const GpuProgramParameters* parameterSets[kShaderTypeCount] = {&vertex, nullptr, &vertex, &fragment};

    const BuiltinShaderParamValues builtins;
    dynamic_array<uint8_t> buffer;
    buffer.push_back(0xAB); // what was already there stays in front
    buffer.shrink_to_fit();
    const uint8_t* pointers[kShaderTypeCount];
    GpuProgram* usedPrograms[kShaderTypeCount];
    const GpuProgramParameters* usedParameters[kShaderTypeCount];
    PackShaderStageParameters(buffer, builtins, programs, parameterSets, pointers, usedPrograms,
                              usedParameters, sheet, global);

    for (int stage : {1, 2, 4, 5})
    {
        EXPECT_EQ(pointers[stage], nullptr) << stage;
        EXPECT_EQ(usedPrograms[stage], nullptr) << stage;
        EXPECT_EQ(usedParameters[stage], nullptr) << stage;
    }
    EXPECT_EQ(usedPrograms[0], programs[0]);
    EXPECT_EQ(usedParameters[3], &fragment);

    dynamic_array<uint8_t> alone;
    vertex.PrepareValues(builtins, sheet, global, alone, 0, nullptr, nullptr);
    EXPECT_EQ(pointers[0], buffer.data() + 1) << "the pointer follows the buffer's final storage";
    EXPECT_EQ(std::memcmp(pointers[0], alone.data(), alone.size()), 0);
    const size_t vertexSize = alone.size();
    alone.clear();
    fragment.PrepareValues(builtins, sheet, global, alone, 0, nullptr, nullptr);
    EXPECT_EQ(pointers[3], buffer.data() + 1 + vertexSize);
    EXPECT_EQ(buffer.size(), 1 + vertexSize + alone.size());
    EXPECT_EQ(std::memcmp(pointers[3], alone.data(), alone.size()), 0);
    EXPECT_EQ(buffer[0], 0xAB);
    sheet->Release();
    global->Release();
}
} // namespace
