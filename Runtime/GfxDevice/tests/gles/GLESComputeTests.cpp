// Compute on Mesa at level 4: programs dispatched for real and read back, barriers only for
// pending writes, uniform size checks, compute buffers and their counters, random-write targets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/shaders/ComputeShader.h"
#include "TestSupport/LogCapture.h"

namespace
{
struct ComputeScene
{
    GfxDeviceGLES* device = nullptr;

    ComputeScene()
    {
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        EXPECT_TRUE(device->InitAtLevel(4));
        EXPECT_TRUE(GetGraphicsCaps()->hasComputeShaders);
    }
    ~ComputeScene()
    {
        EXPECT_TRUE(device->GetApi().CheckError("compute", "", 0)) << "every GL call was valid";
        DeleteWithLabel(device, kMemGfxDevice);
    }
    ComputeProgramHandle Program(const std::string& source)
    {
        return device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(source.data()), source.size());
    }
};

// Counts glMemoryBarrier calls and remembers their bits while it lives.
struct BarrierRecorder
{
    static inline std::vector<GLbitfield> calls;
    static inline decltype(&::glMemoryBarrier) real = nullptr;
    static void Record(GLbitfield bits)
    {
        calls.push_back(bits);
        real(bits);
    }
    explicit BarrierRecorder(GLESApi& api) : m_Api(api)
    {
        calls.clear();
        real = api.gl.glMemoryBarrier;
        api.gl.glMemoryBarrier = &Record;
    }
    ~BarrierRecorder() { m_Api.gl.glMemoryBarrier = real; }
    GLESApi& m_Api;
};

const char kFillSource[] = "#version 310 es\n"
                           "layout(local_size_x = 4, local_size_y = 4) in;\n"
                           "layout(std430, binding = 1) buffer Result { uint values[]; } result;\n"
                           "layout(rgba8, binding = 2) writeonly uniform highp image2D image;\n"
                           "uniform highp vec4 colour;\n"
                           "void main()\n"
                           "{\n"
                           "    uvec2 id = gl_GlobalInvocationID.xy;\n"
                           "    result.values[id.y * 8u + id.x] = id.y * 100u + id.x;\n"
                           "    imageStore(image, ivec2(id), colour * vec4(float(id.x) / 7.0, 1.0, 1.0, 1.0));\n"
                           "}\n";

std::vector<uint8_t> ReadTexture(GLESApi& api, uint32_t texture, int width, int height)
{
    GLuint framebuffer = 0;
    api.gl.glGenFramebuffers(1, &framebuffer);
    api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels(size_t(width * height * 4));
    api.gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    api.gl.glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}
} // namespace

TEST(GLESCompute, AKernelFillsAStorageBufferAndAnImage)
{
    ComputeScene scene;
    GfxDeviceGLES& device = *scene.device;
    ComputeProgramHandle program = scene.Program(kFillSource);
    ASSERT_NE(program, nullptr);

    const ComputeBufferID buffer = device.GenerateComputeBufferID();
    device.CreateComputeBuffer(buffer, 64, 4, 0);
    const TextureID image(9001);
    std::vector<uint8_t> black(8 * 8 * 4, 0);
    device.UploadTexture2D(image, kTexDim2D, black.data(), black.size(), 8, 8, kTexFormatRGBA32, 1, 0);

    ComputeUniformDesc colour;
    colour.location = scene.device->GetApi().gl.glGetUniformLocation(
        reinterpret_cast<ComputeProgramGLES*>(program)->program, "colour");
    colour.rows = 4;
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    device.SetComputeUniform(program, colour, sizeof(red), red);
    device.BindComputeBuffer(buffer, 1, ~uint64_t(0), true, true);
    device.BindImageForWriting(image, 2);
    device.DispatchComputeProgram(program, 2, 2, 1);

    std::vector<uint32_t> values(64, 0xFFFFFFFFu);
    device.GetComputeBufferData(buffer, values.data(), values.size() * 4, 0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            ASSERT_EQ(values[y * 8 + x], y * 100 + x) << x << "," << y;

    device.GetApi().gl.glMemoryBarrier(GL_FRAMEBUFFER_BARRIER_BIT);
    const std::vector<uint8_t> pixels = ReadTexture(device.GetApi(), device.FindTexture(image)->name, 8, 8);
    EXPECT_EQ(pixels[0], 0); // x 0: no red
    EXPECT_EQ(pixels[(3 * 8 + 7) * 4 + 0], 255);
    EXPECT_EQ(pixels[(3 * 8 + 7) * 4 + 1], 0);
    EXPECT_EQ(pixels[(3 * 8 + 7) * 4 + 3], 255);

    device.DestroyComputeBuffer(buffer);
    device.DeleteTexture(image);
    device.DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr);
}

TEST(GLESCompute, DispatchesIssueBarriersOnlyForWritesNotYetCovered)
{
    ComputeScene scene;
    GfxDeviceGLES& device = *scene.device;
    ComputeProgramHandle program = scene.Program(kFillSource);
    ASSERT_NE(program, nullptr);
    const ComputeBufferID buffer = device.GenerateComputeBufferID();
    device.CreateComputeBuffer(buffer, 64, 4, 0);

    BarrierRecorder recorder(device.GetApi());
    device.DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_TRUE(BarrierRecorder::calls.empty()) << "nothing pending, no barrier";

    // The first dispatch writes the buffer; binding it again for the next one needs the
    // shader-storage barrier, once.
    device.BindComputeBuffer(buffer, 1, ~uint64_t(0), true, true);
    device.DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_TRUE(BarrierRecorder::calls.empty());
    device.BindComputeBuffer(buffer, 1, ~uint64_t(0), true, false);
    device.DispatchComputeProgram(program, 1, 1, 1);
    ASSERT_EQ(BarrierRecorder::calls.size(), 1u);
    EXPECT_EQ(BarrierRecorder::calls[0], GLbitfield(GL_SHADER_STORAGE_BARRIER_BIT));
    device.BindComputeBuffer(buffer, 1, ~uint64_t(0), true, false);
    device.DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_EQ(BarrierRecorder::calls.size(), 1u) << "the write is covered already";

    device.DestroyComputeBuffer(buffer);
    device.DestroyComputeProgram(program);
}

TEST(GLESCompute, AUniformGivenMoreDataWarnsAndLessIsRefused)
{
    ComputeScene scene;
    GfxDeviceGLES& device = *scene.device;
    ComputeProgramHandle program = scene.Program("#version 310 es\nlayout(local_size_x = 1) in;\n"
                                                 "layout(std430, binding = 0) buffer R { vec4 v[2]; } r;\n"
                                                 "uniform highp vec4 values[2];\n"
                                                 "void main() { r.v[0] = values[0]; r.v[1] = values[1]; }\n");
    ASSERT_NE(program, nullptr);
    const GLuint name = reinterpret_cast<ComputeProgramGLES*>(program)->program;
    ComputeUniformDesc uniform;
    uniform.location = device.GetApi().gl.glGetUniformLocation(name, "values");
    uniform.rows = 4;
    uniform.arraySize = 2;
    const float data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const ComputeBufferID buffer = device.GenerateComputeBufferID();
    device.CreateComputeBuffer(buffer, 2, 16, 0);
    struct Case
    {
        size_t bytes;
        const char* message;
        float expected; // values[1].x afterwards
    };
    const Case cases[] = {
        {40, "Trying to set uniform with 10 elements whereas only 8 were expected. The excess data is being discarded.",
         5.0f},
        {16, "Trying to set uniform with 4 elements whereas 8 were expected. Could not set uniform.", 5.0f},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        device.SetComputeUniform(program, uniform, c.bytes, c.bytes == 16 ? data + 6 : data);
        EXPECT_NE(log.Take().find(c.message), std::string::npos) << c.bytes;
        device.BindComputeBuffer(buffer, 0, ~uint64_t(0), true, true);
        device.DispatchComputeProgram(program, 1, 1, 1);
        float read[8] = {};
        device.GetComputeBufferData(buffer, read, sizeof(read), 0);
        EXPECT_EQ(read[4], c.expected) << c.bytes;
    }
    device.DestroyComputeBuffer(buffer);
    device.DestroyComputeProgram(program);
}

TEST(GLESCompute, ABrokenKernelGivesNoProgram)
{
    ComputeScene scene;
    LogCapture log;
    EXPECT_EQ(scene.Program("#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() { nope(); }\n"), nullptr);
    EXPECT_FALSE(log.Take().empty());
}

TEST(GLESCompute, ReadingABufferCopiesAtMostItsBytesAndWritesReplaceItsContents)
{
    ComputeScene scene;
    GfxDeviceGLES& device = *scene.device;
    const ComputeBufferID buffer = device.GenerateComputeBufferID();
    device.CreateComputeBuffer(buffer, 2, 4, 0);
    const uint32_t values[2] = {7, 9};
    device.SetComputeBufferData(buffer, values, sizeof(values), 0);
    uint32_t out[4] = {1, 1, 1, 1};
    device.GetComputeBufferData(buffer, out, sizeof(out), 0);
    EXPECT_EQ(out[0], 7u);
    EXPECT_EQ(out[1], 9u);
    EXPECT_EQ(out[2], 1u) << "nothing past the buffer's 8 bytes";
    EXPECT_EQ(out[3], 1u);
    EXPECT_NE(device.GetNativeComputeBufferPointer(buffer), nullptr);
    device.DestroyComputeBuffer(buffer);
    EXPECT_EQ(device.GetNativeComputeBufferPointer(buffer), nullptr);
    device.GetComputeBufferData(buffer, out, sizeof(out), 0); // unknown now: nothing happens
}

TEST(GLESCompute, CountersMoveBetweenTheirOwnBufferAndTheSharedSlot)
{
    ComputeScene scene;
    GfxDeviceGLES& device = *scene.device;
    const ComputeBufferID first = device.GenerateComputeBufferID();
    const ComputeBufferID second = device.GenerateComputeBufferID();
    const ComputeBufferID target = device.GenerateComputeBufferID();
    device.CreateComputeBuffer(first, 4, 4, kComputeBufferAppend);
    device.CreateComputeBuffer(second, 4, 4, kComputeBufferAppend);
    device.CreateComputeBuffer(target, 4, 4, 0);
    device.SetComputeBufferCounterValue(first, 11);
    device.SetComputeBufferCounterValue(second, 22);

    // Both at offset 0: the first's counter goes back to its own buffer before the second's comes in.
    const uint64_t slotZero = 0; // binding point 0, offset 0
    device.BindComputeBuffer(first, 0, slotZero, true, true);
    device.SetComputeBufferCounterValue(first, 33); // owns the slot: both copies change
    device.BindComputeBuffer(second, 0, slotZero, true, true);
    device.CopyComputeBufferCount(first, target, 0);
    device.CopyComputeBufferCount(second, target, 4);
    uint32_t counts[4] = {};
    device.GetComputeBufferData(target, counts, sizeof(counts), 0);
    EXPECT_EQ(counts[0], 33u);
    EXPECT_EQ(counts[1], 22u);

    LogCapture log;
    device.BindComputeBuffer(first, 0, uint64_t(1024) << 32, true, true);
    EXPECT_NE(log.Take().find("out of range"), std::string::npos);
    for (ComputeBufferID id : {first, second, target})
        device.DestroyComputeBuffer(id);
}

TEST(GLESCompute, RandomWriteTargetsKeepOneKindPerIndex)
{
    ComputeScene scene;
    GfxDeviceGLES& device = *scene.device;
    {
        LogCapture log;
        device.SetRandomWriteTargetBuffer(8, ComputeBufferID(5));
        EXPECT_NE(log.Take().find("Random write target index out of bounds"), std::string::npos);
        EXPECT_FALSE(device.HasActiveRandomWriteTarget());
    }
    device.SetRandomWriteTargetTexture(3, TextureID(40));
    device.SetRandomWriteTargetBuffer(3, ComputeBufferID(6));
    const ComputeStateGLES& state = device.GetComputeState();
    EXPECT_EQ(state.randomWriteTextures[3], TextureID());
    EXPECT_EQ(state.randomWriteBuffers[3], ComputeBufferID(6));
    EXPECT_TRUE(device.HasActiveRandomWriteTarget());
    device.ClearRandomWriteTargets();
    EXPECT_FALSE(device.HasActiveRandomWriteTarget());
    EXPECT_EQ(state.randomWriteBuffers[3], ComputeBufferID());
}

TEST(GLESCompute, AKernelsResourcesBindFromItsTables)
{
    ComputeScene scene;
    GfxDeviceGLES& device = *scene.device;
    ComputeProgramHandle program =
        scene.Program("#version 310 es\nlayout(local_size_x = 4) in;\n"
                      "layout(std430, binding = 3) readonly buffer Source { uint s[]; } source;\n"
                      "layout(std430, binding = 5) buffer Result { uint r[]; } result;\n"
                      "layout(binding = 6) uniform highp sampler2D tint;\n"
                      "void main()\n"
                      "{\n"
                      "    uint i = gl_GlobalInvocationID.x;\n"
                      "    result.r[i] = source.s[i] * 2u + uint(texelFetch(tint, ivec2(0, 0), 0).g * 255.0 + 0.5);\n"
                      "}\n");
    ASSERT_NE(program, nullptr);

    const ComputeBufferID source = device.GenerateComputeBufferID();
    const ComputeBufferID result = device.GenerateComputeBufferID();
    device.CreateComputeBuffer(source, 4, 4, 0);
    device.CreateComputeBuffer(result, 4, 4, 0);
    const uint32_t input[4] = {1, 2, 3, 4};
    device.SetComputeBufferData(source, input, sizeof(input), 0);
    const TextureID tint(9002);
    const uint8_t texel[4] = {0, 10, 0, 255};
    device.UploadTexture2D(tint, kTexDim2D, texel, sizeof(texel), 1, 1, kTexFormatRGBA32, 1, 0);

    const int32_t unit = 6;
    const int32_t mode = 0;
    const uint32_t sourceBinding = 3;
    const uint64_t noCounter = ~uint64_t(0);
    const TextureID noTexture;
    const int32_t resultBinding = 5;
    device.UpdateComputeResources(1, &tint, &unit, &mode, 1, &source, &sourceBinding, &noCounter, 1, &result,
                                  &noTexture, &resultBinding, &noCounter);
    device.DispatchComputeProgram(program, 1, 1, 1);
    uint32_t output[4] = {};
    device.GetComputeBufferData(result, output, sizeof(output), 0);
    EXPECT_EQ(output[0], 12u);
    EXPECT_EQ(output[3], 18u);

    device.DestroyComputeBuffer(source);
    device.DestroyComputeBuffer(result);
    device.DeleteTexture(tint);
    device.DestroyComputeProgram(program);
}

TEST(GLESCompute, AnIndirectDispatchReadsItsGroupCountsFromTheArgumentsBuffer)
{
    ComputeScene scene;
    GfxDeviceGLES& device = *scene.device;
    ComputeProgramHandle program = scene.Program(kFillSource);
    ASSERT_NE(program, nullptr);
    const ComputeBufferID result = device.GenerateComputeBufferID();
    const ComputeBufferID arguments = device.GenerateComputeBufferID();
    device.CreateComputeBuffer(result, 64, 4, 0);
    device.CreateComputeBuffer(arguments, 4, 4, kComputeBufferIndirectArguments);
    const uint32_t groups[4] = {99, 2, 2, 1}; // read from byte offset 4
    device.SetComputeBufferData(arguments, groups, sizeof(groups), 0);
    device.BindComputeBuffer(result, 1, ~uint64_t(0), true, true);
    device.DispatchComputeProgramIndirect(program, arguments, 4);
    std::vector<uint32_t> values(64, 0);
    device.GetComputeBufferData(result, values.data(), values.size() * 4, 0);
    EXPECT_EQ(values[63], 7u * 100 + 7);
    device.DispatchComputeProgramIndirect(program, ComputeBufferID(424242), 0); // unknown: nothing
    device.DestroyComputeBuffer(result);
    device.DestroyComputeBuffer(arguments);
    device.DestroyComputeProgram(program);
}

TEST(GLESCompute, ResolutionListsSamplersAndARefreshDropsThoseTheProgramLost)
{
    ComputeScene scene;
    GfxDeviceGLES& device = *scene.device;
    const char* const two = "#version 310 es\nlayout(local_size_x = 1) in;\n"
                            "layout(binding = 2) uniform highp sampler2D _A;\n"
                            "layout(binding = 5) uniform highp sampler2D _B;\n"
                            "layout(std430, binding = 0) buffer R { vec4 v; } r;\n"
                            "void main() { r.v = texelFetch(_A, ivec2(0), 0) + texelFetch(_B, ivec2(0), 0); }\n";
    const char* const one = "#version 310 es\nlayout(local_size_x = 2) in;\n"
                            "layout(binding = 3) uniform highp sampler2D _B;\n"
                            "layout(std430, binding = 0) buffer R { vec4 v; } r;\n"
                            "void main() { r.v = texelFetch(_B, ivec2(0), 0); }\n";
    ComputeShaderKernel kernel;
    dynamic_array<ComputeShaderCB> buffers(kMemTempAlloc);
    dynamic_array<ComputeUniformDesc> resolved(kMemTempAlloc);
    ComputeProgramHandle first = scene.Program(two);
    ASSERT_NE(first, nullptr);
    device.ResolveComputeProgramResources(first, kernel, buffers, resolved, false);
    ASSERT_EQ(kernel.textures.size(), 2u);
    ASSERT_EQ(kernel.builtinSamplers.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(kernel.builtinSamplers[i].sampler, 4);
        EXPECT_EQ(kernel.textures[i].generatedName.index, -1);
    }
    EXPECT_EQ(kernel.inBuffers.size(), 1u);
    EXPECT_EQ(kernel.threadGroupSize[0], 1u);

    // Stored data names each texture's generated sampler: here the sampler itself.
    for (ComputeShaderResource& texture : kernel.textures)
    {
        texture.generatedName = texture.name;
        texture.bindPoint |= 0x00070000;
    }
    ComputeProgramHandle second = scene.Program(one);
    ASSERT_NE(second, nullptr);
    device.ResolveComputeProgramResources(second, kernel, buffers, resolved, true);
    ASSERT_EQ(kernel.textures.size(), 1u);
    ASSERT_EQ(kernel.builtinSamplers.size(), 1u);
    EXPECT_EQ(kernel.textures[0].name.index, ShaderPropertyName::GetID("_B"));
    EXPECT_EQ(kernel.textures[0].bindPoint, 0x00070003) << "the unit replaces the low 16 bits only";
    EXPECT_EQ(kernel.builtinSamplers[0].bindPoint, 3);
    EXPECT_EQ(kernel.threadGroupSize[0], 2u);
    device.DestroyComputeProgram(first);
    device.DestroyComputeProgram(second);
}
