// Clears on Mesa through the engine's device: a device that cannot clear a region draws a quad of
// the clear shader's pass (flags & 7) over the viewport only.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/GraphicsHelper.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/graphics/tests/rendertexture/RenderTextureTestSupport.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "tools/shaderbuild/ShaderBuilder.h"
#include "TestSupport/BuiltShader.h"

namespace
{
using Rgba = std::array<uint8_t, 4>;

// Pass k draws the colour (k * 32, 255 - k * 32, 0): the read-back names the pass.
Shader* MakeClearShader()
{
    ShaderDescription description;
    description.name = "Hidden/Internal-Clear";
    for (int k = 0; k < 8; ++k)
    {
        ShaderDescriptionPass pass;
        pass.state.zTest = SerializedShaderFloatValue(8.0f);
        pass.state.zWrite = SerializedShaderFloatValue(0.0f);
        pass.state.culling = SerializedShaderFloatValue(0.0f);
        char colour[96];
        std::snprintf(colour, sizeof(colour), "vec4(%d.0 / 255.0, %d.0 / 255.0, 0.0, 1.0)", k * 32,
                      255 - k * 32);
        ShaderDescriptionVariant variant;
        // The quad's corners are 0..1: the test maps them onto the viewport itself.
        variant.glslES3 =
            std::string("#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\n"
                        "void main() { gl_Position = vec4(in_POSITION0.xy * 2.0 - 1.0, 0.0, 1.0); }\n"
                        "#endif\n#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\n"
                        "out vec4 fragColor;\nvoid main() { fragColor = ") +
            colour + "; }\n#endif\n";
        variant.glslES2 =
            std::string("#ifdef VERTEX\nattribute vec4 in_POSITION0;\n"
                        "void main() { gl_Position = vec4(in_POSITION0.xy * 2.0 - 1.0, 0.0, 1.0); }\n"
                        "#endif\n#ifdef FRAGMENT\nprecision highp float;\n"
                        "void main() { gl_FragColor = ") +
            colour + "; }\n#endif\n";
        variant.channelMask = 1;
        pass.variants.push_back(variant);
        description.passes.push_back(pass);
    }
    return vemro_test::LoadBuiltShader(description);
}

TEST(MesaClears, WithoutRegionClearsTheClearShadersPassDrawsOverTheViewportOnly)
{
    GfxDeviceGLES* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device->InitAtLevel(4));
    SetGfxDevice(device);
    CreateRenderTextureRegistry();
    Shader* shader = MakeClearShader();
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->GetRuntimeShader(), nullptr);
    SetClearShaderForTests(shader);
    GraphicsCaps& caps = *GetGraphicsCaps();
    const bool hadRegionClears = caps.hasNonFullscreenClear;

    RenderTexture* target = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    target->Reset();
    target->SetWidth(32);
    target->SetHeight(32);
    target->AfterLoad(4);
    device->BeginFrame();
    ASSERT_TRUE(RenderTexture::SetActive(target, 0, -1, 0, 0));
    device->Clear(kGfxClearAll, ColorRGBAf(0.f, 0.f, 1.f, 1.f), 1.f, 0);
    device->SetViewport(RectInt{0, 0, 16, 32});
    struct Case
    {
        uint32_t flags;
        Rgba left;
    };
    const Case cases[] = {{1, Rgba{32, 223, 0, 255}}, {7, Rgba{224, 31, 0, 255}}};
    for (const Case& c : cases)
    {
        caps.hasNonFullscreenClear = false;
        GraphicsHelper::Clear(c.flags, ColorRGBAf(1.f, 1.f, 1.f, 1.f), 0, GetDefaultPassContext()->properties,
                              1.f);
        caps.hasNonFullscreenClear = hadRegionClears;
        std::vector<uint8_t> pixels(32 * 32 * 4);
        ASSERT_TRUE(device->ReadbackImage(ImageView(32, 32, 32 * 4, kTexFormatRGBA32, pixels.data()), 0, 0,
                                          32, 32, 0, 0));
        const Rgba left{pixels[(16 * 32 + 4) * 4], pixels[(16 * 32 + 4) * 4 + 1],
                        pixels[(16 * 32 + 4) * 4 + 2], pixels[(16 * 32 + 4) * 4 + 3]};
        const Rgba right{pixels[(16 * 32 + 28) * 4], pixels[(16 * 32 + 28) * 4 + 1],
                         pixels[(16 * 32 + 28) * 4 + 2], pixels[(16 * 32 + 28) * 4 + 3]};
        EXPECT_EQ(left, c.left) << "pass " << (c.flags & 7);
        EXPECT_EQ(right, (Rgba{0, 0, 255, 255})) << "outside the viewport";
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    device->EndFrame();

    SetClearShaderForTests(nullptr);
    DestroyObjectHighLevel(target, true);
    DestroyObjectHighLevel(shader, true);
    DestroyRenderTextureRegistry();
    SetGfxDevice(nullptr);
    DeleteWithLabel(device, kMemGfxDevice);
}
} // namespace
