// 4 x 4 textures created as Texture2D objects, uploaded to the OpenGL ES device on Mesa, drawn
// point-filtered over the back buffer with a test program and read back: every texel must come
// back as the colour this test computes itself from the format's layout.
#include <gtest/gtest.h>

#include <astcenc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/BuiltinTextures.h"
#include "Runtime/graphics/CopyTexture.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/CubemapArray.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/Texture2DArray.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/BuiltShader.h"
#include "TestSupport/GLESDrawHarness.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"
#include "tools/sfbuild/SerializedFileBuilder.h"
#include "tools/shaderbuild/ShaderBuilder.h"

namespace
{
// Textures, the shaders and materials that draw them, and meshes.
void RegisterTextureDrawClasses() noexcept
{
    RegisterTexture2DClass();
    RegisterCubemapClass();
    RegisterTexture3DClass();
    RegisterTexture2DArrayClass();
    RegisterCubemapArrayClass();
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterMeshClass(); // the mesh draws share this process
}

class TextureDrawEnvironment : public vemro_test::GLESDrawEnvironment
{
public:
    void SetUp() override
    {
        vemro_test::GLESDrawEnvironment::SetUp();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        CreateFileSystem();
        CreateAsyncReadManager();
        SetRegisterModuleClasses(&RegisterTextureDrawClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        DestroyAsyncReadManager();
        ObjectModelRuntimeCleanup();
        vemro_test::GLESDrawEnvironment::TearDown();
    }
};
const testing::Environment* const gTextureDrawEnvironment =
    testing::AddGlobalTestEnvironment(new TextureDrawEnvironment);

const char* const kTextureDrawProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nout vec2 uv;\n"
    "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nuniform sampler2D _MainTex;\nin vec2 uv;\n"
    "out vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, uv); }\n#endif\n";

using Texel = std::vector<uint8_t>;

class TextureDrawScene
{
public:
    TextureDrawScene()
    {
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        ready = device->InitAtLevel(4);
        if (!ready)
            return;
        SetGfxDevice(device);
        program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, kTextureDrawProgram, output);
        triangle.Create(*device);
    }
    ~TextureDrawScene()
    {
        if (ready)
        {
            triangle.Release(*device);
            device->DestroyGpuProgram(program);
            DeleteWithLabel(output.parameters, kMemShader);
        }
        SetGfxDevice(nullptr);
        DeleteWithLabel(device, kMemGfxDevice);
    }

    // Draws the texture over the back buffer and reads the centre of each of its 4 x 4 texels.
    std::vector<Texel> DrawTexels(TextureID texture)
    {
        const vemro_test::BackBufferPixels frame =
            vemro_test::DrawTexturedFrame(*device, program, output.parameters, texture, triangle);
        std::vector<Texel> texels;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const int px = int(size_t(frame.width) * size_t(2 * x + 1) / 8);
                const int py = int(size_t(frame.height) * size_t(2 * y + 1) / 8);
                const uint8_t* p = frame.At(px, py);
                texels.push_back(Texel(p, p + 4));
            }
        return texels;
    }

    GfxDeviceGLES* device = nullptr;
    bool ready = false;
    GlslGpuProgramGLES* program = nullptr;
    CreateGpuProgramOutput output;
    vemro_test::FullScreenTriangle triangle;
};

// A point-filtered 4 x 4 texture holding the given bytes, uploaded as a loaded texture is.
Texture2D* MakeDrawTexture(int32_t format, const std::vector<uint8_t>& bytes)
{
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(Texture2D::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    if (!texture->InitTexture(4, 4, format, 0, 1, -1))
        return texture;
    texture->SetFilterMode(kTexFilterNearest);
    std::memcpy(texture->GetWriteRawImageData(), bytes.data(),
                std::min(bytes.size(), texture->GetRawImageDataSize()));
    texture->AfterLoad(kAfterLoadDefault);
    return texture;
}

// A file of one Texture2D (path identifier 1) in its serialized layout, written by the builder.
std::string WriteTextureFile(int32_t format, const std::vector<uint8_t>& pixels, bool readable = true)
{
    sfbuild::SerializedFileBuilder builder;
    builder.hasTypeTrees = false;
    sfbuild::TypeRecord type;
    type.classID = Texture2D::kClassID;
    builder.types.push_back(type);
    sfbuild::ByteWriter data(false);
    data.U32(5).Bytes("Board", 5).AlignTo(4);
    data.U32(4).U32(4).U32(uint32_t(pixels.size())).U32(uint32_t(format)).U32(1); // sizes, format, mips
    data.U8(readable ? 1 : 0).AlignTo(4);                                         // readable
    data.U32(1).U32(2);                                                           // images, dimension
    data.U32(0).U32(1).U32(0).U32(1); // point, aniso 1, bias 0, clamp
    data.U32(0).U32(0);               // usage, colour space
    data.U32(uint32_t(pixels.size())).Bytes(pixels.data(), pixels.size()).AlignTo(4);
    data.U32(0).U32(0).U32(0); // no stream file
    sfbuild::ObjectRecord object;
    object.pathID = 1;
    object.type = 0;
    object.data = data.Data();
    builder.objects.push_back(object);
    const std::vector<uint8_t> bytes = builder.Build();
    static int serial = 0;
    const std::string path = vemro_test::TestTempDir() + "texture_" + std::to_string(serial++);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr)
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

TEST(TextureDraws, ATextureLoadedFromAFileUploadsInAfterLoadAndDrawsItsTexels)
{
    TextureDrawScene scene;
    if (!scene.ready)
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    std::vector<uint8_t> pixels;
    std::vector<Texel> expected;
    for (int i = 0; i < 16; ++i)
    {
        const Texel t = {uint8_t(255 - 15 * i), uint8_t(11 * i), uint8_t(i % 2 == 0 ? 40 : 220), 255};
        pixels.insert(pixels.end(), t.begin(), t.end());
        expected.push_back(t);
    }
    const std::string path = WriteTextureFile(kTexFormatRGBA32, pixels);
    const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID(core::string(path.c_str()), 1);
    Object* object = PPtr<Object>(id);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsDerivedFrom(Texture2D::GetTypeStatic()));
    Texture2D* texture = static_cast<Texture2D*>(object);
    EXPECT_STREQ(texture->GetName(), "Board");
    EXPECT_TRUE(texture->IsUploaded()) << "AfterLoad uploads";
    const std::vector<Texel> texels = scene.DrawTexels(texture->GetTextureID());
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(texels[i], expected[i]) << "texel " << i % 4 << ", " << i / 4;
    // Its GPU texture belongs to this test's device: it goes before the device does.
    DeleteObjectInternal(texture);
}

// A shader that samples "_MainTex" over the whole screen, built as the data-folder tool builds
// shaders and read back by the engine's shader reader for the running device.
Shader* LoadTextureShader()
{
    ShaderDescription description;
    description.name = "Test/Textured";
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
    variant.glslES3 = kTextureDrawProgram;
    variant.glslES2 =
        "#ifdef VERTEX\nattribute vec4 in_POSITION0;\nvarying vec2 uv;\n"
        "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\nuniform sampler2D _MainTex;\nvarying vec2 uv;\n"
        "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n";
    variant.channelMask = 1;
    variant.bindings.push_back(SubProgramBlobBinding{"_MainTex", 0, 0, -1, 2, 0xFFFFFF02u});
    pass.variants.push_back(variant);
    description.passes.push_back(pass);

    return vemro_test::LoadBuiltShader(description);
}

TEST(TextureDraws, AMaterialSamplingTheLoadedTextureDrawsEveryPixelAsItsTexel)
{
    TextureDrawScene scene;
    if (!scene.ready)
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    std::vector<uint8_t> pixels;
    std::vector<Texel> expected;
    for (int i = 0; i < 16; ++i)
    {
        const Texel t = {uint8_t(16 * i + 5), uint8_t(250 - 13 * i), uint8_t(i % 3 == 0 ? 30 : 200),
                         uint8_t(255 - 7 * i)};
        pixels.insert(pixels.end(), t.begin(), t.end());
        expected.push_back(t);
    }
    const std::string path = WriteTextureFile(kTexFormatRGBA32, pixels);
    const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID(core::string(path.c_str()), 1);
    Object* object = PPtr<Object>(id);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsDerivedFrom(Texture2D::GetTypeStatic()));
    Texture2D* texture = static_cast<Texture2D*>(object);

    Shader* shader = LoadTextureShader();
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->GetRuntimeShader(), nullptr);
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    ASSERT_NE(material, nullptr);
    material->SetTexture(ShaderPropertyName::GetID("_MainTex"), texture);

    ShaderPassContext context;
    context.properties = ShaderPropertySheet::Create(kMemTempAlloc);
    scene.device->BeginFrame();
    scene.device->Clear(kGfxClearAll, ColorRGBAf(0.f, 0.f, 0.f, 0.f), 1.f, 0);
    // 16 pixels a texel: no pixel centre falls on a texel edge.
    const int kSide = 64;
    RectInt area;
    area.x = 0;
    area.y = 0;
    area.width = kSide;
    area.height = kSide;
    scene.device->SetViewport(area);
    const int32_t channels = material->SetPass(0, context, 0);
    EXPECT_EQ(channels, 1) << "the pass reads positions only";
    scene.triangle.Draw(*scene.device);
    const vemro_test::BackBufferPixels frame = vemro_test::ReadMainFramebuffer(*scene.device);
    scene.device->EndFrame();
    EXPECT_TRUE(scene.device->GetApi().CheckError("material draw", "", 0));

    ASSERT_GE(frame.width, kSide);
    ASSERT_GE(frame.height, kSide);
    int wrong = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const Texel& want = expected[size_t(y / 16 * 4 + x / 16)];
            const uint8_t* got = frame.At(x, y);
            if (!std::equal(want.begin(), want.end(), got) && wrong++ < 4)
                ADD_FAILURE() << "pixel " << x << ", " << y << " is " << int(got[0]) << " " << int(got[1])
                              << " " << int(got[2]) << " " << int(got[3]);
        }
    EXPECT_EQ(wrong, 0) << "of " << kSide * kSide << " pixels";
    EXPECT_EQ(frame.Pixel(kSide + 1, 0), (std::array<uint8_t, 4>{0, 0, 0, 0})) << "nothing outside the area";

    context.properties->Release();
    DeleteObjectInternal(material);
    DeleteObjectInternal(shader);
    DeleteObjectInternal(texture);
}

// A material that never set "_MainTex" samples the texture its shader names as the default:
// "white" is the built-in white texture, bound as the device's built-in "white" property.
TEST(TextureDraws, AMaterialWhoseTextureIsUnsetDrawsTheBuiltinWhite)
{
    TextureDrawScene scene;
    if (!scene.ready)
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    // The set is made once per process, perhaps on an earlier test's device: the white texture
    // goes up to this one and the properties are bound on it.
    InitializeBuiltinTextures();
    Texture2D* white = GetBuiltinWhiteTexture();
    ASSERT_NE(white, nullptr);
    white->UploadToGfxDevice();
    SetBuiltinTextureProperties();

    Shader* shader = LoadTextureShader();
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(shader, 0);
    ASSERT_NE(material, nullptr);
    ShaderPassContext context;
    context.properties = ShaderPropertySheet::Create(kMemTempAlloc);
    scene.device->BeginFrame();
    scene.device->Clear(kGfxClearAll, ColorRGBAf(0.f, 0.f, 0.f, 0.f), 1.f, 0);
    const int kSide = 16;
    RectInt area;
    area.x = 0;
    area.y = 0;
    area.width = kSide;
    area.height = kSide;
    scene.device->SetViewport(area);
    material->SetPass(0, context, 0);
    scene.triangle.Draw(*scene.device);
    const vemro_test::BackBufferPixels frame = vemro_test::ReadMainFramebuffer(*scene.device);
    scene.device->EndFrame();
    EXPECT_TRUE(scene.device->GetApi().CheckError("unset texture draw", "", 0));
    int wrong = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (frame.Pixel(x, y) != std::array<uint8_t, 4>{255, 255, 255, 255} && wrong++ < 4)
                ADD_FAILURE() << "pixel " << x << ", " << y << " is " << int(frame.At(x, y)[0]) << " "
                              << int(frame.At(x, y)[1]) << " " << int(frame.At(x, y)[2]);
    EXPECT_EQ(wrong, 0) << "of " << kSide * kSide << " pixels";

    context.properties->Release();
    DeleteObjectInternal(material);
    DeleteObjectInternal(shader);
}

TEST(TextureDraws, AnUnreadableTextureComesBackFromItsFileWithTheSettingsScriptsGaveIt)
{
    TextureDrawScene scene;
    if (!scene.ready)
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), {uint8_t(i * 16), 7, uint8_t(200 - i), 255});
    const std::string path = WriteTextureFile(kTexFormatRGBA32, pixels, false);
    const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID(core::string(path.c_str()), 1);
    Texture2D* texture = static_cast<Texture2D*>(static_cast<Object*>(PPtr<Object>(id)));
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_FALSE(texture->HasCPUData()) << "an unreadable texture keeps no pixels once uploaded";
    EXPECT_TRUE(texture->CanReload());
    texture->SetWrapMode(0);
    texture->SetAnisoLevel(3);

    Texture::ReloadAll(true, true, false);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_FALSE(texture->HasCPUData());
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0) << "the script's wrap mode, not the file's clamp";
    EXPECT_EQ(texture->GetSettings().m_Aniso, 3);
    const std::vector<Texel> texels = scene.DrawTexels(texture->GetTextureID());
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(texels[i], Texel(pixels.begin() + i * 4, pixels.begin() + i * 4 + 4)) << i;
    DeleteObjectInternal(texture);
}

struct DrawCase
{
    const char* name;
    int32_t format;
    std::vector<uint8_t> bytes;
    std::vector<Texel> expected; // rows bottom first
};

std::vector<Texel> Uniform(const Texel& t)
{
    return std::vector<Texel>(16, t);
}

TEST(TextureDraws, EveryTexelReadsBackAsTheTestComputesIt)
{
    TextureDrawScene scene;
    if (!scene.ready)
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    std::vector<DrawCase> cases;
    {
        DrawCase rgba{"RGBA32 of sixteen texels", kTexFormatRGBA32, {}, {}};
        for (int i = 0; i < 16; ++i)
        {
            const Texel t = {uint8_t(16 * i), uint8_t(255 - 16 * i), uint8_t(i * 37 % 256), 255};
            rgba.bytes.insert(rgba.bytes.end(), t.begin(), t.end());
            rgba.expected.push_back(t);
        }
        cases.push_back(rgba);
    }
    {
        // RGB565: red 31, green 32, blue 1 widen by bit replication to 255, 130, 8.
        DrawCase c{"RGB565", kTexFormatRGB565, {}, Uniform({255, 130, 8, 255})};
        const uint16_t v = uint16_t(31 << 11 | 32 << 5 | 1);
        for (int i = 0; i < 16; ++i)
            c.bytes.push_back(uint8_t(v)), c.bytes.push_back(uint8_t(v >> 8));
        cases.push_back(c);
    }
    {
        // RGBA4444 0x4A7F: red 4, green 10, blue 7, alpha 15, each times 17.
        DrawCase c{"RGBA4444", kTexFormatRGBA4444, {}, Uniform({68, 170, 119, 255})};
        for (int i = 0; i < 16; ++i)
            c.bytes.push_back(0x7F), c.bytes.push_back(0x4A);
        cases.push_back(c);
    }
    {
        // ARGB4444 0xF4A7: alpha 15, red 4, green 10, blue 7; converted to RGBA4444 for the device.
        DrawCase c{"ARGB4444", kTexFormatARGB4444, {}, Uniform({68, 170, 119, 255})};
        for (int i = 0; i < 16; ++i)
            c.bytes.push_back(0xA7), c.bytes.push_back(0xF4);
        cases.push_back(c);
    }
    // ETC individual mode, both bases 8 (136) on table 0: index 0 adds 2, pixel (1, 0) index 3 takes 8.
    const std::vector<uint8_t> etcBlock = {0x88, 0x88, 0x88, 0x00, 0x00, 0x10, 0x00, 0x10};
    std::vector<Texel> etcTexels = Uniform({138, 138, 138, 255});
    etcTexels[1] = {128, 128, 128, 255};
    cases.push_back(DrawCase{"ETC1", kTexFormatETC_RGB4, etcBlock, etcTexels});
    cases.push_back(DrawCase{"ETC2 RGB", kTexFormatETC2_RGB, etcBlock, etcTexels});
    {
        // ETC2 RGBA8: alpha word with base 0x60 and multiplier 0, then the colour word.
        DrawCase c{
            "ETC2 RGBA8", kTexFormatETC2_RGBA8, {0x60, 0x0B, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, etcTexels};
        c.bytes.insert(c.bytes.end(), etcBlock.begin(), etcBlock.end());
        for (Texel& t : c.expected)
            t[3] = 0x60;
        cases.push_back(c);
    }
    // ASTC void-extent block: one colour of 16-bit channels (red and blue full, alpha full).
    cases.push_back(DrawCase{
        "ASTC RGBA 4x4",
        kTexFormatASTC_RGBA_4x4,
        {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
        Uniform({255, 0, 255, 255})});
    {
        // PVRTC 4-bpp: Mesa has no decoder, so ours decodes it; every block weight 3 of opaque
        // green (first colour) towards opaque red (second).
        DrawCase c{"PVRTC RGB4", kTexFormatPVRTC_RGB4, {}, Uniform({255 * 3 / 8, 255 * 5 / 8, 0, 255})};
        for (int b = 0; b < 4; ++b)
        {
            const uint8_t block[8] = {0x55, 0x55, 0x55, 0x55, 0xE0, 0x83, 0x00, 0xFC};
            c.bytes.insert(c.bytes.end(), block, block + 8);
        }
        cases.push_back(c);
    }

    for (const DrawCase& c : cases)
    {
        LogCapture log;
        Texture2D* texture = MakeDrawTexture(c.format, c.bytes);
        const std::vector<Texel> texels = scene.DrawTexels(texture->GetTextureID());
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(texels[i], c.expected[i]) << c.name << " texel " << i % 4 << ", " << i / 4;
        if (c.format == kTexFormatPVRTC_RGB4)
        {
            EXPECT_NE(
                log.Take().find("WARNING: PVRTC texture format is not supported, decompressing texture"),
                std::string::npos);
        }
        DeleteObjectInternal(texture);
    }
}
// The GPU side of texture copies, seen by drawing the destination: its CPU copy is dropped first so
// only the device copy can put the source's texels there.
TEST(TextureDraws, WholeAndRegionCopiesShowInTheDestinationsDraw)
{
    TextureDrawScene scene;
    if (!scene.ready)
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    std::vector<uint8_t> sourceBytes, destinationBytes;
    std::vector<Texel> sourceTexels;
    for (int i = 0; i < 16; ++i)
    {
        const Texel t = {uint8_t(15 * i), uint8_t(200 - 10 * i), uint8_t(i * 53 % 256), 255};
        sourceBytes.insert(sourceBytes.end(), t.begin(), t.end());
        sourceTexels.push_back(t);
        destinationBytes.insert(destinationBytes.end(), {0, 0, 0, 255});
    }
    for (bool region : {false, true})
    {
        Texture2D* source = MakeDrawTexture(kTexFormatRGBA32, sourceBytes);
        Texture2D* destination = MakeDrawTexture(kTexFormatRGBA32, destinationBytes);
        destination->Apply(false, true);
        ASSERT_FALSE(destination->HasCPUData());
        LogCapture log;
        if (region)
            ASSERT_TRUE(CopyTexture(source, 0, 0, 1, 1, 2, 2, destination, 0, 0, 0, 2));
        else
            ASSERT_TRUE(CopyTexture(source, destination));
        EXPECT_EQ(log.Take(), "");
        const std::vector<Texel> texels = scene.DrawTexels(destination->GetTextureID());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                Texel expected = sourceTexels[size_t(y * 4 + x)];
                if (region)
                    expected =
                        x < 2 && y >= 2 ? sourceTexels[size_t((y - 1) * 4 + x + 1)] : Texel{0, 0, 0, 255};
                EXPECT_EQ(texels[size_t(y * 4 + x)], expected)
                    << (region ? "region " : "whole ") << x << ", " << y;
            }
        DeleteObjectInternal(source);
        DeleteObjectInternal(destination);
    }
}

// A 4 x 4 texture of sixteen texels in one ASTC block, encoded by the codec library.
std::vector<uint8_t> EncodeAstcDrawBlock(int32_t format, const std::vector<uint8_t>& rgba)
{
    const int side = GetCompressedBlockSide(format);
    astcenc_config config;
    astcenc_context* context = nullptr;
    if (astcenc_config_init(ASTCENC_PRF_LDR, unsigned(side), unsigned(side), 1, ASTCENC_PRE_THOROUGH, 0,
                            &config) != ASTCENC_SUCCESS ||
        astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return {};
    std::vector<uint8_t> copy = rgba;
    void* slices[1] = {copy.data()};
    astcenc_image image{4, 4, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    std::vector<uint8_t> block(16);
    const astcenc_error result = astcenc_compress_image(context, &image, &identity, block.data(), 16, 0);
    astcenc_context_free(context);
    return result == ASTCENC_SUCCESS ? block : std::vector<uint8_t>{};
}

TEST(TextureDraws, AstcTheDeviceCannotSampleIsDecodedOnUploadAndDrawsAsMesaDrawsIt)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 16; ++i)
        rgba.insert(rgba.end(),
                    {uint8_t(17 * i), uint8_t(255 - 13 * i), uint8_t(i % 3 * 100), uint8_t(120 + 8 * i)});
    // 6 x 6 blocks cover more than the 4 x 4 image: the decoder keeps only its part.
    for (int32_t format : {kTexFormatASTC_RGBA_4x4, kTexFormatASTC_RGB_6x6})
    {
        const std::vector<uint8_t> block = EncodeAstcDrawBlock(format, rgba);
        ASSERT_EQ(block.size(), 16u);
        std::vector<Texel> native;
        {
            TextureDrawScene scene;
            if (!scene.ready)
                GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
            if (!GetGraphicsCaps()->IsFormatSupported(format))
                GTEST_SKIP() << "Mesa here does not sample ASTC";
            Texture2D* texture = MakeDrawTexture(format, block);
            native = scene.DrawTexels(texture->GetTextureID());
            DeleteObjectInternal(texture);
        }
        static const char* const noExtensions[] = {"tests", "-no-extensions"};
        SetupArgv(2, noExtensions);
        {
            TextureDrawScene scene;
            ASSERT_TRUE(scene.ready);
            EXPECT_FALSE(GetGraphicsCaps()->IsFormatSupported(format));
            LogCapture log;
            Texture2D* texture = MakeDrawTexture(format, block);
            const std::vector<Texel> decoded = scene.DrawTexels(texture->GetTextureID());
            EXPECT_NE(log.Take().find("WARNING: ASTC texture format is not supported, decompressing texture"),
                      std::string::npos);
            for (size_t i = 0; i < 16; ++i)
                for (size_t c = 0; c < 4; ++c)
                    EXPECT_NEAR(int(decoded[i][c]), int(native[i][c]), 1)
                        << "format " << format << " texel " << i % 4 << ", " << i / 4 << " channel " << c;
            DeleteObjectInternal(texture);
        }
        static const char* const plain[] = {"tests"};
        SetupArgv(1, plain);
    }
}
} // namespace
