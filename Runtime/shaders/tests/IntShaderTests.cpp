#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderProgram.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "Runtime/shaders/tests/ShaderTestDevice.h"
#include "TestSupport/LogCapture.h"

namespace
{
using shader_test::Keywords;

Program* MakeProgram(int type, std::initializer_list<std::pair<const char*, ShaderKeywordSet>> variants,
                     GfxDevice* device)
{
    Program* program = Program::Create(kMemShader, uint32_t(variants.size()), type);
    for (const auto& variant : variants)
        program->AddSubProgram(VEMRO_NEW(SubProgram, kMemShader)("Test", 4, variant.first,
                                                                 std::strlen(variant.first), nullptr,
                                                                 variant.second),
                               device);
    return program;
}

// A pass with a vertex and (unless told otherwise) a fragment program, tagged with a light mode.
Pass* MakePass(const char* lightMode, bool withFragment = true, const char* name = "")
{
    Pass* pass = Pass::Create(kPassKindNormal);
    pass->SetName(name);
    if (lightMode != nullptr)
        pass->GetTags()[kShaderTagLightMode] = GetShaderTagID(lightMode);
    Program* vertex = MakeProgram(1, {{"vertex", Keywords({})}}, nullptr);
    pass->AttachProgram(1, vertex);
    vertex->Release();
    if (withFragment)
    {
        Program* fragment = MakeProgram(2, {{"fragment", Keywords({})}}, nullptr);
        pass->AttachProgram(2, fragment);
        fragment->Release();
    }
    return pass;
}

SubShader* MakeSubShader(std::initializer_list<Pass*> passes, int32_t lod = 0)
{
    SubShader* sub = VEMRO_NEW(SubShader, kMemShader)();
    for (Pass* pass : passes)
        sub->AddPass(pass);
    sub->SetLOD(lod);
    return sub;
}

TEST(RuntimeShaders, LodLimitAndRenderPathsChooseSubShaders)
{
    {
        IntShader shader;
        shader.AddSubShader(MakeSubShader({MakePass(nullptr)}, 300));
        shader.AddSubShader(MakeSubShader({MakePass(nullptr)}, 100));
        SetGlobalMaximumShaderLOD(200);
        shader.PostLoad();
        SetGlobalMaximumShaderLOD(INT32_MAX);
        EXPECT_EQ(shader.GetActiveSubShaderIndex(), 1);
        EXPECT_EQ(shader.GetSubShader(1).GetRenderPathMask(), 5) << "ALWAYS passes serve groups 0 and 2";
        EXPECT_EQ(shader.GetBestSubShaderForRenderPath(0), 1);
        EXPECT_EQ(shader.GetBestSubShaderForRenderPath(2), 1);
        shader.SetMaximumLOD(300);
        shader.PostLoad();
        EXPECT_EQ(shader.GetActiveSubShaderIndex(), 0) << "the shader's own maximum wins over the global one";
    }
    {
        IntShader shader;
        shader.AddSubShader(MakeSubShader({MakePass("ForwardBase"), MakePass("ForwardAdd")}));
        shader.AddSubShader(MakeSubShader({MakePass("Deferred")}));
        shader.PostLoad();
        EXPECT_EQ(shader.GetBestSubShaderForRenderPath(2), 0);
        EXPECT_EQ(shader.GetBestSubShaderForRenderPath(4), -1) << "a worse subshader than forward found";
        EXPECT_TRUE(shader.GetSubShader(0).HasForwardAddPass());
        EXPECT_TRUE(shader.HasLitPasses());
    }
}

TEST(RuntimeShaders, QueueProjectorAndBatchingComeFromTheActiveSubShader)
{
    struct Case
    {
        const char* queue;
        const char* batching;
        int32_t expectedQueue;
        int32_t expectedBatching;
        bool logsUndefined;
    };
    const Case cases[] = {
        {"Transparent+100", "lodfading", 3100, 2, false},
        {"Nowhere", "True", 2000, 1, true},
        {nullptr, nullptr, 2000, 0, false},
    };
    for (const Case& c : cases)
    {
        IntShader shader;
        shader.SetName("Test/Queue");
        SubShader* sub = MakeSubShader({MakePass(nullptr)});
        if (c.queue != nullptr)
            sub->GetTags()[kShaderTagQueue] = GetShaderTagID(c.queue);
        if (c.batching != nullptr)
            sub->GetTags()[kShaderTagDisableBatching] = GetShaderTagID(c.batching);
        sub->GetTags()[kShaderTagIgnoreProjector] = GetShaderTagID("TRUE");
        shader.AddSubShader(sub);
        LogCapture log;
        shader.PostLoad();
        EXPECT_EQ(shader.GetQueue(), c.expectedQueue);
        EXPECT_EQ(shader.GetDisableBatching(), c.expectedBatching);
        EXPECT_EQ(shader.GetIgnoreProjector(), 1);
        EXPECT_EQ(log.Take().find("Shader Test/Queue uses undefined Queue: 'Nowhere'") != std::string::npos,
                  c.logsUndefined);
    }
}

TEST(RuntimeShaders, UnsupportedPassesTakeTheirRenderPathOrTheirSubShader)
{
    {
        // The forward-add pass cannot run, so the forward base pass goes too; nothing remains.
        IntShader shader;
        shader.SetName("Test/Forward");
        shader.AddSubShader(MakeSubShader({MakePass("ForwardBase"), MakePass("ForwardAdd", false)}));
        shader.AddSubShader(MakeSubShader({MakePass(nullptr)}));
        LogCapture log;
        shader.ResolveDependencies(nullptr);
        const std::string text = log.Take();
        EXPECT_NE(text.find("has no fragment shader"), std::string::npos);
        EXPECT_NE(text.find("Unsupported: 'Test/Forward' - All passes removed"), std::string::npos);
        EXPECT_EQ(shader.GetSubShaderCount(), 1);
    }
    {
        // A legacy vertex-lit pass that cannot run removes the subshader without a message.
        IntShader shader;
        shader.AddSubShader(MakeSubShader({MakePass("VertexLM", false, "lm"), MakePass(nullptr)}));
        shader.AddSubShader(MakeSubShader({MakePass(nullptr)}));
        shader.ResolveDependencies(nullptr);
        EXPECT_EQ(shader.GetSubShaderCount(), 1);
    }
}

IntShader* gFallbackTarget = nullptr;
IntShader* FindFallbackForTests(const char* name, void*, bool* exists)
{
    *exists = std::string(name) == "Test/Base" || std::string(name) == "Test/Unbuilt";
    return std::string(name) == "Test/Base" ? gFallbackTarget : nullptr;
}

TEST(RuntimeShaders, FallbackSubShadersShareTheirPasses)
{
    IntShader base;
    base.SetName("Test/Base");
    Pass* shared = MakePass(nullptr, true, "SHARED");
    base.AddSubShader(MakeSubShader({shared}));
    gFallbackTarget = &base;
    SetFindIntShaderFunction(&FindFallbackForTests);
    {
        IntShader shader;
        shader.SetName("Test/Child");
        shader.SetFallbackName("Test/Base");
        shader.AddSubShader(MakeSubShader({MakePass(nullptr)}));
        shader.ResolveFallback(nullptr);
        ASSERT_EQ(shader.GetSubShaderCount(), 2);
        EXPECT_EQ(shader.GetSubShader(1).GetPass(0), shared);
        EXPECT_EQ(shared->GetRefCount(), 2);

        IntShader missing;
        missing.SetName("Test/Orphan");
        missing.SetFallbackName("Test/Nowhere");
        LogCapture log;
        missing.ResolveFallback(nullptr);
        EXPECT_NE(log.Take().find("Shader 'Test/Orphan': fallback shader 'Test/Nowhere' not found"),
                  std::string::npos);
        EXPECT_EQ(missing.GetSubShaderCount(), 0);
        missing.SetFallbackName("Test/Unbuilt");
        missing.ResolveFallback(nullptr);
        EXPECT_NE(log.Take().find("Shader 'Test/Orphan': failed to set fallback shader 'Test/Unbuilt'"),
                  std::string::npos);
    }
    EXPECT_EQ(shared->GetRefCount(), 1) << "the copy released its reference";
    SetFindIntShaderFunction(nullptr);
    gFallbackTarget = nullptr;
}

TEST(RuntimeShaders, AppliedPassDrawsTheBestSupportedVariantOrTheErrorShader)
{
    shader_test::ShaderTestDevice device;
    const int kA = 4, kC = 6;
    Pass* pass = Pass::Create(kPassKindNormal);
    Program* vertex = MakeProgram(
        1, {{"none", Keywords({})}, {"a", Keywords({kA})}, {"bad ac", Keywords({kA, kC})}}, &device);
    pass->AttachProgram(1, vertex);
    vertex->Release();

    IntShader shader;
    shader.SetInstanceID(42);
    ShaderPassContext context;
    struct Case
    {
        ShaderKeywordSet keywords;
        const char* drawn;
    };
    const Case cases[] = {
        {Keywords({}), "none"},
        {Keywords({kA}), "a"},
        {Keywords({kA, kC}), "a"}, // "bad ac" cannot compile: the next best draws
    };
    for (const Case& c : cases)
    {
        context.keywords = c.keywords;
        SubProgram* chosen[kPassProgramSlotCount] = {};
        EXPECT_EQ(pass->ApplyPass(device, nullptr, 0, context, &shader, chosen), 1);
        ASSERT_NE(device.bound[1], nullptr);
        EXPECT_EQ(static_cast<shader_test::TextGpuProgram*>(device.bound[1])->text, c.drawn);
    }
    EXPECT_EQ(pass->GetProgram(1)->GetSubProgramCount(), 2) << "the failing variant was removed";
    EXPECT_TRUE(GetShadersWithUnsupportedVariants().empty()) << "a standing selection lists nothing";

    IntShader error;
    Pass* errorPass = Pass::Create(kPassKindNormal);
    Program* magenta = MakeProgram(1, {{"magenta", Keywords({})}}, &device);
    errorPass->AttachProgram(1, magenta);
    magenta->Release();
    error.AddSubShader(MakeSubShader({errorPass}));
    SetErrorIntShader(&error);
    Pass* broken = Pass::Create(kPassKindNormal);
    Program* onlyBad = MakeProgram(1, {{"fine at load", Keywords({})}, {"bad", Keywords({kC})}}, &device);
    broken->AttachProgram(1, onlyBad);
    onlyBad->Release();
    context.keywords = Keywords({kC});
    context.jobified = true;
    LogCapture log;
    broken->ApplyPass(device, nullptr, 0, context, &shader, nullptr);
    EXPECT_NE(log.Take().find("because jobified rendering is enabled"), std::string::npos);
    EXPECT_EQ(static_cast<shader_test::TextGpuProgram*>(device.bound[1])->text, "fine at load");
    EXPECT_EQ(broken->GetProgram(1)->GetSubProgramCount(), 2) << "never removed under jobified rendering";

    // Removing the failing variants empties the fragment program: the error shader draws.
    Pass* emptied = Pass::Create(kPassKindNormal);
    Program* first = MakeProgram(1, {{"vertex", Keywords({})}, {"bad vertex c", Keywords({kC})}}, &device);
    Program* second = MakeProgram(2, {{"fragment c", Keywords({kC})}}, &device);
    emptied->AttachProgram(1, first);
    emptied->AttachProgram(2, second);
    first->Release();
    second->Release();
    context.jobified = false;
    emptied->ApplyPass(device, nullptr, 0, context, &shader, nullptr);
    EXPECT_EQ(static_cast<shader_test::TextGpuProgram*>(device.bound[1])->text, "magenta");
    ASSERT_EQ(GetShadersWithUnsupportedVariants().size(), 1u);
    EXPECT_EQ(GetShadersWithUnsupportedVariants()[0], 42);
    emptied->Release();
    SetErrorIntShader(nullptr);
    ClearShaderProblemLists();
    broken->Release();
    pass->Release();
}
} // namespace

namespace
{
TEST(RuntimeShaders, ProgramValueHashFollowsTheBoundValues)
{
    shader_test::ShaderTestDevice device;
    Pass* pass = Pass::Create(kPassKindNormal);
    Program* program = MakeProgram(1, {{"values", Keywords({})}}, &device);
    pass->AttachProgram(1, program);
    program->Release();
    GpuProgramParameters* parameters =
        const_cast<GpuProgramParameters*>(pass->GetProgram(1)->GetSubProgram(0)->GetParameters());
    ASSERT_NE(parameters, nullptr);
    parameters->AddVectorParam("_Tint", 0, 0, 0, 4, -1, nullptr);
    parameters->Finalize();
    ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemTest);
    material->SetVector(ShaderPropertyName::GetID("_Tint"), Vector4f(1.f, 0.f, 0.f, 1.f));
    const uint32_t red = pass->HashPassProgramValues(device, Keywords({}), material, nullptr);
    EXPECT_EQ(pass->HashPassProgramValues(device, Keywords({}), material, nullptr), red);
    material->SetVector(ShaderPropertyName::GetID("_Tint"), Vector4f(0.f, 1.f, 0.f, 1.f));
    EXPECT_NE(pass->HashPassProgramValues(device, Keywords({}), material, nullptr), red);
    material->SetFloat(ShaderPropertyName::GetID("_Unbound"), 3.f);
    const uint32_t green = pass->HashPassProgramValues(device, Keywords({}), material, nullptr);
    material->SetFloat(ShaderPropertyName::GetID("_Unbound"), 4.f);
    EXPECT_EQ(pass->HashPassProgramValues(device, Keywords({}), material, nullptr), green)
        << "values no program reads do not count";
    material->Release();
    pass->Release();
}
} // namespace
