// Shaders built from their parsed form and program blob on Mesa through the OpenGL ES device: the
// messages a missing or damaged blob entry gives, the parameters a variant gets, fallbacks (and a
// fallback cycle) and the error shader that draws magenta when nothing else can.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/RuntimeShaderBuild.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderProgram.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "Runtime/shaders/SubProgramBlob.h"
#include "TestSupport/GLESDrawHarness.h"
#include "TestSupport/LogCapture.h"

namespace
{
void RegisterRuntimeShaderTestClasses() noexcept
{
    RegisterShaderClass();
    RegisterScriptMapperClass();
}

class RuntimeShaderEnvironment : public vemro_test::GLESDrawEnvironment
{
public:
    void SetUp() override
    {
        GLESDrawEnvironment::SetUp();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterRuntimeShaderTestClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
    void TearDown() override
    {
        ObjectModelRuntimeCleanup();
        GLESDrawEnvironment::TearDown();
    }
};
const testing::Environment* const gRuntimeShaderEnvironment =
    testing::AddGlobalTestEnvironment(new RuntimeShaderEnvironment);

constexpr int32_t kGLES3ProgramType = 4;

std::string ColourCode(const char* colour)
{
    return std::string("#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
                       "void main() { gl_Position = in_POSITION0; }\n#endif\n"
                       "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\n"
                       "out vec4 fragColor;\nvoid main() { fragColor = ") +
           colour + "; }\n#endif\n";
}

std::vector<uint8_t> ColourEntry(const char* colour)
{
    SubProgramBlob blob;
    blob.version = kGLES3ProgramType;
    const std::string code = ColourCode(colour);
    blob.code.assign(code.begin(), code.end());
    blob.channelMask = 1;
    return WriteSubProgramBlob(blob);
}

// The decompressed program blob: a count, then an offset and a length per entry.
dynamic_array<uint8_t> ProgramBlob(const std::vector<std::vector<uint8_t>>& entries, uint32_t shortenLast = 0)
{
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    auto put32 = [&blob](uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            blob.push_back(uint8_t(value >> (8 * i)));
    };
    put32(uint32_t(entries.size()));
    uint32_t offset = 4 + 8 * uint32_t(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        put32(offset);
        put32(uint32_t(entries[i].size()) - (i + 1 == entries.size() ? shortenLast : 0));
        offset += uint32_t(entries[i].size());
    }
    for (const std::vector<uint8_t>& entry : entries)
        blob.insert(blob.end(), entry.data(), entry.data() + entry.size());
    return blob;
}

// One subshader of one pass that draws with the variant at blobIndex, of the given program type.
void AddColourSubShader(SerializedShader& form, uint32_t blobIndex, int32_t programType = kGLES3ProgramType)
{
    SerializedSubShader sub;
    SerializedPass pass;
    pass.m_State.culling = SerializedShaderFloatValue(0.f);
    pass.m_State.zTest = SerializedShaderFloatValue(8.f);
    pass.m_State.zWrite = SerializedShaderFloatValue(0.f);
    for (SerializedStencilOp* face :
         {&pass.m_State.stencilOp, &pass.m_State.stencilOpFront, &pass.m_State.stencilOpBack})
        face->comp = SerializedShaderFloatValue(8.f);
    // GLSL keeps both stages in one text: the fragment slot names the same entry.
    pass.m_ProgramMask = (1u << kShaderVertex) | (1u << kShaderFragment);
    SerializedSubProgram variant;
    variant.m_BlobIndex = blobIndex;
    variant.m_GpuProgramType = programType;
    pass.programs[kShaderVertex].m_SubPrograms.push_back(variant);
    pass.programs[kShaderFragment].m_SubPrograms.push_back(variant);
    sub.m_Passes.push_back(pass);
    form.m_SubShaders.push_back(sub);
}

class RuntimeShaders : public testing::Test
{
protected:
    void SetUp() override
    {
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(device->InitAtLevel(4));
        SetGfxDevice(device);
        triangle.Create(*device);
        device->BeginFrame();
        context.properties = global;

        errorShader = Make("Hidden/InternalErrorShader", {ColourEntry("vec4(1.0, 0.0, 1.0, 1.0)")});
        AddColourSubShader(*errorShader->GetParsedForm(), 0);
        SetErrorShaderForTests(errorShader);
        ASSERT_NE(GetErrorIntShader(), nullptr);
    }
    void TearDown() override
    {
        for (Shader* shader : shaders)
            DeleteObjectInternal(shader);
        DestroyErrorRuntimeShader();
        SetErrorShaderForTests(nullptr);
        DeleteObjectInternal(errorShader);
        material->Release();
        global->Release();
        device->EndFrame();
        triangle.Release(*device);
        SetGfxDevice(nullptr);
        DeleteWithLabel(device, kMemGfxDevice);
    }

    // A shader as loading leaves it: parsed form and blob filled, marked for building.
    Shader* Make(const char* name, const std::vector<std::vector<uint8_t>>& entries, uint32_t shortenLast = 0)
    {
        Shader* shader = static_cast<Shader*>(
            Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread));
        shader->GetOrCreateParsedForm().m_Name = name;
        shader->GetDecompressedBlobForEdit() = ProgramBlob(entries, shortenLast);
        shader->AfterLoadOnLoaderThread();
        if (std::string(name) != "Hidden/InternalErrorShader")
            shaders.push_back(shader);
        return shader;
    }
    static void DependOn(Shader& shader, Shader& dependency)
    {
        shader.SetBaked(true);
        shader.GetDependenciesForEdit().push_back(PPtr<Shader>(&dependency));
    }

    std::array<int, 4> DrawCentre(Shader& shader)
    {
        device->SetBlendState(device->CreateBlendState(GfxBlendState()));
        device->Clear(kGfxClearAll, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 1.f, 0);
        IntShader* runtime = shader.GetRuntimeShader();
        Pass* pass = runtime->GetSubShader(runtime->GetActiveSubShaderIndex()).GetPass(0);
        const int32_t key = pass->GetState().ComputeStateKey(material, global);
        pass->GetState().PrepareStates(*device, key, material, global);
        pass->ApplyPass(*device, material, key, context, runtime, nullptr);
        triangle.Draw(*device);
        const std::array<uint8_t, 4> pixel =
            vemro_test::ReadMainFramebufferPixel(*device, device->GetBackBufferColorSurface()->width / 2,
                                                 device->GetBackBufferColorSurface()->height / 2);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    GfxDeviceGLES* device = nullptr;
    vemro_test::FullScreenTriangle triangle;
    ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemTempAlloc);
    ShaderPropertySheet* global = ShaderPropertySheet::Create(kMemTempAlloc);
    ShaderPassContext context;
    Shader* errorShader = nullptr;
    std::vector<Shader*> shaders;
};

TEST_F(RuntimeShaders, BlobEntriesThatAreMissingOrCutShortSayWhichShader)
{
    struct Case
    {
        const char* what;
        uint32_t blobIndex;
        uint32_t shortenLast;
        const char* message; // null: nothing about the blob
    };
    const Case cases[] = {
        {"a whole entry", 0, 0, nullptr},
        {"an entry one byte short", 2, 1,
         "Failed to load GpuProgram from binary shader data in 'Test/Blob'."},
        {"index 3 of 3 entries", 3, 0, "Failed to find expected binary shader data in 'Test/Blob'."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Shader* shader =
            Make("Test/Blob",
                 {ColourEntry("vec4(0.0, 1.0, 0.0, 1.0)"), ColourEntry("vec4(0.0, 0.0, 1.0, 1.0)"),
                  ColourEntry("vec4(0.0, 1.0, 0.0, 1.0)")},
                 c.shortenLast);
        AddColourSubShader(*shader->GetParsedForm(), c.blobIndex);
        shader->EnsureBuilt();
        const std::string text = log.Take();
        if (c.message != nullptr)
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("binary shader data"), std::string::npos) << text;
        EXPECT_TRUE(shader->GetDecompressedBlob().empty()) << "the blob is freed after the build";
        EXPECT_EQ(shader->GetParsedForm(), nullptr);
    }
    // The whole entry's variant draws its own colour.
    EXPECT_TRUE(shaders[0]->IsSupported());
    EXPECT_EQ(DrawCentre(*shaders[0]), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(RuntimeShaders, AVariantGetsItsBufferSizesSamplersAndSlotsFromItsEntry)
{
    SubProgramBlob blob;
    blob.version = kGLES3ProgramType;
    const std::string code = ColourCode("vec4(1.0)");
    blob.code.assign(code.begin(), code.end());
    blob.channelMask = 0;
    blob.channelBindings = {{0, 12}, {40, 13}, {3, 14}};
    blob.constantBuffers.push_back({"TestBuffer", 20, {{"_TestValue", false, 0, 1, 0, 4}}});
    blob.bindings.push_back({"_NoSampler", 0, 0, -1, 2, 0xFFFFFF02u});
    blob.bindings.push_back({"_WithSampler", 0, 1, 3, 5, 0x00000305u});
    const std::vector<uint8_t> entry = WriteSubProgramBlob(blob);

    SerializedSubProgram* record = ReadBlobEntry(entry.data(), entry.data() + entry.size());
    ASSERT_NE(record, nullptr);
    dynamic_array<int32_t> used(kMemTempAlloc);
    SubProgram* sub = CreateSubProgram(*record, used, nullptr);
    DestroyBlobEntry(record);
    ASSERT_NE(sub, nullptr);

    const GpuProgramParameters& parameters = *sub->GetParameters();
    ASSERT_EQ(parameters.GetConstantBuffers().size(), 1u);
    EXPECT_EQ(parameters.GetConstantBuffers()[0].size, 32) << "20 bytes round up to whole vectors";
    ASSERT_EQ(parameters.GetTextureParams().size(), 2u);
    struct TextureCase
    {
        const char* name;
        int32_t sampler;
        int32_t dimension;
    };
    for (const TextureCase& c : {TextureCase{"_NoSampler", -1, 2}, TextureCase{"_WithSampler", 3, 5}})
    {
        bool found = false;
        for (const GpuProgramTextureParam& p : parameters.GetTextureParams())
            if (p.nameID == ShaderPropertyName::GetID(c.name))
            {
                found = true;
                EXPECT_EQ(p.samplerIndex, c.sampler) << c.name;
                EXPECT_EQ(p.dimension, c.dimension) << c.name;
            }
        EXPECT_TRUE(found) << c.name;
    }
    // Source 40 names no channel: ignored, neither in the slots nor in the mask.
    const int8_t* slots = sub->GetChannelMap();
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[3], 2);
    EXPECT_EQ(sub->GetChannelMask(), (1 << 0) | (1 << 3));
    EXPECT_NE(std::find(used.begin(), used.end(), ShaderPropertyName::GetID("_TestValue")), used.end());
    VEMRO_DELETE(sub, kMemShader);
}

TEST_F(RuntimeShaders, AnEntrySortsParametersIntoBuffersAndResourcesByKind)
{
    SubProgramBlob blob;
    blob.version = kGLES3ProgramType;
    blob.programParams = {{"_OwnVector", false, 0, 1, 0, 4}, {"_OwnMatrix", true, 16, 0, 0, 4}};
    blob.constantBuffers.push_back({"FirstBlock", 64, {{"_InFirst", true, 0, 0, 0, 4}}});
    blob.constantBuffers.push_back({"SecondBlock", 16, {{"_InSecond", false, 0, 2, 0, 3}}});
    blob.bindings = {{"_Tex", 0, 4, -1, 2, 0xFFFFFF02u},
                     {"FirstBlock", 1, 6, 0, 0, 0},
                     {"_Buffer", 2, 7, 0, 0, 0},
                     {"_Written", 3, 2, 0, 0, 9},
                     {"_UnknownKind", 7, 1, 0, 0, 0}};
    const std::vector<uint8_t> entry = WriteSubProgramBlob(blob);
    SerializedSubProgram* record = ReadBlobEntry(entry.data(), entry.data() + entry.size());
    ASSERT_NE(record, nullptr);

    ASSERT_EQ(record->m_VectorParams.size(), 1u);
    EXPECT_EQ(std::string(record->m_VectorParams[0].m_Name.c_str()), "_OwnVector");
    ASSERT_EQ(record->m_MatrixParams.size(), 1u);
    EXPECT_EQ(record->m_MatrixParams[0].m_Index, 16);
    ASSERT_EQ(record->m_ConstantBuffers.size(), 2u);
    EXPECT_EQ(record->m_ConstantBuffers[0].m_Size, 64);
    ASSERT_EQ(record->m_ConstantBuffers[0].m_MatrixParams.size(), 1u);
    EXPECT_TRUE(record->m_ConstantBuffers[0].m_VectorParams.empty());
    ASSERT_EQ(record->m_ConstantBuffers[1].m_VectorParams.size(), 1u);
    EXPECT_EQ(record->m_ConstantBuffers[1].m_VectorParams[0].m_Dim, 3);

    ASSERT_EQ(record->m_TextureParams.size(), 1u);
    EXPECT_EQ(record->m_TextureParams[0].m_SamplerIndex, -1);
    ASSERT_EQ(record->m_ConstantBufferBindings.size(), 1u);
    EXPECT_EQ(std::string(record->m_ConstantBufferBindings[0].m_Name.c_str()), "FirstBlock");
    EXPECT_EQ(record->m_ConstantBufferBindings[0].m_Index, 6);
    ASSERT_EQ(record->m_BufferParams.size(), 1u);
    EXPECT_EQ(record->m_BufferParams[0].m_Index, 7);
    ASSERT_EQ(record->m_UAVParams.size(), 1u);
    EXPECT_EQ(std::string(record->m_UAVParams[0].m_Name.c_str()), "_Written");
    EXPECT_EQ(record->m_UAVParams[0].m_Index, 2);
    EXPECT_EQ(record->m_UAVParams[0].m_OriginalIndex, 9);
    for (const UAVParameter& p : record->m_UAVParams)
        EXPECT_EQ(p.m_NameIndex, -1) << "read parameters carry their names as text";
    DestroyBlobEntry(record);
}

TEST_F(RuntimeShaders, ChannelBindingsAreCheckedAndSourcesOutsideTheMaskIgnored)
{
    struct Case
    {
        int32_t source, target;
        bool valid;
    };
    const Case cases[] = {{4, 9, true},  {4, 12, true}, {0, 0, true},  {1, 2, true},
                          {0, 5, false}, {8, 3, false}, {2, 28, false}};
    for (const Case& c : cases)
    {
        dynamic_array<core::string> errors(kMemTempAlloc);
        EXPECT_EQ(IsValidChannelBinding(c.source, c.target, &errors), c.valid)
            << c.source << " to " << c.target;
        if (!c.valid)
        {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(std::string(errors[0].c_str()), "Invalid channel binding (" + std::to_string(c.source) +
                                                          " to " + std::to_string(c.target) + ")");
        }
    }
    ParserBindChannels channels;
    AddChannelBinding(channels, 3, 14, true, nullptr);
    AddChannelBinding(channels, 5, 14, true, nullptr); // same target: the source is replaced
    AddChannelBinding(channels, 0, 5, true, nullptr);  // refused
    AddChannelBinding(channels, 32, 15, false, nullptr);
    AddChannelBinding(channels, -3, 15, false, nullptr);
    ASSERT_EQ(channels.m_Channels.size(), 1u);
    EXPECT_EQ(channels.m_Channels[0].source, 5);
    EXPECT_EQ(channels.m_SourceMap, (1 << 3) | (1 << 5));
}

TEST_F(RuntimeShaders, DeviceLimitsDropAVariantWithOneWarning)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    const int32_t savedTargets = caps.maxRandomWriteTargets;
    caps.maxRandomWriteTargets = 0;
    SerializedSubProgram record;
    record.m_GpuProgramType = kGLES3ProgramType;
    UAVParameter uav;
    uav.m_Name = "_Output";
    record.m_UAVParams.push_back(uav);
    LogCapture log;
    dynamic_array<int32_t> used(kMemTempAlloc);
    EXPECT_EQ(CreateSubProgram(record, used, nullptr), nullptr);
    EXPECT_EQ(CreateSubProgram(record, used, nullptr), nullptr);
    caps.maxRandomWriteTargets = savedTargets;
    const std::string text = log.Take();
    const std::string warning =
        "Shader '<unknown shader>' uses 1 random write textures, more than the 0 supported by "
        "the current graphics device.";
    ASSERT_NE(text.find(warning), std::string::npos) << text;
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << "logged once";

    SerializedSubProgram otherTier;
    otherTier.m_GpuProgramType = kGLES3ProgramType;
    otherTier.m_ShaderHardwareTier = caps.activeTier == 0 ? 1 : 0;
    EXPECT_EQ(CreateSubProgram(otherTier, used, nullptr), nullptr) << "a variant of another tier";
}

TEST_F(RuntimeShaders, FallbacksAndTheErrorShaderDecideWhatDraws)
{
    const std::array<int, 4> kMagenta{255, 0, 255, 255};
    const std::array<int, 4> kGreen{0, 255, 0, 255};
    const std::array<int, 4> kBlue{0, 0, 255, 255};
    const char* const kNoSubShaders =
        "ERROR: Shader Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)";
    const char* const kDefaultShader =
        "WARNING: Shader Unsupported: 'Test/Unusable' - Setting to default shader.";

    // Program type 1 never runs: its subshader is removed and the shader has to fall back.
    Shader* green = Make("Test/Green", {ColourEntry("vec4(0.0, 1.0, 0.0, 1.0)")});
    AddColourSubShader(*green->GetParsedForm(), 0);
    Shader* diffuse = Make("Legacy Shaders/Diffuse", {ColourEntry("vec4(0.0, 0.0, 1.0, 1.0)")});
    AddColourSubShader(*diffuse->GetParsedForm(), 0);

    Shader* fallsBack = Make("Test/FallsBack", {ColourEntry("vec4(1.0)")});
    AddColourSubShader(*fallsBack->GetParsedForm(), 0, 1);
    fallsBack->GetParsedForm()->m_FallbackName = "Test/Green";
    DependOn(*fallsBack, *green);

    Shader* oldName = Make("Test/OldName", {ColourEntry("vec4(1.0)")});
    AddColourSubShader(*oldName->GetParsedForm(), 0, 1);
    oldName->GetParsedForm()->m_FallbackName = "Diffuse";
    DependOn(*oldName, *diffuse);

    Shader* unusable = Make("Test/Unusable", {ColourEntry("vec4(1.0)")});
    AddColourSubShader(*unusable->GetParsedForm(), 0, 1);

    struct Case
    {
        Shader* shader;
        bool supported;
        std::array<int, 4> colour;
        bool messages;
    };
    const Case cases[] = {
        {fallsBack, true, kGreen, false},
        {oldName, true, kBlue, false},
        {unusable, false, kMagenta, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shader->GetParsedForm()->m_Name.c_str());
        LogCapture log;
        c.shader->EnsureBuilt();
        const std::string text = log.Take();
        EXPECT_EQ(c.shader->IsSupported(), c.supported);
        EXPECT_EQ(text.find(kNoSubShaders) != std::string::npos, c.messages) << text;
        EXPECT_EQ(text.find(kDefaultShader) != std::string::npos, c.messages) << text;
        EXPECT_EQ(DrawCentre(*c.shader), c.colour);
    }
}

TEST_F(RuntimeShaders, AFallbackCycleEndsAtTheShaderBeingBuilt)
{
    Shader* first = Make("Test/CycleA", {ColourEntry("vec4(0.0, 1.0, 0.0, 1.0)")});
    AddColourSubShader(*first->GetParsedForm(), 0);
    first->GetParsedForm()->m_FallbackName = "Test/CycleB";
    Shader* second = Make("Test/CycleB", {ColourEntry("vec4(1.0)")});
    AddColourSubShader(*second->GetParsedForm(), 0, 1);
    second->GetParsedForm()->m_FallbackName = "Test/CycleA";
    DependOn(*first, *second);
    DependOn(*second, *first);

    LogCapture log;
    first->EnsureBuilt();
    const std::string text = log.Take();
    // B, built inside A's build, cannot see A: it has nothing of its own and takes the error form.
    EXPECT_NE(text.find("Shader 'Test/CycleB': fallback shader 'Test/CycleA' not found"), std::string::npos)
        << text;
    EXPECT_FALSE(second->IsSupported());
    EXPECT_FALSE(second->NeedsBuild());
    EXPECT_TRUE(first->IsSupported());
    EXPECT_EQ(first->GetRuntimeShader()->GetSubShaderCount(), 1);
    EXPECT_EQ(DrawCentre(*first), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(RuntimeShaders, AFallbackToItselfIsIgnoredAndADefaultSheetIsMade)
{
    Shader* shader = Make("Test/Self", {ColourEntry("vec4(0.0, 1.0, 0.0, 1.0)")});
    SerializedShader& form = *shader->GetParsedForm();
    AddColourSubShader(form, 0);
    form.m_FallbackName = "Test/Self";
    SerializedProperty colour;
    colour.m_Name = "_TestColour";
    colour.m_Type = 0;
    colour.m_DefValue[0] = 0.25f;
    colour.m_DefValue[3] = 1.f;
    form.m_PropInfo.m_Props.push_back(colour);
    LogCapture log;
    shader->EnsureBuilt();
    EXPECT_EQ(log.Take().find("fallback"), std::string::npos);
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_STREQ(shader->GetName(), "Test/Self");
    ShaderPropertySheet* sheet = shader->MakePropertySheetCopy(kMemTempAlloc);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->HasProperty(ShaderPropertyName::GetID("_TestColour")));
    sheet->Release();
}
TEST_F(RuntimeShaders, QueuedReplacementsLeaveShadersDrawingWithTheErrorShader)
{
    Shader* replaced = Make("Test/Replaced", {ColourEntry("vec4(0.0, 1.0, 0.0, 1.0)")});
    AddColourSubShader(*replaced->GetParsedForm(), 0);
    Shader* both = Make("Test/BothQueues", {ColourEntry("vec4(0.0, 1.0, 0.0, 1.0)")});
    AddColourSubShader(*both->GetParsedForm(), 0);
    replaced->EnsureBuilt();
    both->EnsureBuilt();
    ASSERT_TRUE(replaced->IsSupported());
    int32_t passIndex = -1;
    EXPECT_EQ(replaced->GetShadowCasterPassForSubShader(0, passIndex), nullptr);
    EXPECT_EQ(passIndex, 0);
    GetSetPassCache() = SetPassCache{replaced->GetInstanceID(), 3};

    Shader::QueueForErrorShader(replaced);
    Shader::QueueForSupportRecheck(both);
    Shader::QueueForErrorShader(both);
    Shader::QueueForErrorShader(nullptr);
    Shader::ProcessQueuedShaderChanges();
    for (Shader* shader : {replaced, both})
    {
        EXPECT_FALSE(shader->IsSupported());
        EXPECT_EQ(DrawCentre(*shader), (std::array<int, 4>{255, 0, 255, 255}));
    }
    EXPECT_EQ(GetSetPassCache().channelMask, -1) << "the cached mask belonged to the replaced form";
    GetSetPassCache() = SetPassCache{};
}
TEST_F(RuntimeShaders, PassStateTakesOffsetsBlendTargetsAndLightModeFromTheParsedPass)
{
    const int32_t kUnits = ShaderPropertyName::GetID("_TestUnits");
    struct Case
    {
        const char* what;
        const char* lightMode; // null: no tag
        bool unitsFromProperty;
        bool separateBlend;
        bool lighting;
        float factor, units;         // literals expected after the build
        const char* expectLightMode; // null: no tag
        float secondTargetSource;    // render target 1's source factor after the build
    };
    const Case cases[] = {
        {"shadow caster drops a unit offset", "SHADOWCASTER", false, false, false, 0.f, 0.f, "SHADOWCASTER",
         1.f},
        {"other passes keep it", "ForwardBase", false, false, false, 1.f, 1.f, "ForwardBase", 1.f},
        {"a property offset stays a reference", "SHADOWCASTER", true, false, false, 1.f, 0.f, "SHADOWCASTER",
         1.f},
        {"separate blending converts every target", nullptr, false, true, false, 1.f, 1.f, nullptr, 5.f},
        {"lighting without a light mode is a vertex pass", nullptr, false, false, true, 1.f, 1.f, "Vertex",
         1.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SerializedPass serialized;
        SerializedShaderState& state = serialized.m_State;
        state.offsetFactor = SerializedShaderFloatValue(1.f);
        state.offsetUnits = SerializedShaderFloatValue(1.f);
        if (c.unitsFromProperty)
            state.offsetUnits.name.index = kUnits;
        if (c.lightMode != nullptr)
            state.m_Tags[kShaderTagLightMode] = GetShaderTagID(c.lightMode);
        state.rtSeparateBlend = c.separateBlend;
        state.rtBlend[1].srcBlend = SerializedShaderFloatValue(5.f);
        state.lighting = c.lighting;
        Pass* pass = BuildPass(serialized, nullptr);
        ASSERT_NE(pass, nullptr);
        const PassRenderDescription& d = pass->GetState().GetDescription();
        EXPECT_EQ(d.depthOffsetFactor.value, c.factor);
        EXPECT_EQ(d.depthOffsetUnits.nameID, c.unitsFromProperty ? kUnits : -1);
        if (!c.unitsFromProperty)
        {
            EXPECT_EQ(d.depthOffsetUnits.value, c.units);
        }
        EXPECT_EQ(d.targets[1].srcColor.value, c.secondTargetSource);
        EXPECT_EQ(FindShaderTag(pass->GetTags(), kShaderTagLightMode),
                  c.expectLightMode != nullptr ? GetShaderTagID(c.expectLightMode) : 0);
        pass->Release();
    }
}
TEST_F(RuntimeShaders, AShaderNotBakedFindsNamesThroughTheScriptMapperAndRecordsThemOnce)
{
    Shader* green = Make("Test/Mapped", {ColourEntry("vec4(0.0, 1.0, 0.0, 1.0)")});
    AddColourSubShader(*green->GetParsedForm(), 0);
    Shader* stale = Make("Test/Stale", {ColourEntry("vec4(1.0)")});
    ScriptMapper* mapper = static_cast<ScriptMapper*>(
        Object::Produce(ScriptMapper::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    mapper->AddShader(green->GetInstanceID(), core::string("Test/Mapped"));
    SetManagerInTable(ManagerContext::kScriptMapper, mapper);

    Shader* shader = Make("Test/Unbaked", {ColourEntry("vec4(1.0)")});
    AddColourSubShader(*shader->GetParsedForm(), 0, 1);
    shader->GetParsedForm()->m_FallbackName = "Test/Mapped";
    SerializedShaderDependency dependency;
    dependency.from = "BaseShader";
    dependency.to = "Test/Mapped";
    shader->GetParsedForm()->m_Dependencies.push_back(dependency);
    shader->GetDependenciesForEdit().push_back(PPtr<Shader>(stale));
    shader->EnsureBuilt();

    EXPECT_TRUE(shader->IsSupported());
    ASSERT_EQ(shader->GetDependencies().size(), 1u)
        << "the build starts the list over and records a name once";
    EXPECT_EQ(shader->GetDependencies()[0].GetInstanceID(), green->GetInstanceID());
    EXPECT_EQ(shader->GetDependency("BaseShader"), green);
    EXPECT_EQ(shader->GetDependency("Missing"), nullptr);
    EXPECT_EQ(shader->GetDependencies().size(), 1u);
    EXPECT_EQ(DrawCentre(*shader), (std::array<int, 4>{0, 255, 0, 255}));

    SetManagerInTable(ManagerContext::kScriptMapper, nullptr);
    DeleteObjectInternal(mapper);
}
} // namespace
