#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/shaders/GraphicsRequirements.h"

namespace
{
TEST(GraphicsRequirements, EachRendererAndContextLevelChecksItsVersion)
{
    const struct
    {
        int32_t renderer;
        int32_t level;
        int32_t major, minor;
        const char* expected;
    } cases[] = {
        {kGfxRendererOpenGLES3x, 2, 3, 0, ""},
        {kGfxRendererOpenGLES3x, 2, 2, 0,
         "OpenGL ES 3.0 is required. Your GPU (Scripted GPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES3x, 2, 0, 0, "Your GPU (Scripted GPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES20, 1, 2, 0, ""},
        {kGfxRendererOpenGLES20, 1, 1, 9,
         "OpenGL ES 2.0 is required. Your GPU (Scripted GPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        {kGfxRendererOpenGLES3x, 3, 3, 1, ""},
        {kGfxRendererOpenGLES3x, 4, 3, 0,
         "OpenGL ES 3.1 is required. Your GPU (Scripted GPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, 7, 0, 0, ""},
        {kGfxRendererOpenGLESExtra, 6, 3, 1,
         "OpenGL 3.2 is required. Your GPU (Scripted GPU) or OpenGL drivers only supports OpenGL 3.1"},
        {kGfxRendererOpenGLESExtra, 6, 3, 2, ""},
        {kGfxRendererMetal, 0, 0, 0, ""},
        {kGfxRendererNull, 2, 0, 0, ""},
    };
    GraphicsCaps caps;
    caps.rendererString = "Scripted GPU";
    caps.hasSRGBReadWrite = true;
    for (const auto& c : cases)
    {
        caps.gles.contextLevel = c.level;
        caps.gles.majorVersion = c.major;
        caps.gles.minorVersion = c.minor;
        EXPECT_EQ(CheckGraphicsRequirements(caps, c.renderer, 1), c.expected)
            << c.renderer << " level " << c.level << " " << c.major << "." << c.minor;
    }
}

TEST(GraphicsRequirements, LinearRenderingWithoutSRGBFailsFirstExceptOnTheNullDevice)
{
    GraphicsCaps caps;
    caps.rendererString = "Scripted GPU";
    caps.hasSRGBReadWrite = false;
    caps.gles.contextLevel = 2;
    caps.gles.majorVersion = 2;
    const std::string linear = "Your GPU (Scripted GPU) or driver doesn't support linear rendering";
    EXPECT_EQ(CheckGraphicsRequirements(caps, kGfxRendererOpenGLES3x, 1), linear);
    EXPECT_EQ(CheckGraphicsRequirements(caps, kGfxRendererMetal, 1), linear);
    EXPECT_EQ(CheckGraphicsRequirements(caps, kGfxRendererNull, 1), "");
    EXPECT_NE(CheckGraphicsRequirements(caps, kGfxRendererOpenGLES3x, 0), linear);
}

TEST(GraphicsRequirements, PrePassLoopNeedsShaderLevelDepthTargetsAndFourHundredFiftyMegabytes)
{
    const struct
    {
        int32_t shaderLevel;
        bool depthTargets;
        uint32_t memoryMB;
        bool expected;
    } cases[] = {
        {30, true, 449, false},  {30, true, 450, true},    {30, true, 0, true},
        {25, true, 2048, false}, {30, false, 2048, false}, {50, true, 4096, true},
    };
    GraphicsCaps caps;
    for (const auto& c : cases)
    {
        caps.shaderLevel = c.shaderLevel;
        caps.renderTextureFormatSupport[1] = c.depthTargets;
        caps.hasDeferredRenderLoop = true;
        DeriveRenderLoopCaps(caps, c.memoryMB);
        EXPECT_EQ(caps.hasPrePassRenderLoop, c.expected) << c.shaderLevel << " " << c.memoryMB;
        EXPECT_FALSE(caps.hasDeferredRenderLoop);
    }
}
} // namespace
