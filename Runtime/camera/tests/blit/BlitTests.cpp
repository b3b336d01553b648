// Full-screen blits on the recording device: every pass or one pass of a material, the invalid
// pass refused by name, the device's matrices and wireframe flag put back, and multi-tap blits
// moving each texture unit by its tap with a flipped source turned upside down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/Blit.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/tests/ShaderTestDevice.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"
#include "tools/shaderbuild/ShaderBuilder.h"

namespace
{
void RegisterBlitTestClasses()
{
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterRenderTextureClass();
    RegisterTexture2DClass();
}

class BlitEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterBlitTestClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
    void TearDown() override
    {
        ObjectModelRuntimeCleanup();
        ExecuteRuntimeCleanups();
    }
};
const testing::Environment* const gBlitEnvironment = testing::AddGlobalTestEnvironment(new BlitEnvironment);

// GPU programs from their text, and the immediate-mode calls as entries of their own.
class ImmediateRecordingDevice : public shader_test::ShaderTestDevice
{
public:
    void ImmediateBegin(GfxPrimitiveType topology, uint32_t channels) noexcept override
    {
        Record("ImmediateBegin", {int64_t(topology), wireframe ? 1 : 0});
        ShaderTestDevice::ImmediateBegin(topology, channels);
    }
    void ImmediateTexCoord(int unit, float x, float y, float z) noexcept override
    {
        texCoords.push_back({float(unit), x, y});
        ShaderTestDevice::ImmediateTexCoord(unit, x, y, z);
    }
    void ImmediateVertex(float x, float y, float z) noexcept override
    {
        vertices.push_back({x, y, z});
        ShaderTestDevice::ImmediateVertex(x, y, z);
    }
    void SetWireframe(bool enable) noexcept override { wireframe = enable; }
    bool GetWireframe() const noexcept override { return wireframe; }
    bool wireframe = false;
    std::vector<std::vector<float>> texCoords;
    std::vector<std::vector<float>> vertices;
};

// A shader with passCount passes drawing a plain colour, as the shader builder writes it.
Shader* MakeShader(const char* name, int passCount, bool withMainTex)
{
    ShaderDescription description;
    description.name = name;
    if (withMainTex)
    {
        SerializedProperty property;
        property.m_Name = "_MainTex";
        property.m_Description = "Texture";
        property.m_Type = 4; // a texture
        property.m_DefTexture.m_DefaultName = "white";
        property.m_DefTexture.m_TexDim = 2;
        description.properties.push_back(property);
    }
    for (int k = 0; k < passCount; ++k)
    {
        ShaderDescriptionPass pass;
        ShaderDescriptionVariant variant;
        variant.glslES2 =
            "#ifdef VERTEX\nattribute vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n"
            "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
        variant.glslES3 = variant.glslES2;
        variant.channelMask = 1;
        pass.variants.push_back(variant);
        description.passes.push_back(pass);
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!WriteBuiltShaderObject(description, bytes))
        return nullptr;
    Shader* shader =
        static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread));
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(*shader).TransferVirtual(reader);
    shader->AfterLoadOnLoaderThread();
    shader->AfterLoad(kAfterLoadDefault);
    shader->EnsureBuilt();
    return shader;
}

class BlitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder runs the OpenGL ES program types the shader builder writes.
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.gles.programTypeCount = 0;
        for (int32_t type = 2; type <= 8 && caps.gles.programTypeCount < kGraphicsCapsMaxProgramTypes; ++type)
            caps.gles.programTypes[caps.gles.programTypeCount++] = type;
        // Render textures keep OpenGL's bottom-up rows, so a texel height can turn negative.
        m_HadOpenGLClipSpace = caps.usesOpenGLClipSpace;
        caps.usesOpenGLClipSpace = true;
        SetGfxDevice(&m_Device);
        CreateRenderTextureRegistry();
        m_Log.Take();
    }
    void TearDown() override
    {
        DestroyRenderTextureRegistry();
        SetGfxDevice(nullptr);
        GetGraphicsCaps()->usesOpenGLClipSpace = m_HadOpenGLClipSpace;
    }
    int Quads() const
    {
        int quads = 0;
        for (const vemro_test::RecordedCall* call : m_Device.CallsNamed("ImmediateBegin"))
            quads += call->args[0] == kPrimitiveQuads ? 1 : 0;
        return quads;
    }

    ImmediateRecordingDevice m_Device;
    LogCapture m_Log;
    bool m_HadOpenGLClipSpace = false;
};

TEST_F(BlitTest, PassMinusOneDrawsEveryPassAndAnInvalidPassIsRefusedByName)
{
    Shader* shader = MakeShader("Test/ThreePasses", 3, true);
    ASSERT_NE(shader, nullptr);
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetName("Inverter");
    struct Case
    {
        int pass;
        int quads;
        const char* logged;
    } cases[] = {
        {-1, 3, ""},
        {0, 1, ""},
        {2, 1, ""},
        {3, 0, "Invalid pass number (3) for Graphics.Blit (Material \"Inverter\" with 3 passes)"},
        {-2, 0, "Invalid pass number (-2) for Graphics.Blit (Material \"Inverter\" with 3 passes)"},
    };
    ShaderPassContext context;
    context.properties = ShaderPropertySheet::Create(kMemTempAlloc);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass);
        m_Device.ClearCalls();
        BlitWithMaterial(context, nullptr, nullptr, 0, *material, c.pass, kBlitSetRenderTarget, -1,
                         Vector2f(1, 1), Vector2f(0, 0));
        EXPECT_EQ(Quads(), c.quads);
        const std::string logged = m_Log.Take();
        if (*c.logged == '\0')
            EXPECT_EQ(logged, "");
        else
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    }
    context.properties->Release();
    DestroyObjectHighLevel(material, true);
    DestroyObjectHighLevel(shader, true);
}

TEST_F(BlitTest, BlitPutsBackTheMatricesAndWireframeAndBindsTheSourceAsMainTex)
{
    Shader* shader = MakeShader("Test/OnePass", 1, true);
    ASSERT_NE(shader, nullptr);
    Material* material = Material::CreateMaterial(shader, 0);
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetScale(Vector3f(2, 2, 2));
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    m_Device.SetViewMatrix(view);
    m_Device.SetWorldMatrix(world);
    m_Device.SetProjectionMatrix(projection);
    m_Device.SetWireframe(true);

    ShaderPassContext context;
    context.properties = ShaderPropertySheet::Create(kMemTempAlloc);
    m_Device.ClearCalls();
    BlitWithMaterial(context, nullptr, nullptr, 0, *material, -1, 0, -1, Vector2f(2, 3),
                     Vector2f(0.5f, 0.25f));
    EXPECT_EQ(Quads(), 1);
    EXPECT_EQ(m_Device.CallsNamed("ImmediateBegin").at(0)->args[1], 0)
        << "the quad is drawn without wireframe";
    const auto sheets = m_Device.CallsNamed("SetShaderPropertiesCopied");
    ASSERT_FALSE(sheets.empty());
    Vector4f st;
    ASSERT_TRUE(sheets.back()->sheet->GetTextureScaleOffset(ShaderPropertyName::GetID("_MainTex"), st))
        << "a material with _MainTex gets the source bound";
    EXPECT_EQ(st, Vector4f(2, 3, 0.5f, 0.25f));
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(m_Device.GetWorldMatrix()[i], world[i]);
        EXPECT_EQ(m_Device.GetViewMatrix()[i], view[i]);
        EXPECT_EQ(m_Device.GetProjectionMatrix()[i], projection[i]);
    }
    EXPECT_TRUE(m_Device.GetWireframe());
    context.properties->Release();
    DestroyObjectHighLevel(material, true);
    DestroyObjectHighLevel(shader, true);
}

TEST_F(BlitTest, MultiTapMovesTheFirstFourUnitsByTheirTapsAndFlipsUpsideDownSources)
{
    Shader* shader = MakeShader("Test/Blur", 1, true);
    ASSERT_NE(shader, nullptr);
    Material* material = Material::CreateMaterial(shader, 0);
    RenderTexture* source = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    source->Reset();
    source->SetWidth(64);
    source->SetHeight(32);
    source->AfterLoad(4);
    const Vector2f taps[5] = {{1, 2}, {-1, -2}, {3, 0}, {0, 4}, {9, 9}};
    ShaderPassContext context;
    context.properties = ShaderPropertySheet::Create(kMemTempAlloc);
    for (const bool flipped : {false, true})
    {
        SCOPED_TRACE(flipped);
        source->SetTexelSizeYSign(!flipped);
        m_Device.texCoords.clear();
        m_Device.vertices.clear();
        BlitMultiTap(context, source, nullptr, 0, *material, 5, taps, -1);
        ASSERT_EQ(m_Device.vertices.size(), 4u);
        ASSERT_EQ(m_Device.texCoords.size(), 16u) << "a fifth tap has no unit to go to";
        const float f = flipped ? 1.0f : 0.0f;
        const float cornerU[4] = {0, 0, 1, 1};
        const float cornerV[4] = {f, 1 - f, 1 - f, f};
        for (int c = 0; c < 4; ++c)
            for (int unit = 0; unit < 4; ++unit)
            {
                const std::vector<float>& t = m_Device.texCoords[c * 4 + unit];
                EXPECT_EQ(t[0], float(unit));
                EXPECT_FLOAT_EQ(t[1], taps[unit].x / 64.0f + cornerU[c]);
                EXPECT_FLOAT_EQ(t[2], (flipped ? -taps[unit].y : taps[unit].y) / 32.0f + cornerV[c]);
            }
        EXPECT_EQ(material->GetVector(ShaderPropertyName::GetID("_BlurOffsets")),
                  Vector4f(1, 2, 0, flipped ? 1.0f : 0.0f));
        EXPECT_EQ(material->GetTexture(ShaderPropertyName::GetID("_MainTex")), nullptr)
            << "the material lets go of the source afterwards";
    }
    context.properties->Release();
    DestroyObjectHighLevel(source, true);
    DestroyObjectHighLevel(material, true);
    DestroyObjectHighLevel(shader, true);
}

TEST_F(BlitTest, MissingCopyShadersAreReportedAndGiveNoMaterial)
{
    struct Case
    {
        bool array;
        const char* message;
    } cases[] = {
        {false, "Unable to use Blit. Shader is not yet initialized!"},
        {true, "Unable to use Blit from Texture Array. Shader is not yet initialized!"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetBlitCopyMaterial(c.array), nullptr);
        EXPECT_NE(m_Log.Take().find(c.message), std::string::npos);
    }
}
} // namespace
