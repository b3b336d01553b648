#include <gtest/gtest.h>

#include "ScriptApi/Material.h"
#include "ScriptApi/tests/devices/DeviceStandIns.h"

namespace
{
using DeviceStandIns::Take;
using DeviceStandIns::Text;
using VemroEngine::Material;
using VemroEngine::Vector2;

TEST(MaterialTextureTransform, ScaleIsTheFirstPairAndOffsetTheSecondOfOneStoredVector)
{
    morlat::Ref<Material> material = morlat::New<Material>();
    material->SetTextureScale(Text("_DetailTex"), Vector2(2.f, 3.f));
    material->SetTextureOffset(Text("_DetailTex"), Vector2(0.5f, 0.25f));
    EXPECT_TRUE(material->GetTextureScale(Text("_DetailTex")).Equals(Vector2(2.f, 3.f)));
    EXPECT_TRUE(material->GetTextureOffset(Text("_DetailTex")).Equals(Vector2(0.5f, 0.25f)));
    // The main-texture shortcuts address the same store under the main texture's name.
    material->set_mainTextureScale(Vector2(4.f, 5.f));
    material->set_mainTextureOffset(Vector2(0.125f, 0.f));
    EXPECT_TRUE(material->GetTextureScale(Text("_MainTex")).Equals(Vector2(4.f, 5.f)));
    EXPECT_TRUE(material->GetTextureOffset(Text("_MainTex")).Equals(Vector2(0.125f, 0.f)));
    EXPECT_TRUE(material->GetTextureScale(Text("_DetailTex")).Equals(Vector2(2.f, 3.f)));
}

TEST(MaterialNames, NamedFormsLookTheNameUpOnEveryCallAndActAsTheIdentifierForm)
{
    morlat::Ref<Material> material = morlat::New<Material>();
    Take();
    material->SetFloat(Text("_Glossiness"), 0.75f);
    material->SetFloat(Text("_Glossiness"), 0.5f);
    EXPECT_EQ(Take(), "PropertyToID(_Glossiness) PropertyToID(_Glossiness)");
    const int32_t id = VemroEngine::Shader::PropertyToID(Text("_Glossiness"));
    EXPECT_EQ(material->GetFloat(id), 0.5f);
    material->SetFloat(id, 0.25f);
    EXPECT_EQ(material->GetFloat(Text("_Glossiness")), 0.25f);

    Take();
    material->set_color(VemroEngine::Color{0.5f, 0.f, 0.f, 1.f});
    const int32_t colorID = VemroEngine::Shader::PropertyToID(Text("_Color"));
    EXPECT_EQ(Take(),
              "PropertyToID(_Color) SetColorImpl(" + std::to_string(colorID) + ",0.5) PropertyToID(_Color)");
}

} // namespace
