// Full-screen passes on Mesa: an inverting final image filter reads the intermediate texture the
// camera drew and writes the back buffer itself, so the picture arrives inverted with no texture
// of its own in between; a camera rendering into a readable cubemap reads each masked face back
// from its temporary target and leaves the other faces as they were.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/camera/Blit.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/ImageFilters.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/BuiltShader.h"
#include "TestSupport/GLESDrawHarness.h"
#include "tools/shaderbuild/ShaderBuilder.h"

namespace
{
void RegisterFilterDrawClasses() noexcept
{
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterRenderTextureClass();
    RegisterTexture2DClass();
    RegisterCubemapClass();
    RegisterCameraClass();
}

class FilterDrawEnvironment : public vemro_test::GLESDrawEnvironment
{
public:
    void SetUp() override
    {
        vemro_test::GLESDrawEnvironment::SetUp();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterFilterDrawClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitScreenManager();
        SetScreenSize(64, 64);
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        ObjectModelRuntimeCleanup();
        vemro_test::GLESDrawEnvironment::TearDown();
    }
};
const testing::Environment* const gFilterDrawEnvironment =
    testing::AddGlobalTestEnvironment(new FilterDrawEnvironment);

// The blit quad spans 0..1 in both axes, which is also where it samples the source.
Shader* LoadInvertShader()
{
    ShaderDescription description;
    description.name = "Test/Invert";
    SerializedProperty mainTex;
    mainTex.m_Name = "_MainTex";
    mainTex.m_Description = "Texture";
    mainTex.m_Type = 4;
    mainTex.m_DefTexture.m_DefaultName = "white";
    mainTex.m_DefTexture.m_TexDim = 2;
    description.properties.push_back(mainTex);
    ShaderDescriptionPass pass;
    pass.state.zTest = SerializedShaderFloatValue(8.0f);
    pass.state.zWrite = SerializedShaderFloatValue(0.0f);
    pass.state.culling = SerializedShaderFloatValue(0.0f);
    ShaderDescriptionVariant variant;
    variant.glslES3 =
        "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nout vec2 uv;\n"
        "void main() { gl_Position = vec4(in_POSITION0.xy * 2.0 - 1.0, 0.0, 1.0); uv = in_POSITION0.xy; }\n"
        "#endif\n#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nuniform sampler2D _MainTex;\n"
        "in vec2 uv;\nout vec4 fragColor;\n"
        "void main() { fragColor = vec4(vec3(1.0) - texture(_MainTex, uv).rgb, 1.0); }\n#endif\n";
    variant.glslES2 =
        "#ifdef VERTEX\nattribute vec4 in_POSITION0;\nvarying vec2 uv;\n"
        "void main() { gl_Position = vec4(in_POSITION0.xy * 2.0 - 1.0, 0.0, 1.0); uv = in_POSITION0.xy; }\n"
        "#endif\n#ifdef FRAGMENT\nprecision highp float;\nuniform sampler2D _MainTex;\nvarying vec2 uv;\n"
        "void main() { gl_FragColor = vec4(vec3(1.0) - texture2D(_MainTex, uv).rgb, 1.0); }\n#endif\n";
    variant.channelMask = 1;
    variant.bindings.push_back(SubProgramBlobBinding{"_MainTex", 0, 0, -1, 2, 0xFFFFFF02u});
    pass.variants.push_back(variant);
    description.passes.push_back(pass);

    return vemro_test::LoadBuiltShader(description);
}

size_t RenderTextureCount()
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfTypeInMap(RenderTexture::GetTypeStatic(), textures, false);
    return textures.size();
}

struct InvertFilter
{
    Material* material = nullptr;
    ShaderPassContext* context = nullptr;
    int calls = 0;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
};

// The filter's state: the entry's user data is read as a component, so it carries none here.
InvertFilter* gInvertFilter = nullptr;

void RunInvertFilter(void*, RenderTexture* source, RenderTexture* destination)
{
    InvertFilter& filter = *gInvertFilter;
    ++filter.calls;
    filter.source = source;
    filter.destination = destination;
    BlitWithMaterial(*filter.context, source, destination, 0, *filter.material, -1, kBlitSetRenderTarget, -1,
                     Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

TEST(MesaImageFilters, AnInvertingFinalFilterResolvesTheIntermediateIntoTheBackBufferInverted)
{
    auto* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
    if (!device->InitAtLevel(4))
    {
        DeleteWithLabel(device, kMemGfxDevice);
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    }
    SetGfxDevice(device);
    CreateRenderTextureRegistry();
    InitializeRenderBufferManager();
    Shader* shader = LoadInvertShader();
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    ShaderPassContext context;
    context.properties = ShaderPropertySheet::Create(kMemTempAlloc);

    // The camera's intermediate: the left half red-ish, the right half dark blue.
    auto* intermediate = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    intermediate->Reset();
    intermediate->SetWidth(32);
    intermediate->SetHeight(32);
    intermediate->SetDepthFormat(0);
    intermediate->AfterLoad(4);
    device->BeginFrame();
    ASSERT_TRUE(RenderTexture::SetActive(intermediate, 0, -1, 0, 0));
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.2f, 0.0f, 1.0f), 1.0f, 0);
    device->SetScissorRect(RectInt{16, 0, 16, 32});
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.4f, 1.0f), 1.0f, 0);
    device->DisableScissor();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);

    InvertFilter filter;
    filter.material = material;
    filter.context = &context;
    ImageFilters filters;
    gInvertFilter = &filter;
    filters.AddImageFilter(ImageFilterEntry{nullptr, &RunInvertFilter, 0, 0});
    const size_t texturesBefore = RenderTextureCount();
    filters.DoRenderAfterAll(context, intermediate, nullptr);
    const vemro_test::BackBufferPixels frame = vemro_test::ReadMainFramebuffer(*device);
    device->EndFrame();
    ASSERT_GT(frame.width, 80);

    EXPECT_EQ(filter.calls, 1);
    EXPECT_EQ(filter.source, intermediate);
    EXPECT_EQ(filter.destination, nullptr);
    EXPECT_EQ(RenderTextureCount(), texturesBefore)
        << "no texture stands between the intermediate and the back buffer";
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u);
    using Rgba = std::array<uint8_t, 4>;
    const auto near = [](const Rgba& got, const Rgba& want)
    {
        for (int i = 0; i < 4; ++i)
            if (got[i] + 2 < want[i] || got[i] > want[i] + 2)
                return false;
        return true;
    };
    // The back buffer is bound with the screen's viewport: the picture covers the 64 x 64 screen.
    const Rgba left = frame.Pixel(16, 32);
    const Rgba right = frame.Pixel(48, 32);
    const Rgba outside = frame.Pixel(80, 32);
    EXPECT_TRUE(near(left, Rgba{0, 204, 255, 255}))
        << int(left[0]) << " " << int(left[1]) << " " << int(left[2]) << " " << int(left[3]);
    EXPECT_TRUE(near(right, Rgba{255, 255, 153, 255}))
        << int(right[0]) << " " << int(right[1]) << " " << int(right[2]) << " " << int(right[3]);

    EXPECT_EQ(outside, (Rgba{0, 255, 0, 255})) << "nothing is drawn past the screen";

    context.properties->Release();
    DestroyObjectHighLevel(intermediate, true);
    DestroyObjectHighLevel(material, true);
    DestroyObjectHighLevel(shader, true);
    CleanupRenderBufferManager();
    DestroyRenderTextureRegistry();
    SetGfxDevice(nullptr);
    DeleteWithLabel(device, kMemGfxDevice);
}

// Stands in for the scene: each face the camera renders is cleared to one orange.
void ClearToOrange(Camera&, CullResults&, int)
{
    GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0);
}

TEST(MesaCubemapRender, MaskOneReadsFaceZeroBackFromTheTemporaryAndLeavesTheOtherFaces)
{
    auto* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
    if (!device->InitAtLevel(4))
    {
        DeleteWithLabel(device, kMemGfxDevice);
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    }
    SetGfxDevice(device);
    CreateRenderTextureRegistry();
    InitializeRenderBufferManager();
    CameraRenderOperations operations;
    operations.render = &ClearToOrange;
    const CameraRenderOperations previous = SetCameraRenderOperations(operations);

    auto* cubemap =
        static_cast<Cubemap*>(Object::Produce(Cubemap::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    cubemap->Reset();
    ASSERT_TRUE(cubemap->InitTexture(16, 16, kTexFormatRGBA32, 0, 6, 1));
    for (int face = 0; face < Cubemap::kFaceCount; ++face)
    {
        ImageView image;
        ASSERT_TRUE(cubemap->GetWriteImageReference(image, face, 0));
        image.ClearImage(ColorRGBA32(0, 0, 255, 255), 3);
    }
    auto& owner = *static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    owner.Reset();
    AddComponentByType(owner, Transform::GetTypeStatic());
    auto* camera = static_cast<Camera*>(AddComponentByType(owner, Camera::GetTypeStatic()));

    EXPECT_TRUE(camera->RenderToCubemap(cubemap, 0x01));
    EXPECT_TRUE(device->GetApi().CheckError("cube render", "", 0));
    for (int face = 0; face < Cubemap::kFaceCount; ++face)
    {
        ImageView image;
        ASSERT_TRUE(cubemap->GetImageReference(image, face, 0));
        const uint8_t* corner = image.GetRowPtr(0);
        const uint8_t* middle = image.GetRowPtr(8) + 8 * 4;
        for (const uint8_t* pixel : {corner, middle})
        {
            if (face == 0)
                EXPECT_TRUE(pixel[0] == 255 && pixel[1] >= 126 && pixel[1] <= 129 && pixel[2] == 0)
                    << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
            else
                EXPECT_TRUE(pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 255) << "face " << face;
        }
    }
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetTakenCount(), 0u);
    EXPECT_EQ(camera->GetFov(), 60.0f);

    DestroyObjectHighLevel(&owner, true);
    DestroyObjectHighLevel(cubemap, true);
    SetCameraRenderOperations(previous);
    CleanupRenderBufferManager();
    DestroyRenderTextureRegistry();
    SetGfxDevice(nullptr);
    DeleteWithLabel(device, kMemGfxDevice);
}
} // namespace
