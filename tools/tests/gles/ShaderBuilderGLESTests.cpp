// The built-in and sample shaders of the shader builder, taken out of their platform blobs by the
// engine's readers and compiled on Mesa by the OpenGL ES device at the level each platform runs.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/GLESDrawHarness.h"
#include "tools/shaderbuild/BuiltinShaders.h"
#include "tools/shaderbuild/ComputeShaderBuilder.h"

namespace
{
const testing::Environment* const gShaderBuilderGLESEnvironment =
    testing::AddGlobalTestEnvironment(new vemro_test::GLESDrawEnvironment);

// The first entry of one platform's blob, as the shader's reader and the sub-program reader see it.
SubProgramBlob ReadFirstEntry(const ShaderDescription& description, size_t platform)
{
    ShaderPlatformData data;
    EXPECT_TRUE(BuildShaderPlatformData(description, data));
    dynamic_array<uint32_t> offsets(kMemTempAlloc), packed(kMemTempAlloc), plain(kMemTempAlloc);
    offsets.assign(data.offsets.begin(), data.offsets.end());
    packed.assign(data.compressedLengths.begin(), data.compressedLengths.end());
    plain.assign(data.decompressedLengths.begin(), data.decompressedLengths.end());
    dynamic_array<uint8_t> stored(kMemTempAlloc), blob(kMemTempAlloc);
    stored.assign(data.compressedBlob.begin(), data.compressedBlob.end());
    EXPECT_TRUE(DecompressShaderPlatformEntry(offsets, packed, plain, stored, int32_t(platform), blob));
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    SubProgramBlob entry;
    EXPECT_TRUE(GetShaderBlobEntry(blob, 0, begin, end) && ReadSubProgramBlob(begin, end, entry));
    return entry;
}

struct BuiltProgramScene
{
    GfxDeviceGLES* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
    GlslGpuProgramGLES* program = nullptr;
    CreateGpuProgramOutput output;
    vemro_test::FullScreenTriangle triangle;

    BuiltProgramScene(int level, const SubProgramBlob& entry)
    {
        EXPECT_TRUE(device->InitAtLevel(level));
        const std::string code(entry.code.begin(), entry.code.end());
        program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(int(entry.version), code.c_str(), output);
        triangle.Create(*device);
        device->BeginFrame();
    }
    ~BuiltProgramScene()
    {
        EXPECT_TRUE(device->GetApi().CheckError("built shader scene", "", 0));
        device->EndFrame();
        triangle.Release(*device);
        device->DestroyGpuProgram(program);
        DeleteWithLabel(output.parameters, kMemShader);
        DeleteWithLabel(device, kMemGfxDevice);
    }
    std::array<int, 4> DrawCentre(const ShaderPropertySheet& sheet)
    {
        dynamic_array<uint8_t> values(kMemTempAlloc);
        output.parameters->PrepareValuesFromSheet(sheet, values);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, output.parameters};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, values.data()};
        device->SetShadersThreadable(programs, parameters, buffers);
        GfxRasterState noCull;
        noCull.cullMode = 0;
        device->SetRasterState(device->CreateRasterState(noCull));
        triangle.Draw(*device);
        const int width = device->GetBackBufferColorSurface()->width;
        const int height = device->GetBackBufferColorSurface()->height;
        const std::array<uint8_t, 4> pixel =
            vemro_test::ReadMainFramebufferPixel(*device, width / 2, height / 2);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
};

struct PlatformCase
{
    const char* name;
    size_t entry;
    int level;
    uint32_t programType;
};
const PlatformCase kBuiltPlatformCases[] = {{"OpenGL ES 3", 0, 4, 4}, {"OpenGL ES 2", 1, 1, 5}};

TEST(ShaderBuilderGLES, EveryBuiltShaderCompilesOnEachPlatformItsBlobHolds)
{
    struct Case
    {
        ShaderDescription description;
        const char* name;
    };
    const Case shaders[] = {{MakeErrorShaderDescription(), kErrorShaderName},
                            {MakeClearShaderDescription(), kClearShaderName},
                            {MakeSampleShaderDescription(), kSampleShaderName}};
    for (const PlatformCase& platform : kBuiltPlatformCases)
        for (const Case& shader : shaders)
        {
            SCOPED_TRACE(std::string(platform.name) + " " + shader.name);
            const SubProgramBlob entry = ReadFirstEntry(shader.description, platform.entry);
            EXPECT_EQ(entry.version, platform.programType);
            BuiltProgramScene scene(platform.level, entry);
            EXPECT_TRUE(scene.program->IsSupported());
        }
}

TEST(ShaderBuilderGLES, ClearShaderDrawsItsColourOnBothPlatforms)
{
    for (const PlatformCase& platform : kBuiltPlatformCases)
    {
        SCOPED_TRACE(platform.name);
        BuiltProgramScene scene(platform.level, ReadFirstEntry(MakeClearShaderDescription(), platform.entry));
        ASSERT_TRUE(scene.program->IsSupported());
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        sheet->SetVector(ShaderPropertyName::GetID("_Color"), Vector4f(0.25f, 0.5f, 0.75f, 1.f));
        const std::array<int, 4> centre = scene.DrawCentre(*sheet);
        sheet->Release();
        const std::array<int, 4> expected = {64, 128, 191, 255};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(centre[c], expected[c], 1) << "channel " << c;
    }
}
} // namespace

// The sample compute shader's OpenGL ES kernels compile at both levels they are written for, and
// the level-4 one fills its storage buffer as its source says.
TEST(ShaderBuilderGLES, SampleComputeKernelsRunAtTheLevelsTheyAreWrittenFor)
{
    dynamic_array<ComputeShaderVariant> variants(kMemTempAlloc);
    BuildComputeShaderVariantList(MakeSampleComputeShaderDescription(), variants);
    ASSERT_EQ(variants.size(), 3u);
    EXPECT_EQ(variants[2].targetRenderer, kGfxRendererMetal);
    EXPECT_NE(std::string(variants[2].kernels[0].code.begin(), variants[2].kernels[0].code.end()).find("kernel void"),
              std::string::npos);
    for (int index : {0, 1})
    {
        const ComputeShaderVariant& variant = variants[size_t(index)];
        ASSERT_EQ(variant.targetRenderer, kGfxRendererOpenGLES3x);
        GfxDeviceGLES* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        ASSERT_TRUE(device->InitAtLevel(variant.targetLevel));
        const ComputeShaderKernel& kernel = variant.kernels[0];
        EXPECT_EQ(kernel.threadGroupSize[0], 4u);
        ComputeProgramHandle program = device->CreateComputeProgram(kernel.code.data(), kernel.code.size());
        ASSERT_NE(program, nullptr) << variant.targetLevel;
        const ComputeBufferID buffer = device->GenerateComputeBufferID();
        device->CreateComputeBuffer(buffer, 64, 4, 0);
        const TextureID image(9100 + index);
        std::vector<uint8_t> black(8 * 8 * 4, 0);
        device->UploadTexture2D(image, kTexDim2D, black.data(), black.size(), 8, 8, kTexFormatRGBA32, 1, 0);
        device->BindComputeBuffer(buffer, 0, ~uint64_t(0), true, true);
        device->BindImageForWriting(image, 0);
        device->DispatchComputeProgram(program, 2, 2, 1);
        std::vector<uint32_t> values(64, 0);
        device->GetComputeBufferData(buffer, values.data(), values.size() * 4, 0);
        for (uint32_t i = 0; i < 64; ++i)
            ASSERT_EQ(values[i], i) << variant.targetLevel;
        device->DestroyComputeBuffer(buffer);
        device->DeleteTexture(image);
        device->DestroyComputeProgram(program);
        EXPECT_TRUE(device->GetApi().CheckError("built compute kernel", "", 0));
        DeleteWithLabel(device, kMemGfxDevice);
    }
}
