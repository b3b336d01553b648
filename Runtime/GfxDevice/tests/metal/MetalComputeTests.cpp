// Compute on the Metal device: programs from kernel blobs with their thread-group checks, the
// dispatch sequence as the layer records it, compute buffers as the CPU sees them, counter copies,
// random-write targets, and a compute shader asset's Metal variant dispatched through the device.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalCompute.h"
#include "Runtime/GfxDevice/tests/metal/MetalComputeDeviceFixture.h"
#include "Runtime/shaders/ComputeShader.h"
#include "TestSupport/LogCapture.h"
#include "tools/shaderbuild/ComputeShaderBuilder.h"

namespace
{
const char kKernelSource[] = "kernel void computeMain(device uint* values [[buffer(0)]]) {}\n";

std::vector<uint8_t> KernelBlob(const std::string& source, uint32_t x, uint32_t y, uint32_t z)
{
    std::vector<uint8_t> blob(source.begin(), source.end());
    for (uint32_t word : {x, y, z})
        for (int shift = 0; shift < 32; shift += 8)
            blob.push_back(uint8_t(word >> shift));
    return blob;
}

class MetalComputeTest : public metal_test::MetalDeviceTest
{
protected:
    ComputeProgramHandle Program(uint32_t x, uint32_t y, uint32_t z)
    {
        const std::vector<uint8_t> blob = KernelBlob(kKernelSource, x, y, z);
        return Device().CreateComputeProgram(blob.data(), blob.size());
    }
    // The dispatches of every compute encoder of the current command buffer, in order.
    std::vector<mtl::ComputeDispatch> Dispatches() { return CommandBuffer()->computeDispatches(); }
};

TEST_F(MetalComputeTest, ProgramsComeFromBlobsWhoseSizeFitsTheDevice)
{
    m_System->setMaxThreadsPerThreadgroup(512);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> blob;
        const char* message; // null: a program is made
    };
    const std::string noEntry = "kernel void other() {}\n";
    const Case cases[] = {
        {"8 x 8 x 8 fits 512 exactly", KernelBlob(kKernelSource, 8, 8, 8), nullptr},
        {"16 x 16 x 4 is 1024 threads", KernelBlob(kKernelSource, 16, 16, 4),
         "Metal: Compute shader has 1024 threads in a threadgroup which is more than the supported max of "
         "512 in "
         "this device\n"},
        {"empty blob", {}, "Metal: Failed to create compute library\n"},
        {"eleven bytes", std::vector<uint8_t>(11, 1), "Metal: Failed to create compute library\n"},
        {"no computeMain", KernelBlob(noEntry, 1, 1, 1), "Metal: Failed to get shader entry point\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ComputeProgramHandle program = Device().CreateComputeProgram(c.blob.data(), c.blob.size());
        const std::string printed = log.Take();
        if (c.message == nullptr)
        {
            ASSERT_NE(program, nullptr);
            EXPECT_EQ(MetalComputeProgramOf(program)->threadGroupSize[2], 8u);
            Device().DestroyComputeProgram(program);
            EXPECT_EQ(program, nullptr);
        }
        else
        {
            EXPECT_EQ(program, nullptr);
            EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        }
        EXPECT_EQ(Device().GetStateCaches().ComputePipelineCount(), 0u)
            << "destroyed programs leave no pipeline";
    }
    EXPECT_EQ(mtl::LiveObjectCount(mtl::ObjectKindComputePipelineState), 0u);
}

TEST_F(MetalComputeTest, ADispatchRecordsItsGroupsGroupSizeAndEverythingBoundAndEndsTheEncoder)
{
    ComputeProgramHandle program = Program(8, 4, 1);
    ASSERT_NE(program, nullptr);
    Device().EnsureRenderPass();
    ASSERT_TRUE(Device().IsRenderPassOpen());

    Device().SetComputeProgram(program);
    EXPECT_FALSE(Device().IsRenderPassOpen()) << "compute interrupts the render pass";
    ASSERT_TRUE(Device().GetCommandState().ComputeEncoderObject());

    // Two constant buffers back to back; only the first is used, at bind index 3.
    const float constants[8] = {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f};
    const uint32_t sizes[2] = {16, 16};
    const uint32_t offsets[2] = {0, 16};
    const int32_t bindPoints[2] = {3, -1};
    Device().UpdateComputeConstantBuffers(2, nullptr, 3u, reinterpret_cast<const uint8_t*>(constants), sizes,
                                          offsets, bindPoints);

    const ComputeBufferID input(11), output(12);
    Device().CreateComputeBuffer(input, 4, 4, 0);
    Device().CreateComputeBuffer(output, 4, 4, 2); // with a counter
    const uint32_t inputBinding = 1;
    const uint64_t noCounter = 0;
    const int32_t outputBinding = 2;
    const TextureID noTexture;
    Device().UpdateComputeResources(0, nullptr, nullptr, nullptr, 1, &input, &inputBinding, &noCounter, 1,
                                    &output, &noTexture, &outputBinding, &noCounter);
    Device().DispatchComputeProgram(program, 2, 3, 1);
    EXPECT_FALSE(Device().GetCommandState().ComputeEncoderObject()) << "the dispatch ends its encoder";

    const std::vector<mtl::ComputeDispatch> dispatches = Dispatches();
    ASSERT_EQ(dispatches.size(), 1u);
    const mtl::ComputeDispatch& dispatch = dispatches[0];
    EXPECT_EQ(dispatch.threadgroups, (mtl::Size{2, 3, 1}));
    EXPECT_EQ(dispatch.threadsPerThreadgroup, (mtl::Size{8, 4, 1}));
    ASSERT_TRUE(dispatch.pipeline);
    EXPECT_EQ(dispatch.pipeline->function()->name(), "computeMain");
    ASSERT_TRUE(dispatch.buffers[3].buffer);
    float bound[4];
    std::memcpy(bound, dispatch.buffers[3].buffer->contents() + dispatch.buffers[3].offset, sizeof(bound));
    EXPECT_EQ(bound[0], 1.f);
    EXPECT_EQ(bound[3], 4.f);
    EXPECT_EQ(dispatch.buffers[1].buffer, Device().FindComputeBuffer(input)->Range().buffer);
    EXPECT_EQ(dispatch.buffers[2].buffer, Device().FindComputeBuffer(output)->Range().buffer);
    EXPECT_EQ(Device().FindComputeBuffer(output)->dataWriter, CommandBuffer())
        << "written by this command buffer";
    EXPECT_EQ(Device().FindComputeBuffer(output)->counterUser, CommandBuffer());
    EXPECT_FALSE(Device().FindComputeBuffer(input)->dataWriter) << "read-only buffers have no writer";

    // A dispatch without its program selected again finds no encoder and records nothing.
    Device().DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_EQ(Dispatches().size(), 1u);
    Device().DestroyComputeProgram(program);
}

TEST_F(MetalComputeTest, IndirectDispatchReadsItsCountsFromInsideTheBufferOnlyOnceTheyAreWritten)
{
    GetGraphicsCaps()->metal.hasIndirectDrawAndDispatch = false;
    ComputeProgramHandle program = Program(4, 1, 1);
    const ComputeBufferID args(20);
    Device().CreateComputeBuffer(args, 4, 4, 0); // 16 bytes
    const uint32_t counts[4] = {0, 5, 6, 7};
    Device().SetComputeBufferData(args, counts, sizeof(counts), 0);
    for (uint32_t offset : {4u, 8u, 1024u})
    {
        Device().SetComputeProgram(program);
        Device().DispatchComputeProgramIndirect(program, args, offset);
    }
    const std::vector<mtl::ComputeDispatch> dispatches = Dispatches();
    ASSERT_EQ(dispatches.size(), 1u) << "offsets 8 and 1024 would read past the 16 bytes";
    EXPECT_EQ(dispatches[0].threadgroups, (mtl::Size{5, 6, 7}));

    // Arguments a dispatch of this command buffer writes are read only after the GPU ran it: the
    // indirect dispatch then goes on a new command buffer with its pipeline and buffers bound again.
    const ComputeBufferID other(21);
    Device().CreateComputeBuffer(other, 4, 4, 0);
    Device().SetComputeProgram(program);
    const uint32_t binding = 0;
    const uint64_t noCounter = 0;
    const TextureID noTexture;
    Device().UpdateComputeResources(0, nullptr, nullptr, nullptr, 1, &other, &binding, &noCounter, 1, &args,
                                    &noTexture, reinterpret_cast<const int32_t*>(&binding), &noCounter);
    Device().DispatchComputeProgram(program, 1, 1, 1);
    const mtl::CommandBufferPtr writer = CommandBuffer();
    ASSERT_EQ(Device().FindComputeBuffer(args)->dataWriter, writer);
    const uint32_t otherBinding = 3;
    Device().SetComputeProgram(program);
    Device().UpdateComputeResources(0, nullptr, nullptr, nullptr, 1, &other, &otherBinding, &noCounter, 0,
                                    nullptr, nullptr, nullptr, nullptr);
    Device().DispatchComputeProgramIndirect(program, args, 4);
    EXPECT_EQ(writer->status(), mtl::CommandBufferStatusCompleted);
    ASSERT_NE(CommandBuffer(), writer);
    ASSERT_EQ(Dispatches().size(), 1u);
    EXPECT_EQ(Dispatches()[0].threadgroups, (mtl::Size{5, 6, 7}));
    ASSERT_TRUE(Dispatches()[0].pipeline);
    EXPECT_EQ(Dispatches()[0].buffers[3].buffer, Device().FindComputeBuffer(other)->Range().buffer)
        << "bound again on the new command buffer";

    GetGraphicsCaps()->metal.hasIndirectDrawAndDispatch = true;
    Device().SetComputeProgram(program);
    Device().DispatchComputeProgramIndirect(program, args, 4);
    ASSERT_EQ(Dispatches().size(), 2u);
    EXPECT_EQ(Dispatches()[1].indirectBuffer, Device().FindComputeBuffer(args)->Range().buffer);
    EXPECT_EQ(Dispatches()[1].indirectOffset, Device().FindComputeBuffer(args)->Range().offset + 4u + 4u);
    EXPECT_EQ(Dispatches()[1].threadgroups, (mtl::Size{})) << "the GPU reads the counts";
    Device().DestroyComputeProgram(program);
}

TEST_F(MetalComputeTest, BufferDataGoesInAndComesOutWithinTheBuffer)
{
    const ComputeBufferID id(30);
    Device().CreateComputeBuffer(id, 4, 4, 0); // 16 bytes of data
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Device().SetComputeBufferData(id, bytes, sizeof(bytes), 0);
    struct Case
    {
        size_t size, offset;
        size_t copied;
    };
    for (const Case& c : {Case{16, 0, 16}, Case{64, 0, 16}, Case{64, 12, 4}, Case{4, 16, 0}, Case{8, 4, 8}})
    {
        SCOPED_TRACE(testing::Message() << c.size << " at " << c.offset);
        std::vector<uint8_t> out(64, 0xEE);
        Device().GetComputeBufferData(id, out.data(), c.size, c.offset);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], i < c.copied ? bytes[c.offset + i] : 0xEE) << i;
    }
    // A write that would pass the end changes nothing.
    const uint8_t more[8] = {};
    Device().SetComputeBufferData(id, more, sizeof(more), 12);
    uint8_t last[4] = {};
    Device().GetComputeBufferData(id, last, 4, 12);
    EXPECT_EQ(last[0], 13);

    // A buffer whose storage could not be had reads nothing.
    m_System->setMaxBufferLength(8);
    const ComputeBufferID failed(31);
    Device().CreateComputeBuffer(failed, 4, 4, 0);
    m_System->setMaxBufferLength(SIZE_MAX);
    std::vector<uint8_t> out(16, 0xEE);
    Device().GetComputeBufferData(failed, out.data(), out.size(), 0);
    EXPECT_EQ(out, std::vector<uint8_t>(16, 0xEE));
}

TEST_F(MetalComputeTest, CountersAreSetOnlyOnCounterBuffersAndCopiedBehindTheRenderPass)
{
    const ComputeBufferID plain(40), counted(41), destination(42);
    Device().CreateComputeBuffer(plain, 4, 4, 0);
    Device().CreateComputeBuffer(counted, 4, 4, 4);
    Device().CreateComputeBuffer(destination, 4, 4, 0);
    Device().SetComputeBufferCounterValue(plain, 77);
    Device().SetComputeBufferCounterValue(counted, 77);
    const auto counter = [&](ComputeBufferID id)
    {
        const MetalBufferRange& range = Device().FindComputeBuffer(id)->Range();
        uint32_t value;
        std::memcpy(&value, range.contents + range.offset, 4);
        return value;
    };
    EXPECT_EQ(counter(plain), 0u);
    EXPECT_EQ(counter(counted), 77u);

    Device().EnsureRenderPass();
    Device().CopyComputeBufferCount(counted, destination, 8);
    EXPECT_FALSE(Device().IsRenderPassOpen()) << "the copy ends the open pass";
    EXPECT_EQ(Device().FindComputeBuffer(destination)->dataWriter, CommandBuffer());
    uint32_t data[4] = {};
    Device().GetComputeBufferData(destination, data, sizeof(data), 0);
    EXPECT_EQ(data[2], 77u) << "at the data offset plus 8";
    EXPECT_EQ(data[0], 0u);
    EXPECT_TRUE(CommandBuffer()) << "reading waited for the copy on a new command buffer";
}

TEST_F(MetalComputeTest, RandomWriteTargetsHoldATextureOrABufferPerIndex)
{
    GfxDeviceMetal& device = Device();
    EXPECT_FALSE(device.HasActiveRandomWriteTarget());
    device.SetRandomWriteTargetTexture(2, TextureID(7));
    device.SetRandomWriteTargetBuffer(2, ComputeBufferID(5));
    EXPECT_EQ(device.GetRandomWriteBuffer(2).m_ID, 5);
    EXPECT_EQ(device.GetRandomWriteTexture(2).m_ID, 0) << "the buffer replaced the texture";
    EXPECT_EQ(device.GetHighestRandomWriteIndex(), 2);
    for (int outside : {8, -1})
    {
        LogCapture log;
        device.SetRandomWriteTargetTexture(outside, TextureID(9));
        EXPECT_NE(log.Take().find("Random write target index out of bounds"), std::string::npos);
        EXPECT_EQ(device.GetHighestRandomWriteIndex(), 2);
    }
    device.ClearRandomWriteTargets();
    EXPECT_FALSE(device.HasActiveRandomWriteTarget());
    EXPECT_EQ(device.GetRandomWriteBuffer(2).m_ID, 0);
}

TEST_F(MetalComputeTest, AComputeShaderAssetDispatchesItsMetalVariant)
{
    SetGfxDevice(&Device());
    ComputeShader shader(kMemTempAlloc);
    BuildComputeShaderVariants(MakeSampleComputeShaderDescription(), shader);
    shader.CreateKernelStates();
    ASSERT_EQ(shader.GetKernelCount(), 1);
    ASSERT_NE(shader.GetKernelState(0)->program, nullptr);
    const ComputeBufferID result(50);
    Device().CreateComputeBuffer(result, 64, 4, 0);
    EXPECT_TRUE(shader.SetBuffer(0, ShaderPropertyName::GetID("Result"), result));
    EXPECT_TRUE(shader.Dispatch(0, 2, 2, 1));
    const std::vector<mtl::ComputeDispatch> dispatches = Dispatches();
    ASSERT_EQ(dispatches.size(), 1u);
    EXPECT_EQ(dispatches[0].threadgroups, (mtl::Size{2, 2, 1}));
    EXPECT_EQ(dispatches[0].threadsPerThreadgroup, (mtl::Size{4, 4, 1})) << "the size the builder stored";
    EXPECT_EQ(dispatches[0].buffers[0].buffer, Device().FindComputeBuffer(result)->Range().buffer);
    shader.DestroyGpuResources();
    shader.DestroyKernelStates();
    SetGfxDevice(nullptr);
}
} // namespace
