// Render targets on Mesa: several colour targets, faces, slices and mip levels each get their own
// framebuffer; don't-care and discarded contents are dropped or cleared; surfaces share storage
// between aliases; depth resolves, stereo draw buffers and grabs through the blit program.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GLESContextManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/TextureFormat.h"
#include "TestSupport/LogCapture.h"

namespace
{
using Rgba = std::array<uint8_t, 4>;

// A level-4 device, checked for GL errors when the test ends.
struct TargetScene
{
    GfxDeviceGLES* device = nullptr;

    TargetScene()
    {
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        EXPECT_TRUE(device->InitAtLevel(4));
    }
    ~TargetScene()
    {
        EXPECT_TRUE(device->GetApi().CheckError("targets", "", 0)) << "every GL call was valid";
        DeleteWithLabel(device, kMemGfxDevice);
    }

    void Bind(std::initializer_list<RenderSurfaceBase*> colors, RenderSurfaceBase* depth = nullptr,
              int mip = 0, int face = -1, int slice = 0)
    {
        RenderTargetSetup setup;
        for (RenderSurfaceBase* color : colors)
            setup.color[setup.colorCount++] = color;
        setup.depth = depth;
        setup.mipLevel = mip;
        setup.cubemapFace = face;
        setup.depthSlice = slice;
        ASSERT_TRUE(SetRenderTargets(*device, setup));
    }
    void ClearTo(const ColorRGBAf& color) { device->Clear(kGfxClearColor, color, 1.f, 0); }
    // The lower-left pixel of the bound target.
    Rgba Corner()
    {
        Rgba pixel{};
        EXPECT_TRUE(
            device->ReadbackImage(ImageView(1, 1, 4, kTexFormatRGBA32, pixel.data()), 0, 0, 1, 1, 0, 0));
        return pixel;
    }
    Rgba CornerOf(std::initializer_list<RenderSurfaceBase*> colors, int mip = 0, int face = -1, int slice = 0)
    {
        Bind(colors, nullptr, mip, face, slice);
        return Corner();
    }
};

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

TEST(GLESFramebuffers, EveryColourTargetIsDrawnToAndEachSetupHasItsOwnFramebuffer)
{
    TargetScene scene;
    GfxDeviceGLES& device = *scene.device;
    RenderSurfaceHandle a = device.CreateRenderColorSurface(TextureID(1000), 4, 4, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle b = device.CreateRenderColorSurface(TextureID(1001), 4, 4, 1, 1, kTexDim2D, 0, 0);
    device.BeginFrame();
    scene.Bind({b});
    scene.ClearTo(ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    scene.Bind({a, b});
    scene.ClearTo(ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(scene.CornerOf({a}), kRed);
    EXPECT_EQ(scene.CornerOf({b}), kRed) << "the second target of the pair is drawn to as well";
    scene.Bind({a});
    scene.ClearTo(ColorRGBAf(0.f, 1.f, 0.f, 1.f));
    EXPECT_EQ(scene.CornerOf({b}), kRed) << "the first target alone is another framebuffer";
    EXPECT_EQ(scene.CornerOf({a}), kGreen);
    scene.Bind({device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface());
    device.EndFrame();
    device.DestroyRenderSurface(a);
    device.DestroyRenderSurface(b);
}

TEST(GLESFramebuffers, FacesSlicesAndMipLevelsAreRenderedOneByOne)
{
    struct Case
    {
        const char* name;
        TextureDimension dimension;
        int depth;
        uint32_t flags;
        enum
        {
            kFace,
            kSlice,
            kMip
        } select;
    };
    const Case cases[] = {
        {"cube faces", kTexDimCUBE, 1, 0, Case::kFace},
        {"array slices", kTexDim2DArray, 3, 0, Case::kSlice},
        {"volume slices", kTexDim3D, 3, 0, Case::kSlice},
        {"mip levels", kTexDim2D, 1, 0x2, Case::kMip},
    };
    const ColorRGBAf colors[] = {ColorRGBAf(1.f, 0.f, 0.f, 1.f), ColorRGBAf(0.f, 1.f, 0.f, 1.f),
                                 ColorRGBAf(0.f, 0.f, 1.f, 1.f)};
    const Rgba expected[] = {kRed, kGreen, kBlue};
    TargetScene scene;
    GfxDeviceGLES& device = *scene.device;
    int id = 1100;
    for (const Case& c : cases)
    {
        RenderSurfaceHandle target =
            device.CreateRenderColorSurface(TextureID(++id), 4, 4, c.depth, 1, c.dimension, 0, c.flags);
        ASSERT_EQ(target->flags & kSurfaceCreateFailed, 0u) << c.name;
        device.BeginFrame();
        auto bindLayer = [&](int layer)
        {
            scene.Bind({target}, nullptr, c.select == Case::kMip ? layer : 0,
                       c.select == Case::kFace ? 2 + layer : -1, c.select == Case::kSlice ? layer : 0);
        };
        for (int layer = 0; layer < 3; ++layer)
        {
            bindLayer(layer);
            scene.ClearTo(colors[layer]);
        }
        for (int layer = 0; layer < 3; ++layer)
        {
            bindLayer(layer);
            EXPECT_EQ(scene.Corner(), expected[layer]) << c.name << ", layer " << layer;
        }
        scene.Bind({device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface());
        device.EndFrame();
        device.DestroyRenderSurface(target);
        EXPECT_TRUE(device.GetApi().CheckError(c.name, "", 0)) << c.name;
    }
}

// Records what reaches glInvalidateFramebuffer (and which framebuffer was bound then) before
// passing it on.
struct InvalidationRecorder
{
    struct Call
    {
        std::vector<GLenum> attachments;
        GLint framebuffer;
    };
    static inline std::vector<Call> calls;
    static inline decltype(&::glInvalidateFramebuffer) real = nullptr;
    static inline decltype(&::glGetIntegerv) getInteger = nullptr;
    static void Record(GLenum target, GLsizei count, const GLenum* attachments)
    {
        GLint bound = 0;
        getInteger(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        calls.push_back(Call{std::vector<GLenum>(attachments, attachments + count), bound});
        real(target, count, attachments);
    }
    explicit InvalidationRecorder(GLESApi& api) : m_Api(api)
    {
        calls.clear();
        real = api.gl.glInvalidateFramebuffer;
        getInteger = api.gl.glGetIntegerv;
        api.gl.glInvalidateFramebuffer = &Record;
    }
    ~InvalidationRecorder() { m_Api.gl.glInvalidateFramebuffer = real; }
    GLESApi& m_Api;
};

GLint BoundDrawFramebuffer(GfxDeviceGLES& device)
{
    GLint bound = 0;
    device.GetApi().gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

TEST(GLESFramebuffers, DontCareAndDiscardedContentsAreDroppedOrClearedAsTheDeviceAsks)
{
    TargetScene scene;
    GfxDeviceGLES& device = *scene.device;
    GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    ASSERT_TRUE(gles.hasInvalidateFramebuffer);
    RenderSurfaceHandle target =
        device.CreateRenderColorSurface(TextureID(1200), 4, 4, 1, 1, kTexDim2D, 0, 0);
    const std::vector<GLenum> depthStencil{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    {
        gles.invalidateDontCareAttachments = true;
        InvalidationRecorder recorder(device.GetApi());
        device.BeginFrame();
        device.BeforeDrawCall();
        ASSERT_EQ(recorder.calls.size(), 1u) << "the frame's back buffer is not loaded";
        EXPECT_EQ(recorder.calls[0].attachments,
                  (std::vector<GLenum>{GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}));

        scene.Bind({target});
        scene.ClearTo(ColorRGBAf(1.f, 0.f, 0.f, 1.f));
        const GLint targetFramebuffer = BoundDrawFramebuffer(device);
        RenderSurfaceHandle discarded = target;
        device.DiscardContents(discarded);
        recorder.calls.clear();
        scene.Bind({device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface());
        ASSERT_EQ(recorder.calls.size(), 1u) << "a discarded target is dropped as rendering leaves it";
        EXPECT_EQ(recorder.calls[0].attachments, std::vector<GLenum>{GL_COLOR_ATTACHMENT0});
        EXPECT_EQ(recorder.calls[0].framebuffer, targetFramebuffer) << "while its framebuffer is bound";

        recorder.calls.clear();
        device.InvalidateDepthStencil(0);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0].attachments, depthStencil);
        recorder.calls.clear();
        device.EndFrame();
        ASSERT_EQ(recorder.calls.size(), 1u) << "the back buffer's depth is not kept past the frame";
        EXPECT_EQ(recorder.calls[0].attachments, depthStencil);
        gles.invalidateDontCareAttachments = false;
    }
    // With clears for don't-care contents (as here) a discarded target starts black, not red.
    ASSERT_TRUE(gles.clearDontCareAttachments);
    device.BeginFrame();
    scene.Bind({target});
    scene.ClearTo(ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    scene.Bind({device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface());
    RenderSurfaceHandle discarded = target;
    device.DiscardContents(discarded);
    EXPECT_EQ(scene.CornerOf({target}), kBlack);
    scene.Bind({device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface());
    device.EndFrame();
    device.DestroyRenderSurface(target);
}

struct TextureDeletions
{
    static inline int count = 0;
    static inline decltype(&::glDeleteTextures) real = nullptr;
    static void Delete(GLsizei n, const GLuint* names) { count += n, real(n, names); }
    explicit TextureDeletions(GLESApi& api) : m_Api(api)
    {
        count = 0;
        real = api.gl.glDeleteTextures;
        api.gl.glDeleteTextures = &Delete;
    }
    ~TextureDeletions() { m_Api.gl.glDeleteTextures = real; }
    GLESApi& m_Api;
};

TEST(GLESRenderSurfaces, AliasesShareTheStorageUntilTheLastOneIsDestroyed)
{
    TargetScene scene;
    GfxDeviceGLES& device = *scene.device;
    RenderSurfaceHandle surface =
        device.CreateRenderColorSurface(TextureID(1300), 4, 4, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle first = AliasRenderSurface(device, TextureID(1301), *surface);
    RenderSurfaceHandle second = AliasRenderSurface(device, TextureID(1302), *surface);
    const intptr_t name = device.GetNativeTexturePointer(TextureID(1300));
    ASSERT_NE(name, 0);
    EXPECT_EQ(device.GetNativeTexturePointer(TextureID(1301)), name) << "both identifiers name one texture";
    EXPECT_EQ(device.GetNativeTexturePointer(TextureID(1302)), name);
    device.BeginFrame();
    scene.Bind({first});
    scene.ClearTo(ColorRGBAf(0.f, 1.f, 0.f, 1.f));
    EXPECT_EQ(scene.CornerOf({surface}), kGreen) << "drawing through an alias fills the shared texture";
    scene.Bind({device.GetBackBufferColorSurface()});
    device.EndFrame();
    TextureDeletions deletions(device.GetApi());
    device.DestroyRenderSurface(surface);
    EXPECT_EQ(TextureDeletions::count, 0);
    EXPECT_EQ(device.GetNativeTexturePointer(TextureID(1300)), 0)
        << "only the destroyed one's identifier goes";
    EXPECT_EQ(device.GetNativeTexturePointer(TextureID(1301)), name);
    device.DestroyRenderSurface(first);
    EXPECT_EQ(TextureDeletions::count, 0);
    device.DestroyRenderSurface(second);
    EXPECT_EQ(TextureDeletions::count, 1) << "the last one frees the texture, once";

    // Multisampled aliases share a renderbuffer, so the other's going takes the bound framebuffer.
    RenderSurfaceHandle msaa = device.CreateRenderColorSurface(TextureID(1310), 4, 4, 1, 4, kTexDim2D, 0, 0);
    RenderSurfaceHandle alias = AliasRenderSurface(device, TextureID(1311), *msaa);
    device.BeginFrame();
    scene.Bind({alias});
    scene.ClearTo(ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    device.DestroyRenderSurface(msaa);
    scene.ClearTo(ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    EXPECT_EQ(scene.Corner(), kBlue) << "the alias still bound draws into the storage it kept";
    scene.Bind({device.GetBackBufferColorSurface()});
    device.EndFrame();
    device.DestroyRenderSurface(alias);
}

struct ObjectCreations
{
    static inline int textures = 0, renderbuffers = 0;
    static inline decltype(&::glGenTextures) realTextures = nullptr;
    static inline decltype(&::glGenRenderbuffers) realRenderbuffers = nullptr;
    static void Textures(GLsizei n, GLuint* names) { textures += n, realTextures(n, names); }
    static void Renderbuffers(GLsizei n, GLuint* names) { renderbuffers += n, realRenderbuffers(n, names); }
    explicit ObjectCreations(GLESApi& api) : m_Api(api)
    {
        textures = renderbuffers = 0;
        realTextures = api.gl.glGenTextures, api.gl.glGenTextures = &Textures;
        realRenderbuffers = api.gl.glGenRenderbuffers, api.gl.glGenRenderbuffers = &Renderbuffers;
    }
    ~ObjectCreations()
    {
        m_Api.gl.glGenTextures = realTextures;
        m_Api.gl.glGenRenderbuffers = realRenderbuffers;
    }
    GLESApi& m_Api;
};

GLint AttachedObject(GfxDeviceGLES& device, GLenum attachment, GLenum what)
{
    GLint value = -1;
    device.GetApi().gl.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, what, &value);
    return value;
}

TEST(GLESRenderSurfaces, PlaceholdersHoldNoStorageAndDepthGetsItsOwnStencilWithoutPackedFormats)
{
    TargetScene scene;
    GfxDeviceGLES& device = *scene.device;
    GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    RenderSurfaceBase* placeholder = nullptr;
    RenderSurfaceHandle depth = nullptr;
    {
        ObjectCreations creations(device.GetApi());
        placeholder = device.CreatePlaceholderSurface(nullptr, true, 8, 8, false);
        ASSERT_NE(placeholder, nullptr);
        EXPECT_TRUE(IsPlaceholderSurface(placeholder));
        EXPECT_EQ(ObjectCreations::textures + ObjectCreations::renderbuffers, 0) << "no GL storage";
        ASSERT_TRUE(gles.hasPackedDepthStencil);
        gles.hasPackedDepthStencil = false;
        depth = device.CreateRenderDepthSurface(TextureID(0), 8, 8, 1, 1, kTexDim2D, 2, 0);
        gles.hasPackedDepthStencil = true;
        EXPECT_EQ(ObjectCreations::renderbuffers, 2) << "depth and a stencil buffer of its own";
    }
    const RenderSurfaceGLES* depthGLES = static_cast<const RenderSurfaceGLES*>(depth);
    ASSERT_NE(depthGLES->stencilRenderbuffer, 0u);
    device.BeginFrame();
    scene.Bind({placeholder}, depth);
    device.BeforeDrawCall();
    EXPECT_EQ(AttachedObject(device, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE)
        << "a lone placeholder colour makes a depth-only framebuffer";
    GLint drawBuffer = -1;
    device.GetApi().gl.glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_NONE);
    EXPECT_EQ(AttachedObject(device, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              GLint(depthGLES->stencilRenderbuffer));
    EXPECT_EQ(AttachedObject(device, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              GLint(depthGLES->renderbuffer));
    scene.Bind({device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface());
    device.EndFrame();
    RenderSurfaceHandle many = device.CreateRenderColorSurface(TextureID(1400), 4, 4, 1, 64, kTexDim2D, 0, 0);
    EXPECT_EQ(many->samples, gles.maxSamples) << "samples are capped at what the device has";
    device.DestroyRenderSurface(many);
    device.DestroyRenderSurface(depth);
    RenderSurfaceHandle handle = placeholder;
    device.DestroyRenderSurface(handle);
}

const char* const kSampleRedProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nout vec2 uv;\n"
    "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nuniform highp sampler2D _MainTex;\nin vec2 "
    "uv;\n"
    "out vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, uv); }\n#endif\n";

// Draws a texture over the back buffer with a program and answers its centre pixel.
Rgba DrawTextureToCentre(GfxDeviceGLES& device, const char* source, TextureID texture)
{
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES* program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, source, output);
    EXPECT_TRUE(program->IsSupported());
    const float positions[] = {-1.f, -1.f, 0.f, 3.f, -1.f, 0.f, -1.f, 3.f, 0.f};
    GfxBuffer* vertices =
        device.CreateBuffer(GfxBufferDesc{sizeof(positions), kGfxBufferTargetVertex, 1}, positions);
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    const uint32_t values[] = {kValuesScopeEnd, 1, 0, 0, uint32_t(texture.m_ID), kValuesEnd};
    GpuProgram* programs[kShaderTypeCount] = {nullptr, program};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, output.parameters};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(values)};
    device.BeginFrame();
    GfxRasterState noCull;
    noCull.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(noCull));
    device.SetShadersThreadable(programs, parameters, buffers);
    VertexStreamSource stream{vertices, 12};
    DrawBuffersRange range;
    range.vertexCount = 3;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout), 1u);
    Rgba pixel{};
    const RenderSurfaceBase* back = device.GetBackBufferColorSurface();
    device.GetApi().gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, device.GetMainFramebuffer());
    device.GetApi().gl.glReadPixels(back->width / 2, back->height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                    pixel.data());
    device.EndFrame();
    device.DeleteBuffer(vertices);
    device.DestroyGpuProgram(program);
    DeleteWithLabel(output.parameters, kMemShader);
    return pixel;
}

TEST(GLESDepthResolve, TheCurrentDepthIsCopiedIntoTheDepthTexture)
{
    TargetScene scene;
    GfxDeviceGLES& device = *scene.device;
    RenderSurfaceHandle color = device.CreateRenderColorSurface(TextureID(1500), 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(TextureID(0), 8, 8, 1, 1, kTexDim2D, 2, 0);
    RenderSurfaceHandle texture =
        device.CreateRenderDepthSurface(TextureID(1501), 8, 8, 1, 1, kTexDim2D, 2, 0);
    ASSERT_NE(device.GetNativeTexturePointer(TextureID(1501)), 0)
        << "a depth surface with an identifier is a texture";
    device.BeginFrame();
    scene.Bind({color}, depth);
    device.Clear(kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 0.25f, 0);
    device.ResolveDepthIntoTexture(color, texture);
    scene.Bind({device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface());
    device.EndFrame();
    const Rgba sampled = DrawTextureToCentre(device, kSampleRedProgram, TextureID(1501));
    EXPECT_NEAR(int(sampled[0]), 64, 1) << "the texture holds the cleared depth";
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    device.DestroyRenderSurface(texture);
}

struct DrawBufferRecorder
{
    static inline std::vector<GLenum> buffers;
    static void Record(GLsizei n, const GLenum* list) { buffers.insert(buffers.end(), list, list + n); }
    explicit DrawBufferRecorder(GLESApi& api) : m_Api(api), m_Real(api.gl.glDrawBuffers)
    {
        buffers.clear();
        api.gl.glDrawBuffers = &Record;
    }
    ~DrawBufferRecorder() { m_Api.gl.glDrawBuffers = m_Real; }
    GLESApi& m_Api;
    decltype(&::glDrawBuffers) m_Real;
};

TEST(GLESStereo, EyesSelectBackBuffersOnlyInGLsOwnDefaultFramebuffer)
{
    TargetScene scene;
    GfxDeviceGLES& device = *scene.device;
    device.BeginFrame();
    device.BeforeDrawCall();
    GLESContextRecord& record = device.GetContextManager().GetRecord(device.GetApi().GetCurrentContext());
    const uint32_t ownDefault = record.defaultFramebuffer;
    {
        DrawBufferRecorder recorder(device.GetApi());
        device.SetStereoTarget(1);
        EXPECT_TRUE(DrawBufferRecorder::buffers.empty())
            << "a framebuffer object has no left or right buffer";
        record.defaultFramebuffer = 0;
        RenderTargetSetup setup;
        setup.color[0] = device.GetBackBufferColorSurface();
        setup.colorCount = 1;
        setup.flags = 0x10;
        ASSERT_TRUE(SetRenderTargets(device, setup));
        device.SetStereoTarget(0);
        device.SetStereoTarget(2);
        EXPECT_EQ(DrawBufferRecorder::buffers, (std::vector<GLenum>{GL_BACK_LEFT, GL_BACK_RIGHT}));
        record.defaultFramebuffer = ownDefault;
    }
    RenderTargetSetup back;
    back.color[0] = device.GetBackBufferColorSurface();
    back.colorCount = 1;
    back.depth = device.GetBackBufferDepthSurface();
    back.flags = 0x10;
    ASSERT_TRUE(SetRenderTargets(device, back));
    device.BeforeDrawCall();
    device.EndFrame();
}

struct CopyCounter
{
    static inline int copies = 0;
    static inline decltype(&::glCopyTexSubImage2D) real = nullptr;
    static void Copy(GLenum t, GLint l, GLint xo, GLint yo, GLint x, GLint y, GLsizei w, GLsizei h)
    {
        ++copies, real(t, l, xo, yo, x, y, w, h);
    }
    explicit CopyCounter(GLESApi& api) : m_Api(api)
    {
        copies = 0;
        real = api.gl.glCopyTexSubImage2D, api.gl.glCopyTexSubImage2D = &Copy;
    }
    ~CopyCounter() { m_Api.gl.glCopyTexSubImage2D = real; }
    GLESApi& m_Api;
};

TEST(GLESGrab, ATextureSourceIsDrawnIntoTheDestinationWhateverItsFormat)
{
    TargetScene scene;
    GfxDeviceGLES& device = *scene.device;
    RenderSurfaceHandle source =
        device.CreateRenderColorSurface(TextureID(1600), 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle same = device.CreateRenderColorSurface(TextureID(1601), 4, 4, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle packed =
        device.CreateRenderColorSurface(TextureID(1602), 4, 4, 1, 1, kTexDim2D, 4, 0);
    device.BeginFrame();
    // Left half red, right half green.
    scene.Bind({source});
    scene.ClearTo(ColorRGBAf(1.f, 0.f, 0.f, 1.f));
    device.SetScissorRect(RectInt{4, 0, 4, 8});
    scene.ClearTo(ColorRGBAf(0.f, 1.f, 0.f, 1.f));
    device.DisableScissor();
    device.SetViewport(RectInt{1, 1, 5, 5});
    {
        CopyCounter counter(device.GetApi());
        device.GrabIntoRenderTexture(same, nullptr, 4, 0, 4, 4);
        device.GrabIntoRenderTexture(packed, nullptr, 4, 0, 4, 4);
        EXPECT_EQ(CopyCounter::copies, 0) << "no pixel copy: the texture is drawn";
    }
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), source) << "the source stays the target";
    EXPECT_EQ(device.GetViewport(), (RectInt{1, 1, 5, 5})) << "with its viewport";
    EXPECT_EQ(scene.CornerOf({same}), kGreen);
    EXPECT_EQ(scene.CornerOf({packed}), kGreen) << "a 565 destination gets the colour converted";
    scene.Bind({device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface());
    device.EndFrame();
    device.DestroyRenderSurface(source);
    device.DestroyRenderSurface(same);
    device.DestroyRenderSurface(packed);
}
} // namespace

namespace
{
TEST(GLESMultisampling, TargetsAreResolvedBeforeTheyAreReadCopiedOrBlitted)
{
    TargetScene scene;
    GfxDeviceGLES& device = *scene.device;
    ASSERT_TRUE(GetGraphicsCaps()->hasMultiSample);
    RenderSurfaceHandle msaa = device.CreateRenderColorSurface(TextureID(1700), 8, 8, 1, 4, kTexDim2D, 0, 0);
    RenderSurfaceHandle halfs = device.CreateRenderColorSurface(TextureID(1701), 8, 8, 1, 4, kTexDim2D, 2, 0);
    RenderSurfaceHandle bytes = device.CreateRenderColorSurface(TextureID(1702), 4, 4, 1, 1, kTexDim2D, 0, 0);
    ASSERT_NE(static_cast<RenderSurfaceGLES*>(msaa)->renderbuffer, 0u) << "drawn into a multisampled buffer";
    device.BeginFrame();
    scene.Bind({msaa});
    scene.ClearTo(ColorRGBAf(0.f, 0.f, 1.f, 1.f));
    EXPECT_EQ(scene.Corner(), kBlue) << "read back through a resolve";

    // A part of a half-float target into an 8-bit one: resolved, then blitted across formats.
    scene.Bind({halfs});
    scene.ClearTo(ColorRGBAf(0.5f, 1.f, 0.f, 1.f));
    device.GrabIntoRenderTexture(bytes, nullptr, 2, 2, 4, 4);
    const Rgba grabbed = scene.CornerOf({bytes});
    EXPECT_NEAR(int(grabbed[0]), 128, 1);
    EXPECT_EQ(grabbed[1], 255);

    // Resolving the multisampled target into its own texture.
    device.ResolveColorSurface(msaa, msaa);
    struct Case
    {
        RenderSurfaceBase *source, *destination;
        const char* message;
    };
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(TextureID(0), 8, 8, 1, 1, kTexDim2D, 2, 0);
    const Case cases[] = {
        {depth, bytes, "RenderTexture: Resolving non-color surfaces."},
        {bytes, msaa, "RenderTexture: Resolving NULL buffers."},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        device.ResolveColorSurface(c.source, c.destination);
        EXPECT_NE(capture.Take().find(c.message), std::string::npos) << c.message;
    }
    scene.Bind({device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface());
    device.EndFrame();
    const Rgba resolved = DrawTextureToCentre(device, kSampleRedProgram, TextureID(1700));
    EXPECT_EQ(resolved, kBlue) << "the resolve filled the target's own texture";
    for (RenderSurfaceHandle surface : {msaa, halfs, bytes, depth})
        device.DestroyRenderSurface(surface);
}
} // namespace

namespace
{
struct InvalidationOnly
{
    static inline std::vector<GLenum> attachments;
    static void Record(GLenum, GLsizei count, const GLenum* list) { attachments.assign(list, list + count); }
};

TEST(GLESFramebuffers, AttachmentRulesLabelsAndStatusReports)
{
    TargetScene scene;
    GfxDeviceGLES& device = *scene.device;
    GLESApi& api = device.GetApi();
    GraphicsCapsGLES& gles = GetGraphicsCaps()->gles;
    RenderSurfaceHandle mipmapped =
        device.CreateRenderColorSurface(TextureID(1800), 8, 8, 1, 1, kTexDim2D, 0, 0x2);
    device.BeginFrame();
    device.BeforeDrawCall(); // the back buffer's first use, so binding it later clears nothing
    {
        // Without rendering into mips, level 2 is refused with a warning and level 0 used.
        LogCapture capture;
        gles.hasRenderToMipmap = false;
        scene.Bind({mipmapped}, nullptr, 2);
        device.BeforeDrawCall();
        gles.hasRenderToMipmap = true;
        EXPECT_NE(capture.Take().find(
                      "Warning: Rendering to mipmap levels other than zero is not supported on this device"),
                  std::string::npos);
        EXPECT_EQ(AttachedObject(device, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL), 0);
    }
    // A framebuffer takes the name its attachments share.
    RenderSurfaceHandle labelled =
        device.CreateRenderColorSurface(TextureID(1801), 4, 4, 1, 1, kTexDim2D, 0, 0);
    device.SetRenderSurfaceName(labelled, "Minimap");
    scene.Bind({labelled});
    device.BeforeDrawCall();
    if (gles.hasDebugLabel)
    {
        char label[32] = {};
        int length = 0;
        ASSERT_TRUE(
            api.GetObjectLabel(9, uint32_t(BoundDrawFramebuffer(device)), sizeof(label), &length, label));
        EXPECT_STREQ(label, "Minimap");
    }
    // GL's own default framebuffer names its buffers, not attachment points.
    GLESContextRecord& record = device.GetContextManager().GetRecord(api.GetCurrentContext());
    const uint32_t ownDefault = record.defaultFramebuffer;
    record.defaultFramebuffer = 0;
    {
        const auto real = api.gl.glInvalidateFramebuffer;
        api.gl.glInvalidateFramebuffer = &InvalidationOnly::Record;
        scene.Bind({device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface());
        device.InvalidateDepthStencil(0);
        api.gl.glInvalidateFramebuffer = real;
        EXPECT_EQ(InvalidationOnly::attachments, (std::vector<GLenum>{GL_DEPTH, GL_STENCIL}));
    }
    record.defaultFramebuffer = ownDefault;
    RenderTargetSetup back;
    back.color[0] = device.GetBackBufferColorSurface();
    back.colorCount = 1;
    back.depth = device.GetBackBufferDepthSurface();
    back.flags = 0x10;
    ASSERT_TRUE(SetRenderTargets(device, back));
    device.BeforeDrawCall();
    device.EndFrame();

    // An empty framebuffer fails its check with a report; a complete one passes quietly.
    uint32_t empty = api.CreateFramebuffer();
    {
        LogCapture capture;
        EXPECT_FALSE(api.CheckFramebufferComplete(empty, api.GetCurrentContext(), true));
        EXPECT_NE(
            capture.Take().find("Framebuffer fail: INCOMPLETE_MISSING_ATTACHMENT\nDetailed description:\n"),
            std::string::npos);
        EXPECT_TRUE(api.CheckFramebufferComplete(device.GetMainFramebuffer(), api.GetCurrentContext(), true));
        EXPECT_EQ(capture.Take().find("Framebuffer fail"), std::string::npos);
    }
    api.DeleteFramebuffer(empty, api.GetCurrentContext());
    device.DestroyRenderSurface(mipmapped);
    device.DestroyRenderSurface(labelled);
}
} // namespace

namespace
{
TEST(GLESGrab, IntegerSourcesReachOnlyIntegerDestinations)
{
    TargetScene scene;
    GfxDeviceGLES& device = *scene.device;
    // Render texture format 17 is four 32-bit integers, 2 four halfs, 0 four bytes.
    RenderSurfaceHandle integers =
        device.CreateRenderColorSurface(TextureID(1900), 4, 4, 1, 1, kTexDim2D, 17, 0);
    RenderSurfaceHandle halfs = device.CreateRenderColorSurface(TextureID(1901), 4, 4, 1, 1, kTexDim2D, 2, 0);
    RenderSurfaceHandle bytes = device.CreateRenderColorSurface(TextureID(1902), 4, 4, 1, 1, kTexDim2D, 0, 0);
    device.BeginFrame();
    scene.Bind({integers});
    device.BeforeDrawCall();
    struct Case
    {
        RenderSurfaceBase* destination;
        const char* message;
    };
    const Case cases[] = {
        {halfs, "Unsupported render texture format :23"},
        {bytes, "Unsupported render texture format :3"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        device.GrabIntoRenderTexture(c.destination, nullptr, 0, 0, 4, 4);
        EXPECT_NE(capture.Take().find(c.message), std::string::npos) << c.message;
    }
    scene.Bind({device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface());
    device.EndFrame();
    for (RenderSurfaceHandle surface : {integers, halfs, bytes})
        device.DestroyRenderSurface(surface);
}
} // namespace
