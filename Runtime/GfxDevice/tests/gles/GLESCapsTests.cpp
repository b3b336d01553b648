// Capability detection against a scripted driver: texts, limits, extensions and framebuffer
// completeness come from a case table, so that vendors, version downgrades and limits that Mesa
// never shows are covered.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"

namespace
{
struct ScriptedDriver
{
    std::string vendor = "Scripted";
    std::string renderer = "Scripted GPU";
    std::string version = "OpenGL ES 3.1 Scripted 1.0";
    std::vector<std::string> extensions;
    std::string extensionText;
    std::map<GLenum, GLint> integers;
    std::set<GLenum> incompleteFormats; // internal formats whose probe framebuffer is incomplete
    GLenum lastStorageFormat = 0;
};

ScriptedDriver* gDriver = nullptr;

GLESEntryPoints ScriptedEntryPoints()
{
    GLESEntryPoints gl;
    gl.glGetString = [](GLenum name) -> const GLubyte*
    {
        const std::string* text = name == GL_VENDOR     ? &gDriver->vendor
                                  : name == GL_RENDERER ? &gDriver->renderer
                                  : name == GL_VERSION  ? &gDriver->version
                                                        : &gDriver->extensionText;
        return reinterpret_cast<const GLubyte*>(text->c_str());
    };
    gl.glGetStringi = [](GLenum, GLuint index) -> const GLubyte*
    { return reinterpret_cast<const GLubyte*>(gDriver->extensions[index].c_str()); };
    gl.glGetIntegerv = [](GLenum name, GLint* value)
    {
        if (name == GL_NUM_EXTENSIONS)
            *value = GLint(gDriver->extensions.size());
        else
        {
            auto found = gDriver->integers.find(name);
            *value = found != gDriver->integers.end() ? found->second : 16;
        }
    };
    gl.glGenTextures = [](GLsizei, GLuint* names) { *names = 1; };
    gl.glDeleteTextures = [](GLsizei, const GLuint*) {};
    gl.glGenFramebuffers = [](GLsizei, GLuint* names) { *names = 2; };
    gl.glDeleteFramebuffers = [](GLsizei, const GLuint*) {};
    gl.glBindFramebuffer = [](GLenum, GLuint) {};
    gl.glActiveTexture = [](GLenum) {};
    gl.glBindTexture = [](GLenum, GLuint) {};
    gl.glTexStorage2D = [](GLenum, GLsizei, GLenum format, GLsizei, GLsizei)
    { gDriver->lastStorageFormat = format; };
    gl.glTexImage2D = [](GLenum, GLint, GLint format, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)
    { gDriver->lastStorageFormat = GLenum(format); };
    gl.glFramebufferTexture2D = [](GLenum, GLenum, GLenum, GLuint, GLint) {};
    gl.glCheckFramebufferStatus = [](GLenum) -> GLenum
    {
        return gDriver->incompleteFormats.count(gDriver->lastStorageFormat) != 0
                   ? GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT
                   : GL_FRAMEBUFFER_COMPLETE;
    };
    gl.glGetShaderPrecisionFormat = [](GLenum, GLenum, GLint* range, GLint* precision)
    {
        range[0] = range[1] = 127;
        *precision = 23;
    };
    gl.glDrawElementsBaseVertex = [](GLenum, GLsizei, GLenum, const void*, GLint) {};
    gl.glMapBufferRange = [](GLenum, GLintptr, GLsizeiptr, GLbitfield) -> void* { return nullptr; };
    gl.glDrawArraysInstanced = [](GLenum, GLint, GLsizei, GLsizei) {};
    gl.glClearDepthf = [](GLfloat) {};
    return gl;
}

struct DetectionResult
{
    int level;
    std::string log;
};

// Runs the detection with the driver at the level and answers the effective level.
int Detect(ScriptedDriver& driver, GraphicsCaps& caps, int level)
{
    gDriver = &driver;
    for (const std::string& name : driver.extensions)
        driver.extensionText += (driver.extensionText.empty() ? "" : " ") + name;
    GLESApi api;
    api.SetEntryPoints(ScriptedEntryPoints(), level);
    InitGLESCaps(api, caps, level);
    api.BuildTranslation(caps, level);
    InitRenderTextureFormatSupport(api, caps);
    gDriver = nullptr;
    return level;
}

TEST(GLESCapsDetection, AVersionBelowTheRequestedLevelLowersIt)
{
    struct Case
    {
        int major, minor, requested, effective;
        std::vector<int> programTypes;
    };
    const Case cases[] = {
        {3, 0, 4, 2, {4}},         {3, 1, 4, 4, {4, 3, 2}}, {2, 0, 1, 1, {5}},
        {4, 5, 12, 12, {6, 7, 8}}, {3, 3, 12, 6, {6}},      {4, 1, 12, 8, {6, 7}},
    };
    for (const Case& c : cases)
    {
        ScriptedDriver driver;
        driver.integers[GL_MAJOR_VERSION] = c.major;
        driver.integers[GL_MINOR_VERSION] = c.minor;
        GraphicsCaps caps;
        EXPECT_EQ(Detect(driver, caps, c.requested), c.effective) << c.major << "." << c.minor;
        EXPECT_EQ(caps.gles.contextLevel, c.effective);
        EXPECT_EQ(
            std::vector<int>(caps.gles.programTypes, caps.gles.programTypes + caps.gles.programTypeCount),
            c.programTypes);
    }
}

TEST(GLESCapsDetection, VersionTextsGiveTheNumberAndTheDriverDescription)
{
    struct Case
    {
        const char* version;
        int number;
        const char* driverText;
        const char* deviceText;
    };
    const Case cases[] = {
        {"OpenGL ES 3.0 V@ 1.2  build 42", 3, "V@ 1.2  build 42", "OpenGL ES 3.0 V@ 1.2  build 42"},
        {"3.0 Vendor Build", 0, "n/a", "OpenGL 3.0 Vendor Build"},
        {"OpenGL  ES   2.0", 2, "n/a", "OpenGL  ES   2.0"},
    };
    for (const Case& c : cases)
    {
        ScriptedDriver driver;
        driver.version = c.version;
        GraphicsCaps caps;
        Detect(driver, caps, 4);
        EXPECT_EQ(caps.gles.versionNumber, c.number) << c.version;
        EXPECT_STREQ(caps.driverVersionString.c_str(), c.driverText);
        EXPECT_STREQ(caps.deviceVersionString.c_str(), c.deviceText);
    }
}

TEST(GLESCapsDetection, RendererTextSetsTheVendorFlags)
{
    ScriptedDriver adreno;
    adreno.renderer = "Adreno (TM) 330";
    GraphicsCaps caps;
    Detect(adreno, caps, 4);
    EXPECT_TRUE(caps.gles.isAdreno);
    EXPECT_TRUE(caps.gles.isPowerVR) << "every GPU of the phone counts as PowerVR";
    EXPECT_TRUE(caps.gles.invalidateDontCareAttachments);
    EXPECT_TRUE(caps.gles.clearDontCareAttachments);

    ScriptedDriver plain;
    GraphicsCaps plainCaps;
    Detect(plain, plainCaps, 4);
    EXPECT_FALSE(plainCaps.gles.isAdreno);
    EXPECT_TRUE(plainCaps.gles.isPowerVR);
    EXPECT_FALSE(plainCaps.gles.invalidateDontCareAttachments);
}

TEST(GLESCapsDetection, LimitsAreClampedToWhatTheStateShadowHolds)
{
    ScriptedDriver driver;
    driver.integers[GL_MAX_VERTEX_ATTRIBS] = 16;
    driver.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 80;
    driver.integers[GL_MAX_UNIFORM_BUFFER_BINDINGS] = 90;
    driver.integers[GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS] = 96;
    driver.integers[GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS] = 24;
    GraphicsCaps caps;
    Detect(driver, caps, 4);
    EXPECT_EQ(caps.gles.maxVertexAttribs, 15);
    EXPECT_EQ(caps.maxTextureUnits, 32);
    EXPECT_EQ(caps.gles.maxUniformBufferBindings, 64);
    EXPECT_EQ(caps.gles.maxShaderStorageBufferBindings, 24);
    EXPECT_EQ(caps.gles.maxAtomicCounterBufferBindings, 8);
}

TEST(GLESCapsDetection, ZeroSamplesTurnMultisamplingOff)
{
    ScriptedDriver driver;
    driver.integers[GL_MAX_SAMPLES] = 0;
    GraphicsCaps caps;
    Detect(driver, caps, 4);
    EXPECT_FALSE(caps.hasMultiSample);
    EXPECT_EQ(caps.gles.maxSamples, 1);
}

TEST(GLESCapsDetection, AnIncompleteProbeDropsItsRenderTextureFormat)
{
    ScriptedDriver driver;
    driver.incompleteFormats = {GL_RGBA16F};
    GraphicsCaps caps;
    Detect(driver, caps, 4);
    EXPECT_FALSE(caps.renderTextureFormatSupport[2]) << "half-float colour";
    EXPECT_TRUE(caps.renderTextureFormatSupport[4]) << "565 probes complete";
    EXPECT_TRUE(caps.renderTextureFormatSupport[0]);
}

TEST(GLESCapsDetection, ExtensionsNeedTheirFunctionsAndShadowsFollowTheLevel)
{
    ScriptedDriver driver;
    driver.extensions = {"GL_EXT_debug_label", "GL_KHR_texture_compression_astc_ldr"};
    GraphicsCaps caps;
    Detect(driver, caps, 4);
    EXPECT_FALSE(caps.gles.hasDebugLabel) << "reported, but the functions did not load";
    EXPECT_TRUE(caps.textureFormatSupport[48]);
    EXPECT_TRUE(caps.hasShadows) << "ES 3 samples with compare itself";

    ScriptedDriver es2;
    es2.version = "OpenGL ES 2.0 Scripted";
    es2.extensions = {"GL_EXT_texture_rg", "GL_OES_texture_npot"};
    GraphicsCaps es2Caps;
    Detect(es2, es2Caps, 1);
    EXPECT_FALSE(es2Caps.hasShadows) << "ES 2 needs GL_EXT_shadow_samplers";
    EXPECT_EQ(es2Caps.npotTextureSupport, 2);
    EXPECT_FALSE(es2Caps.textureFormatSupport[17]) << "no half-float textures on this ES 2 driver";
}

TEST(GLESApiExtensions, AnES2NameMatchesOnlyAsAWholeWord)
{
    ScriptedDriver driver;
    driver.extensionText = "GL_EXT_texture_rg GL_OES_depth24_more GL_OES_depth24";
    gDriver = &driver;
    GLESApi api;
    api.SetEntryPoints(ScriptedEntryPoints(), 1);
    EXPECT_FALSE(api.QueryExtension("GL_EXT_texture"));
    EXPECT_TRUE(api.QueryExtension("GL_EXT_texture_rg"));
    EXPECT_TRUE(api.QueryExtension("GL_OES_depth24")) << "a longer name before it must not hide it";
    gDriver = nullptr;
}
} // namespace
