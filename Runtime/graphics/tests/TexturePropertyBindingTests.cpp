// Textures bound into property sheets by object: the record and the "_TexelSize", "_HDR" and "_ST"
// companions follow the texture's own sizes, usage mode and dimension.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
Vector4f Companion(const ShaderPropertySheet& sheet, const std::string& name)
{
    const int index = sheet.FindPropertyIndex(ShaderPropertyName::GetID(name.c_str()), kShaderPropVector);
    EXPECT_GE(index, 0) << name;
    Vector4f value(-1.f, -1.f, -1.f, -1.f);
    if (index >= 0)
        std::memcpy(&value, sheet.GetValueAt(index), sizeof(value));
    return value;
}

ShaderTextureBinding Binding(const ShaderPropertySheet& sheet, const char* name)
{
    return sheet.GetTextureBindingAt(
        sheet.FindPropertyIndex(ShaderPropertyName::GetID(name), kShaderPropTexture));
}

// Textures get real IDs from a device installed for the test.
class TexturePropertyBinding : public testing::Test
{
protected:
    TexturePropertyBinding() { SetGfxDevice(&device); }
    ~TexturePropertyBinding() override { SetGfxDevice(nullptr); }
    vemro_test::RecordingGfxDevice device;
    ScopedCaps caps;
};

TEST_F(TexturePropertyBinding, TheRecordAndCompanionsFollowTheTexture)
{
    caps->npotTextureSupport = 0; // 100 x 60 is held padded to 128 x 64, beside an unscaled copy
    TestTexture texture(100, 60, kTexFormatRGBA32);
    texture->Apply(false, false);
    ASSERT_TRUE(texture->HasUnscaledTexture());
    ASSERT_NE(texture->GetUnscaledTextureID(), texture->GetTextureID());
    ASSERT_NE(texture->GetTextureID(), TextureID());
    struct Case
    {
        int32_t usage;
        bool unscaled;
        Vector4f texelSize, decode;
    };
    const Case cases[] = {
        // With an unscaled copy the texel size is that of the data in both forms.
        {0, false, Vector4f(1.f / 100.f, 1.f / 60.f, 128.f, 64.f), Vector4f(1.f, 1.f, 0.f, 0.f)},
        {0, true, Vector4f(1.f / 100.f, 1.f / 60.f, 100.f, 60.f), Vector4f(1.f, 1.f, 0.f, 0.f)},
        {2, false, Vector4f(1.f / 100.f, 1.f / 60.f, 128.f, 64.f), Vector4f(5.f, 1.f, 0.f, 1.f)},
        {4, false, Vector4f(1.f / 100.f, 1.f / 60.f, 128.f, 64.f), Vector4f(2.f, 1.f, -1.f, 0.f)},
    };
    for (const Case& c : cases)
    {
        texture->SetLightmapFormat(c.usage);
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
        sheet->SetTexture(ShaderPropertyName::GetID("_MainTex"), texture.get(), c.unscaled);
        const ShaderTextureBinding record = Binding(*sheet, "_MainTex");
        EXPECT_EQ(record.textureID, c.unscaled ? texture->GetUnscaledTextureID() : texture->GetTextureID());
        EXPECT_EQ(record.dimension, 2);
        EXPECT_EQ(record.vrUsage, 0);
        EXPECT_EQ(Companion(*sheet, "_MainTex_TexelSize"), c.texelSize) << c.usage << " " << c.unscaled;
        EXPECT_EQ(Companion(*sheet, "_MainTex_HDR"), c.decode) << c.usage;

        // A null texture clears what the texture set.
        sheet->SetTexture(ShaderPropertyName::GetID("_MainTex"), nullptr);
        EXPECT_EQ(Binding(*sheet, "_MainTex").textureID, TextureID());
        EXPECT_EQ(Binding(*sheet, "_MainTex").dimension, 0);
        EXPECT_EQ(Companion(*sheet, "_MainTex_TexelSize"), Vector4f(1.f, 1.f, 1.f, 1.f));
        EXPECT_EQ(Companion(*sheet, "_MainTex_HDR"), Vector4f(1.f, 1.f, 0.f, 0.f));
        sheet->Release();
    }
}

TEST_F(TexturePropertyBinding, ScaleAndOffsetAreWrittenAfterTheTextureAndSnapAsPairs)
{
    TestTexture texture(4, 4, kTexFormatRGBA32);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    const int32_t name = ShaderPropertyName::GetID("_DetailTex");
    sheet->SetTextureWithScaleOffset(name, texture.get(), Vector2f(2.f, 3.f), Vector2f(0.5f, 0.25f));
    EXPECT_EQ(Binding(*sheet, "_DetailTex").textureID, texture->GetTextureID());
    EXPECT_EQ(Companion(*sheet, "_DetailTex_ST"), Vector4f(2.f, 3.f, 0.5f, 0.25f));
    sheet->SetTextureWithScaleOffset(name, texture.get(), Vector2f(1.f + 1e-7f, 1.f - 1e-7f),
                                     Vector2f(1e-7f, 0.f));
    EXPECT_EQ(Companion(*sheet, "_DetailTex_ST"), Vector4f(1.f, 1.f, 0.f, 0.f));
    sheet->SetTextureWithScaleOffset(name, nullptr, Vector2f(4.f, 4.f), Vector2f(0.f, 0.f));
    EXPECT_EQ(Binding(*sheet, "_DetailTex").textureID, TextureID());
    EXPECT_EQ(Companion(*sheet, "_DetailTex_ST"), Vector4f(4.f, 4.f, 0.f, 0.f))
        << "written without a texture";
    sheet->Release();
}

TEST_F(TexturePropertyBinding, ATextureOfAnotherDimensionIsReportedAndBoundAllTheSame)
{
    TestTexture texture(4, 4, kTexFormatRGBA32);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    const int32_t name = ShaderPropertyName::GetID("_VolumeTex");
    sheet->AddTextureProperty(name, 3);
    LogCapture log;
    sheet->SetTexture(name, texture.get());
    EXPECT_NE(log.Take().find(
                  "Error assigning 2D texture to 3D texture property '_VolumeTex': Dimensions must match"),
              std::string::npos);
    EXPECT_EQ(Binding(*sheet, "_VolumeTex").textureID, texture->GetTextureID());
    sheet->Release();
}
TEST_F(TexturePropertyBinding, ADestroyedTextureLeavesNoGlobalPropertyBoundToItsID)
{
    ShaderPassContext::CreateDefault();
    ShaderPropertySheet& globals = *GetDefaultPassContext()->properties;
    TestTexture kept(4, 4, kTexFormatRGBA32);
    auto destroyed = std::make_unique<TestTexture>(4, 4, kTexFormatRGBA32);
    globals.SetTexture(ShaderPropertyName::GetID("_GlobalKept"), kept.get());
    globals.SetTexture(ShaderPropertyName::GetID("_GlobalGone"), destroyed->get());
    globals.SetTexture(ShaderPropertyName::GetID("_GlobalGoneToo"), destroyed->get());
    ASSERT_NE(Binding(globals, "_GlobalGone").textureID, TextureID());
    destroyed.reset();
    EXPECT_EQ(Binding(globals, "_GlobalGone").textureID, TextureID());
    EXPECT_EQ(Binding(globals, "_GlobalGoneToo").textureID, TextureID());
    EXPECT_EQ(Binding(globals, "_GlobalKept").textureID, kept->GetTextureID());
    ShaderPassContext::DestroyDefault();
}
} // namespace
