// Framebuffer blits on Mesa, read back raw: unscaled copies are exact, scaled ones filter, a
// multisampled source is resolved through a temporary before it is scaled, and the blit leaves
// the bindings, the source's read buffer and the scissor test as it found them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
using BlitRgba = std::array<uint8_t, 4>;

const float kBlitRed[4] = {1.f, 0.f, 0.f, 1.f};
const float kBlitGreen[4] = {0.f, 1.f, 0.f, 1.f};
const float kBlitBlue[4] = {0.f, 0.f, 1.f, 1.f};

// A framebuffer of RGBA8 renderbuffers, with a depth-stencil one when asked.
struct BlitFramebufferFixture
{
    GLESApi* api = nullptr;
    uint32_t framebuffer = 0;
    std::vector<uint32_t> colors;
    uint32_t depth = 0;
    int width = 0, height = 0;

    BlitFramebufferFixture(GLESApi& glesApi, int w, int h, int samples, int colorCount, bool withDepth)
        : api(&glesApi), width(w), height(h)
    {
        framebuffer = api->CreateFramebuffer();
        api->BindFramebuffer(0, framebuffer, api->GetCurrentContext());
        const GLenum target = api->GetTranslation().GetFramebufferTarget(0);
        for (int i = 0; i < colorCount; ++i)
        {
            colors.push_back(
                api->CreateRenderbuffer(samples, TranslateGLES::GetFormatIndexFromGL(GL_RGBA8), w, h));
            api->gl.glFramebufferRenderbuffer(target, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_RENDERBUFFER,
                                              colors.back());
        }
        if (withDepth)
        {
            depth = api->CreateRenderbuffer(samples, TranslateGLES::GetFormatIndexFromGL(GL_DEPTH24_STENCIL8),
                                            w, h);
            api->gl.glFramebufferRenderbuffer(target, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        EXPECT_EQ(api->gl.glCheckFramebufferStatus(target), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    ~BlitFramebufferFixture()
    {
        api->DeleteFramebuffer(framebuffer, api->GetCurrentContext());
        for (uint32_t& color : colors)
            api->DeleteRenderbuffer(color);
        api->DeleteRenderbuffer(depth);
    }
    GLESNameWithContext Name() const { return GLESNameWithContext{framebuffer, api->GetCurrentContext()}; }

    // Clears the columns [x, x + w) of one colour attachment.
    void FillColumns(int attachment, int x, int w, const float color[4])
    {
        api->BindFramebuffer(0, framebuffer, api->GetCurrentContext());
        // Draw buffer i may only name attachment i: the others are switched off.
        std::vector<GLenum> only(size_t(attachment) + 1, GL_NONE);
        only.back() = GLenum(GL_COLOR_ATTACHMENT0 + attachment);
        api->gl.glDrawBuffers(GLsizei(only.size()), only.data());
        api->Enable(kGLCapScissorTest);
        api->gl.glScissor(x, 0, w, height);
        api->Clear(GL_COLOR_BUFFER_BIT | (depth != 0 ? GL_DEPTH_BUFFER_BIT : 0), color, false, 0, 1.f);
        api->Disable(kGLCapScissorTest);
        std::vector<GLenum> all;
        for (size_t i = 0; i < colors.size(); ++i)
            all.push_back(GLenum(GL_COLOR_ATTACHMENT0 + i));
        api->gl.glDrawBuffers(GLsizei(all.size()), all.data());
    }
    // Left half red, right half green, on attachment 0.
    void FillHalves()
    {
        FillColumns(0, 0, width / 2, kBlitRed);
        FillColumns(0, width / 2, width - width / 2, kBlitGreen);
    }
    // A pixel of whatever the framebuffer reads (a single-sampled one).
    BlitRgba Pixel(int x, int y)
    {
        const GLESNameWithContext previous = api->GetFramebufferBinding(1);
        api->BindFramebuffer(1, framebuffer, api->GetCurrentContext());
        BlitRgba pixel{};
        api->gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        api->BindFramebuffer(1, previous.name, previous.context);
        return pixel;
    }
};

void ExpectBlitPixel(const BlitRgba& actual, const BlitRgba& expected, int tolerance, const char* what)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(int(actual[c]), int(expected[c]), tolerance) << what << " channel " << c;
}

struct BlitDevice
{
    GfxDeviceGLES* device = nullptr;
    BlitDevice()
    {
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        EXPECT_TRUE(device->InitAtLevel(4));
    }
    ~BlitDevice()
    {
        EXPECT_TRUE(device->GetApi().CheckError("blits", "", 0)) << "every GL call was valid";
        DeleteWithLabel(device, kMemGfxDevice);
    }
};

TEST(GLESBlits, CopiesExactlyScalesFilteredAndResolvesBeforeScaling)
{
    BlitDevice scene;
    GLESApi& api = scene.device->GetApi();
    ASSERT_TRUE(GetGraphicsCaps()->gles.hasBlitFramebuffer);
    ASSERT_TRUE(GetGraphicsCaps()->hasMultiSample);
    struct Case
    {
        const char* name;
        int sourceSamples;
        int destinationSize;
        bool withTemporary;
        bool copies;
    };
    const Case cases[] = {
        {"unscaled", 1, 8, false, true},
        {"unscaled multisampled (a resolve)", 4, 8, false, true},
        {"scaled", 1, 16, false, true},
        {"scaled multisampled through the temporary", 4, 16, true, true},
        // GL cannot resolve and scale in one blit without the scaled-resolve extension.
        {"scaled multisampled without a temporary", 4, 16, false, false},
    };
    for (const Case& c : cases)
    {
        BlitFramebufferFixture source(api, 8, 8, c.sourceSamples, 1, false);
        source.FillHalves();
        BlitFramebufferFixture destination(api, c.destinationSize, c.destinationSize, 1, 1, false);
        destination.FillColumns(0, 0, c.destinationSize, kBlitBlue);
        BlitFramebufferFixture temporary(api, 8, 8, 1, 1, false);
        const GLESNameWithContext none{};
        const int size = c.destinationSize;
        const bool done = api.BlitFramebuffer(source.Name(), 1, destination.Name(),
                                              c.withTemporary ? temporary.Name() : none, RectInt{0, 0, 8, 8},
                                              RectInt{0, 0, size, size}, 0);
        EXPECT_EQ(done, c.copies) << c.name;
        EXPECT_TRUE(api.CheckError(c.name, "", 0)) << c.name;
        const int middle = size / 2;
        if (!c.copies)
        {
            ExpectBlitPixel(destination.Pixel(1, middle), {0, 0, 255, 255}, 0, c.name);
            continue;
        }
        ExpectBlitPixel(destination.Pixel(1, middle), {255, 0, 0, 255}, 0, c.name);
        ExpectBlitPixel(destination.Pixel(size - 2, middle), {0, 255, 0, 255}, 0, c.name);
        // Just left of the edge: a quarter of the way into the green texel when filtered, pure red
        // when not scaled.
        const BlitRgba edge = destination.Pixel(middle - 1, middle);
        if (size == 8)
            ExpectBlitPixel(edge, {255, 0, 0, 255}, 0, c.name);
        else
            ExpectBlitPixel(edge, {191, 64, 0, 255}, 2, c.name);
    }

    // The whole-rectangle form copies unscaled, and depth too.
    BlitFramebufferFixture source(api, 8, 8, 4, 1, true);
    source.FillHalves();
    BlitFramebufferFixture destination(api, 8, 8, 1, 1, true);
    EXPECT_TRUE(api.BlitWhole(source.Name(), 1, destination.Name(), 8, 8, 3));
    ExpectBlitPixel(destination.Pixel(6, 4), {0, 255, 0, 255}, 0, "whole");
    EXPECT_TRUE(api.CheckError("whole", "", 0));
}

TEST(GLESBlits, ScaledDepthIsCopiedUnfiltered)
{
    BlitDevice scene;
    GLESApi& api = scene.device->GetApi();
    BlitFramebufferFixture source(api, 8, 8, 1, 1, true);
    BlitFramebufferFixture destination(api, 16, 16, 1, 1, true);
    for (int maskIndex : {1, 2, 3})
    {
        EXPECT_TRUE(api.BlitFramebuffer(source.Name(), 1, destination.Name(), GLESNameWithContext{},
                                        RectInt{0, 0, 8, 8}, RectInt{0, 0, 16, 16}, maskIndex));
        // A linear filter on depth or stencil is an invalid operation that copies nothing.
        EXPECT_TRUE(api.CheckError("depth blit", "", 0)) << "mask " << maskIndex;
    }
}

TEST(GLESBlits, TheChosenColourBufferIsReadAndEverythingIsPutBack)
{
    BlitDevice scene;
    GLESApi& api = scene.device->GetApi();
    BlitFramebufferFixture source(api, 8, 8, 1, 2, false);
    source.FillColumns(0, 0, 8, kBlitRed);
    source.FillColumns(1, 0, 8, kBlitGreen);
    BlitFramebufferFixture destination(api, 8, 8, 1, 1, false);
    BlitFramebufferFixture elsewhere(api, 4, 4, 1, 1, false);

    const uint64_t context = api.GetCurrentContext();
    api.BindFramebuffer(0, elsewhere.framebuffer, context);
    api.BindFramebuffer(1, destination.framebuffer, context);
    // A scissor the blit must neither be cut by nor lose.
    api.Enable(kGLCapScissorTest);
    api.gl.glScissor(0, 0, 1, 1);
    // Colour buffer 4 is the second attachment.
    EXPECT_TRUE(api.BlitWhole(source.Name(), 4, destination.Name(), 8, 8, 0));
    EXPECT_EQ(api.GetFramebufferBinding(0), elsewhere.Name());
    EXPECT_EQ(api.GetFramebufferBinding(1), destination.Name());
    EXPECT_TRUE(api.IsEnabled(kGLCapScissorTest));
    EXPECT_EQ(api.gl.glIsEnabled(GL_SCISSOR_TEST), GLboolean(GL_TRUE));
    api.Disable(kGLCapScissorTest);

    ExpectBlitPixel(destination.Pixel(6, 6), {0, 255, 0, 255}, 0, "second attachment, uncut");
    // The source reads its first attachment again.
    ExpectBlitPixel(source.Pixel(1, 1), {255, 0, 0, 255}, 0, "source read buffer");
    EXPECT_TRUE(api.CheckError("read buffer", "", 0));
}
} // namespace
