// The OpenGL ES device on Mesa: creation levels, redundant state filtered by the GL shadow, and
// draws checked against raw glReadPixels.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "TestSupport/LogCapture.h"

namespace
{
struct GLESDeviceDeleter
{
    void operator()(GfxDeviceGLES* device) const { DeleteWithLabel(device, kMemGfxDevice); }
};
using GLESDevicePtr = std::unique_ptr<GfxDeviceGLES, GLESDeviceDeleter>;

GLESDevicePtr MakeGLESDevice(GfxDeviceRenderer renderer, int level)
{
    GLESDevicePtr device(VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(renderer));
    EXPECT_TRUE(device->InitAtLevel(level));
    return device;
}

// Reads one pixel of the current read framebuffer straight from GL.
std::array<uint8_t, 4> ReadPixelRaw(GfxDeviceGLES& device, int x, int y)
{
    std::array<uint8_t, 4> pixel{};
    GLESApi& api = device.GetApi();
    api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, device.GetMainFramebuffer());
    device.GetApi().gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

const char* const kColorProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
    "void main() { gl_Position = in_POSITION0; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nuniform vec4 _Color;\nout vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n#endif\n";

const char* const kColorProgramES2 = "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                     "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                     "#ifdef FRAGMENT\nuniform vec4 _Color;\n"
                                     "void main() { gl_FragColor = _Color; }\n#endif\n";

// A values buffer of one vector for parameter 0, no constant buffers beyond the global scope.
std::vector<uint8_t> VectorValues(const GpuProgramParameters& parameters, const float rgba[4])
{
    std::vector<uint8_t> values;
    auto word = [&values](uint32_t w)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&w);
        values.insert(values.end(), bytes, bytes + 4);
    };
    word((1u << 16) | 0u);
    const uint8_t* color = reinterpret_cast<const uint8_t*>(rgba);
    values.insert(values.end(), color, color + 16);
    word(kValuesScopeEnd);
    for (size_t i = 0; i < parameters.GetConstantBuffers().size(); ++i)
        word(kValuesScopeEnd);
    word(0); // textures
    word(kValuesEnd);
    return values;
}

struct DrawFixture
{
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
};

DrawFixture MakeQuad(GfxDeviceGLES& device, float extent)
{
    const float positions[] = {-extent, -extent, 0.f, extent,  -extent, 0.f,
                               extent,  extent,  0.f, -extent, extent,  0.f};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    DrawFixture fixture;
    GfxBufferDesc vertexDesc{sizeof(positions), kGfxBufferTargetVertex, kGfxBufferModeImmutable};
    fixture.vertices = device.CreateBuffer(vertexDesc, positions);
    GfxBufferDesc indexDesc{sizeof(indices), kGfxBufferTargetIndex, kGfxBufferModeImmutable};
    fixture.indices = device.CreateBuffer(indexDesc, indices);
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    fixture.declaration = device.GetVertexDeclaration(layout);
    return fixture;
}

void DrawWithColor(GfxDeviceGLES& device, GpuProgram* program, const GpuProgramParameters& parameters,
                   const DrawFixture& fixture, const float rgba[4], bool indexed, uint32_t indexCount)
{
    const std::vector<uint8_t> values = VectorValues(parameters, rgba);
    GpuProgram* programs[kShaderTypeCount] = {nullptr, program};
    const GpuProgramParameters* parameterSets[kShaderTypeCount] = {nullptr, &parameters};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, values.data()};
    device.SetShadersThreadable(programs, parameterSets, buffers);
    VertexStreamSource stream{fixture.vertices, 12};
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.indexCount = indexCount;
    range.vertexCount = indexed ? 4 : indexCount;
    device.DrawBuffers(indexed ? fixture.indices : nullptr, &stream, 1, &range, 1, fixture.declaration, 1u);
}

TEST(GLESDeviceCreation, PrintsTheLevelItRunsAtAndMesaIdentity)
{
    struct Case
    {
        int level;
        const char* logPart;
        int programTypeCount;
    };
    const Case cases[] = {
        {1,
         "OPENGL LOG: Creating OpenGL ES 2.0 graphics device ; Context level  <OpenGL ES 2.0> ; Context "
         "handle ",
         1},
        {2,
         "OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.0> ; Context "
         "handle ",
         1},
        {4,
         "OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.1 AEP> ; Context "
         "handle ",
         3},
        {0, "OPENGL LOG: Creating OpenGL 3.2 graphics device ; Context level  <OpenGL> ; Context handle ", 1},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        GLESDevicePtr device = MakeGLESDevice(kGfxRendererOpenGLES3x, c.level);
        const std::string log = capture.Take();
        EXPECT_NE(log.find(c.logPart), std::string::npos) << log;
        EXPECT_NE(log.find("Renderer: llvmpipe"), std::string::npos);
        const GraphicsCaps& caps = *GetGraphicsCaps();
        EXPECT_EQ(caps.gles.contextLevel, c.level);
        EXPECT_EQ(caps.gles.versionNumber, 3);
        EXPECT_STREQ(caps.driverVersionString.c_str(), "Mesa 22.3.6");
        EXPECT_EQ(caps.gles.maxVertexAttribs, 15);
        EXPECT_EQ(caps.maxTextureUnits, 32);
        EXPECT_EQ(caps.gles.programTypeCount, c.programTypeCount);
    }
    GLESDevicePtr device = MakeGLESDevice(kGfxRendererOpenGLES3x, 4);
    const GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    EXPECT_EQ(std::vector<int>(gles.programTypes, gles.programTypes + gles.programTypeCount),
              (std::vector<int>{4, 3, 2}));
}

TEST(GLESDeviceCreation, RendererAndShellApiChooseTheRequestedLevel)
{
    struct Case
    {
        int renderer, api, level;
    };
    const Case cases[] = {{8, 3, 1}, {11, 3, 2}, {11, 2, 1}, {11, 0, 4}, {17, 3, 12}, {5, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GfxDeviceGLES::RequestedLevelForRenderer(GfxDeviceRenderer(c.renderer), c.api), c.level)
            << "renderer " << c.renderer << " api " << c.api;
}

TEST(GLESDeviceCreation, AnotherRendererRunsAtLevelZeroAndClampingNamesTheLevelWithoutExtensions)
{
    {
        LogCapture capture;
        GLESDevicePtr device(VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(GfxDeviceRenderer(5)));
        ASSERT_TRUE(device->Init());
        EXPECT_NE(capture.Take().find("Context level  <OpenGL> ; Context handle "), std::string::npos);
        EXPECT_EQ(device->GetRenderer(), 5) << "level 0 leaves the renderer as it was";
    }
    static const char* const clamped[] = {"tests", "-force-clamped"};
    SetupArgv(2, clamped);
    {
        LogCapture capture;
        GLESDevicePtr device = MakeGLESDevice(kGfxRendererOpenGLES3x, 2);
        EXPECT_NE(capture.Take().find("Context level  <OpenGL ES 3.0 (no extensions)> ; Context handle "),
                  std::string::npos);
        EXPECT_TRUE(GetGraphicsCaps()->gles.isClamped);
    }
    static const char* const plain[] = {"tests"};
    SetupArgv(1, plain);
}

// Counts the calls that reach the driver, and forwards them.
struct CountingGL
{
    static inline int useProgram = 0, enable = 0, bindTexture = 0, blendFunc = 0;
    static inline decltype(&::glUseProgram) realUseProgram = nullptr;
    static inline decltype(&::glEnable) realEnable = nullptr;
    static inline decltype(&::glBindTexture) realBindTexture = nullptr;
    static inline decltype(&::glBlendFuncSeparate) realBlendFunc = nullptr;
    static void UseProgram(GLuint p) { ++useProgram, realUseProgram(p); }
    static void Enable(GLenum c) { ++enable, realEnable(c); }
    static void BindTexture(GLenum t, GLuint n) { ++bindTexture, realBindTexture(t, n); }
    static void BlendFunc(GLenum a, GLenum b, GLenum c, GLenum d) { ++blendFunc, realBlendFunc(a, b, c, d); }
    static void Install(GLESApi& api)
    {
        realUseProgram = api.gl.glUseProgram, api.gl.glUseProgram = &UseProgram;
        realEnable = api.gl.glEnable, api.gl.glEnable = &Enable;
        realBindTexture = api.gl.glBindTexture, api.gl.glBindTexture = &BindTexture;
        realBlendFunc = api.gl.glBlendFuncSeparate, api.gl.glBlendFuncSeparate = &BlendFunc;
    }
    static void Reset() { useProgram = enable = bindTexture = blendFunc = 0; }
};

TEST(GLESStateShadow, RepeatedSetsReachTheDriverOnceUntilTheStateIsReset)
{
    GLESDevicePtr device = MakeGLESDevice(kGfxRendererOpenGLES3x, 4);
    GLESApi& api = device->GetApi();
    CountingGL::Install(api);
    GfxBlendState additive;
    additive.srcBlend = 1;
    additive.dstBlend = 1;
    const DeviceBlendState* blend = device->CreateBlendState(additive);
    auto setEverything = [&]
    {
        api.BindProgram(7, false);
        api.Enable(kGLCapScissorTest);
        api.BindTextureUnit(3, 5, GL_TEXTURE_2D);
        device->SetBlendState(blend);
    };
    setEverything();
    CountingGL::Reset();
    setEverything();
    setEverything();
    EXPECT_EQ(CountingGL::useProgram, 0);
    EXPECT_EQ(CountingGL::enable, 0);
    EXPECT_EQ(CountingGL::bindTexture, 0);
    EXPECT_EQ(CountingGL::blendFunc, 0);
    device->InvalidateState();
    CountingGL::Reset();
    setEverything();
    EXPECT_EQ(CountingGL::useProgram, 1);
    EXPECT_EQ(CountingGL::enable, 2) << "scissor and blending";
    EXPECT_EQ(CountingGL::bindTexture, 1);
    EXPECT_EQ(CountingGL::blendFunc, 1);
    api.gl.glUseProgram = CountingGL::realUseProgram;
    api.gl.glEnable = CountingGL::realEnable;
    api.gl.glBindTexture = CountingGL::realBindTexture;
    api.gl.glBlendFuncSeparate = CountingGL::realBlendFunc;
    api.BindProgram(0, false);
    // Program 7 and texture 5 were names only: the errors they raised stay with this test.
    while (api.gl.glGetError() != GL_NO_ERROR)
    {
    }
}

class GLESDrawTest : public testing::TestWithParam<int>
{
};

TEST_P(GLESDrawTest, DrawsATriangleAndAnIndexedQuadInTheUniformColourOverTheFirstUseClear)
{
    const int level = GetParam();
    GLESDevicePtr device =
        MakeGLESDevice(level == 1 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x, level);
    CreateGpuProgramOutput output;
    output.shaderName = "Test/Color";
    GlslGpuProgramGLES* program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(
        level == 1 ? 5 : 4, level == 1 ? kColorProgramES2 : kColorProgram, output);
    ASSERT_TRUE(program->IsSupported());
    ASSERT_EQ(output.parameters->GetValueParams().size(), 1u);

    device->BeginFrame();
    GfxRasterState noCull;
    noCull.cullMode = 0;
    device->SetRasterState(device->CreateRasterState(noCull));
    GfxDepthState noDepth;
    noDepth.depthWrite = 0;
    noDepth.depthFunc = 8;
    device->SetDepthState(device->CreateDepthState(noDepth));
    DrawFixture fixture = MakeQuad(*device, 0.5f);
    const float red[4] = {1.f, 0.f, 0.f, 1.f};
    DrawWithColor(*device, program, *output.parameters, fixture, red, true, 6);
    const int width = device->GetBackBufferColorSurface()->width;
    const int height = device->GetBackBufferColorSurface()->height;
    EXPECT_EQ(ReadPixelRaw(*device, width / 2, height / 2), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixelRaw(*device, 2, 2), (std::array<uint8_t, 4>{0, 0, 0, 255})) << "cleared at first use";

    // A plain triangle from the first three vertices covers the lower-right half of the quad only.
    const float green[4] = {0.f, 1.f, 0.f, 1.f};
    DrawWithColor(*device, program, *output.parameters, fixture, green, false, 3);
    EXPECT_EQ(ReadPixelRaw(*device, width * 5 / 8, height * 3 / 8), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(ReadPixelRaw(*device, width * 3 / 8, height * 5 / 8), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(device->GetFrameStats().counters.drawCalls, 2);
    device->EndFrame();

    device->DeleteBuffer(fixture.vertices);
    device->DeleteBuffer(fixture.indices);
    device->DestroyGpuProgram(program);
    DeleteWithLabel(output.parameters, kMemShader);
}

INSTANTIATE_TEST_SUITE_P(Levels, GLESDrawTest, testing::Values(1, 2, 4));

TEST(GLESBufferPool, ReusesOnlyCloseSizesAndOnlyAfterTheFrameFenceCompletes)
{
    GLESDevicePtr device = MakeGLESDevice(kGfxRendererOpenGLES3x, 4);
    GLESBufferPool& pool = device->GetBufferPool();
    DataBufferGLES* big = pool.Acquire(1600, 1);
    DataBufferGLES* close = pool.Acquire(1400, 1);
    pool.Release(big);
    pool.Release(close);
    DataBufferGLES* reused = pool.Acquire(1000, 1);
    EXPECT_EQ(reused, close) << "1,400 is within half again of 1,000; 1,600 is not";
    pool.Release(reused);

    // Drawn from in this frame: not handed out again before the frame's fence completes.
    pool.MarkUsed(*reused);
    DataBufferGLES* whileDrawing = pool.Acquire(1000, 1);
    EXPECT_NE(whileDrawing, reused);
    pool.Release(whileDrawing);
    GLESApi& api = device->GetApi();
    static GLenum s_FenceState = GL_TIMEOUT_EXPIRED;
    const auto realWait = api.gl.glClientWaitSync;
    api.gl.glClientWaitSync = [](GLsync, GLbitfield, GLuint64) -> GLenum { return s_FenceState; };
    pool.EndFrame();
    pool.EndFrame(); // retires nothing: the fence has not signalled
    DataBufferGLES* beforeFence = pool.Acquire(1000, 1);
    EXPECT_NE(beforeFence, reused);
    pool.Release(beforeFence);
    s_FenceState = GL_ALREADY_SIGNALED;
    pool.EndFrame();
    EXPECT_EQ(pool.Acquire(1000, 1), reused);
    api.gl.glClientWaitSync = realWait;
    pool.Release(reused);
}

TEST(GLESBuffers, WritePastTheEndAnswersNull)
{
    GLESDevicePtr device = MakeGLESDevice(kGfxRendererOpenGLES3x, 4);
    GfxBufferDesc desc{64, kGfxBufferTargetVertex, kGfxBufferModeDynamic};
    GfxBuffer* buffer = device->CreateBuffer(desc, nullptr);
    EXPECT_EQ(device->BeginBufferWrite(buffer, 60, 8), nullptr);
    EXPECT_EQ(device->BeginBufferWrite(buffer, 65, 0), nullptr);
    void* write = device->BeginBufferWrite(buffer, 16, 0);
    ASSERT_NE(write, nullptr);
    std::memset(write, 1, 48);
    device->EndBufferWrite(buffer, 48);
    device->DeleteBuffer(buffer);
}

TEST(GLESErrors, TwelveQueuedErrorsGiveElevenReportsAndTheStopLine)
{
    GLESDevicePtr device = MakeGLESDevice(kGfxRendererOpenGLES3x, 4);
    GLESApi& api = device->GetApi();
    static int s_Pending = 0;
    const auto realGetError = api.gl.glGetError;
    api.gl.glGetError = []() -> GLenum
    { return s_Pending > 0 ? (--s_Pending, GLenum(GL_INVALID_ENUM)) : GLenum(GL_NO_ERROR); };
    s_Pending = 12;
    LogCapture capture;
    EXPECT_FALSE(api.CheckError("draw", "", 0));
    const std::string log = capture.Take();
    size_t reports = 0;
    for (size_t at = log.find("draw: GL_INVALID_ENUM"); at != std::string::npos;
         at = log.find("draw: GL_INVALID_ENUM", at + 1))
        ++reports;
    EXPECT_EQ(reports, 11u);
    EXPECT_NE(log.find("GLES: error count exceeds 10, stop reporting errors"), std::string::npos);
    EXPECT_EQ(s_Pending, 1) << "the rest stays queued";
    s_Pending = 0;
    EXPECT_TRUE(api.CheckError("draw", "", 0));
    api.gl.glGetError = realGetError;
}
TEST(GLESConstantBuffers, BlocksAreKeptPerNameAndSizeAndWritesStopAtTheirEnd)
{
    GLESDevicePtr device = MakeGLESDevice(kGfxRendererOpenGLES3x, 4);
    // Packed as name | size << 16 these two would be one block.
    device->UpdateConstantBuffer(5, nullptr, 16);
    device->UpdateConstantBuffer(0x100005, nullptr, 16);
    device->UpdateConstantBuffer(5, nullptr, 32);
    const int small = device->FindConstantBuffer(5, 16);
    EXPECT_NE(small, device->FindConstantBuffer(0x100005, 16));
    EXPECT_NE(small, device->FindConstantBuffer(5, 32));
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    device->WriteConstantBuffer(small, 12, bytes, 16);
    const uint8_t* data = device->GetConstantBufferData(small);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 16),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}));
    device->WriteConstantBuffer(small, 16, bytes, 4); // wholly past the end: nothing
    EXPECT_EQ(data[15], 4);
}

TEST(GLESStateShadow, BindingSlotsPastTheShadowAreRefused)
{
    GLESDevicePtr device = MakeGLESDevice(kGfxRendererOpenGLES3x, 4);
    GLESApi& api = device->GetApi();
    EXPECT_TRUE(api.BindUniformBuffer(63, 0));
    EXPECT_FALSE(api.BindUniformBuffer(64, 0)) << "Mesa allows more bindings than the shadow holds";
    EXPECT_FALSE(api.BindShaderStorageBuffer(24, 0));
    EXPECT_FALSE(api.BindAtomicCounterBuffer(8, 0));
}
} // namespace

namespace
{
TEST(GLESShellEntryPoints, TheShellReachesTheDevicesExtensionsAndFramebuffers)
{
    EXPECT_FALSE(VemroGLESHasExtension("GL_EXT_debug_label")) << "no device yet";
    GLESDevicePtr device = MakeGLESDevice(kGfxRendererOpenGLES3x, 4);
    EXPECT_TRUE(VemroGLESHasExtension("GL_EXT_debug_label"));
    EXPECT_FALSE(VemroGLESHasExtension("GL_EXT_debug"));

    // A framebuffer the shell made for the back buffer is the one its surfaces are bound with.
    GLuint framebuffer = 0;
    device->GetApi().gl.glGenFramebuffers(1, &framebuffer);
    VemroGLESCreateRenderSurface(device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface(),
                                 framebuffer);
    VemroGLESBindFramebuffer(0, framebuffer);
    EXPECT_EQ(device->GetApi().GetFramebufferBinding(0).name, framebuffer);
    device->GetApi().gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    device->GetApi().gl.glDeleteFramebuffers(1, &framebuffer);
    device->InvalidateState();
}
} // namespace
