// Passes applied from a material and from a snapshot of its built state, through a recording
// device whose programs are named by their code: the variant bound shows which keywords the pass
// saw, and the pass context must come back with exactly the keywords it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderProgram.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/tests/ShaderTestDevice.h"

namespace
{
using shader_test::ShaderTestDevice;
using shader_test::TextGpuProgram;

struct NamedVariant
{
    const char* code;
    std::vector<const char*> keywords;
};

SerializedSubProgram Variant(const NamedVariant& named)
{
    SerializedSubProgram variant;
    variant.m_GpuProgramType = 4;
    variant.m_Code.assign(named.code, named.code + std::strlen(named.code) + 1);
    for (const char* keyword : named.keywords)
        variant.m_KeywordSet.Enable(ShaderKeyword::Create(keyword));
    VectorParameter color;
    color.m_Name = "_Color";
    color.m_Dim = 4;
    variant.m_VectorParams.push_back(color);
    return variant;
}

// One subshader of one pass with a variant per keyword combination, culling by "_Cull".
Shader* MakeKeywordShader()
{
    Shader* shader =
        static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread));
    SerializedShader& form = shader->GetOrCreateParsedForm();
    form.m_Name = "Test/PassKeywords";
    SerializedProperty cull;
    cull.m_Name = "_Cull";
    cull.m_Type = 2;
    cull.m_DefValue[0] = 2.f;
    form.m_PropInfo.m_Props.push_back(cull);

    SerializedPass pass;
    pass.m_State.zTest = SerializedShaderFloatValue(4.f);
    pass.m_State.zWrite = SerializedShaderFloatValue(1.f);
    pass.m_State.culling = SerializedShaderFloatValue(2.f);
    pass.m_State.culling.name = ShaderPropertyName("_Cull");
    for (SerializedStencilOp* face :
         {&pass.m_State.stencilOp, &pass.m_State.stencilOpFront, &pass.m_State.stencilOpBack})
        face->comp = SerializedShaderFloatValue(8.f);
    pass.m_ProgramMask = (1u << kShaderVertex) | (1u << kShaderFragment);
    for (const NamedVariant& named :
         {NamedVariant{"plain", {}}, NamedVariant{"withA", {"PASS_KW_A"}},
          NamedVariant{"withB", {"PASS_KW_B"}}, NamedVariant{"withAB", {"PASS_KW_A", "PASS_KW_B"}}})
    {
        pass.programs[kShaderVertex].m_SubPrograms.push_back(Variant(named));
        pass.programs[kShaderFragment].m_SubPrograms.push_back(Variant(named));
    }
    SerializedSubShader sub;
    sub.m_Passes.push_back(pass);
    form.m_SubShaders.push_back(sub);
    shader->AfterLoadOnLoaderThread();
    shader->EnsureBuilt();
    return shader;
}

ShaderKeywordSet KeywordSet(std::initializer_list<const char*> names)
{
    ShaderKeywordSet set;
    for (const char* name : names)
        set.Enable(ShaderKeyword::Create(name));
    return set;
}

class MaterialPasses : public testing::Test
{
protected:
    void SetUp() override
    {
        // Built as loading on the null device builds it: the variants keep their code, and the
        // recording device makes their programs when a pass first binds them.
        shader = MakeKeywordShader();
        SetGfxDevice(&device);
        ASSERT_NE(shader->GetRuntimeShader(), nullptr);
        ASSERT_EQ(shader->GetRuntimeShader()->GetSubShaderCount(), 1);
        ASSERT_EQ(shader->GetRuntimeShader()->GetSubShader(0).GetValidPassCount(), 1);
        material = Material::CreateMaterial(shader, 0);
        ASSERT_NE(material, nullptr);
    }
    void TearDown() override
    {
        DeleteObjectInternal(material);
        DeleteObjectInternal(shader);
        SetGfxDevice(nullptr);
    }
    std::string BoundVertexProgram() const
    {
        const GpuProgram* bound = device.bound[kShaderVertex];
        return bound != nullptr ? static_cast<const TextGpuProgram*>(bound)->text : std::string("(none)");
    }
    Pass* GetPass(int index) const { return shader->GetRuntimeShader()->GetSubShader(0).GetPass(index); }

    ShaderTestDevice device;
    Shader* shader = nullptr;
    Material* material = nullptr;
};

TEST_F(MaterialPasses, TheMaterialsKeywordsJoinThePassAndTheContextGetsItsOwnBack)
{
    struct Case
    {
        std::initializer_list<const char*> context;
        const char* materialKeywords;
        const char* drawn;
    };
    const Case cases[] = {
        {{"PASS_KW_A"}, "", "withA"},
        {{"PASS_KW_A"}, "PASS_KW_B", "withAB"},
        {{}, "PASS_KW_B PASS_KW_A", "withAB"},
        {{}, "PASS_KW_B", "withB"},
        // A keyword both enable stays enabled afterwards: it was the context's own.
        {{"PASS_KW_A", "PASS_KW_B"}, "PASS_KW_A", "withAB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("material keywords '") + c.materialKeywords + "'");
        material->SetShaderKeywords(c.materialKeywords);
        material->OnShaderChanged();
        ShaderPassContext context;
        context.keywords = KeywordSet(c.context);
        const ShaderKeywordSet before = context.keywords;

        EXPECT_NE(material->SetPass(0, context, 0), -1);
        EXPECT_EQ(BoundVertexProgram(), c.drawn);
        EXPECT_EQ(context.keywords, before);
    }
}

TEST_F(MaterialPasses, SetPassTakesUpAChangedRenderStateProperty)
{
    ShaderPassContext context;
    material->SetPass(0, context, 0);
    const DeviceRasterState* culledBack = device.raster;
    ASSERT_NE(culledBack, nullptr);

    material->SetFloat(ShaderPropertyName::GetID("_Cull"), 0.f);
    material->SetPass(0, context, 0);
    EXPECT_NE(device.raster, culledBack) << "the new culling value has a state object of its own";
    material->SetFloat(ShaderPropertyName::GetID("_Cull"), 2.f);
    material->SetPass(0, context, 0);
    EXPECT_EQ(device.raster, culledBack) << "the first value's state object is used again";
}

TEST_F(MaterialPasses, PassesThatDoNotExistDrawNothing)
{
    ShaderPassContext context;
    for (const auto& [pass, subShader] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}})
    {
        SCOPED_TRACE(testing::Message() << "pass " << pass << " of subshader " << subShader);
        EXPECT_EQ(material->SetPass(pass, context, subShader), -1);
        EXPECT_EQ(device.bound[kShaderVertex], nullptr);
    }
}

TEST_F(MaterialPasses, ASnapshotDrawsWithItsOwnKeywordsAndReportsItsSelection)
{
    material->SetShaderKeywords("PASS_KW_B");
    material->OnShaderChanged();
    SharedMaterialData* snapshot = material->GetSharedMaterialData();
    // The material moves on; the snapshot keeps what it had.
    material->SetShaderKeywords("");
    material->OnShaderChanged();

    ShaderPassContext context;
    context.keywords = KeywordSet({"PASS_KW_A"});
    const ShaderKeywordSet before = context.keywords;
    SubProgram* selected[kPassProgramSlotCount] = {};
    const int32_t mask =
        SetPassWithSharedMaterialData(*snapshot, context, shader, GetPass(0), 0, nullptr, selected);
    EXPECT_EQ(BoundVertexProgram(), "withAB");
    EXPECT_EQ(context.keywords, before);
    ASSERT_NE(selected[kShaderVertex], nullptr);
    EXPECT_EQ(mask, selected[kShaderVertex]->GetChannelMask());
    EXPECT_EQ(selected[kShaderFragment]->GetGpuProgram(), device.bound[kShaderFragment]);
    for (int slot : {int(kShaderHull), int(kShaderDomain), int(kShaderGeometry)})
        EXPECT_EQ(selected[slot], nullptr) << "slot " << slot;

    // A grab pass answers -1 and leaves every entry of a record that held a selection empty.
    SubProgram* grabSelected[kPassProgramSlotCount];
    std::copy(selected, selected + kPassProgramSlotCount, grabSelected);
    grabSelected[kShaderHull] = selected[kShaderVertex];
    Pass* grab = Pass::Create(kPassKindGrab);
    EXPECT_EQ(SetPassWithSharedMaterialData(*snapshot, context, shader, grab, 1, nullptr, grabSelected), -1);
    grab->Release();
    for (int slot = 0; slot < kPassProgramSlotCount; ++slot)
        EXPECT_EQ(grabSelected[slot], nullptr) << "slot " << slot;
    EXPECT_EQ(context.keywords, before);
    snapshot->Release();
}
bool HashesDirty(const Material& material)
{
    const SharedMaterialData* shared = material.GetSharedMaterialDataIfAny();
    return shared != nullptr && (shared->flags & SharedMaterialData::kHashesDirty) != 0;
}

TEST_F(MaterialPasses, AKeywordChangedAfterLoadingPicksTheVariantOfTheNextPass)
{
    ShaderPassContext context;
    ASSERT_NE(material->SetPass(0, context, 0), -1);
    ASSERT_EQ(BoundVertexProgram(), "plain");
    ASSERT_FALSE(HashesDirty(*material));

    struct Step
    {
        const char* what;
        void (*change)(Material&);
        const char* drawn;
        const char* text;
    };
    const Step steps[] = {
        {"enable A", [](Material& m) { m.EnableKeyword("PASS_KW_A"); }, "withA", "PASS_KW_A"},
        {"set A and B",
         [](Material& m) {
             m.SetShaderKeywords(KeywordSet({"PASS_KW_B", "PASS_KW_A"}));
         },
         "withAB", "PASS_KW_A PASS_KW_B"},
        {"disable A", [](Material& m) { m.DisableKeyword("PASS_KW_A"); }, "withB", "PASS_KW_B"},
        {"text form", [](Material& m) { m.SetShaderKeywords("  PASS_KW_A "); }, "withA", "PASS_KW_A"},
        {"empty set", [](Material& m) { m.SetShaderKeywords(ShaderKeywordSet()); }, "plain", ""},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change(*material);
        EXPECT_TRUE(HashesDirty(*material)) << "the keywords reach the state hashes";
        EXPECT_STREQ(material->GetShaderKeywords().c_str(), step.text);
        EXPECT_EQ(material->AcquireSharedMaterialDataIfReady(), nullptr) << "no stale snapshot is handed out";
        EXPECT_NE(material->SetPass(0, context, 0), -1);
        EXPECT_EQ(BoundVertexProgram(), step.drawn);
        EXPECT_FALSE(HashesDirty(*material)) << "the pass worked the hashes out again";
        EXPECT_EQ(context.keywords, ShaderKeywordSet());
    }
}

TEST_F(MaterialPasses, KeywordCallsThatChangeNothingLeaveTheHashesAlone)
{
    material->EnableKeyword("PASS_KW_B");
    ShaderPassContext context;
    material->SetPass(0, context, 0);
    ASSERT_FALSE(HashesDirty(*material));
    const int32_t registered = ShaderKeyword::GetCount();

    material->EnableKeyword("PASS_KW_B");
    material->SetShaderKeywords(KeywordSet({"PASS_KW_B"}));
    material->DisableKeyword("PASS_KW_NEVER_SEEN_BEFORE");
    EXPECT_FALSE(HashesDirty(*material));
    EXPECT_STREQ(material->GetShaderKeywords().c_str(), "PASS_KW_B");
    EXPECT_EQ(ShaderKeyword::GetCount(), registered + 1) << "disabling a new name registers it";
}

TEST_F(MaterialPasses, KeywordTextListsNamesInByteOrder)
{
    material->SetShaderKeywords("FOG_EXP");
    material->EnableKeyword("_EMISSION");
    EXPECT_STREQ(material->GetShaderKeywords().c_str(), "FOG_EXP _EMISSION");
    material->EnableKeyword("A_PASS_KW");
    EXPECT_STREQ(material->GetShaderKeywords().c_str(), "A_PASS_KW FOG_EXP _EMISSION");
    std::vector<std::string> names;
    material->GetShaderKeywords(names);
    EXPECT_EQ(names, (std::vector<std::string>{"A_PASS_KW", "FOG_EXP", "_EMISSION"}));
}

TEST_F(MaterialPasses, ASnapshotKeepsItsKeywordsWhenTheMaterialEnablesMore)
{
    material->EnableKeyword("PASS_KW_A");
    SharedMaterialData* snapshot = material->GetSharedMaterialData();
    material->EnableKeyword("PASS_KW_B");
    EXPECT_EQ(snapshot->keywords, KeywordSet({"PASS_KW_A"}));
    EXPECT_NE(material->GetSharedMaterialDataIfAny(), snapshot);

    ShaderPassContext context;
    SetPassWithSharedMaterialData(*snapshot, context, shader, GetPass(0), 0, nullptr, nullptr);
    EXPECT_EQ(BoundVertexProgram(), "withA");
    material->SetPass(0, context, 0);
    EXPECT_EQ(BoundVertexProgram(), "withAB");
    snapshot->Release();
}
} // namespace
