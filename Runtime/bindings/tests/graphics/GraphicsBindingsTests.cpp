#include <gtest/gtest.h>

#include "Runtime/player/PlayerSettings.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/BuiltinTextures.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/shaders/ComputeBuffer.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "Runtime/shaders/tests/MaterialTestShader.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace VemroEngine
{
// The engine assembly's exception, so that script-facing errors raise by name.
class VemroException : public System::Exception
{
    MORLAT_CLASS(VemroException, System::Exception, "VemroEngine.dll", "VemroEngine", "VemroException")
    VemroException() = default;
};
} // namespace VemroEngine

namespace GraphicsFixture
{
// Stands for the managed Texture: the native pointer first.
class Twin : public System::Object
{
    MORLAT_CLASS(Twin, System::Object, "GraphicsScripts.dll", "Fixture", "Twin")
    Twin() = default;
    void* nativePointer;
};

class TestRenderer : public Renderer
{
public:
    explicit TestRenderer(MemLabelIdentifier label) noexcept : Renderer(label, kRendererMeshType) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(TestRenderer, label)(label);
    }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI ms_Type;
};
TypeRTTI TestRenderer::ms_Type = TYPE_RTTI_UNREGISTERED;
} // namespace GraphicsFixture

void RegisterBindingTestRenderer() noexcept
{
    using GraphicsFixture::TestRenderer;
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Renderer::GetTypeStorage(), &TestRenderer::Factory, "BindingTestRenderer", "", 9302,
         int32_t(sizeof(TestRenderer)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<TestRenderer>(&TestRenderer::ms_Type),
        {}});
}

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
    VemroEngine::VemroException::StaticClass();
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

TEST_F(GraphicsBindings, TheActiveColorSpaceIsMinusOneWithoutPlayerSettings)
{
    ASSERT_EQ(GetPlayerSettingsPtr(), nullptr);
    EXPECT_EQ(Call<int32_t (*)()>("VemroEngine.QualitySettings::get_activeColorSpace")(), -1);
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

typedef void (*CreateTexture2D)(MorlatObject*, int32_t, int32_t, int32_t, bool, bool, intptr_t);

Texture2D* NativeTexture(MorlatObject* twin)
{
    return static_cast<Texture2D*>(ScriptingObjectGetCachedPtr(twin));
}

TEST(Texture2DBindings, CreateMakesAFilledTextureBoundToItsTwin)
{
    auto create = Call<CreateTexture2D>("VemroEngine.Texture2D::Internal_Create");
    struct Case
    {
        bool mipmap, linear;
        int32_t mipCount, colorSpace;
    };
    const Case cases[] = {{false, true, 1, 0}, {true, false, 5, 1}};
    for (const Case& c : cases)
    {
        MorlatObject* twin = morlat_object_new(GraphicsFixture::Twin::StaticClass());
        create(twin, 16, 8, kTexFormatRGBA32, c.mipmap, c.linear, 0);
        Texture2D* texture = NativeTexture(twin);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDataWidth(), 16);
        EXPECT_EQ(texture->GetDataHeight(), 8);
        EXPECT_EQ(texture->GetMipmapCount(), c.mipCount);
        EXPECT_EQ(texture->GetStoredColorSpace(), c.colorSpace);
        ASSERT_TRUE(texture->HasCPUData());
        const uint8_t* pixels = texture->GetRawImageData();
        EXPECT_EQ(pixels[0], 0xCD);
        EXPECT_EQ(pixels[16 * 8 * 4 - 1], 0xCD) << "untouched until written";
        EXPECT_EQ(GetLiveManagedTwin(texture), twin);
        DeleteObjectInternal(texture);
    }
}

TEST(Texture2DBindings, CreateWithInvalidParametersRaisesAndKeepsNoTexture)
{
    auto create = Call<CreateTexture2D>("VemroEngine.Texture2D::Internal_Create");
    struct Case
    {
        int32_t width, format;
        const char* logged;
    };
    const Case cases[] = {
        {16385, kTexFormatRGBA32, "Texture has out of range width / height"},
        {-1, kTexFormatRGBA32, "Texture has out of range width / height"},
        {16, 0, "TextureFormat is invalid!"},
        {16, 38, "TextureFormat is invalid!"},
    };
    for (const Case& c : cases)
    {
        dynamic_array<Object*> before(kMemTempAlloc);
        FindObjectsOfTypeInMap(Texture2D::GetTypeStatic(), before, false);
        MorlatObject* twin = morlat_object_new(GraphicsFixture::Twin::StaticClass());
        LogCapture log;
        EXPECT_EQ(Raised([&] { create(twin, c.width, 4, c.format, false, false, 0); }),
                  "VemroException: Failed to create texture because of invalid parameters.")
            << c.width << " " << c.format;
        EXPECT_NE(log.Take().find(c.logged), std::string::npos) << c.width << " " << c.format;
        EXPECT_EQ(NativeTexture(twin), nullptr);
        dynamic_array<Object*> after(kMemTempAlloc);
        FindObjectsOfTypeInMap(Texture2D::GetTypeStatic(), after, false);
        EXPECT_EQ(after.size(), before.size()) << "the refused texture is destroyed";
    }
}

TEST_F(GraphicsBindings, ApplyRefusesTexturesThatAreNotReadable)
{
    m_Texture->SetName("Scoreboard");
    auto apply = Call<void (*)(MorlatObject*, bool, bool)>("VemroEngine.Texture2D::Apply");
    EXPECT_EQ(Raised([&] { apply(m_Twin, false, true); }), "");
    EXPECT_FALSE(m_Texture->IsReadable()) << "made unreadable for good";
    EXPECT_EQ(Raised([&] { apply(m_Twin, false, false); }),
              "VemroException: Texture 'Scoreboard' is not readable, the texture memory can not be accessed "
              "from scripts. You can make the texture readable in the Texture Import Settings.");
}

TEST_F(GraphicsBindings, PixelCallsRefuseUnreadableTexturesAndShapeTheirResults)
{
    m_Texture->SetName("Scoreboard");
    typedef MorlatArray* (*GetPixels)(MorlatObject*, int32_t, int32_t, int32_t, int32_t, int32_t);
    auto getPixels = Call<GetPixels>("VemroEngine.Texture2D::GetPixels");
    auto encodeJpg = Call<MorlatArray* (*)(MorlatObject*, int32_t)>("VemroEngine.Texture2D::EncodeToJPG");
    auto setPixel = Call<void (*)(MorlatObject*, int32_t, int32_t, const ColorRGBAf*)>(
        "VemroEngine.Texture2D::INTERNAL_CALL_SetPixel");

    MorlatArray* none = getPixels(m_Twin, 0, 0, 65536, 65536, 0);
    EXPECT_EQ(none, nullptr) << "a block whose size overflows";

    // Qualities outside 0..100 are clamped: 150 encodes as 100, -5 as 0.
    const auto bytesOf = [&](int32_t quality)
    {
        MorlatArray* bytes = encodeJpg(m_Twin, quality);
        const auto* first = static_cast<const uint8_t*>(ScriptingArrayElementAddress(bytes, 1, 0));
        return std::vector<uint8_t>(first, first + ScriptingArraySize(bytes));
    };
    EXPECT_EQ(bytesOf(150), bytesOf(100));
    EXPECT_EQ(bytesOf(-5), bytesOf(0));
    EXPECT_NE(bytesOf(100), bytesOf(0));

    m_Texture->MarkNoLongerReadable();
    const ColorRGBAf red(1, 0, 0, 1);
    const std::string notReadable =
        "VemroException: Texture 'Scoreboard' is not readable, the texture memory can "
        "not be accessed from scripts. You can make the texture readable in the "
        "Texture Import Settings.";
    EXPECT_EQ(Raised([&] { setPixel(m_Twin, 0, 0, &red); }), notReadable);
    EXPECT_EQ(Raised([&] { getPixels(m_Twin, 0, 0, 1, 1, 0); }), notReadable);
    EXPECT_EQ(Raised([&] { encodeJpg(m_Twin, 50); }), notReadable);
}

// The 8 x 8 placeholder's red pixels, row by row from the bottom row up (bit n: column n).
constexpr uint8_t kPlaceholderRows[8] = {0x18, 0x18, 0x00, 0x18, 0x30, 0x66, 0x66, 0x3C};

TEST_F(GraphicsBindings, LoadImageOfUnreadableBytesShowsThePlaceholder)
{
    auto load = Call<bool (*)(MorlatObject*, MorlatArray*, bool)>("VemroEngine.Texture2D::LoadImage");
    const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    MorlatArray* bytes = ScriptingArrayNew(GetCommonScriptingClasses().byte, 1, sizeof(png));
    std::memcpy(ScriptingArrayElementAddress(bytes, 1, 0), png, sizeof(png));
    MorlatArray* const inputs[] = {bytes, ScriptingArrayNew(GetCommonScriptingClasses().byte, 1, 0), nullptr};
    for (MorlatArray* input : inputs)
    {
        ASSERT_TRUE(m_Texture->InitTexture(64, 16, kTexFormatRGBA32, 0, 1, -1));
        EXPECT_TRUE(load(m_Twin, input, false));
        ASSERT_EQ(m_Texture->GetDataWidth(), 8);
        ASSERT_EQ(m_Texture->GetDataHeight(), 8);
        ASSERT_EQ(m_Texture->GetTextureFormat(), kTexFormatRGB24);
        const uint8_t* pixels = m_Texture->GetRawImageData();
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool red = (kPlaceholderRows[y] >> x & 1) != 0;
                const uint8_t* pixel = pixels + (y * 8 + x) * 3;
                EXPECT_EQ(pixel[0], 255) << x << "," << y;
                EXPECT_EQ(pixel[1], red ? 0 : 255) << x << "," << y;
                EXPECT_EQ(pixel[2], red ? 0 : 255) << x << "," << y;
            }
        EXPECT_TRUE(m_Texture->IsReadable());
    }
    EXPECT_TRUE(load(m_Twin, bytes, true));
    EXPECT_FALSE(m_Texture->IsReadable()) << "marked non-readable";
    EXPECT_FALSE(m_Texture->CanReload()) << "and never brought back";
}

TEST(Texture2DBindings, TheWhiteTextureIsOneHiddenOpaqueWhiteTexture)
{
    Texture2D* white = GetBuiltinWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_STREQ(white->GetName(), "VemroWhite");
    EXPECT_EQ(white->GetHideFlags(), 125);
    EXPECT_EQ(white->GetDataWidth(), 4);
    EXPECT_EQ(white->GetDataHeight(), 4);
    ASSERT_EQ(white->GetTextureFormat(), kTexFormatRGBA32);
    const uint8_t* pixels = white->GetRawImageData();
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 4 * 4 * 4; ++i)
        EXPECT_EQ(pixels[i], 255) << i;
    MorlatObject* twin = CreateManagedWrapperForClass(GraphicsFixture::Twin::StaticClass(), white);
    auto get = Call<MorlatObject* (*)()>("VemroEngine.Texture2D::get_whiteTexture");
    EXPECT_EQ(get(), twin);
    EXPECT_EQ(GetBuiltinWhiteTexture(), white) << "made once";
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

int32_t PropID(const char* name)
{
    return ShaderPropertyName::GetID(name);
}

template <class F>
F MaterialCall(const char* name)
{
    return Call<F>((std::string("VemroEngine.Material::") + name).c_str());
}

// A material built from a shader that declares a colour, a float, a texture and a vector, with a
// twin for it and for one texture.
class MaterialBindings : public GraphicsBindings
{
protected:
    void SetUp() override
    {
        GraphicsBindings::SetUp();
        m_Shader = material_test::MakePropShader("Test/Bindings", {{"_Color", 0, {1.f, 0.f, 0.f, 1.f}},
                                                                   {"_Glossiness", 2, {0.5f}},
                                                                   {"_MainTex", 4, {}},
                                                                   {"_Offsets", 1, {1.f, 2.f, 3.f, 4.f}}});
        m_Material = static_cast<Material*>(
            Object::Produce(Material::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        m_Material->SetShader(m_Shader);
        m_MaterialTwin = CreateManagedWrapperForClass(GraphicsFixture::Twin::StaticClass(), m_Material);
    }
    void TearDown() override
    {
        if (m_Material != nullptr)
            DeleteObjectInternal(m_Material);
        DeleteObjectInternal(m_Shader);
        GraphicsBindings::TearDown();
    }
    const VemroPropertySheet& Saved() const { return m_Material->GetSavedProperties(); }

    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    MorlatObject* m_MaterialTwin = nullptr;
};

TEST_F(MaterialBindings, ValueSettersWriteTheSheetAndTheSavedValuesAndGettersReadThemBack)
{
    const int32_t glossiness = PropID("_Glossiness");
    MaterialCall<void (*)(MorlatObject*, int32_t, float)>("SetFloatImpl")(m_MaterialTwin, glossiness, 0.75f);
    EXPECT_FLOAT_EQ(m_Material->GetFloat(glossiness), 0.75f);
    EXPECT_FLOAT_EQ(Saved().m_Floats.at(glossiness), 0.75f);
    MaterialCall<void (*)(MorlatObject*, int32_t, int32_t)>("SetIntImpl")(m_MaterialTwin, glossiness, 3);
    EXPECT_FLOAT_EQ(
        MaterialCall<float (*)(MorlatObject*, int32_t)>("GetFloatImpl")(m_MaterialTwin, glossiness), 3.0f);
    EXPECT_FLOAT_EQ(Saved().m_Floats.at(glossiness), 3.0f);

    const int32_t color = PropID("_Color");
    const ColorRGBAf green(0.f, 1.f, 0.f, 0.5f);
    MaterialCall<void (*)(MorlatObject*, int32_t, const ColorRGBAf*)>("INTERNAL_CALL_SetColorImpl")(
        m_MaterialTwin, color, &green);
    ColorRGBAf read(9.f, 9.f, 9.f, 9.f);
    MaterialCall<void (*)(MorlatObject*, int32_t, ColorRGBAf*)>("INTERNAL_CALL_GetColorImpl")(m_MaterialTwin,
                                                                                              color, &read);
    EXPECT_EQ(read, green);
    EXPECT_EQ(Saved().m_Colors.at(color), green);

    const int32_t offsets = PropID("_Offsets");
    const Vector4f vector(5.f, 6.f, 7.f, 8.f);
    MaterialCall<void (*)(MorlatObject*, int32_t, const Vector4f*)>("INTERNAL_CALL_SetVectorImpl")(
        m_MaterialTwin, offsets, &vector);
    EXPECT_EQ(m_Material->GetVector(offsets), vector);
    EXPECT_EQ(Saved().m_Colors.at(offsets), ColorRGBAf(5.f, 6.f, 7.f, 8.f));

    // A matrix is not saved; the sheet gains the property.
    const int32_t matrix = PropID("_PitchMatrix");
    auto hasProperty = MaterialCall<bool (*)(MorlatObject*, int32_t)>("HasProperty");
    EXPECT_FALSE(hasProperty(m_MaterialTwin, matrix));
    const Matrix4x4f identity = Matrix4x4f::identity;
    MaterialCall<void (*)(MorlatObject*, int32_t, const Matrix4x4f*)>("INTERNAL_CALL_SetMatrixImpl")(
        m_MaterialTwin, matrix, &identity);
    EXPECT_TRUE(hasProperty(m_MaterialTwin, matrix));
    EXPECT_TRUE(hasProperty(m_MaterialTwin, color));
}

TEST_F(MaterialBindings, TexturesAndTheirScaleAndOffsetCrossByName)
{
    const int32_t mainTex = PropID("_MainTex");
    auto setTexture = MaterialCall<void (*)(MorlatObject*, int32_t, MorlatObject*)>("SetTextureImpl");
    auto getTexture = MaterialCall<MorlatObject* (*)(MorlatObject*, int32_t)>("GetTextureImpl");
    setTexture(m_MaterialTwin, mainTex, m_Twin);
    EXPECT_EQ(Saved().m_TexEnvs.at(mainTex).m_Texture.GetInstanceID(), m_Texture->GetInstanceID());
    EXPECT_EQ(getTexture(m_MaterialTwin, mainTex), m_Twin);
    setTexture(m_MaterialTwin, mainTex, nullptr);
    EXPECT_EQ(Saved().m_TexEnvs.at(mainTex).m_Texture.GetInstanceID(), 0);
    EXPECT_EQ(getTexture(m_MaterialTwin, mainTex), nullptr);

    // Each setter keeps the other half of the scale-and-offset vector.
    const Vector2f scale(2.f, 3.f);
    const Vector2f offset(0.5f, 0.25f);
    MaterialCall<void (*)(MorlatObject*, int32_t, const Vector2f*)>("INTERNAL_CALL_SetTextureScaleImpl")(
        m_MaterialTwin, mainTex, &scale);
    MaterialCall<void (*)(MorlatObject*, int32_t, const Vector2f*)>("INTERNAL_CALL_SetTextureOffsetImpl")(
        m_MaterialTwin, mainTex, &offset);
    auto scaleAndOffset = MaterialCall<void (*)(MorlatObject*, int32_t, Vector4f*)>(
        "INTERNAL_CALL_GetTextureScaleAndOffsetImpl");
    Vector4f read;
    scaleAndOffset(m_MaterialTwin, mainTex, &read);
    EXPECT_EQ(read, Vector4f(2.f, 3.f, 0.5f, 0.25f));
    EXPECT_EQ(Saved().m_TexEnvs.at(mainTex).m_Scale, scale);
    scaleAndOffset(m_MaterialTwin, PropID("_NeverSet"), &read);
    EXPECT_EQ(read, Vector4f(1.f, 1.f, 0.f, 0.f));
}

TEST_F(MaterialBindings, ADeadMaterialTwinRaisesNullReference)
{
    DeleteObjectInternal(m_Material);
    m_Material = nullptr;
    EXPECT_EQ(Raised(
                  [&] {
                      MaterialCall<float (*)(MorlatObject*, int32_t)>("GetFloatImpl")(m_MaterialTwin,
                                                                                      PropID("_Color"));
                  })
                  .rfind("NullReferenceException", 0),
              0u);
    EXPECT_EQ(Raised(
                  [&]
                  {
                      MaterialCall<void (*)(MorlatObject*, int32_t, MorlatObject*)>("SetTextureImpl")(
                          m_MaterialTwin, PropID("_MainTex"), m_Twin);
                  })
                  .rfind("NullReferenceException", 0),
              0u);
}

// A managed buffer sets its device buffer's handle; null and released buffers set 0.
TEST_F(MaterialBindings, BuffersSetTheirDeviceHandle)
{
    vemro_test::RecordingGfxDevice device;
    SetGfxDevice(&device);
    const int32_t name = PropID("_PitchBuffer");
    auto setBuffer = MaterialCall<void (*)(MorlatObject*, int32_t, MorlatObject*)>("SetBufferImpl");
    auto handle = [&]
    {
        const ShaderPropertySheet& sheet = *m_Material->GetSharedMaterialDataIfAny()->properties;
        const int index = sheet.FindPropertyIndex(name, kShaderPropBuffer);
        int32_t value = -1;
        if (index >= 0)
            std::memcpy(&value, sheet.GetValueAt(index), sizeof(value));
        return value;
    };
    MorlatObject* buffer = morlat_object_new(GraphicsFixture::Twin::StaticClass());
    Call<void (*)(MorlatObject*, int32_t, int32_t, int32_t)>("VemroEngine.ComputeBuffer::InitBuffer")(
        buffer, 8, 4, 0);
    const ComputeBuffer* native = static_cast<const ComputeBuffer*>(ScriptingObjectGetCachedPtr(buffer));
    ASSERT_NE(native, nullptr);
    ASSERT_NE(native->GetBufferHandle().m_ID, 0);
    setBuffer(m_MaterialTwin, name, buffer);
    EXPECT_EQ(handle(), native->GetBufferHandle().m_ID);
    setBuffer(m_MaterialTwin, name, nullptr);
    EXPECT_EQ(handle(), 0);

    Call<void (*)(MorlatObject*)>("VemroEngine.ComputeBuffer::DestroyBuffer")(buffer);
    ScriptingObjectSetCachedPtr(buffer, nullptr); // what the managed side does next
    EXPECT_EQ(Raised(
                  [&]
                  {
                      Call<void (*)(MorlatObject*, MorlatArray*, int32_t)>(
                          "VemroEngine.ComputeBuffer::InternalSetData")(buffer, nullptr, 4);
                  }),
              "NullReferenceException: GetRef");
    Call<void (*)(MorlatObject*)>("VemroEngine.ComputeBuffer::DestroyBuffer")(buffer); // again: nothing
    SetGfxDevice(nullptr);
}

TEST_F(MaterialBindings, CreateWithShaderNamesTheMaterialAfterItsShader)
{
    auto create = MaterialCall<void (*)(MorlatObject*, MorlatObject*)>("Internal_CreateWithShader");
    MorlatObject* shaderTwin = CreateManagedWrapperForClass(GraphicsFixture::Twin::StaticClass(), m_Shader);
    MorlatObject* twin = morlat_object_new(GraphicsFixture::Twin::StaticClass());
    create(twin, shaderTwin);
    Material* made = static_cast<Material*>(ScriptingObjectGetCachedPtr(twin));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetShader(), m_Shader);
    EXPECT_STREQ(made->GetName(), m_Shader->GetName());
    EXPECT_EQ(made->GetHideFlags(), 0);
    EXPECT_TRUE(made->HasProperty(PropID("_Glossiness"))) << "its properties are built";
    DeleteObjectInternal(made);

    // A missing shader raises before anything is made.
    MorlatObject* another = morlat_object_new(GraphicsFixture::Twin::StaticClass());
    EXPECT_EQ(Raised([&] { create(another, nullptr); }).rfind("NullReferenceException", 0), 0u);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(another), nullptr);
}

template <class F>
F RendererCall(const char* name)
{
    return Call<F>((std::string("VemroEngine.Renderer::") + name).c_str());
}

// A renderer on an active game object with two material slots: a live material and an empty one.
class RendererBindings : public MaterialBindings
{
protected:
    void SetUp() override
    {
        MaterialBindings::SetUp();
        m_Owner = static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        m_Owner->Reset();
        m_Owner->SetName("Scoreboard");
        AddComponentByType(*m_Owner, Transform::GetTypeStatic());
        m_Renderer = static_cast<Renderer*>(
            AddComponentByType(*m_Owner, GraphicsFixture::TestRenderer::GetTypeStatic()));
        m_Owner->Activate();
        m_Renderer->UpdateSceneMembership();
        m_Renderer->SetMaterialCount(2);
        m_Renderer->SetMaterial(m_Material->GetInstanceID(), 0);
        m_RendererTwin = CreateManagedWrapperForClass(GraphicsFixture::Twin::StaticClass(), m_Renderer);
    }
    void TearDown() override
    {
        DestroyGameObjectHierarchy(*m_Owner);
        MaterialBindings::TearDown();
    }
    MorlatArray* NewArray(size_t count)
    {
        return ScriptingArrayNew(GraphicsFixture::Twin::StaticClass(), sizeof(MorlatObject*), count);
    }

    GameObject* m_Owner = nullptr;
    Renderer* m_Renderer = nullptr;
    MorlatObject* m_RendererTwin = nullptr;
};

TEST_F(RendererBindings, SwitchesAndSortingCrossByName)
{
    auto getBool = [](const char* name) { return RendererCall<bool (*)(MorlatObject*)>(name); };
    auto getInt = [](const char* name) { return RendererCall<int32_t (*)(MorlatObject*)>(name); };
    auto setInt = [](const char* name) { return RendererCall<void (*)(MorlatObject*, int32_t)>(name); };

    EXPECT_TRUE(getBool("get_enabled")(m_RendererTwin));
    EXPECT_TRUE(getBool("get_receiveShadows")(m_RendererTwin));
    RendererCall<void (*)(MorlatObject*, bool)>("set_enabled")(m_RendererTwin, false);
    EXPECT_FALSE(m_Renderer->GetEnabled());
    EXPECT_FALSE(m_Renderer->IsInScene()) << "disabling leaves the renderer scene";
    RendererCall<void (*)(MorlatObject*, bool)>("set_enabled")(m_RendererTwin, true);
    EXPECT_TRUE(m_Renderer->IsInScene());
    EXPECT_FALSE(getBool("get_isVisible")(m_RendererTwin));
    m_Renderer->RendererBecameVisible();
    EXPECT_TRUE(getBool("get_isVisible")(m_RendererTwin));

    struct Case
    {
        const char* set;
        const char* get;
        int32_t value;
        int32_t read;
    };
    const Case cases[] = {
        {"set_shadowCastingMode", "get_shadowCastingMode", 2, 2},
        {"set_shadowCastingMode", "get_shadowCastingMode", 0, 0},
        {"set_sortingOrder", "get_sortingOrder", -3, -3},
        {"set_sortingOrder", "get_sortingOrder", 70000, 70000 - 65536}, // kept as 16 bits
        {"set_sortingLayerID", "get_sortingLayerID", 0, 0},
    };
    for (const Case& c : cases)
    {
        setInt(c.set)(m_RendererTwin, c.value);
        EXPECT_EQ(getInt(c.get)(m_RendererTwin), c.read) << c.set << " " << c.value;
    }
    EXPECT_EQ(m_Renderer->GetShadowCastingMode(), 0);
    EXPECT_EQ(m_Renderer->GetSortingOrder(), 70000 - 65536);

    LogCapture log;
    setInt("set_sortingLayerID")(m_RendererTwin, 424242);
    EXPECT_NE(log.Take().find("Invalid layer id."), std::string::npos);
    RendererCall<void (*)(MorlatObject*, MorlatString*)>("set_sortingLayerName")(
        m_RendererTwin, morlat_string_new_wrapper("No Such Layer"));
    EXPECT_EQ(getInt("get_sortingLayerID")(m_RendererTwin), 0) << "an unknown name is the default layer";
    MorlatString* name =
        RendererCall<MorlatString* (*)(MorlatObject*)>("get_sortingLayerName")(m_RendererTwin);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(ScriptingStringToCoreString(name).c_str()),
              m_Renderer->GetSortingLayerName().c_str());
}

TEST_F(RendererBindings, ReceiveShadowsChangesOnlyItsOwnFlag)
{
    auto set = RendererCall<void (*)(MorlatObject*, bool)>("set_receiveShadows");
    auto get = RendererCall<bool (*)(MorlatObject*)>("get_receiveShadows");
    m_Renderer->SetShadowCastingMode(3);
    const uint32_t others = m_Renderer->GetRendererFlags() & ~uint32_t(kRendererFlagReceiveShadows);
    for (bool receive : {false, true, false})
    {
        set(m_RendererTwin, receive);
        EXPECT_EQ(get(m_RendererTwin), receive);
        EXPECT_EQ(m_Renderer->GetRendererFlags() & ~uint32_t(kRendererFlagReceiveShadows), others);
    }
}

TEST_F(RendererBindings, BoundsComeFromTheGameObjectsFirstRenderer)
{
    auto bounds = RendererCall<void (*)(MorlatObject*, AABB*)>("INTERNAL_get_bounds");
    auto* second =
        static_cast<Renderer*>(AddComponentByType(*m_Owner, GraphicsFixture::TestRenderer::GetTypeStatic()));
    MorlatObject* secondTwin = CreateManagedWrapperForClass(GraphicsFixture::Twin::StaticClass(), second);
    second->SetTransformInfo(Matrix4x4f::identity, AABB(Vector3f(9.f, 9.f, 9.f), Vector3f(1.f, 1.f, 1.f)), 0);
    struct Case
    {
        AABB local, expected;
    };
    const Case cases[] = {
        {AABB(Vector3f(1.f, 2.f, 3.f), Vector3f(0.5f, 0.f, 0.f)),
         AABB(Vector3f(1.f, 2.f, 3.f), Vector3f(0.5f, 0.f, 0.f))},
        // Empty bounds read as all zeros, whatever their centre.
        {AABB(Vector3f(1.f, 2.f, 3.f), Vector3f(0.f, 0.f, 0.f)),
         AABB(Vector3f(0.f, 0.f, 0.f), Vector3f(0.f, 0.f, 0.f))},
    };
    for (const Case& c : cases)
    {
        m_Renderer->SetTransformInfo(Matrix4x4f::identity, c.local, 0);
        for (MorlatObject* twin : {m_RendererTwin, secondTwin})
        {
            AABB read(Vector3f(-7.f, -7.f, -7.f), Vector3f(-7.f, -7.f, -7.f));
            bounds(twin, &read);
            EXPECT_EQ(read.m_Center, c.expected.m_Center);
            EXPECT_EQ(read.m_Extent, c.expected.m_Extent);
        }
    }
}

TEST_F(RendererBindings, SharedMaterialsReadAndWriteTheSlots)
{
    auto sharedMaterial = RendererCall<MorlatObject* (*)(MorlatObject*)>("get_sharedMaterial");
    EXPECT_EQ(sharedMaterial(m_RendererTwin), m_MaterialTwin);

    // Each setter sizes the list to the array and takes null elements as empty slots.
    const char* const setters[] = {"set_sharedMaterials", "set_materials"};
    for (const char* setter : setters)
    {
        auto set = RendererCall<void (*)(MorlatObject*, MorlatArray*)>(setter);
        MorlatArray* three = NewArray(3);
        ScriptingArraySetElementPointer(three, 2, m_MaterialTwin);
        set(m_RendererTwin, three);
        ASSERT_EQ(m_Renderer->GetMaterialCount(), 3) << setter;
        EXPECT_EQ(m_Renderer->GetMaterial(0), 0) << setter;
        EXPECT_EQ(m_Renderer->GetMaterial(2), m_Material->GetInstanceID()) << setter;
        EXPECT_EQ(sharedMaterial(m_RendererTwin), nullptr) << setter;

        EXPECT_EQ(Raised([&] { set(m_RendererTwin, nullptr); }),
                  "NullReferenceException: material array is null")
            << setter;
        EXPECT_EQ(m_Renderer->GetMaterialCount(), 3) << "nothing changed";
        set(m_RendererTwin, NewArray(0));
        EXPECT_EQ(sharedMaterial(m_RendererTwin), nullptr) << "no slots";
    }
}

TEST_F(RendererBindings, ADestroyedSharedMaterialReadsAsNull)
{
    DeleteObjectInternal(m_Material);
    m_Material = nullptr;
    EXPECT_EQ(RendererCall<MorlatObject* (*)(MorlatObject*)>("get_sharedMaterial")(m_RendererTwin), nullptr);
}

TEST_F(MaterialBindings, ScriptBlitsRefuseAMissingMaterialAndNameAnInvalidPass)
{
    typedef void (*BlitMaterial)(MorlatObject*, MorlatObject*, MorlatObject*, int32_t, bool);
    typedef void (*BlitMultiTap)(MorlatObject*, MorlatObject*, MorlatObject*, MorlatArray*);
    auto blit = Call<BlitMaterial>("VemroEngine.Graphics::Internal_BlitMaterial");
    auto multiTap = Call<BlitMultiTap>("VemroEngine.Graphics::Internal_BlitMultiTap");
    EXPECT_EQ(Raised([&] { blit(nullptr, nullptr, nullptr, -1, true); }).rfind("NullReferenceException", 0),
              0u);
    EXPECT_EQ(
        Raised([&] { multiTap(nullptr, nullptr, nullptr, nullptr); }).rfind("NullReferenceException", 0), 0u);
    m_Material->SetName("Scoreboard");
    LogCapture log;
    blit(nullptr, nullptr, m_MaterialTwin, 7, true);
    EXPECT_NE(
        log.Take().find("Invalid pass number (7) for Graphics.Blit (Material \"Scoreboard\" with 2 passes)"),
        std::string::npos);
}

} // namespace

namespace
{
typedef void (*CreateTexture3D)(MorlatObject*, int32_t, int32_t, int32_t, int32_t, bool);

TEST(Texture3DBindings, CreateFillsAVolumeOrRaisesAndKeepsNone)
{
    auto create = Call<CreateTexture3D>("VemroEngine.Texture3D::Internal_Create");
    MorlatObject* twin = morlat_object_new(GraphicsFixture::Twin::StaticClass());
    create(twin, 8, 8, 8, kTexFormatRGBA32, true);
    Texture3D* texture = static_cast<Texture3D*>(ScriptingObjectGetCachedPtr(twin));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetMipmapCount(), 4);
    EXPECT_EQ(texture->GetData()[0], 0xCD);
    EXPECT_EQ(GetLiveManagedTwin(texture), twin);
    DeleteObjectInternal(texture);

    dynamic_array<Object*> before(kMemTempAlloc);
    FindObjectsOfTypeInMap(Texture3D::GetTypeStatic(), before, false);
    MorlatObject* refused = morlat_object_new(GraphicsFixture::Twin::StaticClass());
    LogCapture log;
    EXPECT_EQ(Raised([&] { create(refused, 4096, 1, 1, kTexFormatAlpha8, false); }),
              "VemroException: Failed to create texture because of invalid parameters.");
    EXPECT_NE(log.Take().find("max allowed 2048"), std::string::npos);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(refused), nullptr);
    dynamic_array<Object*> after(kMemTempAlloc);
    FindObjectsOfTypeInMap(Texture3D::GetTypeStatic(), after, false);
    EXPECT_EQ(after.size(), before.size()) << "the refused volume is destroyed";
}

TEST(Texture3DBindings, PixelsAreWrittenUntilApplyMakesTheVolumeUnreadable)
{
    auto create = Call<CreateTexture3D>("VemroEngine.Texture3D::Internal_Create");
    auto setPixels = Call<void (*)(MorlatObject*, MorlatArray*, int32_t)>("VemroEngine.Texture3D::SetPixels");
    auto apply = Call<void (*)(MorlatObject*, bool, bool)>("VemroEngine.Texture3D::Apply");
    MorlatObject* twin = morlat_object_new(GraphicsFixture::Twin::StaticClass());
    create(twin, 2, 2, 2, kTexFormatAlpha8, false);
    Texture3D* texture = static_cast<Texture3D*>(ScriptingObjectGetCachedPtr(twin));
    ASSERT_NE(texture, nullptr);
    texture->SetName("Fog");
    MorlatArray* colors = ScriptingArrayNew(GetCommonScriptingClasses().byte, sizeof(ColorRGBAf), 8);
    for (uint32_t i = 0; i < 8; ++i)
        *static_cast<ColorRGBAf*>(ScriptingArrayElementAddress(colors, sizeof(ColorRGBAf), i)) =
            ColorRGBAf(0, 0, 0, 1.0f);
    EXPECT_EQ(Raised([&] { setPixels(twin, colors, 0); }), "");
    EXPECT_EQ(texture->GetData()[7], 255);
    EXPECT_EQ(Raised([&] { apply(twin, false, true); }), "");
    EXPECT_FALSE(texture->IsReadable());
    const std::string notReadable =
        "VemroException: Texture 'Fog' is not readable, the texture memory can not be "
        "accessed from scripts. You can make the texture readable in the Texture "
        "Import Settings.";
    EXPECT_EQ(Raised([&] { setPixels(twin, colors, 0); }), notReadable);
    EXPECT_EQ(Raised([&] { apply(twin, false, false); }), notReadable);
    DeleteObjectInternal(texture);
}
} // namespace

namespace
{
class IndirectRecordingDevice : public vemro_test::RecordingGfxDevice
{
public:
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer,
                                  uint32_t argsOffset) noexcept override
    {
        Record("DrawNullGeometryIndirect", {topology, buffer.m_ID, argsOffset});
    }
};

// A live buffer draws with its device handle; a null or released one logs and draws nothing.
TEST_F(MaterialBindings, ProceduralIndirectDrawsTakeTheBuffersDeviceHandle)
{
    IndirectRecordingDevice device;
    SetGfxDevice(&device);
    GraphicsCaps& caps = *GetGraphicsCaps();
    const bool hadInstancing = caps.hasInstancing, hadIndirect = caps.gles.hasDrawIndirect;
    caps.hasInstancing = true;
    caps.gles.hasDrawIndirect = true;
    auto draw =
        Call<void (*)(int32_t, MorlatObject*, int32_t)>("VemroEngine.Graphics::DrawProceduralIndirect");
    LogCapture log;

    draw(kPrimitiveTriangles, nullptr, 0);
    EXPECT_NE(log.Take().find("Graphics.DrawProceduralIndirect with null buffer"), std::string::npos);

    MorlatObject* buffer = morlat_object_new(GraphicsFixture::Twin::StaticClass());
    Call<void (*)(MorlatObject*, int32_t, int32_t, int32_t)>("VemroEngine.ComputeBuffer::InitBuffer")(
        buffer, 4, 4, 0);
    const ComputeBuffer* native = static_cast<const ComputeBuffer*>(ScriptingObjectGetCachedPtr(buffer));
    ASSERT_NE(native, nullptr);
    draw(kPrimitiveTriangles, buffer, 4);
    const auto calls = device.CallsNamed("DrawNullGeometryIndirect");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->args, (std::vector<int64_t>{kPrimitiveTriangles, native->GetBufferHandle().m_ID, 4}));
    EXPECT_EQ(log.Take(), "");

    Call<void (*)(MorlatObject*)>("VemroEngine.ComputeBuffer::DestroyBuffer")(buffer);
    ScriptingObjectSetCachedPtr(buffer, nullptr);
    draw(kPrimitiveTriangles, buffer, 4);
    EXPECT_NE(log.Take().find("Graphics.DrawProceduralIndirect with null buffer"), std::string::npos);
    EXPECT_EQ(device.CallsNamed("DrawNullGeometryIndirect").size(), 1u);

    caps.hasInstancing = hadInstancing;
    caps.gles.hasDrawIndirect = hadIndirect;
    SetGfxDevice(nullptr);
}
} // namespace
