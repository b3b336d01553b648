// Compute shaders on Mesa at level 4: the builder's sample shader loads its OpenGL ES variant,
// resolves its kernel's tables from the linked program and fills a storage buffer and an image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/shaders/ComputeShader.h"
#include "TestSupport/GLESDrawHarness.h"
#include "TestSupport/LogCapture.h"

namespace
{
class ComputeObjectEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterComputeShaderClass);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
    void TearDown() override { ObjectModelRuntimeCleanup(); }
};
const testing::Environment* const gGLESEnvironment =
    testing::AddGlobalTestEnvironment(new vemro_test::GLESDrawEnvironment);
const testing::Environment* const gObjectEnvironment =
    testing::AddGlobalTestEnvironment(new ComputeObjectEnvironment);

int32_t Name(const char* text)
{
    return ShaderPropertyName::GetID(text);
}

// The sample kernel as the shader builder writes it, for OpenGL ES level 4.
ComputeShaderVariant SampleVariant()
{
    const char* const source = "#version 310 es\n"
                               "layout(local_size_x = 4, local_size_y = 4, local_size_z = 1) in;\n"
                               "layout(std430, binding = 0) buffer Result { uint values[]; } result;\n"
                               "layout(rgba8, binding = 0) writeonly uniform highp image2D _Image;\n"
                               "layout(std140, binding = 1) uniform Params { highp vec4 _Scale; highp mat4 _M; };\n"
                               "uniform highp vec4 _Color;\n"
                               "void main()\n"
                               "{\n"
                               "    uvec2 id = gl_GlobalInvocationID.xy;\n"
                               "    uint width = gl_NumWorkGroups.x * 4u;\n"
                               "    result.values[id.y * width + id.x] = id.y * width + id.x + uint(_Scale.x);\n"
                               "    imageStore(_Image, ivec2(id), _Color);\n"
                               "}\n";
    ComputeShaderVariant variant;
    variant.targetRenderer = kGfxRendererOpenGLES3x;
    variant.targetLevel = 4;
    ComputeShaderKernel kernel;
    kernel.name = ShaderPropertyName("CSFill");
    kernel.code.assign(reinterpret_cast<const uint8_t*>(source),
                       reinterpret_cast<const uint8_t*>(source) + std::strlen(source));
    variant.kernels.push_back(kernel);
    return variant;
}

struct ComputeDevice
{
    GfxDeviceGLES* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
    ComputeDevice()
    {
        EXPECT_TRUE(device->InitAtLevel(4));
        SetGfxDevice(device);
    }
    ~ComputeDevice()
    {
        EXPECT_TRUE(device->GetApi().CheckError("compute shader", "", 0));
        SetGfxDevice(nullptr);
        DeleteWithLabel(device, kMemGfxDevice);
    }
};
} // namespace

TEST(ComputeShaderGLES, ResolutionFillsTheKernelsTablesFromTheProgram)
{
    ComputeDevice scene;
    ComputeShader shader(kMemTempAlloc);
    shader.GetVariantsForEdit().push_back(SampleVariant());
    shader.CreateKernelStates();
    ASSERT_EQ(shader.GetKernelCount(), 1);
    const ComputeShaderVariant& variant = shader.GetVariants()[0];
    const ComputeShaderKernel& kernel = variant.kernels[0];
    EXPECT_EQ(kernel.threadGroupSize[0], 4u);
    EXPECT_EQ(kernel.threadGroupSize[1], 4u);
    ASSERT_EQ(kernel.inBuffers.size(), 1u);
    EXPECT_EQ(kernel.inBuffers[0].name.index, Name("Result"));
    EXPECT_EQ(kernel.inBuffers[0].bindPoint, 0);
    ASSERT_EQ(kernel.outBuffers.size(), 1u);
    EXPECT_EQ(kernel.outBuffers[0].name.index, Name("_Image"));
    ASSERT_EQ(variant.constantBuffers.size(), 1u);
    EXPECT_EQ(variant.constantBuffers[0].name.index, Name("Params"));
    EXPECT_EQ(variant.constantBuffers[0].byteSize, 80);
    ASSERT_EQ(variant.constantBuffers[0].params.size(), 2u);
    EXPECT_EQ(variant.constantBuffers[0].params[1].name.index, Name("_M"));
    EXPECT_EQ(variant.constantBuffers[0].params[1].offset, 16);
    EXPECT_EQ(variant.constantBuffers[0].params[1].rowCount, 4);
    ASSERT_EQ(kernel.cbs.size(), 1u);
    EXPECT_EQ(kernel.cbs[0].bindPoint, 1);
    const ComputeKernelState& state = *shader.GetKernelState(0);
    EXPECT_EQ(state.cbBindPoint[0], 1);
    ASSERT_EQ(state.resolved.size(), 1u);
    EXPECT_EQ(state.resolved[0].name, Name("_Color"));
    EXPECT_EQ(state.resolved[0].rows, 4);
    shader.DestroyGpuResources();
}

TEST(ComputeShaderGLES, AKernelFillsItsBufferAndImageThroughTheShader)
{
    ComputeDevice scene;
    GfxDeviceGLES& device = *scene.device;
    ComputeShader shader(kMemTempAlloc);
    shader.GetVariantsForEdit().push_back(SampleVariant());
    shader.CreateKernelStates();

    const ComputeBufferID buffer = device.GenerateComputeBufferID();
    device.CreateComputeBuffer(buffer, 64, 4, 0);
    const TextureID image(9200);
    std::vector<uint8_t> black(8 * 8 * 4, 0);
    device.UploadTexture2D(image, kTexDim2D, black.data(), black.size(), 8, 8, kTexFormatRGBA32, 1, 0);

    EXPECT_TRUE(shader.SetBuffer(0, Name("Result"), buffer));
    EXPECT_TRUE(shader.SetTexture(0, Name("_Image"), image, 2));
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float scale[4] = {1000.0f, 0.0f, 0.0f, 0.0f};
    shader.SetValueParam(Name("_Color"), sizeof(green), green);
    shader.SetValueParam(Name("_Scale"), sizeof(scale), scale);
    EXPECT_TRUE(shader.Dispatch(0, 2, 2, 1));
    EXPECT_EQ(shader.GetDirtyMask(), 0u);

    std::vector<uint32_t> values(64, 0);
    device.GetComputeBufferData(buffer, values.data(), values.size() * 4, 0);
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(values[i], i + 1000) << i;

    device.GetApi().gl.glMemoryBarrier(GL_FRAMEBUFFER_BARRIER_BIT);
    GLuint framebuffer = 0;
    const GLESEntryPoints& gl = device.GetApi().gl;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, device.FindTexture(image)->name,
                              0);
    uint8_t pixel[4] = {};
    gl.glReadPixels(5, 6, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[3], 255);

    device.DestroyComputeBuffer(buffer);
    device.DeleteTexture(image);
    shader.DestroyGpuResources();
}
