#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/shaders/ShaderPropertyName.h"

namespace GraphicsFixture
{
// Stands for the managed Texture: the native pointer first.
class Twin : public System::Object
{
    MORLAT_CLASS(Twin, System::Object, "GraphicsScripts.dll", "Fixture", "Twin")
    Twin() = default;
    void* nativePointer;
};
} // namespace GraphicsFixture

namespace
{
template <class F>
F Call(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

std::string Raised(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        System::Exception* exception = thrown.Exception().Get();
        return std::string(morlat_class_get_name(morlat_object_get_class(exception))) + ": " +
               ScriptingStringToCoreString(exception->get_Message().Get()).c_str();
    }
    return "";
}

typedef void (*SetInt)(MorlatObject*, int32_t);
typedef int32_t (*GetInt)(MorlatObject*);
typedef void (*GetVector2)(MorlatObject*, Vector2f*);

class GraphicsBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Texture = static_cast<Texture2D*>(
            Object::Produce(Texture2D::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
        ASSERT_TRUE(m_Texture->InitTexture(64, 16, kTexFormatRGBA32, 0, 1, -1));
        m_Twin = CreateManagedWrapperForClass(GraphicsFixture::Twin::StaticClass(), m_Texture);
    }
    void TearDown() override
    {
        if (m_Texture != nullptr)
            DeleteObjectInternal(m_Texture);
    }

    Texture2D* m_Texture = nullptr;
    MorlatObject* m_Twin = nullptr;
};

TEST_F(GraphicsBindings, TextureSettersReachTheNativeSettings)
{
    struct Case
    {
        const char* name;
        int32_t value;
        int32_t GLTextureSettings::*field;
    };
    const Case cases[] = {
        {"VemroEngine.Texture::set_filterMode", 2, &GLTextureSettings::m_FilterMode},
        {"VemroEngine.Texture::set_filterMode", 0, &GLTextureSettings::m_FilterMode},
        {"VemroEngine.Texture::set_wrapMode", 1, &GLTextureSettings::m_WrapMode},
        {"VemroEngine.Texture::set_anisoLevel", 9, &GLTextureSettings::m_Aniso},
    };
    for (const Case& c : cases)
    {
        Call<SetInt>(c.name)(m_Twin, c.value);
        EXPECT_EQ(m_Texture->GetSettings().*c.field, c.value) << c.name;
    }
    EXPECT_EQ(Call<GetInt>("VemroEngine.Texture::get_wrapMode")(m_Twin), 1);
    m_Texture->SetWrapMode(0);
    EXPECT_EQ(Call<GetInt>("VemroEngine.Texture::get_wrapMode")(m_Twin), 0) << "read back from the texture";
}

TEST_F(GraphicsBindings, TextureSizesAndTexelSizeComeFromTheTexture)
{
    EXPECT_EQ(Call<GetInt>("VemroEngine.Texture::Internal_GetWidth")(m_Twin), 64);
    EXPECT_EQ(Call<GetInt>("VemroEngine.Texture::Internal_GetHeight")(m_Twin), 16);
    Vector2f texel(0.0f, 0.0f);
    Call<GetVector2>("VemroEngine.Texture::INTERNAL_get_texelSize")(m_Twin, &texel);
    float x = 0.0f, y = 0.0f;
    m_Texture->GetTexelSize(x, y);
    EXPECT_FLOAT_EQ(texel.x, x);
    EXPECT_FLOAT_EQ(texel.y, y);
    EXPECT_FLOAT_EQ(texel.x, 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(texel.y, 1.0f / 16.0f);
}

TEST_F(GraphicsBindings, ADeadTextureTwinRaisesNullReference)
{
    DeleteObjectInternal(m_Texture);
    m_Texture = nullptr;
    const char* const calls[] = {"VemroEngine.Texture::get_wrapMode",
                                 "VemroEngine.Texture::Internal_GetWidth",
                                 "VemroEngine.Texture::Internal_GetHeight"};
    for (const char* name : calls)
        EXPECT_EQ(Raised([&] { Call<GetInt>(name)(m_Twin); }).rfind("NullReferenceException", 0), 0u) << name;
    EXPECT_EQ(Raised([&] { Call<SetInt>("VemroEngine.Texture::set_wrapMode")(m_Twin, 1); })
                  .rfind("NullReferenceException", 0),
              0u);
    Vector2f texel;
    EXPECT_EQ(Raised([&] { Call<GetVector2>("VemroEngine.Texture::INTERNAL_get_texelSize")(m_Twin, &texel); })
                  .rfind("NullReferenceException", 0),
              0u);
}

TEST(ShaderBindings, PropertyToIDByNameSharesTheMaterialsTable)
{
    auto propertyToID = Call<int32_t (*)(MorlatString*)>("VemroEngine.Shader::PropertyToID");
    const int32_t id = propertyToID(morlat_string_new_wrapper("_SeamColor"));
    EXPECT_NE(id, -1);
    EXPECT_EQ(ShaderPropertyName::GetID("_SeamColor"), id);
    EXPECT_EQ(propertyToID(morlat_string_new_wrapper("_SeamColor")), id);
    EXPECT_EQ(propertyToID(nullptr), -1);
}
} // namespace
