#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/shaders/ComputeShader.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
// Hands out programs for kernels with code and records what dispatches send.
class KernelDevice : public vemro_test::RecordingGfxDevice
{
public:
    explicit KernelDevice(GfxDeviceRenderer renderer) : vemro_test::RecordingGfxDevice(renderer) {}

    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) noexcept override
    {
        return codeSize == 0 ? nullptr : reinterpret_cast<ComputeProgramHandle>(uintptr_t(++programs));
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) noexcept override
    {
        destroyed += program != nullptr;
        program = nullptr;
    }
    void UpdateComputeConstantBuffers(unsigned count, const ConstantBufferHandle*, uint32_t changedMask,
                                      const uint8_t*, const uint32_t*, const uint32_t*,
                                      const int32_t* bindPoints) noexcept override
    {
        uploadMasks.push_back(changedMask);
        lastBindPoints.assign(bindPoints, bindPoints + count);
    }
    void SetComputeUniform(ComputeProgramHandle, const ComputeUniformDesc& uniform, size_t byteSize,
                           const void*) noexcept override
    {
        uniformSets.push_back({uniform.name, int64_t(byteSize)});
    }
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) noexcept override
    {
        dispatches.push_back(int64_t(reinterpret_cast<uintptr_t>(program)));
    }

    int programs = 0;
    int destroyed = 0;
    std::vector<uint32_t> uploadMasks;
    std::vector<int32_t> lastBindPoints;
    std::vector<std::pair<int32_t, int64_t>> uniformSets;
    std::vector<int64_t> dispatches;
};

// A device of the renderer installed for one test, with compute support and a context level.
struct DeviceScope
{
    KernelDevice device;
    bool savedCompute = GetGraphicsCaps()->hasComputeShaders;
    int32_t savedLevel = GetGraphicsCaps()->gles.contextLevel;

    explicit DeviceScope(GfxDeviceRenderer renderer, int level = 4) : device(renderer)
    {
        SetGfxDevice(&device);
        GetGraphicsCaps()->hasComputeShaders = true;
        GetGraphicsCaps()->gles.contextLevel = level;
    }
    ~DeviceScope()
    {
        GetGraphicsCaps()->hasComputeShaders = savedCompute;
        GetGraphicsCaps()->gles.contextLevel = savedLevel;
        SetGfxDevice(nullptr);
    }
};

int32_t NameId(const char* name)
{
    return ShaderPropertyName::GetID(name);
}

ComputeShaderVariant EmptyVariant(GfxDeviceRenderer renderer, int32_t level)
{
    ComputeShaderVariant variant;
    variant.targetRenderer = renderer;
    variant.targetLevel = level;
    return variant;
}

ComputeShaderParam BufferParam(const char* name, int32_t offset, int32_t rows, int32_t columns, int32_t arraySize)
{
    ComputeShaderParam param;
    param.name = ShaderPropertyName(name);
    param.offset = offset;
    param.rowCount = rows;
    param.colCount = columns;
    param.arraySize = arraySize;
    return param;
}

ComputeShaderResource BoundResource(const char* name, int32_t bindPoint)
{
    ComputeShaderResource resource;
    resource.name = ShaderPropertyName(name);
    resource.bindPoint = bindPoint;
    resource.counter.bindpoint = -1;
    resource.counter.offset = -1;
    return resource;
}

// A resolved Metal variant: constant buffers "First" (128 bytes) and "Second" (32), kernel 0 uses
// only the first and binds an input buffer and an output slot; kernel 1 has no code.
ComputeShaderVariant MetalVariant()
{
    ComputeShaderVariant variant = EmptyVariant(kGfxRendererMetal, 0);
    variant.resourcesResolved = true;
    ComputeShaderCB first;
    first.name = ShaderPropertyName("First");
    first.byteSize = 128;
    first.params.push_back(BufferParam("_F", 0, 1, 1, 0));
    first.params.push_back(BufferParam("_V3", 16, 1, 4, 3));
    first.params.push_back(BufferParam("_M", 64, 4, 4, 0));
    first.params.push_back(BufferParam("_Tail", 120, 1, 4, 0));
    ComputeShaderCB second;
    second.name = ShaderPropertyName("Second");
    second.byteSize = 32;
    second.params.push_back(BufferParam("_S", 0, 1, 4, 0));
    variant.constantBuffers.push_back(first);
    variant.constantBuffers.push_back(second);
    ComputeShaderKernel kernel;
    kernel.name = ShaderPropertyName("Main");
    kernel.code.push_back('k');
    kernel.cbs.push_back(BoundResource("First", 3));
    kernel.inBuffers.push_back(BoundResource("_In", 1));
    kernel.outBuffers.push_back(BoundResource("_Out", 2));
    variant.kernels.push_back(kernel);
    ComputeShaderKernel broken;
    broken.name = ShaderPropertyName("Broken");
    variant.kernels.push_back(broken);
    return variant;
}
} // namespace

TEST(ComputeShaderRuntime, TheRunningOpenGLDeviceTakesItsLevelOrTheHighestLowerOneOfItsFamily)
{
    struct Case
    {
        std::vector<int32_t> levels;
        int32_t chosen; // -1: an empty variant is added
    };
    const Case cases[] = {{{2, 3, 4}, 3}, {{2, 4}, 2}, {{4, 2, 1}, 2}, {{6}, -1}, {{}, -1}};
    DeviceScope scope(kGfxRendererOpenGLES3x, 3);
    for (const Case& c : cases)
    {
        ComputeShader shader(kMemTempAlloc);
        for (int32_t level : c.levels)
            shader.GetVariantsForEdit().push_back(EmptyVariant(kGfxRendererOpenGLES3x, level));
        shader.GetVariantsForEdit().push_back(EmptyVariant(kGfxRendererMetal, 3));
        const ComputeShaderVariant& variant = shader.GetVariant(kComputeRunningRenderer, 0);
        if (c.chosen >= 0)
        {
            EXPECT_EQ(variant.targetLevel, c.chosen) << c.levels.size();
            EXPECT_EQ(shader.GetVariants().size(), c.levels.size() + 1);
        }
        else
        {
            EXPECT_EQ(shader.GetVariants().size(), c.levels.size() + 2) << "an empty variant is added";
            EXPECT_EQ(variant.targetLevel, 3);
            EXPECT_TRUE(variant.kernels.empty());
        }
    }
    // An explicit OpenGL request matches exactly; other renderers take their first variant.
    ComputeShader shader(kMemTempAlloc);
    shader.GetVariantsForEdit().push_back(EmptyVariant(kGfxRendererOpenGLES3x, 2));
    shader.GetVariantsForEdit().push_back(EmptyVariant(kGfxRendererMetal, 7));
    shader.GetVariantsForEdit().push_back(EmptyVariant(kGfxRendererMetal, 1));
    EXPECT_EQ(shader.GetVariant(kGfxRendererMetal, 0).targetLevel, 7);
    EXPECT_EQ(shader.GetVariant(kGfxRendererOpenGLES3x, 3).kernels.size(), 0u);
    EXPECT_EQ(shader.GetVariants().size(), 4u);
}

TEST(ComputeShaderRuntime, ValueParametersCopyTheirSizeIntoTheirBufferAndNeverPastIt)
{
    DeviceScope scope(kGfxRendererMetal);
    ComputeShader shader(kMemTempAlloc);
    shader.GetVariantsForEdit().push_back(MetalVariant());
    shader.CreateKernelStates();
    EXPECT_EQ(shader.GetConstantOffsets()[1], 128u) << "buffers lie back to back";
    struct Case
    {
        const char* name;
        size_t given;
        uint32_t start;
        size_t copied;
    };
    const Case cases[] = {
        {"_F", 16, 0, 4},     {"_V3", 64, 16, 48}, {"_M", 100, 64, 64},
        {"_Tail", 16, 120, 8}, // the last 8 bytes of its buffer, not 16
        {"_S", 8, 128, 8},
    };
    std::vector<uint8_t> pattern(128, 0xAB);
    for (const Case& c : cases)
    {
        ComputeShader fresh(kMemTempAlloc);
        fresh.GetVariantsForEdit().push_back(MetalVariant());
        fresh.CreateKernelStates();
        EXPECT_TRUE(fresh.SetValueParam(NameId(c.name), c.given, pattern.data()));
        const uint8_t* data = fresh.GetConstantData();
        size_t written = 0;
        for (size_t i = 0; i < 160; ++i)
            written += data[i] == 0xAB;
        EXPECT_EQ(written, c.copied) << c.name;
        EXPECT_EQ(data[c.start], 0xAB) << c.name;
        EXPECT_EQ(fresh.GetDirtyMask(), c.start < 128 ? 1u : 2u) << c.name;
        fresh.DestroyGpuResources();
    }
    // A name no buffer holds goes to the kernels' loose uniforms (none here).
    EXPECT_TRUE(shader.SetValueParam(NameId("_Nowhere"), 4, pattern.data()));
    EXPECT_TRUE(scope.device.uniformSets.empty());
    shader.DestroyGpuResources();
}

TEST(ComputeShaderRuntime, ADispatchUploadsChangedBuffersAndKeepsUnusedOnesDirty)
{
    DeviceScope scope(kGfxRendererMetal);
    ComputeShader shader(kMemTempAlloc);
    shader.GetVariantsForEdit().push_back(MetalVariant());
    shader.CreateKernelStates();
    const float value[4] = {1, 2, 3, 4};
    shader.SetValueParam(NameId("_F"), 4, value);
    shader.SetValueParam(NameId("_S"), 16, value);
    EXPECT_EQ(shader.GetDirtyMask(), 3u);
    EXPECT_TRUE(shader.Dispatch(0, 1, 1, 1));
    ASSERT_EQ(scope.device.uploadMasks.size(), 1u);
    EXPECT_EQ(scope.device.uploadMasks[0], 3u);
    EXPECT_EQ(scope.device.lastBindPoints, (std::vector<int32_t>{3, -1}));
    EXPECT_EQ(shader.GetDirtyMask(), 2u) << "the second buffer waits for a kernel that uses it";
    EXPECT_EQ(scope.device.dispatches.size(), 1u);
    shader.DestroyGpuResources();
    EXPECT_EQ(scope.device.destroyed, 1);
}

TEST(ComputeShaderRuntime, DispatchesThatCannotRunLogWhyAndReturnFalse)
{
    DeviceScope scope(kGfxRendererMetal);
    ComputeShader shader(kMemTempAlloc);
    shader.GetVariantsForEdit().push_back(MetalVariant());
    shader.CreateKernelStates();
    struct Case
    {
        bool compute;
        int kernel;
        const char* message;
    };
    const Case cases[] = {
        {false, 0, "Platform does not support compute shaders"},
        {true, 5, "Kernel index (5) out of range"},
        {true, -1, "Kernel index (-1) out of range"},
        {true, 1, "Kernel at index (1) is invalid"},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps()->hasComputeShaders = c.compute;
        LogCapture log;
        EXPECT_FALSE(shader.Dispatch(c.kernel, 1, 1, 1)) << c.message;
        EXPECT_NE(log.Take().find(c.message), std::string::npos) << c.message;
    }
    EXPECT_TRUE(scope.device.dispatches.empty());
    shader.DestroyGpuResources();
}

TEST(ComputeShaderRuntime, TexturesAndBuffersTakeTheOutputSlotInTurn)
{
    DeviceScope scope(kGfxRendererMetal);
    ComputeShader shader(kMemTempAlloc);
    shader.GetVariantsForEdit().push_back(MetalVariant());
    shader.CreateKernelStates();
    const ComputeKernelState& state = *shader.GetKernelState(0);
    EXPECT_TRUE(shader.SetTexture(0, NameId("_Out"), TextureID(40), 3));
    EXPECT_EQ(state.outTexture[0], TextureID(40));
    EXPECT_EQ(uint32_t(state.outBindPoint[0]), 0x80000002u);
    EXPECT_TRUE(shader.SetBuffer(0, NameId("_Out"), ComputeBufferID(7)));
    EXPECT_EQ(state.outBuffer[0], ComputeBufferID(7));
    EXPECT_EQ(state.outBindPoint[0], 2);
    EXPECT_TRUE(shader.SetBuffer(0, NameId("_In"), ComputeBufferID(8)));
    EXPECT_EQ(state.inBuffer[0], ComputeBufferID(8));
    EXPECT_FALSE(shader.SetTexture(2, NameId("_Out"), TextureID(1), 2));
    LogCapture log;
    EXPECT_FALSE(shader.SetBuffer(2, NameId("_Out"), ComputeBufferID(1)));
    EXPECT_NE(log.Take().find("Kernel index (2) out of range"), std::string::npos);
    shader.DestroyGpuResources();
}

TEST(ComputeShaderRuntime, TablesHoldSixteenEntriesAndMoreIsAnError)
{
    DeviceScope scope(kGfxRendererMetal);
    ComputeShader shader(kMemTempAlloc);
    ComputeShaderVariant variant = MetalVariant();
    variant.kernels.resize_initialized(1);
    for (int i = 0; i < 17; ++i)
    {
        ComputeShaderCB extra;
        extra.name = ShaderPropertyName(("Extra" + std::to_string(i)).c_str());
        extra.byteSize = 16;
        variant.constantBuffers.push_back(extra);
        variant.kernels[0].inBuffers.push_back(BoundResource(("_Buffer" + std::to_string(i)).c_str(), i));
    }
    shader.GetVariantsForEdit().push_back(variant);
    LogCapture log;
    shader.CreateKernelStates();
    const std::string text = log.Take();
    EXPECT_NE(text.find("more than 16 constant buffers"), std::string::npos);
    EXPECT_NE(text.find("more than 16 input buffers"), std::string::npos);
    EXPECT_EQ(shader.GetKernelState(0)->inBufferCount, 16u);
    EXPECT_EQ(shader.GetConstantOffsets()[15], 128u + 32u + 13u * 16u) << "the first 16 buffers are laid out";
    EXPECT_TRUE(shader.Dispatch(0, 1, 1, 1));
    shader.DestroyGpuResources();
}
