// Full-screen blits on the recording device: every pass or one pass of a material, the invalid
// pass refused by name, the device's matrices and wireframe flag put back, and multi-tap blits
// moving each texture unit by its tap with a flipped source turned upside down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/Blit.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/CubemapFilters.h"
#include "Runtime/camera/ImageFilters.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/tests/ShaderTestDevice.h"
#include "TestSupport/BuiltShader.h"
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
    RegisterCubemapClass();
    RegisterScriptMapperClass();
    RegisterCameraClass();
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
        InitScreenManager();
        SetScreenSize(64, 32);
    }
    void TearDown() override
    {
        ReleaseScreenManager();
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
    // The active target reads back as opaque red whose green is the row number, bottom row first.
    bool ReadbackImage(const ImageView& image, int, int, int width, int height, int destX,
                       int destY) noexcept override
    {
        readBacks.push_back({destX, destY, width, height});
        for (int row = 0; row < height; ++row)
            image.GetSubImage(destX, destY + row, width, 1)
                .ClearImage(ColorRGBA32(255, uint8_t(row), 0, 255), 3);
        return true;
    }
    bool IsValidState() noexcept override { return valid; }
    bool wireframe = false;
    bool valid = true;
    std::vector<std::vector<int>> readBacks;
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
    return vemro_test::LoadBuiltShader(description);
}

class BlitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder runs the OpenGL ES program types the shader builder writes.
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.maxRenderTextureSize = 4096;
        for (int format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
            caps.renderTextureFormatSupport[format] = true;
        for (uint32_t& counts : caps.renderTextureSampleCounts)
            counts = 0x2 | 0x4 | 0x10; // 1, 2 and 4 samples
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

// A device that renders into a share of its eye textures.
class ViewportScaleVRDevice final : public IVRDevice
{
public:
    bool RequestPause(int) noexcept override { return false; }
    void SetPaused(bool) noexcept override {}
    void BeginFrame() noexcept override {}
    void EarlyUpdate() noexcept override {}
    void FixedUpdate() noexcept override {}
    bool Submit() noexcept override { return false; }
    bool IsStereo() noexcept override { return true; }
    bool TakesOverFirstLoad() noexcept override { return false; }
    void StartFirstLoad() noexcept override {}
    bool UsesDefaultFrameRate() noexcept override { return true; }
    float GetRefreshRate() noexcept override { return 60.0f; }
    bool IsActive() noexcept override { return true; }
    void OnGfxDeviceEvent(int, intptr_t) noexcept override {}
    float GetRenderViewportScale() noexcept override { return 0.5f; }
};

TEST_F(BlitTest, AVRDeviceScalesTheBlitsTextureCoordinatesAndEyeTexturesTakeItOnTheirOwnToo)
{
    Shader* shader = MakeShader("Test/OnePass", 1, true);
    ASSERT_NE(shader, nullptr);
    Material* material = Material::CreateMaterial(shader, 0);
    RenderTexture* source = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    source->Reset();
    ViewportScaleVRDevice vr;
    SetIVRDevice(&vr);
    ShaderPassContext context;
    context.properties = ShaderPropertySheet::Create(kMemTempAlloc);
    struct Case
    {
        bool eyeTexture;
        Vector4f mainTex;
    } cases[] = {
        {false, Vector4f(2, 4, 1, 0.5f)},
        {true, Vector4f(1, 2, 0.5f, 0.25f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.eyeTexture);
        source->SetEyeTexture(c.eyeTexture);
        m_Device.ClearCalls();
        BlitWithMaterial(context, source, nullptr, 0, *material, -1, 0, -1, Vector2f(2, 4),
                         Vector2f(1, 0.5f));
        const auto sheets = m_Device.CallsNamed("SetShaderPropertiesCopied");
        ASSERT_FALSE(sheets.empty());
        Vector4f st;
        ASSERT_TRUE(sheets.back()->sheet->GetTextureScaleOffset(ShaderPropertyName::GetID("_MainTex"), st));
        EXPECT_EQ(st, c.mainTex);
        const ShaderPropertySheet& sheet = *sheets.back()->sheet;
        const int depthST =
            sheet.FindPropertyIndex(ShaderPropertyName::GetID("_CameraDepthTexture_ST"), kShaderPropVector);
        ASSERT_GE(depthST, 0);
        EXPECT_EQ(sheet.GetVector(depthST), Vector4f(0.5f, 0.5f, 0, 0));
    }
    SetIVRDevice(nullptr);
    context.properties->Release();
    DestroyObjectHighLevel(source, true);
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
        const auto sheets = m_Device.CallsNamed("SetShaderPropertiesCopied");
        ASSERT_FALSE(sheets.empty());
        Vector4f st;
        ASSERT_TRUE(sheets.back()->sheet->GetTextureScaleOffset(ShaderPropertyName::GetID("_MainTex"), st));
        EXPECT_EQ(st, Vector4f(1, 1, 0, 0)) << "the taps move the coordinates, not the scale-offset";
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
// The filters' calls: which filter, what it read and what it wrote.
struct FilterCall
{
    int filter;
    RenderTexture* source;
    RenderTexture* destination;
    int32_t destinationFormat;
    std::string destinationName;
};
std::vector<FilterCall>& FilterCalls()
{
    static std::vector<FilterCall> calls;
    return calls;
}
template <int kFilter>
void RecordFilter(void*, RenderTexture* source, RenderTexture* destination)
{
    FilterCalls().push_back(FilterCall{kFilter, source, destination,
                                       destination ? destination->GetColorFormat() : -1,
                                       destination ? destination->GetName() : ""});
}

class ImageFilterTest : public BlitTest
{
protected:
    void SetUp() override
    {
        BlitTest::SetUp();
        InitializeRenderBufferManager();
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        SetManagerInTable(ManagerContext::kScriptMapper, m_Mapper);
        m_CopyShader = MakeShader("Hidden/BlitCopy", 1, true);
        m_Mapper->AddShader(m_CopyShader->GetInstanceID(), "Hidden/BlitCopy");
        m_Context.properties = ShaderPropertySheet::Create(kMemTempAlloc);
        FilterCalls().clear();
    }
    void TearDown() override
    {
        m_Context.properties->Release();
        for (RenderTexture* texture : m_Textures)
            DestroyObjectHighLevel(texture, true);
        CleanupRenderBufferManager();
        // The cached copy material goes with its shader; the next test makes its own.
        if (Material* copy = GetBlitCopyMaterial(false))
            DestroyObjectHighLevel(copy, true);
        SetManagerInTable(ManagerContext::kScriptMapper, nullptr);
        DestroyObjectHighLevel(m_Mapper, true);
        DestroyObjectHighLevel(m_CopyShader, true);
        BlitTest::TearDown();
    }
    RenderTexture* MakeTexture(int32_t format)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
        texture->Reset();
        texture->SetWidth(32);
        texture->SetHeight(16);
        texture->SetColorFormat(format);
        texture->AfterLoad(4);
        m_Textures.push_back(texture);
        return texture;
    }

    ShaderPassContext m_Context;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_CopyShader = nullptr;
    std::vector<RenderTexture*> m_Textures;
};

TEST_F(ImageFilterTest, AFilterWritingItsOwnSourceGoesThroughATemporaryCopiedBack)
{
    RenderTexture* target = MakeTexture(0);
    ImageFilters::FilterList filters(kMemTempAlloc);
    filters.push_back(ImageFilterEntry{nullptr, &RecordFilter<1>, 0, 0});
    m_Device.ClearCalls();
    ImageFilters::DoRender(m_Context, target, target, filters);
    ASSERT_EQ(FilterCalls().size(), 1u);
    EXPECT_EQ(FilterCalls()[0].source, target);
    EXPECT_NE(FilterCalls()[0].destination, target);
    EXPECT_EQ(FilterCalls()[0].destinationName, "ImageEffects Temp");
    EXPECT_EQ(Quads(), 1) << "the temporary is copied back into the target";
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u) << "the temporary goes back to the pool";
    EXPECT_EQ(m_Log.Take(), "");
}

TEST_F(ImageFilterTest, ChainsReadThePreviousOutputAndLeaveHighRangeOnlyWhileEveryFilterKeepsIt)
{
    struct Case
    {
        const char* name;
        uint8_t firstToLDR;
        bool intermediateHDR;
    } cases[] = {
        {"no filter leaves high range", 0, true},
        {"the first filter leaves it", 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FilterCalls().clear();
        RenderTexture* source = MakeTexture(2); // half-float colour
        RenderTexture* destination = MakeTexture(0);
        ImageFilters::FilterList filters(kMemTempAlloc);
        filters.push_back(ImageFilterEntry{nullptr, &RecordFilter<1>, c.firstToLDR, 0});
        filters.push_back(ImageFilterEntry{nullptr, &RecordFilter<2>, 0, 0});
        ImageFilters::DoRender(m_Context, source, destination, filters);
        ASSERT_EQ(FilterCalls().size(), 2u);
        EXPECT_EQ(FilterCalls()[0].source, source);
        EXPECT_EQ(FilterCalls()[0].destinationName, "ImageEffects Temp");
        EXPECT_EQ(IsHDRRTFormat(FilterCalls()[0].destinationFormat), c.intermediateHDR);
        EXPECT_EQ(FilterCalls()[1].source, FilterCalls()[0].destination);
        EXPECT_EQ(FilterCalls()[1].destination, destination);
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u);
    }
}

TEST_F(ImageFilterTest, AnEmptyListCopiesTheSourceIntoADifferentTarget)
{
    RenderTexture* source = MakeTexture(0);
    RenderTexture* destination = MakeTexture(0);
    ImageFilters::FilterList none(kMemTempAlloc);
    m_Device.ClearCalls();
    ImageFilters::DoRender(m_Context, source, source, none);
    EXPECT_EQ(Quads(), 0);
    ImageFilters::DoRender(m_Context, source, destination, none);
    EXPECT_EQ(Quads(), 1);
}

TEST_F(ImageFilterTest, FiltersAreOrderedByComponentIndexAndReAddingMovesToTheEndOfItsIndex)
{
    GameObject& owner = *static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    owner.Reset();
    std::vector<Object*> components;
    for (int i = 0; i < 2; ++i)
    {
        auto* component = static_cast<Vemro::Component*>(
            Object::Produce(Transform::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        component->Reset();
        owner.AddComponentWithoutNotification(component);
        components.push_back(component);
    }
    void* first = components[0];  // index 0
    void* second = components[1]; // index 1
    ImageFilters filters;
    const ImageFilterEntry x{second, &RecordFilter<1>, 0, 0};
    const ImageFilterEntry y{first, &RecordFilter<2>, 0, 0};
    const ImageFilterEntry z{second, &RecordFilter<3>, 0, 0};
    const ImageFilterEntry w{first, &RecordFilter<4>, 0, 0};
    const ImageFilterEntry opaque{first, &RecordFilter<5>, 0, 1};
    for (const ImageFilterEntry& entry : {x, y, z, w, opaque})
        filters.AddImageFilter(entry);
    auto order = [&]()
    {
        std::vector<ImageFilterFunction> callbacks;
        for (const ImageFilterEntry& entry : filters.GetAfterAllFilters())
            callbacks.push_back(entry.callback);
        return callbacks;
    };
    EXPECT_EQ(order(), (std::vector<ImageFilterFunction>{y.callback, w.callback, x.callback, z.callback}));
    filters.AddImageFilter(x);
    EXPECT_EQ(order(), (std::vector<ImageFilterFunction>{y.callback, w.callback, z.callback, x.callback}));
    ASSERT_EQ(filters.GetOpaqueFilters().size(), 1u);
    EXPECT_EQ(filters.GetOpaqueFilters()[0].callback, opaque.callback);
    // Adding the same component and callback to the other list moves it there.
    filters.AddImageFilter(ImageFilterEntry{second, &RecordFilter<1>, 0, 1});
    EXPECT_EQ(order(), (std::vector<ImageFilterFunction>{y.callback, w.callback, z.callback}));
    EXPECT_EQ(filters.GetOpaqueFilters().size(), 2u);
    DestroyObjectHighLevel(&owner, true);
}
// A filter that takes another out of the camera's lists while it runs, as a script disabling
// or destroying an effect does.
ImageFilters* gFiltersToEdit = nullptr;
ImageFilterEntry gEntryToRemove{};
void RemovingFilter(void*, RenderTexture* source, RenderTexture* destination)
{
    RecordFilter<9>(nullptr, source, destination);
    gFiltersToEdit->RemoveImageFilter(gEntryToRemove);
}

TEST_F(ImageFilterTest, TheCameraStagesRunTheirOwnListInPlaceOrIntoTheFinalTarget)
{
    RenderTexture* intermediate = MakeTexture(0);
    ImageFilters filters;
    filters.AddImageFilter(ImageFilterEntry{nullptr, &RecordFilter<1>, 0, 1});
    filters.AddImageFilter(ImageFilterEntry{nullptr, &RecordFilter<2>, 0, 0});

    m_Device.ClearCalls();
    filters.DoRenderOpaque(m_Context, intermediate);
    ASSERT_EQ(FilterCalls().size(), 1u);
    EXPECT_EQ(FilterCalls()[0].filter, 1);
    EXPECT_EQ(FilterCalls()[0].source, intermediate);
    EXPECT_EQ(FilterCalls()[0].destinationName, "ImageEffects Temp") << "in place goes through a stand-in";
    EXPECT_EQ(Quads(), 1) << "copied back into the camera's target";

    FilterCalls().clear();
    m_Device.ClearCalls();
    filters.DoRenderAfterAll(m_Context, intermediate, nullptr);
    ASSERT_EQ(FilterCalls().size(), 1u);
    EXPECT_EQ(FilterCalls()[0].filter, 2);
    EXPECT_EQ(FilterCalls()[0].source, intermediate);
    EXPECT_EQ(FilterCalls()[0].destination, nullptr) << "the filter itself resolves into the back buffer";
    EXPECT_EQ(Quads(), 0) << "no copy of its own";
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u);
}

TEST_F(ImageFilterTest, AFilterTakenOutWhileTheChainRunsIsSkippedAndTheImageStillArrives)
{
    struct Case
    {
        const char* rule;
        int removed;                // which of filters 1..3 the first one takes out (0: none)
        std::vector<int> ran;       // filters called, in order
        bool lastWritesDestination; // the last filter called writes the destination itself
    } cases[] = {
        {"nothing removed", 0, {9, 2, 3}, true},
        {"a middle filter removed", 2, {9, 3}, true},
        {"the last filter removed", 3, {9, 2}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        FilterCalls().clear();
        RenderTexture* source = MakeTexture(0);
        RenderTexture* destination = MakeTexture(0);
        ImageFilters filters;
        const ImageFilterEntry entries[] = {{nullptr, &RemovingFilter, 0, 0},
                                            {nullptr, &RecordFilter<2>, 0, 0},
                                            {nullptr, &RecordFilter<3>, 0, 0}};
        for (const ImageFilterEntry& entry : entries)
            filters.AddImageFilter(entry);
        gFiltersToEdit = &filters;
        gEntryToRemove = c.removed > 0 ? entries[c.removed - 1] : ImageFilterEntry{};
        filters.DoRenderAfterAll(m_Context, source, destination);
        ASSERT_EQ(FilterCalls().size(), c.ran.size());
        for (size_t i = 0; i < c.ran.size(); ++i)
            EXPECT_EQ(FilterCalls()[i].filter, c.ran[i]);
        EXPECT_EQ(FilterCalls().back().destination, destination);
        EXPECT_EQ(FilterCalls().back().source, FilterCalls()[FilterCalls().size() - 2].destination)
            << "each reads what the one before wrote";
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u);
    }
    // Everything after the first filter gone: the first's output is copied into the destination.
    FilterCalls().clear();
    RenderTexture* source = MakeTexture(0);
    RenderTexture* destination = MakeTexture(0);
    ImageFilters filters;
    filters.AddImageFilter(ImageFilterEntry{nullptr, &RemovingFilter, 0, 0});
    filters.AddImageFilter(ImageFilterEntry{nullptr, &RecordFilter<2>, 0, 0});
    gFiltersToEdit = &filters;
    gEntryToRemove = ImageFilterEntry{nullptr, &RecordFilter<2>, 0, 0};
    m_Device.ClearCalls();
    filters.DoRenderAfterAll(m_Context, source, destination);
    ASSERT_EQ(FilterCalls().size(), 1u);
    EXPECT_EQ(FilterCalls()[0].destinationName, "ImageEffects Temp");
    EXPECT_EQ(Quads(), 1) << "the filtered image is copied into the destination";
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u);
}

// What the cube render's culling and drawing saw, per face.
struct FaceRender
{
    Matrix4x4f worldToCamera;
    float fov;
    float aspect;
    int32_t path;
    int32_t target;
};
std::vector<FaceRender>& FaceRenders()
{
    static std::vector<FaceRender> renders;
    return renders;
}
void RecordFaceRender(Camera& camera, CullResults&, int flags)
{
    EXPECT_EQ(flags, 5);
    FaceRenders().push_back(FaceRender{camera.GetWorldToCameraMatrix(), camera.GetFov(), camera.GetAspect(),
                                       camera.GetRenderingPath(), camera.GetTargetTextureID()});
}

class CubemapRenderTest : public ImageFilterTest
{
protected:
    void SetUp() override
    {
        ImageFilterTest::SetUp();
        m_HadRenderToCubemap = GetGraphicsCaps()->hasRenderToCubemap;
        GetGraphicsCaps()->hasRenderToCubemap = true;
        CameraRenderOperations operations;
        operations.render = &RecordFaceRender;
        m_Previous = SetCameraRenderOperations(operations);
        m_Owner = static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        m_Owner->Reset();
        Transform* transform =
            static_cast<Transform*>(AddComponentByType(*m_Owner, Transform::GetTypeStatic()));
        transform->SetPosition(Vector3f(1, 2, 3));
        m_Camera = static_cast<Camera*>(AddComponentByType(*m_Owner, Camera::GetTypeStatic()));
        FaceRenders().clear();
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Owner, true);
        SetCameraRenderOperations(m_Previous);
        GetGraphicsCaps()->hasRenderToCubemap = m_HadRenderToCubemap;
        ImageFilterTest::TearDown();
    }
    RenderTexture* MakeCube()
    {
        RenderTexture* cube = static_cast<RenderTexture*>(
            Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
        cube->Reset();
        cube->SetWidth(16);
        cube->SetHeight(16);
        cube->SetDimension(kTexDimCUBE);
        cube->AfterLoad(4);
        m_Textures.push_back(cube);
        return cube;
    }

    GameObject* m_Owner = nullptr;
    Camera* m_Camera = nullptr;
    CameraRenderOperations m_Previous;
    bool m_HadRenderToCubemap = false;
};

TEST_F(CubemapRenderTest, RendersTheMaskedFacesOnlyAndPutsTheCameraBack)
{
    RenderTexture* cube = MakeCube();
    m_Camera->SetFov(45.0f);
    m_Camera->SetAspect(1.75f);
    m_Camera->SetRenderingPath(0);
    struct Case
    {
        int mask;
        std::vector<int> faces;
    } cases[] = {
        {0x01, {0}},
        {0x3F, {0, 1, 2, 3, 4, 5}},
        {0x24, {2, 5}},
    };
    // Where each face looks: its forward axis lands on the camera's -z.
    const Vector3f forward[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                 Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        FaceRenders().clear();
        m_Device.ClearCalls();
        ASSERT_TRUE(m_Camera->RenderToCubemap(cube, c.mask));
        ASSERT_EQ(FaceRenders().size(), c.faces.size());
        EXPECT_EQ(Quads(), int(c.faces.size())) << "one copy into each rendered face";
        for (size_t i = 0; i < c.faces.size(); ++i)
        {
            const FaceRender& render = FaceRenders()[i];
            EXPECT_EQ(render.fov, 90.0f);
            EXPECT_EQ(render.aspect, 1.0f);
            EXPECT_EQ(render.path, 1) << "vertex lit renders forward";
            EXPECT_NE(render.target, cube->GetInstanceID());
            EXPECT_NE(render.target, 0);
            const Vector3f ahead =
                render.worldToCamera.MultiplyPoint3(Vector3f(1, 2, 3) + forward[c.faces[i]]);
            EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
            EXPECT_NEAR(ahead.y, 0.0f, 1e-5f);
            EXPECT_NEAR(ahead.z, -1.0f, 1e-5f);
        }
        EXPECT_EQ(m_Camera->GetFov(), 45.0f);
        EXPECT_EQ(m_Camera->GetAspect(), 1.75f);
        EXPECT_FALSE(m_Camera->HasImplicitAspect());
        EXPECT_EQ(m_Camera->GetStoredRenderingPath(), 0);
        EXPECT_EQ(m_Camera->GetTargetTextureID(), 0);
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u);
    }
}

TEST_F(CubemapRenderTest, AnAntiAliasedCubeRendersThroughATemporaryWithItsSampleCount)
{
    RenderTexture* cube = MakeCube();
    cube->Release();
    cube->SetAntiAliasing(4);
    ASSERT_TRUE(m_Camera->RenderToCubemap(cube, 0x01));
    ASSERT_EQ(FaceRenders().size(), 1u);
    const auto* temporary = static_cast<RenderTexture*>(Object::ResolveInstanceID(FaceRenders()[0].target));
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->GetAntiAliasing(), 4);
    EXPECT_EQ(temporary->GetWidth(), 16);
    EXPECT_EQ(temporary->GetHeight(), 16);
}

TEST_F(CubemapRenderTest, TexturesThatAreNotCubeRenderTexturesAreRefused)
{
    RenderTexture* flat = MakeTexture(0);
    struct Case
    {
        Texture* texture;
        const char* message;
    } cases[] = {
        {flat, "Render texture must be a cubemap"},
        {nullptr, "A valid Cubemap texture or render texture must be provided"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(m_Camera->RenderToCubemap(c.texture, 0x3F));
        EXPECT_NE(m_Log.Take().find(c.message), std::string::npos) << c.message;
        EXPECT_TRUE(FaceRenders().empty());
        EXPECT_EQ(m_Camera->GetFov(), 60.0f);
    }
}
// A readable six-face cube of 8x8 texels, every face opaque blue.
Cubemap* MakeBlueCubemap(int32_t format)
{
    auto* cubemap =
        static_cast<Cubemap*>(Object::Produce(Cubemap::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    cubemap->Reset();
    if (!cubemap->InitTexture(8, 8, format, 0, 6, 1))
        return cubemap;
    for (int face = 0; face < Cubemap::kFaceCount; ++face)
    {
        ImageView image;
        if (cubemap->GetWriteImageReference(image, face, 0))
            image.ClearImage(ColorRGBA32(0, 0, 255, 255), 3);
    }
    return cubemap;
}

bool FaceIsRed(const Cubemap& cubemap, int face)
{
    ImageView image;
    if (!cubemap.GetImageReference(image, face, 0))
        return false;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRowPtr(y)[x * 4] != 255 || image.GetRowPtr(y)[x * 4 + 2] != 0)
                return false;
    return true;
}

TEST_F(CubemapRenderTest, ACubemapTakesTheReadBackOfTheMaskedFacesOnlyAndThePathIsPutBack)
{
    m_Camera->SetFov(45.0f);
    m_Camera->SetAspect(1.75f);
    m_Camera->SetRenderingPath(2);
    struct Case
    {
        int mask;
        std::vector<int> faces;
    } cases[] = {
        {0x01, {0}},
        {0x3F, {0, 1, 2, 3, 4, 5}},
        {0x12, {1, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        Cubemap* cubemap = MakeBlueCubemap(kTexFormatRGBA32);
        FaceRenders().clear();
        m_Device.readBacks.clear();
        m_Device.ClearCalls();
        ASSERT_TRUE(m_Camera->RenderToCubemap(cubemap, c.mask));
        ASSERT_EQ(FaceRenders().size(), c.faces.size());
        ASSERT_EQ(m_Device.readBacks.size(), c.faces.size());
        EXPECT_EQ(m_Device.readBacks[0], (std::vector<int>{0, 0, 8, 8})) << "the whole face at mip 0";
        EXPECT_EQ(Quads(), 0) << "a cubemap reads its faces back; nothing is blitted";
        for (int face = 0; face < 6; ++face)
        {
            const bool rendered = std::find(c.faces.begin(), c.faces.end(), face) != c.faces.end();
            EXPECT_EQ(FaceIsRed(*cubemap, face), rendered) << "face " << face;
        }
        for (const FaceRender& render : FaceRenders())
        {
            EXPECT_EQ(render.path, 1) << "legacy deferred lighting renders forward";
            EXPECT_EQ(render.fov, 90.0f);
            const auto* temporary = static_cast<RenderTexture*>(Object::ResolveInstanceID(render.target));
            ASSERT_NE(temporary, nullptr);
            EXPECT_EQ(temporary->GetWidth(), 8);
            EXPECT_EQ(temporary->GetAntiAliasing(), 1);
        }
        ImageView first;
        ASSERT_TRUE(cubemap->GetImageReference(first, c.faces[0], 0));
        EXPECT_EQ(first.GetRowPtr(0)[1], 0) << "OpenGL's render textures keep the texture's row order";
        EXPECT_EQ(first.GetRowPtr(7)[1], 7);
        EXPECT_TRUE(cubemap->IsUploaded()) << "the read pixels are applied";
        EXPECT_EQ(m_Camera->GetFov(), 45.0f);
        EXPECT_EQ(m_Camera->GetAspect(), 1.75f);
        EXPECT_EQ(m_Camera->GetStoredRenderingPath(), 2);
        EXPECT_EQ(m_Camera->GetTargetTextureID(), 0);
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u);
        EXPECT_EQ(m_Log.Take(), "");
        DestroyObjectHighLevel(cubemap, true);
    }
}

TEST_F(CubemapRenderTest, RenderTexturesThatStartAtTheTopRowAreReadBackUpsideDown)
{
    Cubemap* cubemap = MakeBlueCubemap(kTexFormatRGBA32);
    GetGraphicsCaps()->usesOpenGLClipSpace = false;
    const bool rendered = m_Camera->RenderToCubemap(cubemap, 0x01);
    GetGraphicsCaps()->usesOpenGLClipSpace = true;
    ASSERT_TRUE(rendered);
    ImageView face0;
    ASSERT_TRUE(cubemap->GetImageReference(face0, 0, 0));
    EXPECT_EQ(face0.GetRowPtr(0)[1], 7);
    EXPECT_EQ(face0.GetRowPtr(7)[1], 0);
    DestroyObjectHighLevel(cubemap, true);
}

TEST_F(CubemapRenderTest, CubemapsThatCannotBeReadBackAreRefusedUntouched)
{
    struct Case
    {
        const char* rule;
        int32_t format;
        bool readable;
        const char* message;
    } cases[] = {
        {"not readable", kTexFormatRGBA32, false,
         "Unable to render to cubemap, make sure it's marked as'Readable'"},
        {"a format without read-back", kTexFormatRGB565, true,
         "Unsupported texture format to render to cubemap - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or "
         "RGBAHalf"},
    };
    m_Camera->SetFov(45.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        Cubemap* cubemap = MakeBlueCubemap(c.format);
        cubemap->SetIsReadable(c.readable);
        EXPECT_FALSE(m_Camera->RenderToCubemap(cubemap, 0x3F));
        EXPECT_NE(m_Log.Take().find(c.message), std::string::npos);
        EXPECT_TRUE(FaceRenders().empty());
        EXPECT_TRUE(m_Device.readBacks.empty());
        EXPECT_EQ(m_Camera->GetFov(), 45.0f);
        DestroyObjectHighLevel(cubemap, true);
    }
}
TEST_F(CubemapRenderTest, ADeviceInAnInvalidStateEndsTheFrameItBeganAndRendersNothing)
{
    RenderTexture* cube = MakeCube();
    m_Camera->SetFov(45.0f);
    m_Device.valid = false;
    m_Device.EndFrame();
    EXPECT_FALSE(m_Camera->RenderToCubemap(cube, 0x3F));
    m_Device.valid = true;
    EXPECT_FALSE(m_Device.IsInsideFrame());
    EXPECT_TRUE(FaceRenders().empty());
    EXPECT_EQ(m_Camera->GetFov(), 45.0f);
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u);
    EXPECT_EQ(m_Log.Take(), "");
}

class CubemapFilterTest : public CubemapRenderTest
{
protected:
    void SetUp() override
    {
        CubemapRenderTest::SetUp();
        for (const char* name : {"Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur"})
            m_Shaders.push_back(MakeShader(name, 1, true));
    }
    void TearDown() override
    {
        // The filters' cached materials go with their shaders; the next test makes its own.
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfTypeInMap(Material::GetTypeStatic(), materials, false);
        for (Object* object : materials)
            for (Shader* shader : m_Shaders)
                if (static_cast<Material*>(object)->GetShaderInstanceID() == shader->GetInstanceID())
                {
                    DestroyObjectHighLevel(object, true);
                    break; // the object is gone: no further look at it
                }
        for (Shader* shader : m_Shaders)
            DestroyObjectHighLevel(shader, true);
        CubemapRenderTest::TearDown();
    }
    void RegisterShaders()
    {
        for (Shader* shader : m_Shaders)
            m_Mapper->AddShader(shader->GetInstanceID(), shader->GetName());
    }
    std::vector<Shader*> m_Shaders;
};

TEST_F(CubemapFilterTest, MissingCubeShadersSkipTheFilter)
{
    RenderTexture* cube = MakeCube();
    m_Device.ClearCalls();
    EXPECT_FALSE(CubemapBlend(cube, cube, cube, 0.5f));
    EXPECT_EQ(CubemapConvolve(cube, MakeCube(), 0, 0x3F, 0, uint32_t(-1), true), -1);
    EXPECT_EQ(Quads(), 0);
}

TEST_F(CubemapFilterTest, BlendDrawsEveryFaceWithItsDirectionsAndClampsTheBlend)
{
    RegisterShaders();
    RenderTexture* a = MakeCube();
    RenderTexture* b = MakeCube();
    RenderTexture* destination = MakeCube();
    m_Device.texCoords.clear();
    m_Device.vertices.clear();
    ASSERT_TRUE(CubemapBlend(a, b, destination, 1.5f));
    ASSERT_EQ(m_Device.vertices.size(), 24u) << "six faces of the one level";
    // Face 4 (+z): corners (0,0), (0,1), (1,1), (1,0) look along these directions.
    const float face4[4][3] = {{-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}};
    for (int corner = 0; corner < 4; ++corner)
    {
        const std::vector<float>& t = m_Device.texCoords[16 + corner];
        EXPECT_EQ(t[1], face4[corner][0]);
        EXPECT_EQ(t[2], face4[corner][1]);
        EXPECT_EQ(m_Device.vertices[16 + corner][2], 0.99998474f - 4.0f / 65536.0f);
    }
    Material* blend = nullptr;
    dynamic_array<Object*> materials(kMemTempAlloc);
    FindObjectsOfTypeInMap(Material::GetTypeStatic(), materials, false);
    for (Object* object : materials)
        if (static_cast<Material*>(object)->GetShader() == m_Shaders[0])
            blend = static_cast<Material*>(object);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->GetFloat(ShaderPropertyName::GetID("_value")), 1.0f);
}

TEST_F(CubemapFilterTest, ConvolveBlursEachLevelAndCopiesTheOddOnesBackForTheMaskedFaces)
{
    RegisterShaders();
    struct Case
    {
        uint32_t mask;
        int quads;
        int result;
    } cases[] = {
        // Blur levels 1-3 (sizes 4, 2, 1), then copy levels 1 and 3 back: five levels of faces.
        {0x3F, 30, 1},
        {0x01, 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        RenderTexture* source = MakeCube();
        source->Release();
        source->SetWidth(8);
        source->SetHeight(8);
        RenderTexture* destination = MakeCube();
        m_Device.ClearCalls();
        EXPECT_EQ(CubemapConvolve(source, destination, 0, c.mask, 1, uint32_t(-1), false), c.result);
        EXPECT_EQ(Quads(), c.quads);
    }
}
} // namespace
