// Texture storage, sampler objects, buffer textures, converted cube uploads and sparse textures on
// Mesa (sparse pages through a scripted driver: llvmpipe has none).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/TextureFormat.h"
#include "TestSupport/GLESDrawHarness.h"
#include "TestSupport/LogCapture.h"

namespace
{
struct StorageScene
{
    GfxDeviceGLES* device = nullptr;

    StorageScene()
    {
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        EXPECT_TRUE(device->InitAtLevel(4));
    }
    ~StorageScene()
    {
        EXPECT_TRUE(device->GetApi().CheckError("storage", "", 0)) << "every GL call was valid";
        DeleteWithLabel(device, kMemGfxDevice);
    }

    // Draws the fragment program over the back buffer with one texture bound and answers the centre.
    std::array<uint8_t, 4> DrawCentre(const std::string& fragment, TextureID texture)
    {
        const std::string source = "#ifdef VERTEX\n#version 320 es\nin vec4 in_POSITION0;\n"
                                   "void main() { gl_Position = in_POSITION0; }\n#endif\n#ifdef FRAGMENT\n" +
                                   fragment + "#endif\n";
        CreateGpuProgramOutput output;
        GlslGpuProgramGLES* program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, source.c_str(), output);
        EXPECT_TRUE(program->IsSupported());
        vemro_test::FullScreenTriangle triangle;
        triangle.Create(*device);
        const std::array<uint8_t, 4> pixel =
            vemro_test::DrawTexturedFrame(*device, program, output.parameters, texture, triangle).Centre();
        triangle.Release(*device);
        device->DestroyGpuProgram(program);
        DeleteWithLabel(output.parameters, kMemShader);
        return pixel;
    }
};

struct StorageCounter
{
    static inline int calls = 0;
    static inline decltype(&::glTexStorage2D) real = nullptr;
    static void Storage(GLenum t, GLsizei l, GLenum f, GLsizei w, GLsizei h) { ++calls, real(t, l, f, w, h); }
    explicit StorageCounter(GLESApi& api) : m_Api(api)
    {
        calls = 0;
        real = api.gl.glTexStorage2D, api.gl.glTexStorage2D = &Storage;
    }
    ~StorageCounter() { m_Api.gl.glTexStorage2D = real; }
    GLESApi& m_Api;
};

TEST(GLESTextureStorage, ChainsKeepOnlyTheLevelsTheFormatCanHold)
{
    StorageScene scene;
    GLESApi& api = scene.device->GetApi();
    const int etc2 = api.GetTranslation().GetTextureFormatIndex(kTexFormatETC2_RGB, false);
    struct Case
    {
        const char* name;
        int formatIndex;
        GLenum target;
        int requested, expected;
    };
    const Case cases[] = {
        {"PVRTC 2-bit stops at 16 x 16", 50, GL_TEXTURE_2D, 10, 6},
        {"PVRTC 4-bit stops at 8 x 8", 52, GL_TEXTURE_2D, 10, 7},
        {"PVRTC 4-bit cubes stop at 16 x 16", 56, GL_TEXTURE_CUBE_MAP, 10, 6},
        {"ETC stops at 4 x 4", etc2, GL_TEXTURE_2D, 10, 8},
        {"a short chain keeps its first level", 50, GL_TEXTURE_2D, 3, 1},
        {"plain formats keep every level", 3, GL_TEXTURE_2D, 10, 10},
        {"one level stays one", 50, GL_TEXTURE_2D, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(api.ReducedMipCount(c.formatIndex, c.target, c.requested), c.expected) << c.name;

    // 16 x 16 ETC2 asked with 5 levels: 16, 8 and 4 are used; storage made once.
    StorageCounter counter(api);
    uint32_t texture = api.GenTexture();
    EXPECT_EQ(api.TextureStorage(texture, GL_TEXTURE_2D, etc2, 5, 16, 16, 1), 3);
    EXPECT_EQ(api.TextureStorage(texture, GL_TEXTURE_2D, etc2, 5, 16, 16, 1), 3);
    EXPECT_EQ(StorageCounter::calls, 1) << "an immutable texture is not allocated again";
    api.BindTextureUnit(0, texture, GL_TEXTURE_2D);
    GLint maxLevel = -1;
    api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, 2);
    api.DeleteTexture(texture);
    texture = api.GenTexture();
    EXPECT_EQ(api.TextureStorage(texture, GL_TEXTURE_2D, 3, 12, 4, 4, 1), 3)
        << "a chain longer than the sides allow stops at 1 x 1";
    EXPECT_TRUE(api.CheckError("storage", "", 0));
    api.DeleteTexture(texture);
}

struct SamplerBindCounter
{
    static inline int calls = 0;
    static inline decltype(&::glBindSampler) real = nullptr;
    static void Bind(GLuint unit, GLuint sampler) { ++calls, real(unit, sampler); }
    explicit SamplerBindCounter(GLESApi& api) : m_Api(api)
    {
        calls = 0;
        real = api.gl.glBindSampler, api.gl.glBindSampler = &Bind;
    }
    ~SamplerBindCounter() { m_Api.gl.glBindSampler = real; }
    GLESApi& m_Api;
};

TEST(GLESSamplers, KindsBindSharedSamplerObjectsOnce)
{
    StorageScene scene;
    GfxDeviceGLES& device = *scene.device;
    GLESApi& api = device.GetApi();
    const std::vector<uint8_t> pixels(16, 255);
    device.UploadTexture2D(TextureID(2000), kTexDim2D, pixels.data(), pixels.size(), 2, 2, kTexFormatRGBA32,
                           1, 0);
    const uint32_t name = uint32_t(device.GetNativeTexturePointer(TextureID(2000)));
    // Asks GL itself, then lets the device's shadow start over (the active unit changed behind it).
    auto boundSamplers = [&](std::initializer_list<int> units)
    {
        std::vector<GLint> samplers;
        for (int unit : units)
        {
            GLint sampler = -1;
            api.gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            api.gl.glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
            samplers.push_back(sampler);
        }
        device.InvalidateState();
        return samplers;
    };
    SamplerBindCounter counter(api);
    device.BindTextureWithSampler(name, GL_TEXTURE_2D, 3, 1);
    device.BindTextureWithSampler(name, GL_TEXTURE_2D, 3, 1);
    EXPECT_EQ(SamplerBindCounter::calls, 1) << "the same kind again makes no call";
    device.BindTextureWithSampler(name, GL_TEXTURE_2D, 5, 1);
    device.BindTextureWithSampler(name, GL_TEXTURE_2D, 6, 2);
    const std::vector<GLint> samplers = boundSamplers({3, 5, 6});
    EXPECT_NE(samplers[0], 0);
    EXPECT_EQ(samplers[1], samplers[0]) << "one object per kind";
    EXPECT_NE(samplers[2], samplers[0]);
    EXPECT_NE(samplers[2], 0);
    device.BindTextureWithSampler(name, GL_TEXTURE_2D, 3, 1);
    device.BindTextureWithSampler(name, GL_TEXTURE_2D, 3, 4);
    EXPECT_EQ(boundSamplers({3})[0], 0) << "other kinds sample with the texture's own state";
    device.DeleteTexture(TextureID(2000));
}

TEST(GLESTextures, BufferTexturesShowTheBufferAndCubesOfConvertedFormatsSample)
{
    StorageScene scene;
    GfxDeviceGLES& device = *scene.device;
    GLESApi& api = device.GetApi();
    ASSERT_TRUE(GetGraphicsCaps()->gles.hasTextureBuffer);
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    uint32_t buffer = api.CreateBuffer(kGLBufferArray, sizeof(texels), texels, GL_STATIC_DRAW);
    ASSERT_TRUE(device.SetTextureBuffer(TextureID(2100), kTexFormatRGBA32, buffer));
    const std::array<uint8_t, 4> second = scene.DrawCentre(
        "#version 320 es\nprecision highp float;\nuniform highp samplerBuffer _Buf;\nout vec4 fragColor;\n"
        "void main() { fragColor = texelFetch(_Buf, 1); }\n",
        TextureID(2100));
    EXPECT_EQ(second, (std::array<uint8_t, 4>{0, 255, 0, 255}));
    device.DeleteTexture(TextureID(2100));
    api.DeleteBuffer(buffer);

    // Six 1 x 1 faces in ARGB, which the GPU takes only as RGBA; face 3 (-Y) is the blue one.
    std::vector<uint8_t> faces;
    for (int face = 0; face < 6; ++face)
    {
        const std::vector<uint8_t> argb =
            face == 3 ? std::vector<uint8_t>{255, 0, 0, 255} : std::vector<uint8_t>{255, 255, 0, 0};
        faces.insert(faces.end(), argb.begin(), argb.end());
    }
    LogCapture capture;
    device.UploadTextureCube(TextureID(2101), faces.data(), faces.size(), 4, 1, kTexFormatARGB32, 1, 0);
    EXPECT_EQ(capture.Take().find("cannot be uploaded"), std::string::npos) << "converted, not refused";
    const std::array<uint8_t, 4> below = scene.DrawCentre(
        "#version 320 es\nprecision highp float;\nuniform highp samplerCube _Cube;\nout vec4 fragColor;\n"
        "void main() { fragColor = texture(_Cube, vec3(0.0, -1.0, 0.0)); }\n",
        TextureID(2101));
    EXPECT_EQ(below, (std::array<uint8_t, 4>{0, 0, 255, 255}));
    device.DeleteTexture(TextureID(2101));
}

// A driver with sparse textures of 16 x 16 pages whose commitments are recorded.
struct ScriptedSparseDriver
{
    struct Commit
    {
        GLint level, x, y;
        GLsizei width, height;
        GLboolean commit;
    };
    static inline std::vector<Commit> commits;
    static inline decltype(&::glGetInternalformativ) realQuery = nullptr;
    static inline decltype(&::glTexParameteri) realParameter = nullptr;
    static inline decltype(&::glGetTexParameteriv) realGetParameter = nullptr;
    static void Query(GLenum target, GLenum format, GLenum name, GLsizei count, GLint* values)
    {
        if (name == GL_VIRTUAL_PAGE_SIZE_X_EXT || name == GL_VIRTUAL_PAGE_SIZE_Y_EXT)
            values[0] = 16;
        else
            realQuery(target, format, name, count, values);
    }
    static void Parameter(GLenum target, GLenum name, GLint value)
    {
        if (name != GL_TEXTURE_SPARSE_EXT)
            realParameter(target, name, value);
    }
    static void GetParameter(GLenum target, GLenum name, GLint* value)
    {
        if (name == GL_NUM_SPARSE_LEVELS_EXT)
            *value = 1;
        else
            realGetParameter(target, name, value);
    }
    static void Page(GLenum, GLint level, GLint x, GLint y, GLint, GLsizei w, GLsizei h, GLsizei, GLboolean c)
    {
        commits.push_back(Commit{level, x, y, w, h, c});
    }
    explicit ScriptedSparseDriver(GLESApi& api) : m_Api(api), m_Saved(api.gl)
    {
        commits.clear();
        realQuery = api.gl.glGetInternalformativ, api.gl.glGetInternalformativ = &Query;
        realParameter = api.gl.glTexParameteri, api.gl.glTexParameteri = &Parameter;
        realGetParameter = api.gl.glGetTexParameteriv, api.gl.glGetTexParameteriv = &GetParameter;
        api.gl.glTexPageCommitment = &Page;
    }
    ~ScriptedSparseDriver() { m_Api.gl = m_Saved; }
    GLESApi& m_Api;
    GLESEntryPoints m_Saved;
};

TEST(GLESSparseTextures, PagesAreCommittedPerTileAndSizesMustBeWholeTiles)
{
    StorageScene scene;
    GfxDeviceGLES& device = *scene.device;
    int tileWidth = 0, tileHeight = 0;
    if (device.GetApi().gl.glTexPageCommitment == nullptr)
    {
        device.CreateSparseTexture(TextureID(2200), 32, 32, kTexFormatRGBA32, 2, tileWidth, tileHeight);
        EXPECT_EQ(tileWidth, 1) << "a driver without sparse textures answers one-pixel tiles";
        EXPECT_EQ(tileHeight, 1);
    }
    ScriptedSparseDriver driver(device.GetApi());
    {
        LogCapture capture;
        device.CreateSparseTexture(TextureID(2201), 24, 32, kTexFormatRGBA32, 2, tileWidth, tileHeight);
        EXPECT_NE(
            capture.Take().find("Sparse textures on OpenGL must be multiple of tile size. Tile size for this "
                                "format is 16x16; trying to create texture of size 24x32"),
            std::string::npos);
        EXPECT_EQ(tileWidth, 1);
    }
    device.CreateSparseTexture(TextureID(2202), 32, 32, kTexFormatRGBA32, 2, tileWidth, tileHeight);
    EXPECT_EQ(tileWidth, 16);
    EXPECT_EQ(tileHeight, 16);
    ASSERT_EQ(ScriptedSparseDriver::commits.size(), 1u) << "the mip tail is committed at creation";
    EXPECT_EQ(ScriptedSparseDriver::commits[0].level, 1);
    std::vector<uint8_t> tile(16 * 16 * 4, 200);
    device.UploadSparseTextureTile(TextureID(2202), 1, 0, 0, tile.data(), tile.size(), 16 * 4);
    device.UploadSparseTextureTile(TextureID(2202), 1, 0, 0, nullptr, 0, 0);
    device.UploadSparseTextureTile(TextureID(2299), 0, 0, 0, tile.data(), tile.size(), 16 * 4);
    ASSERT_EQ(ScriptedSparseDriver::commits.size(), 3u) << "a texture without sparse storage is ignored";
    EXPECT_EQ(ScriptedSparseDriver::commits[1].x, 16);
    EXPECT_TRUE(ScriptedSparseDriver::commits[1].commit);
    EXPECT_FALSE(ScriptedSparseDriver::commits[2].commit) << "no data releases the page";
    for (int id : {2200, 2201, 2202})
        device.DeleteTexture(TextureID(id));
}
} // namespace

namespace
{
TEST(GLESTextures, RectanglesAreConvertedAndTargetsMakeTheirOwnMipsOnceLeft)
{
    StorageScene scene;
    GfxDeviceGLES& device = *scene.device;
    const char* const sampleLevel2 =
        "#version 320 es\nprecision highp float;\nuniform highp sampler2D _MainTex;\nout vec4 fragColor;\n"
        "void main() { fragColor = textureLod(_MainTex, vec2(0.5), 2.0); }\n";
    const char* const sampleBase =
        "#version 320 es\nprecision highp float;\nuniform highp sampler2D _MainTex;\nout vec4 fragColor;\n"
        "void main() { fragColor = texture(_MainTex, vec2(0.5)); }\n";

    // An ARGB rectangle written into a texture held as RGBA.
    const std::vector<uint8_t> white(4, 255);
    device.UploadTexture2D(TextureID(2300), kTexDim2D, white.data(), white.size(), 1, 1, kTexFormatARGB32, 1,
                           0);
    const std::vector<uint8_t> blueARGB{255, 0, 0, 255};
    device.UploadTextureSubData2D(TextureID(2300), blueARGB.data(), blueARGB.size(), 0, 0, 0, 1, 1,
                                  kTexFormatARGB32);
    EXPECT_EQ(scene.DrawCentre(sampleBase, TextureID(2300)), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    device.DeleteTexture(TextureID(2300));

    // Mipmapped (0x2) with automatic mips (0x80): level 2 shows what level 0 was cleared to.
    RenderSurfaceHandle target =
        device.CreateRenderColorSurface(TextureID(2301), 8, 8, 1, 1, kTexDim2D, 0, 0x2 | 0x80);
    device.BeginFrame();
    RenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    ASSERT_TRUE(SetRenderTargets(device, setup));
    device.Clear(kGfxClearColor, ColorRGBAf(0.f, 1.f, 0.f, 1.f), 1.f, 0);
    device.EndFrame();
    EXPECT_EQ(scene.DrawCentre(sampleLevel2, TextureID(2301)), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    device.DestroyRenderSurface(target);
}
} // namespace

namespace
{
TEST(GLESTextures, VolumesWithMipsAreCopiedLevelByLevel)
{
    StorageScene scene;
    GfxDeviceGLES& device = *scene.device;
    // 2 x 2 x 2 green, then one 1 x 1 x 1 level.
    std::vector<uint8_t> volume;
    for (int texel = 0; texel < 9; ++texel)
        volume.insert(volume.end(), {0, 255, 0, 255});
    device.UploadTexture3D(TextureID(2400), volume.data(), volume.size(), 2, 2, 2, kTexFormatRGBA32, 2, 0);
    device.UploadTexture3D(TextureID(2401), nullptr, 0, 2, 2, 2, kTexFormatRGBA32, 2, 0);
    device.CopyTexture(TextureID(2400), TextureID(2401));
    EXPECT_TRUE(device.GetApi().CheckError("copy", "", 0)) << "no level is copied past its depth";
    EXPECT_EQ(scene.DrawCentre("#version 320 es\nprecision highp float;\nprecision highp sampler3D;\n"
                               "uniform sampler3D _Vol;\nout vec4 fragColor;\n"
                               "void main() { fragColor = textureLod(_Vol, vec3(0.5), 1.0); }\n",
                               TextureID(2401)),
              (std::array<uint8_t, 4>{0, 255, 0, 255}));
    device.DeleteTexture(TextureID(2400));
    device.DeleteTexture(TextureID(2401));
}
} // namespace
