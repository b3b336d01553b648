// The built-in textures are made once, hold their generated contents and become the device's
// built-in texture properties and the per-dimension defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/BuiltinTextures.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
// The set is made once per process: one fixture makes it on a device that has 16-bit textures and
// cube textures but no volume or array textures (the OpenGL ES draw tests make it on Mesa's caps).
class BuiltinTextures : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Device = new vemro_test::RecordingGfxDevice();
        SetGfxDevice(s_Device);
        s_Caps = new ScopedCaps();
        (*s_Caps)->textureFormatSupport[kTexFormatR16] = true;
        s_EarlyWhite = GetBuiltinWhiteTexture();
        InitializeBuiltinTextures();
    }
    static void TearDownTestSuite()
    {
        delete s_Caps;
        SetGfxDevice(nullptr);
        delete s_Device;
    }

    static const Texture2D& Property(int index)
    {
        const TexEnvValue& record = s_Device->GetBuiltinParamValues().GetTexEnv(index);
        const Texture* texture = Texture::FindTextureByID(record.textureID);
        EXPECT_NE(texture, nullptr) << "property " << index;
        return *static_cast<const Texture2D*>(texture);
    }
    static uint8_t Byte(const Texture2D& texture, int32_t x, int32_t y, int32_t channel = 0)
    {
        const int32_t bpp = GetBytesFromTextureFormat(texture.GetTextureFormat());
        return texture
            .GetRawImageData()[(size_t(y) * size_t(texture.GetDataWidth()) + size_t(x)) * bpp + channel];
    }

    static vemro_test::RecordingGfxDevice* s_Device;
    static ScopedCaps* s_Caps;
    static Texture2D* s_EarlyWhite; // asked for before the set was made
};
Texture2D* BuiltinTextures::s_EarlyWhite = nullptr;
vemro_test::RecordingGfxDevice* BuiltinTextures::s_Device = nullptr;
ScopedCaps* BuiltinTextures::s_Caps = nullptr;

TEST_F(BuiltinTextures, LookupTablesHoldTheirCurves)
{
    const Texture2D* halo = GetHaloTexture();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->GetTextureFormat(), kTexFormatAlpha8);
    for (int32_t c : {31, 32})
        EXPECT_EQ(Byte(*halo, c, c), 255) << "centre";
    for (int32_t c : {0, 63})
        EXPECT_EQ(Byte(*halo, c, c), 0) << "corner";
    EXPECT_EQ(halo->GetSettings().m_WrapMode, 1);

    const Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    ASSERT_EQ(attenuation->GetTextureFormat(), kTexFormatR16) << "the device holds 16-bit textures";
    uint16_t first, last;
    std::memcpy(&first, attenuation->GetRawImageData(), 2);
    std::memcpy(&last, attenuation->GetRawImageData() + 1023 * 2, 2);
    EXPECT_EQ(first, 65535);
    EXPECT_EQ(last, 0);

    // The first number of the never-reseeded generator follows from the seed alone.
    const Texture2D& rotation = Property(18);
    const uint32_t w = 0x714ACB3Fu ^ (0x714ACB3Fu >> 19);
    const float angle = float(w & 0x7FFFFF) * (1.0f / 8388608.0f) * 2.0f * 3.14159265358979323846f;
    EXPECT_NEAR(Byte(rotation, 0, 0, 0), 127.5 + 127.5 * std::cos(angle), 1.0);
    EXPECT_NEAR(Byte(rotation, 0, 0, 1), 127.5 - 127.5 * std::sin(angle), 1.0);

    // Sixteen 4 x 4 layers above each other: the first empty, the last full, the middle one nine.
    const Texture2D& dither = Property(17);
    ASSERT_EQ(dither.GetDataHeight(), 64);
    const auto setPixels = [&](int layer)
    {
        int count = 0;
        for (int j = 0; j < 16; ++j)
            count += Byte(dither, j % 4, layer * 4 + j / 4) == 255 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(setPixels(0), 0);
    EXPECT_EQ(setPixels(8), 9);
    EXPECT_EQ(setPixels(15), 16);
    EXPECT_EQ(dither.GetSettings().m_FilterMode, 0);

    const Texture2D& ramp = Property(5);
    EXPECT_EQ(Byte(ramp, 200, 1, 3), 200);
    const Texture2D& specular = Property(19);
    EXPECT_EQ(specular.GetDataWidth(), 256);
    EXPECT_EQ(specular.GetTextureFormat(), kTexFormatR16);
    uint16_t dark;
    std::memcpy(&dark, specular.GetRawImageData(), 2);
    EXPECT_EQ(dark, 0) << "n = 0 gives black";
}

TEST_F(BuiltinTextures, PropertiesAndDefaultsPointAtTheSet)
{
    struct Case
    {
        int property;
        const char* name; // nullptr: no texture of that kind exists
        int32_t dimension;
    };
    const Case cases[] = {
        {0, "VemroWhite", 2},     {1, "VemroBlack", 2},         {2, "VemroRed", 2},
        {4, "VemroGrey", 2},      {6, "VemroGrayscaleRamp", 2}, {7, "VemroNormalMap", 2},
        {8, "VemroBlackCube", 4}, {9, "VemroBlack", 2},         {12, "VemroWhite", 2},
        {16, nullptr, 0},         {17, "VemroDitherMask2D", 2}, {20, "VemroBlackCube", 4},
    };
    for (const Case& c : cases)
    {
        const TexEnvValue& record = s_Device->GetBuiltinParamValues().GetTexEnv(c.property);
        if (c.name == nullptr)
        {
            EXPECT_EQ(record.textureID.m_ID, 0u) << c.property;
            EXPECT_EQ(record.dimension, 0) << c.property;
            continue;
        }
        EXPECT_STREQ(Property(c.property).GetName(), c.name) << c.property;
        EXPECT_EQ(record.dimension, c.dimension) << c.property;
    }
    EXPECT_EQ(GetBuiltinWhiteTexture(), s_EarlyWhite) << "the white texture made on demand is kept";
    EXPECT_EQ(Property(0).GetTextureID(), s_EarlyWhite->GetTextureID());
    EXPECT_EQ(Property(1).GetTextureID(), GetBlackTextureID());
    EXPECT_EQ(Property(2).GetMipmapCount(), 3) << "the red texture has its mips";

    const TextureID default2D = GetDefaultTextureID(2);
    const Texture* texture = Texture::FindTextureByID(default2D);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "VemroDefault2D");
    EXPECT_EQ(GetDefaultTextureID(1), default2D) << "any dimension answers the 2D default";
    EXPECT_EQ(GetDefaultTextureID(3).m_ID, 0u) << "no volume textures";
    EXPECT_EQ(GetDefaultTexEnv(2).textureID, default2D);
    EXPECT_EQ(GetDefaultTexEnv(2).dimension, 2);
    EXPECT_EQ(GetDefaultTexEnv(1).textureID.m_ID, 0u) << "the record of dimension 1 keeps texture 0";
    for (int32_t dimension : {3, 5, 6})
    {
        EXPECT_EQ(GetDefaultTextureID(dimension).m_ID, 0u)
            << "the device has no such textures: " << dimension;
        EXPECT_EQ(GetDefaultTexEnv(dimension).textureID.m_ID, 0u) << dimension;
    }
}

TEST_F(BuiltinTextures, CubeDefaultsAreOneTexelOnEveryFaceClampedAndHidden)
{
    struct Case
    {
        const Texture* texture;
        const char* name;
        uint8_t value;
    };
    const Case cases[] = {
        {GetBlackCubeTexture(), "VemroBlackCube", 0},
        {Texture::FindTextureByID(GetDefaultTextureID(4)), "VemroDefaultCube", 128},
    };
    EXPECT_EQ(GetBlackCubeTextureID(), s_Device->GetBuiltinParamValues().GetTexEnv(20).textureID);
    for (const Case& c : cases)
    {
        ASSERT_NE(c.texture, nullptr) << c.name;
        const Texture2D& cube = *static_cast<const Texture2D*>(c.texture);
        EXPECT_STREQ(cube.GetName(), c.name);
        EXPECT_EQ(cube.GetDimension(), 4) << c.name;
        EXPECT_EQ(cube.GetHideFlags(), 61) << c.name;
        EXPECT_EQ(cube.GetSettings().m_WrapMode, 1) << c.name;
        EXPECT_EQ(cube.GetStoredColorSpace(), 1) << c.name;
        ASSERT_EQ(cube.GetImageCount(), 6) << c.name;
        ASSERT_EQ(cube.GetDataWidth(), 1) << c.name;
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(cube.GetRawImageData()[i], c.value) << c.name << " byte " << i;
    }
    EXPECT_EQ(GetDefaultTexEnv(4).textureID, GetDefaultTextureID(4));
    EXPECT_EQ(GetDefaultTexEnv(4).dimension, 4);
}

TEST_F(BuiltinTextures, ASecondInitialisationChangesNothing)
{
    const Texture2D* halo = GetHaloTexture();
    BuiltinShaderParamValues& values = s_Device->GetBuiltinParamValues();
    const TexEnvValue saved = values.GetTexEnv(0);
    TexEnvValue changed = saved;
    changed.textureID = TextureID();
    values.SetTexEnv(0, changed);
    InitializeBuiltinTextures();
    EXPECT_EQ(GetHaloTexture(), halo);
    EXPECT_EQ(values.GetTexEnv(0).textureID.m_ID, 0u);
    values.SetTexEnv(0, saved);
}
} // namespace
