// Textures of each uploadable family sampled by a draw and read back raw; formats the GPU lacks
// are decompressed with a warning; read-back into images matches the raw read.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Vemro/GLESContext.h"
#include "Platform/ios/GLContext.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESContextManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/TextureFormat.h"
#include "TestSupport/GLESDrawHarness.h"
#include "TestSupport/LogCapture.h"

namespace
{
const char* const kTexturedProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nout vec2 uv;\n"
    "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nuniform sampler2D _MainTex;\nin vec2 uv;\nout vec4 fragColor;\n"
    "void main() { fragColor = texture(_MainTex, uv); }\n#endif\n";

struct TexturedScene
{
    GfxDeviceGLES* device = nullptr;
    GlslGpuProgramGLES* program = nullptr;
    CreateGpuProgramOutput output;
    vemro_test::FullScreenTriangle triangle;

    explicit TexturedScene(int level)
    {
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        EXPECT_TRUE(device->InitAtLevel(level));
        program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, kTexturedProgram, output);
        triangle.Create(*device);
    }
    ~TexturedScene()
    {
        EXPECT_TRUE(device->GetApi().CheckError("scene", "", 0)) << "the scene's GL calls were all valid";
        triangle.Release(*device);
        device->DestroyGpuProgram(program);
        DeleteWithLabel(output.parameters, kMemShader);
        DeleteWithLabel(device, kMemGfxDevice);
    }

    // Draws the texture over the whole back buffer and answers the centre pixel as GL reads it.
    std::array<uint8_t, 4> DrawAndReadCentre(TextureID texture)
    {
        return vemro_test::DrawTexturedFrame(*device, program, output.parameters, texture, triangle).Centre();
    }
};

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& pixel, size_t count)
{
    std::vector<uint8_t> data;
    for (size_t i = 0; i < count; ++i)
        data.insert(data.end(), pixel.begin(), pixel.end());
    return data;
}

void ExpectNear(const std::array<uint8_t, 4>& actual, const std::array<int, 4>& expected, const char* what)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(int(actual[c]), expected[c], 1) << what << " channel " << c;
}

TEST(GLESTextures, EachUploadableFamilySamplesItsColour)
{
    TexturedScene scene(4);
    ASSERT_TRUE(scene.program->IsSupported());
    struct Case
    {
        const char* name;
        int format;
        std::vector<uint8_t> data;
        std::array<int, 4> expected;
    };
    auto halfs = [](std::initializer_list<uint16_t> values)
    {
        std::vector<uint8_t> bytes;
        for (uint16_t v : values)
            bytes.push_back(uint8_t(v)), bytes.push_back(uint8_t(v >> 8));
        return bytes;
    };
    auto floats = [](std::initializer_list<float> values)
    {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    const Case cases[] = {
        {"RGBA8", kTexFormatRGBA32, Repeat({10, 200, 30, 255}, 16), {10, 200, 30, 255}},
        {"565", kTexFormatRGB565, Repeat(halfs({0xFFE0}), 16), {255, 255, 0, 255}},
        {"RGBA4", kTexFormatRGBA4444, Repeat(halfs({0x0F0F}), 16), {0, 255, 0, 255}},
        {"half", kTexFormatRGBAHalf, Repeat(halfs({0x3C00, 0x3800, 0x0000, 0x3C00}), 16), {255, 128, 0, 255}},
        {"float", kTexFormatRGBAFloat, Repeat(floats({0.25f, 0.5f, 0.75f, 1.f}), 16), {64, 128, 191, 255}},
        // One block, individual mode, all pixels on the first modifier (+2) of table 0.
        {"ETC2", kTexFormatETC2_RGB, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {255, 2, 2, 255}},
        // A void-extent block: one constant colour (16-bit UNORM channels).
        {"ASTC",
         kTexFormatASTC_RGB_4x4,
         {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
         {255, 0, 255, 255}},
    };
    int id = 100;
    for (const Case& c : cases)
    {
        const TextureID texture(++id);
        scene.device->UploadTexture2D(texture, kTexDim2D, c.data.data(), c.data.size(), 4, 4, c.format, 1, 0);
        ExpectNear(scene.DrawAndReadCentre(texture), c.expected, c.name);
        scene.device->DeleteTexture(texture);
    }
}

TEST(GLESTextures, DXT1WithoutExtensionsIsDecompressedWithAWarning)
{
    static const char* const arguments[] = {"tests", "-no-extensions"};
    SetupArgv(2, arguments);
    {
        TexturedScene scene(4);
        EXPECT_FALSE(GetGraphicsCaps()->IsFormatSupported(kTexFormatDXT1));
        EXPECT_EQ(scene.device->GetApi().gl.glLabelObjectEXT, nullptr) << "only core functions load";
        LogCapture capture;
        const std::vector<uint8_t> block = {0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        const TextureID texture(200);
        scene.device->UploadTexture2D(texture, kTexDim2D, block.data(), block.size(), 4, 4, kTexFormatDXT1, 1,
                                      0);
        EXPECT_NE(capture.Take().find("WARNING: DXT texture format is not supported, decompressing texture"),
                  std::string::npos);
        ExpectNear(scene.DrawAndReadCentre(texture), {255, 0, 0, 255}, "DXT1");
        scene.device->DeleteTexture(texture);
    }
    static const char* const plain[] = {"tests"};
    SetupArgv(1, plain);
    TexturedScene scene(4);
    EXPECT_TRUE(GetGraphicsCaps()->IsFormatSupported(kTexFormatDXT1));
    EXPECT_NE(scene.device->GetApi().gl.glLabelObjectEXT, nullptr);
}

TEST(GLESReadback, ImagesGetWhatTheRawReadGets)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    device.BeginFrame();
    device.Clear(kGfxClearColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.f), 1.f, 0);
    device.SetScissorRect(RectInt{0, 0, 3, 2});
    device.Clear(kGfxClearColor, ColorRGBAf(1.f, 0.f, 0.5f, 1.f), 1.f, 0);
    device.DisableScissor();
    std::vector<uint8_t> raw(6 * 4 * 4);
    device.GetApi().gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, device.GetMainFramebuffer());
    device.GetApi().gl.glReadPixels(0, 0, 6, 4, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    for (int format : {int(kTexFormatRGBA32), int(kTexFormatRGB24)})
    {
        const int bytes = format == kTexFormatRGBA32 ? 4 : 3;
        std::vector<uint8_t> pixels(8 * 5 * size_t(bytes), 0xEE);
        ImageView image(8, 5, 8 * bytes, format, pixels.data());
        ASSERT_TRUE(device.ReadbackImage(image, 0, 0, 6, 4, 1, 1));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                for (int c = 0; c < bytes; ++c)
                    EXPECT_EQ(pixels[size_t((y + 1) * 8 + x + 1) * bytes + c], raw[size_t(y * 6 + x) * 4 + c])
                        << "format " << format << " at " << x << "," << y;
        EXPECT_EQ(pixels[0], 0xEE) << "outside the destination rectangle nothing is written";
        EXPECT_FALSE(device.ReadbackImage(image, 0, 0, 6, 4, 3, 2))
            << "a rectangle past the image is refused";
    }
    device.EndFrame();
}
struct CountingTextureCalls
{
    static inline int storage = 0, deleteFramebuffers = 0;
    static inline decltype(&::glTexStorage2D) realStorage = nullptr;
    static inline decltype(&::glDeleteFramebuffers) realDelete = nullptr;
    static void Storage(GLenum t, GLsizei l, GLenum f, GLsizei w, GLsizei h)
    {
        ++storage, realStorage(t, l, f, w, h);
    }
    static void Delete(GLsizei n, const GLuint* names) { ++deleteFramebuffers, realDelete(n, names); }
    explicit CountingTextureCalls(GLESApi& api) : m_Api(api)
    {
        storage = deleteFramebuffers = 0;
        realStorage = api.gl.glTexStorage2D, api.gl.glTexStorage2D = &Storage;
        realDelete = api.gl.glDeleteFramebuffers, api.gl.glDeleteFramebuffers = &Delete;
    }
    ~CountingTextureCalls()
    {
        m_Api.gl.glTexStorage2D = realStorage;
        m_Api.gl.glDeleteFramebuffers = realDelete;
    }
    GLESApi& m_Api;
};

void RenderInto(GfxDeviceGLES& device, RenderSurfaceBase* color, const ColorRGBAf& clear)
{
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    ASSERT_TRUE(SetRenderTargets(device, setup));
    device.Clear(kGfxClearColor, clear, 1.f, 0);
}

TEST(GLESRenderTargets, MultisampledTargetsResolveWholeGrabsDirectlyAndPartsThroughATemporary)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    ASSERT_TRUE(GetGraphicsCaps()->hasMultiSample);
    RenderSurfaceHandle msaa = device.CreateRenderColorSurface(TextureID(300), 64, 64, 1, 4, kTexDim2D, 0, 0);
    RenderSurfaceHandle whole =
        device.CreateRenderColorSurface(TextureID(301), 64, 64, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle part = device.CreateRenderColorSurface(TextureID(302), 32, 32, 1, 1, kTexDim2D, 0, 0);
    ASSERT_EQ(msaa->samples, 4);
    device.BeginFrame();
    RenderInto(device, msaa, ColorRGBAf(0.f, 1.f, 0.f, 1.f));
    {
        CountingTextureCalls counting(device.GetApi());
        device.GrabIntoRenderTexture(whole, nullptr, 0, 0, 64, 64);
        EXPECT_EQ(CountingTextureCalls::storage, 0) << "the whole target resolves straight into the texture";
        device.GrabIntoRenderTexture(part, nullptr, 16, 16, 32, 32);
        EXPECT_EQ(CountingTextureCalls::storage, 1) << "a part goes through one temporary texture";
    }
    device.ResolveColorSurface(msaa, msaa);
    device.EndFrame();
    for (TextureID texture : {TextureID(300), TextureID(301), TextureID(302)})
        ExpectNear(scene.DrawAndReadCentre(texture), {0, 255, 0, 255}, "resolved");
    device.DestroyRenderSurface(msaa);
    device.DestroyRenderSurface(whole);
    device.DestroyRenderSurface(part);
}

TEST(GLESContexts, ASurfaceDestroyedUnderOneContextKeepsTheOthersFramebufferUntilItIsCurrent)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    void* main = GetMainRenderingContext();
    void* second = host::CreateGLESContext(3, main);
    ASSERT_NE(second, nullptr);
    RenderSurfaceHandle target =
        device.CreateRenderColorSurface(TextureID(400), 16, 16, 1, 1, kTexDim2D, 0, 0);
    device.BeginFrame();
    RenderInto(device, target, ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    ASSERT_TRUE(host::MakeGLESContextCurrent(second));
    device.SetActiveContext(second);
    RenderInto(device, target, ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    ASSERT_TRUE(host::MakeGLESContextCurrent(main));
    device.SetActiveContext(reinterpret_cast<void*>(1));
    {
        CountingTextureCalls counting(device.GetApi());
        device.DestroyRenderSurface(target);
        EXPECT_EQ(CountingTextureCalls::deleteFramebuffers, 1) << "only this context's framebuffer";
        ASSERT_TRUE(host::MakeGLESContextCurrent(second));
        device.SetActiveContext(second);
        EXPECT_EQ(CountingTextureCalls::deleteFramebuffers, 2) << "the other one once its context is current";
        ASSERT_TRUE(host::MakeGLESContextCurrent(main));
        device.SetActiveContext(reinterpret_cast<void*>(1));
        EXPECT_EQ(CountingTextureCalls::deleteFramebuffers, 2);
    }
    device.EndFrame();
    host::DestroyGLESContext(second);
}

TEST(GLESContexts, EachContextKeepsItsOwnFramebuffersForTheSameTargets)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    void* main = GetMainRenderingContext();
    void* second = host::CreateGLESContext(3, main);
    ASSERT_NE(second, nullptr);
    RenderSurfaceHandle target =
        device.CreateRenderColorSurface(TextureID(410), 16, 16, 1, 1, kTexDim2D, 0, 0);
    RenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    FramebufferStateGLES& mainState = device.GetFramebufferState();
    const uint32_t mainFramebuffer = mainState.GetFramebuffer(setup);
    ASSERT_TRUE(host::MakeGLESContextCurrent(second));
    device.SetActiveContext(second);
    FramebufferStateGLES& secondState = device.GetFramebufferState();
    EXPECT_NE(&secondState, &mainState);
    EXPECT_EQ(secondState.GetContext(), uint64_t(uintptr_t(second)));
    const uint32_t secondFramebuffer = secondState.GetFramebuffer(setup);
    EXPECT_EQ(secondState.GetFramebuffer(setup), secondFramebuffer);
    ASSERT_TRUE(host::MakeGLESContextCurrent(main));
    device.SetActiveContext(reinterpret_cast<void*>(1));
    EXPECT_EQ(&device.GetFramebufferState(), &mainState);
    EXPECT_EQ(mainState.GetFramebuffer(setup), mainFramebuffer) << "switching contexts keeps each cache";

    // The active targets and their viewport belong to the context as well.
    ASSERT_TRUE(SetRenderTargets(device, setup));
    device.SetViewport(RectInt{1, 1, 5, 5});
    ASSERT_TRUE(host::MakeGLESContextCurrent(second));
    device.SetActiveContext(second);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
    ASSERT_TRUE(SetRenderTargets(device, setup));
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 16, 16}));
    ASSERT_TRUE(host::MakeGLESContextCurrent(main));
    device.SetActiveContext(reinterpret_cast<void*>(1));
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), target);
    EXPECT_EQ(device.GetViewport(), (RectInt{1, 1, 5, 5}));

    // Destroyed here while active in both: the other context falls back to its back buffer too.
    {
        LogCapture capture;
        device.DestroyRenderSurface(target);
        EXPECT_NE(capture.Take().find("Destroying active render texture"), std::string::npos);
    }
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
    ASSERT_TRUE(host::MakeGLESContextCurrent(second));
    device.SetActiveContext(second);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface())
        << "no context keeps a destroyed surface as its target";
    ASSERT_TRUE(host::MakeGLESContextCurrent(main));
    device.SetActiveContext(reinterpret_cast<void*>(1));
    host::DestroyGLESContext(second);
}

TEST(GLESFramebufferRegistration, ARegisteredFramebufferReplacesTheStoredOneForItsTargets)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    GLESApi& api = device.GetApi();
    RenderSurfaceHandle color = device.CreateRenderColorSurface(TextureID(420), 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(TextureID(0), 8, 8, 1, 1, kTexDim2D, 2, 0);
    ASSERT_NE(depth, nullptr);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    FramebufferStateGLES& state = device.GetFramebufferState();
    const uint32_t made = state.GetFramebuffer(setup);
    GLuint external[2] = {};
    api.gl.glGenFramebuffers(2, external);
    for (GLuint framebuffer : external)
    {
        state.RegisterFramebuffer(setup, framebuffer);
        EXPECT_EQ(state.GetFramebuffer(setup), framebuffer) << "the last registration wins";
    }
    ASSERT_TRUE(SetRenderTargets(device, setup));
    device.ApplyPendingFramebufferState();
    EXPECT_EQ(api.GetFramebufferBinding(0).name, external[1]) << "drawing binds the registered framebuffer";
    RenderTargetSetup colorOnly;
    colorOnly.color[0] = color;
    colorOnly.colorCount = 1;
    EXPECT_NE(state.GetFramebuffer(colorOnly), external[1]) << "other targets keep their own framebuffers";
    RenderTargetSetup back;
    back.color[0] = device.GetBackBufferColorSurface();
    back.colorCount = 1;
    back.depth = device.GetBackBufferDepthSurface();
    ASSERT_TRUE(SetRenderTargets(device, back));
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    api.gl.glDeleteFramebuffers(1, &external[0]);
    api.gl.glDeleteFramebuffers(1, &made);
}
} // namespace

namespace
{
TEST(GLESTextureOperations, CopiesCheckTheirTexturesAndLabelsReachTheDriver)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    const std::vector<uint8_t> blue = Repeat({0, 0, 255, 255}, 16);
    const std::vector<uint8_t> half = Repeat({0, 60, 0, 60, 0, 60, 0, 60}, 16);
    device.UploadTexture2D(TextureID(500), kTexDim2D, blue.data(), blue.size(), 4, 4, kTexFormatRGBA32, 1, 0);
    device.UploadTexture2D(TextureID(501), kTexDim2D, nullptr, 0, 4, 4, kTexFormatRGBA32, 1, 0);
    device.UploadTexture2D(TextureID(502), kTexDim2D, half.data(), half.size(), 4, 4, kTexFormatRGBAHalf, 1,
                           0);
    struct Case
    {
        TextureID source, destination;
        const char* message;
    };
    const Case cases[] = {
        {TextureID(599), TextureID(501), "could not find source GL texture object"},
        {TextureID(500), TextureID(598), "could not find destination GL texture object"},
        {TextureID(502), TextureID(501), "can only copy between same texture format groups"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        device.CopyTexture(c.source, c.destination);
        EXPECT_NE(capture.Take().find(c.message), std::string::npos) << c.message;
    }
    device.CopyTexture(TextureID(500), TextureID(501));
    ExpectNear(scene.DrawAndReadCentre(TextureID(501)), {0, 0, 255, 255}, "copied");

    device.SetTextureName(TextureID(500), "Blue");
    char label[32] = {};
    int length = 0;
    ASSERT_TRUE(device.GetApi().GetObjectLabel(7, uint32_t(device.GetNativeTexturePointer(TextureID(500))),
                                               sizeof(label), &length, label));
    EXPECT_STREQ(label, "Blue");

    // A registered native texture is named by its identifier but never deleted by the device.
    const uint32_t native = uint32_t(device.GetNativeTexturePointer(TextureID(500)));
    device.RegisterNativeTexture(TextureID(503), native);
    EXPECT_EQ(device.GetNativeTexturePointer(TextureID(503)), intptr_t(native));
    device.UnregisterNativeTexture(TextureID(503));
    EXPECT_EQ(device.GetNativeTexturePointer(TextureID(503)), 0);
    ExpectNear(scene.DrawAndReadCentre(TextureID(500)), {0, 0, 255, 255}, "still alive");
    for (int id : {500, 501, 502})
        device.DeleteTexture(TextureID(id));
}

TEST(GLESTextureRecords, ADestroyedDeviceLeavesNoRecordForTheNextDeviceToFree)
{
    const uint32_t recordsBefore = GetNativeTextureRegistrySize();
    const std::vector<uint8_t> red = Repeat({255, 0, 0, 255}, 16);
    {
        GfxDeviceGLES* first = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(first->InitAtLevel(4));
        first->UploadTexture2D(TextureID(601), kTexDim2D, red.data(), red.size(), 4, 4, kTexFormatRGBA32, 1,
                               0);
        first->RegisterNativeTexture(TextureID(602), first->GetNativeTexturePointer(TextureID(601)));
        EXPECT_EQ(GetNativeTextureRegistrySize(), recordsBefore + 2);
        // Destroyed while its textures still exist, as a shutdown that skips their deletion does.
        DeleteWithLabel(first, kMemGfxDevice);
    }
    EXPECT_EQ(GetNativeTextureRegistrySize(), recordsBefore);
    EXPECT_EQ(LookupNativeTexture(TextureID(601)), 0);

    TexturedScene scene(4);
    GfxDeviceGLES& second = *scene.device;
    // The old identifiers name nothing here, so deleting them frees nothing.
    second.DeleteTexture(TextureID(601));
    second.UnregisterNativeTexture(TextureID(602));
    EXPECT_EQ(second.GetNativeTexturePointer(TextureID(601)), 0);
    EXPECT_EQ(GetNativeTextureRegistrySize(), recordsBefore);

    // The identifier is free for a texture of the new device.
    const std::vector<uint8_t> green = Repeat({0, 255, 0, 255}, 16);
    second.UploadTexture2D(TextureID(601), kTexDim2D, green.data(), green.size(), 4, 4, kTexFormatRGBA32, 1,
                           0);
    ExpectNear(scene.DrawAndReadCentre(TextureID(601)), {0, 255, 0, 255}, "new texture");
    second.DeleteTexture(TextureID(601));
    EXPECT_EQ(GetNativeTextureRegistrySize(), recordsBefore);
}

TEST(GLESRenderTargets, TheSameTargetsAgainMakeNoGLCalls)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    RenderSurfaceHandle target = device.CreateRenderColorSurface(TextureID(600), 8, 8, 1, 1, kTexDim2D, 0, 0);
    device.BeginFrame();
    RenderInto(device, target, ColorRGBAf(1.f, 1.f, 1.f, 1.f));
    CountingTextureCalls counting(device.GetApi());
    static int s_Viewports = 0;
    static decltype(&::glViewport) s_RealViewport = device.GetApi().gl.glViewport;
    s_Viewports = 0;
    device.GetApi().gl.glViewport = [](GLint x, GLint y, GLsizei w, GLsizei h)
    { ++s_Viewports, s_RealViewport(x, y, w, h); };
    RenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    ASSERT_TRUE(SetRenderTargets(device, setup));
    device.BeforeDrawCall();
    EXPECT_EQ(s_Viewports, 0);
    setup.flags = 0x10;
    ASSERT_TRUE(SetRenderTargets(device, setup));
    device.BeforeDrawCall();
    EXPECT_EQ(s_Viewports, 0) << "flag 0x10 binds the set-up again, but GL has its viewport already";
    device.SetViewport(RectInt{1, 1, 4, 4});
    device.SetViewport(RectInt{1, 1, 4, 4});
    EXPECT_EQ(s_Viewports, 1) << "only a changed viewport reaches GL";
    // Someone else set GL's viewport: after the device is told, the next use sets it again.
    device.GetApi().gl.glViewport(0, 0, 2, 2);
    device.InvalidateState();
    s_Viewports = 0;
    device.BeforeDrawCall();
    EXPECT_EQ(s_Viewports, 1);
    GLint viewport[4] = {};
    device.GetApi().gl.glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{1, 1, 4, 4}));
    // An empty viewport asked for right after a reset is not mistaken for the cleared shadow.
    device.SetViewport(RectInt{0, 0, 0, 0});
    device.InvalidateState();
    s_Viewports = 0;
    device.BeforeDrawCall();
    EXPECT_EQ(s_Viewports, 1);
    device.GetApi().gl.glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{0, 0, 0, 0}));
    device.GetApi().gl.glViewport = s_RealViewport;
    device.EndFrame();
    device.DestroyRenderSurface(target);
}

GLint DrawFramebufferBinding(GfxDeviceGLES& device)
{
    GLint name = -1;
    device.GetApi().gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &name);
    return name;
}

std::array<uint8_t, 4> ReadDrawFramebufferPixel(GfxDeviceGLES& device, int x, int y)
{
    const auto& gl = device.GetApi().gl;
    GLint read = 0;
    gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(DrawFramebufferBinding(device)));
    std::array<uint8_t, 4> pixel{};
    gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    return pixel;
}

TEST(GLESFramebufferState, FramesStartOnTheBackBufferTheActiveOrTheBoundTargets)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    FramebufferStateGLES& state = device.GetFramebufferState();
    RenderSurfaceHandle first = device.CreateRenderColorSurface(TextureID(610), 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle second = device.CreateRenderColorSurface(TextureID(611), 8, 8, 1, 1, kTexDim2D, 0, 0);
    device.BeginFrame();
    RenderInto(device, first, ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    RenderTargetSetup other;
    other.color[0] = second;
    other.colorCount = 1;
    ASSERT_TRUE(SetRenderTargets(device, other));
    // Bound: the first target; asked for: the second.
    struct Case
    {
        FramebufferStateGLES::FrameSetup which;
        RenderSurfaceBase* expected;
    };
    for (const Case& c :
         {Case{FramebufferStateGLES::kFrameCurrent, first}, Case{FramebufferStateGLES::kFrameActive, first},
          Case{FramebufferStateGLES::kFrameDefault, device.GetBackBufferColorSurface()}})
    {
        state.BeginFrame(c.which, true);
        EXPECT_EQ(state.GetActiveColor(0), c.expected) << int(c.which);
        EXPECT_EQ(c.expected->loadAction, 2) << "discarded: " << int(c.which);
        device.ApplyPendingFramebufferState();
        EXPECT_EQ(c.expected->loadAction, 0) << "the load action is done once bound";
        EXPECT_EQ(GLuint(DrawFramebufferBinding(device)), state.GetCurrentFramebuffer());
    }
    device.EndFrame();
    device.DestroyRenderSurface(first);
    device.DestroyRenderSurface(second);
}

TEST(GLESFramebufferState, AnOffscreenBackBufferIsRenderedThroughAFramebufferOfTheCache)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    FramebufferStateGLES& state = device.GetFramebufferState();
    RenderSurfaceBase* mainColor = device.GetBackBufferColorSurface();
    RenderSurfaceBase* mainDepth = device.GetBackBufferDepthSurface();
    RenderSurfaceHandle color = device.CreateRenderColorSurface(TextureID(620), 8, 8, 1, 1, kTexDim2D, 0, 0);
    state.SetDefaultSurfacesOffscreen(color, nullptr);
    const uint32_t offscreen =
        device.GetContextManager().GetDefaultFramebuffer(device.GetApi().GetCurrentContext());
    EXPECT_NE(offscreen, device.GetMainFramebuffer());
    EXPECT_NE(offscreen, 0u);
    state.BeginFrame(FramebufferStateGLES::kFrameDefault, false);
    EXPECT_EQ(state.GetActiveColor(0), color);
    device.Clear(kGfxClearColor, ColorRGBAf(0.f, 1.f, 0.f, 1.f), 1.f, 0);
    EXPECT_EQ(GLuint(DrawFramebufferBinding(device)), offscreen);
    const std::array<uint8_t, 4> pixel = ReadDrawFramebufferPixel(device, 4, 4);
    ExpectNear(pixel, {0, 255, 0, 255}, "cleared through the replacement back buffer");

    // The display's framebuffer comes back; the surfaces stay the replacement's until they change.
    state.SetDefaultFramebuffer(device.GetMainFramebuffer());
    EXPECT_EQ(state.GetDefaultSetup().color[0], color);
    state.SetDefaultSurfaces(mainColor, mainDepth, device.GetMainFramebuffer());
    state.BeginFrame(FramebufferStateGLES::kFrameDefault, false);
    device.ApplyPendingFramebufferState();
    EXPECT_EQ(GLuint(DrawFramebufferBinding(device)), device.GetMainFramebuffer());
    device.DestroyRenderSurface(color);
}

TEST(GLESFramebufferState, DestroyingTheActiveTargetLeavesTheBackBufferBoundAndActive)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    RenderSurfaceHandle target = device.CreateRenderColorSurface(TextureID(630), 8, 8, 1, 1, kTexDim2D, 0, 0);
    device.BeginFrame();
    RenderInto(device, target, ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    {
        LogCapture capture;
        device.DestroyRenderSurface(target);
        const std::string log = capture.Take();
        const size_t at = log.find("Destroying active render texture");
        EXPECT_NE(at, std::string::npos);
        EXPECT_EQ(log.find("Destroying active render texture", at + 1), std::string::npos) << "once";
    }
    EXPECT_EQ(GLuint(DrawFramebufferBinding(device)), device.GetMainFramebuffer()) << "bound at once";
    EXPECT_EQ(device.GetFramebufferState().GetCurrentFramebuffer(), device.GetMainFramebuffer());
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
    device.EndFrame();
}

struct CountingResets
{
    static inline int programResets = 0;
    static inline decltype(&::glUseProgram) real = nullptr;
    static void Use(GLuint program)
    {
        programResets += program == 0 ? 1 : 0;
        real(program);
    }
    explicit CountingResets(GLESApi& api) : m_Api(api)
    {
        programResets = 0;
        real = api.gl.glUseProgram, api.gl.glUseProgram = &Use;
    }
    ~CountingResets() { m_Api.gl.glUseProgram = real; }
    GLESApi& m_Api;
};

TEST(GLESContextRecords, MakingAContextCurrentResetsItsStateAndOneStandsForTheMainContext)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    GLESApi& api = device.GetApi();
    GLESContextManager& contexts = device.GetContextManager();
    void* main = GetMainRenderingContext();
    const uint64_t mainHandle = uint64_t(uintptr_t(main));
    EXPECT_EQ(contexts.GetMainContext(), mainHandle) << "the first context made current is the main one";
    void* second = host::CreateGLESContext(3, main);
    ASSERT_NE(second, nullptr);
    {
        CountingResets counting(api);
        EXPECT_EQ(contexts.MakeCurrent(api, mainHandle), contexts.FindRecord(mainHandle));
        EXPECT_EQ(contexts.MakeCurrent(api, mainHandle), contexts.FindRecord(mainHandle));
        EXPECT_EQ(CountingResets::programResets, 2) << "the same context again still resets GL's state";
        ASSERT_TRUE(host::MakeGLESContextCurrent(second));
        GLESContextRecord* record = contexts.MakeCurrent(api, uint64_t(uintptr_t(second)));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->context, uint64_t(uintptr_t(second)));
        EXPECT_EQ(contexts.GetMainContext(), mainHandle);
        EXPECT_EQ(contexts.MakeCurrent(api, kGLESNoContext), nullptr) << "no context is refused";
        EXPECT_EQ(api.GetCurrentContext(), uint64_t(uintptr_t(second)));
        ASSERT_TRUE(host::MakeGLESContextCurrent(main));
        EXPECT_EQ(contexts.MakeCurrent(api, 1), contexts.FindRecord(mainHandle));
        EXPECT_EQ(contexts.GetCurrentContext(), mainHandle);
    }
    device.SetActiveContext(reinterpret_cast<void*>(1));
    host::DestroyGLESContext(second);
}

TEST(GLESContextRecords, ReleasingAllDropsTheFramebuffersAndTheNextSwitchRebuildsThem)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    RenderSurfaceHandle target = device.CreateRenderColorSurface(TextureID(640), 8, 8, 1, 1, kTexDim2D, 0, 0);
    device.BeginFrame();
    RenderInto(device, target, ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    device.EndFrame();
    {
        CountingTextureCalls counting(device.GetApi());
        device.GetContextManager().ReleaseAll(device.GetApi());
        EXPECT_EQ(CountingTextureCalls::deleteFramebuffers, 1);
    }
    EXPECT_EQ(device.GetContextManager().GetCurrentContext(), kGLESNoContext);
    device.SetActiveContext(reinterpret_cast<void*>(1));
    EXPECT_EQ(device.GetContextManager().GetCurrentContext(), uint64_t(uintptr_t(GetMainRenderingContext())));
    device.BeginFrame();
    RenderInto(device, target, ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    const std::array<uint8_t, 4> pixel = ReadDrawFramebufferPixel(device, 4, 4);
    ExpectNear(pixel, {0, 0, 255, 255}, "a new framebuffer renders into the target");
    device.EndFrame();
    device.DestroyRenderSurface(target);
}
} // namespace

namespace
{
TEST(GLESTextures, CubeVolumeAndArrayTexturesSampleTheFaceSliceOrLayerAsked)
{
    struct Case
    {
        const char* name;
        const char* sampler;
        const char* coordinate;
        TextureDimension dimension;
        std::array<int, 4> expected;
    };
    const Case cases[] = {
        {"cube", "samplerCube", "vec3(1.0, 0.0, 0.0)", kTexDimCUBE, {255, 0, 0, 255}},
        {"volume", "sampler3D", "vec3(0.5, 0.5, 0.75)", kTexDim3D, {0, 255, 0, 255}},
        {"array", "sampler2DArray", "vec3(0.5, 0.5, 1.0)", kTexDim2DArray, {0, 255, 0, 255}},
    };
    // Layer 0 red, layer 1 green, the rest blue; 2 x 2 pixels each.
    std::vector<uint8_t> layers;
    for (int layer = 0; layer < 6; ++layer)
    {
        const std::vector<uint8_t> color = layer == 0   ? std::vector<uint8_t>{255, 0, 0, 255}
                                           : layer == 1 ? std::vector<uint8_t>{0, 255, 0, 255}
                                                        : std::vector<uint8_t>{0, 0, 255, 255};
        const std::vector<uint8_t> pixels = Repeat(color, 4);
        layers.insert(layers.end(), pixels.begin(), pixels.end());
    }
    int id = 700;
    for (const Case& c : cases)
    {
        const std::string source = std::string("#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
                                               "void main() { gl_Position = in_POSITION0; }\n#endif\n"
                                               "#ifdef FRAGMENT\n#version 300 es\nprecision highp "
                                               "sampler3D;\nprecision highp sampler2DArray;\n"
                                               "uniform ") +
                                   c.sampler +
                                   " _Tex;\nout vec4 fragColor;\nvoid main() { fragColor = texture(_Tex, " +
                                   c.coordinate + "); }\n#endif\n";
        TexturedScene scene(4);
        scene.device->DestroyGpuProgram(scene.program);
        DeleteWithLabel(scene.output.parameters, kMemShader);
        scene.program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, source.c_str(), scene.output);
        ASSERT_TRUE(scene.program->IsSupported()) << c.name;
        const TextureID texture(++id);
        if (c.dimension == kTexDimCUBE)
            scene.device->UploadTextureCube(texture, layers.data(), layers.size(), 16, 2, kTexFormatRGBA32, 1,
                                            0);
        else if (c.dimension == kTexDim3D)
            scene.device->UploadTexture3D(texture, layers.data(), 32, 2, 2, 2, kTexFormatRGBA32, 1, 0);
        else
            scene.device->UploadTexture2DArray(texture, layers.data(), 16, 2, 2, 3, kTexFormatRGBA32, 1, 0);
        ExpectNear(scene.DrawAndReadCentre(texture), c.expected, c.name);
        // The same GL texture registered from outside under another identifier, with its dimension;
        // the state is forgotten so that the unit really binds it again.
        const TextureID outside(id + 100);
        scene.device->RegisterNativeTexture(outside, scene.device->GetNativeTexturePointer(texture),
                                            c.dimension);
        scene.device->InvalidateState();
        ExpectNear(scene.DrawAndReadCentre(outside), c.expected, c.name);
        scene.device->UnregisterNativeTexture(outside);
        scene.device->DeleteTexture(texture);
    }
}
} // namespace

namespace
{
std::array<uint8_t, 4> ReadBackBuffer(GfxDeviceGLES& device, int x, int y)
{
    std::array<uint8_t, 4> pixel{};
    device.GetApi().gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, device.GetMainFramebuffer());
    device.GetApi().gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

TEST(GLESBlitProgram, DrawsATextureOverTheViewportOrARectangleAndPutsTheStateBack)
{
    for (int level : {1, 4})
    {
        TexturedScene scene(level);
        GfxDeviceGLES& device = *scene.device;
        // Left half red, right half green.
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const std::vector<uint8_t> color =
                    x < 2 ? std::vector<uint8_t>{255, 0, 0, 128} : std::vector<uint8_t>{0, 255, 0, 128};
                pixels.insert(pixels.end(), color.begin(), color.end());
            }
        device.UploadTexture2D(TextureID(800), kTexDim2D, pixels.data(), pixels.size(), 4, 4,
                               kTexFormatRGBA32, 1, 0);
        BlitProgramGLES blit;
        ASSERT_TRUE(blit.Create(device, 0, 0)) << "level " << level;
        const uint32_t program = blit.GetProgram();
        EXPECT_TRUE(blit.Create(device, 0, 0));
        EXPECT_EQ(blit.GetProgram(), program) << "a second creation makes no second program";

        device.BeginFrame();
        const int width = device.GetBackBufferColorSurface()->width;
        const int height = device.GetBackBufferColorSurface()->height;
        blit.Draw(device, TextureID(800));
        ExpectNear(ReadBackBuffer(device, width / 4, height / 2), {255, 0, 0, 255}, "left, opaque variant");
        ExpectNear(ReadBackBuffer(device, width * 3 / 4, height / 2), {0, 255, 0, 255}, "right");

        // The texture's right half into the lower-left 8 x 8 pixels.
        device.Clear(kGfxClearColor, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 1.f, 0);
        device.DisableScissor();
        blit.DrawRect(device, 4, 4, TextureID(800), 2, 0, 2, 4, 0, 0, 8, 8);
        ExpectNear(ReadBackBuffer(device, 4, 4), {0, 255, 0, 255}, "inside the rectangle");
        ExpectNear(ReadBackBuffer(device, 12, 4), {0, 0, 0, 255}, "outside the rectangle");
        EXPECT_FALSE(device.IsScissorEnabled()) << "scissoring stays off";
        EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, width, height})) << "the viewport is put back";
        device.EndFrame();
        blit.Release();
        EXPECT_EQ(blit.GetProgram(), 0u);
        device.DeleteTexture(TextureID(800));
    }
}
} // namespace

namespace
{
TEST(GLESReadback, TargetsAreConvertedFromTheLayoutTheyAreReadIn)
{
    TexturedScene scene(4);
    GfxDeviceGLES& device = *scene.device;
    RenderSurfaceHandle halfTarget =
        device.CreateRenderColorSurface(TextureID(900), 4, 4, 1, 1, kTexDim2D, 2, 0);
    RenderSurfaceHandle target565 =
        device.CreateRenderColorSurface(TextureID(901), 4, 4, 1, 1, kTexDim2D, 4, 0);
    device.BeginFrame();
    RenderInto(device, halfTarget, ColorRGBAf(0.5f, 2.f, -1.f, 1.f));
    float floats[4 * 4 * 4] = {};
    ASSERT_TRUE(device.ReadbackImage(ImageView(4, 4, 64, kTexFormatRGBAFloat, floats), 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(std::vector<float>(floats, floats + 4), (std::vector<float>{0.5f, 2.f, -1.f, 1.f}))
        << "a half-float target keeps values outside 0..1";
    uint16_t halfs[4 * 4 * 4] = {};
    ASSERT_TRUE(device.ReadbackImage(ImageView(4, 4, 32, kTexFormatRGBAHalf, halfs), 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(std::vector<uint16_t>(halfs, halfs + 4),
              (std::vector<uint16_t>{0x3800, 0x4000, 0xBC00, 0x3C00}));
    uint8_t bytes[4 * 4 * 4] = {};
    ASSERT_TRUE(device.ReadbackImage(ImageView(4, 4, 16, kTexFormatRGBA32, bytes), 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{128, 255, 0, 255}));

    RenderInto(device, target565, ColorRGBAf(1.f, 0.f, 1.f, 1.f));
    uint8_t rgb[4 * 4 * 3] = {};
    ASSERT_TRUE(device.ReadbackImage(ImageView(4, 4, 12, kTexFormatRGB24, rgb), 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), (std::vector<uint8_t>{255, 0, 255}));
    uint16_t packed[4 * 4] = {};
    ASSERT_TRUE(device.ReadbackImage(ImageView(4, 4, 8, kTexFormatRGB565, packed), 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(packed[0], 0xF81F);
    uint8_t unsupported[4 * 4 * 4] = {};
    EXPECT_FALSE(device.ReadbackImage(ImageView(4, 4, 16, kTexFormatARGB32, unsupported), 0, 0, 4, 4, 0, 0));
    device.EndFrame();
    device.DestroyRenderSurface(halfTarget);
    device.DestroyRenderSurface(target565);
}
} // namespace
