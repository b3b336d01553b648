#include <gtest/gtest.h>

#include <functional>

#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPropertyName.h"

namespace
{
TEST(MaterialState, SetShaderForgetsQueueAndRenderTypeButKeepsOtherTags)
{
    Material material(kMemMaterial);
    material.SetCustomRenderQueue(3000);
    material.SetTagOverride(GetShaderTagID("RenderType"), GetShaderTagID("Transparent"));
    material.SetTagOverride(GetShaderTagID("MaterialStateKept"), GetShaderTagID("Yes"));
    material.SetShaderKeywords("FOG_EXP  MATERIAL_STATE_KW");

    material.SetShader(nullptr);
    EXPECT_EQ(material.GetCustomRenderQueue(), -1);
    EXPECT_EQ(material.GetTagOverride(GetShaderTagID("RenderType")), 0);
    EXPECT_EQ(material.GetTagOverride(GetShaderTagID("MaterialStateKept")), GetShaderTagID("Yes"));
    ASSERT_NE(material.GetSharedMaterialDataIfAny(), nullptr);
    const ShaderKeywordSet& keywords = material.GetSharedMaterialDataIfAny()->keywords;
    EXPECT_TRUE(keywords.IsEnabled(ShaderKeyword::Create("FOG_EXP")));
    EXPECT_TRUE(keywords.IsEnabled(ShaderKeyword::Create("MATERIAL_STATE_KW")));
}

TEST(MaterialState, SetTagOverrideKeepsKeysSortedAndRemovesOnZero)
{
    Material material(kMemMaterial);
    const ShaderTagID keys[] = {GetShaderTagID("MaterialStateC"), GetShaderTagID("MaterialStateA"),
                                GetShaderTagID("MaterialStateB")};
    for (ShaderTagID key : keys)
        material.SetTagOverride(key, GetShaderTagID("V"));
    material.SetTagOverride(keys[1], GetShaderTagID("W"));
    material.SetTagOverride(keys[2], 0);
    const MaterialTagOverrides& tags = material.GetSharedMaterialDataIfAny()->tagOverrides;
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_LT(tags[0].first, tags[1].first);
    EXPECT_EQ(material.GetTagOverride(keys[1]), GetShaderTagID("W"));
    EXPECT_EQ(material.GetTagOverride(keys[2]), 0);
}

void FillCrcMaterial(Material& material)
{
    material.SetShaderInstanceID(12);
    VemroPropertySheet& saved = material.GetSavedPropertiesForEdit();
    saved.m_TexEnvs[ShaderPropertyName::GetID("_MainTex")].m_Texture = PPtr<Texture>(8);
    saved.m_Floats[ShaderPropertyName::GetID("_Cutoff")] = 0.5f;
    saved.m_Colors[ShaderPropertyName::GetID("_Color")] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
}

TEST(MaterialState, CrcIsEqualForEqualMaterialsAndFollowsEveryInput)
{
    Material a(kMemMaterial);
    Material b(kMemMaterial);
    FillCrcMaterial(a);
    FillCrcMaterial(b);
    ASSERT_EQ(a.ComputeCRC(), b.ComputeCRC());

    const int32_t mainTex = ShaderPropertyName::GetID("_MainTex");
    struct Case
    {
        const char* what;
        std::function<void(Material&)> change;
    };
    const Case cases[] = {
        {"texture offset",
         [&](Material& m) { m.GetSavedPropertiesForEdit().m_TexEnvs[mainTex].m_Offset.x = 0.5f; }},
        {"texture scale",
         [&](Material& m) { m.GetSavedPropertiesForEdit().m_TexEnvs[mainTex].m_Scale.y = 2.0f; }},
        {"texture",
         [&](Material& m) { m.GetSavedPropertiesForEdit().m_TexEnvs[mainTex].m_Texture = PPtr<Texture>(9); }},
        {"float", [](Material& m)
         { m.GetSavedPropertiesForEdit().m_Floats[ShaderPropertyName::GetID("_Cutoff")] = 0.25f; }},
        {"colour", [](Material& m)
         { m.GetSavedPropertiesForEdit().m_Colors[ShaderPropertyName::GetID("_Color")].a = 0.5f; }},
        {"shader", [](Material& m) { m.SetShaderInstanceID(13); }},
        {"keywords",
         [](Material& m)
         {
             m.SetShaderKeywords("FOG_LINEAR");
             m.OnShaderChanged();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Material changed(kMemMaterial);
        FillCrcMaterial(changed);
        c.change(changed);
        EXPECT_NE(changed.ComputeCRC(), a.ComputeCRC());
    }
}
} // namespace
