// The client's smaller rules: what it refuses, what it answers without the render thread, how it
// recovers a lost device and when its statistics arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/tests/concurrency/ThreadedTestDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "TestSupport/LogCapture.h"

namespace
{
using gfx_thread_test::ClientUnderTest;

TEST(ThreadedClientRules, SizesPastThirtyTwoBitsAreRefusedWithoutWritingAnything)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDeviceClient& client = *under.client;
    const uint8_t pixels[16] = {};
    LogCapture log;
    // 1 MB slices times 8192 slices and 128 KB faces times 8192 cubes times 6 do not fit 32 bits.
    client.UploadTexture2DArray(TextureID(1), pixels, 1u << 20, 512, 512, 1 << 13, 4, 1, 0);
    client.UploadTextureCubeArray(TextureID(2), pixels, 1u << 17, 128, 1 << 13, 4, 1, 0);
    EXPECT_NE(log.Take().find("larger than 4 GB"), std::string::npos);
    DynamicChunkRef chunk;
    EXPECT_FALSE(client.GetDynamicVBO().AcquireChunk(1u << 16, 1u << 17, 0, kPrimitiveTriangles, &chunk));
    EXPECT_NE(log.Take().find("larger than 4 GB"), std::string::npos);
    client.SetViewport(RectInt{0, 0, 7, 7});
    client.FinishCommands();
    EXPECT_EQ(under.real->CallNames(), (std::vector<std::string>{"SetViewport", "FinishCommands"}));
}

TEST(ThreadedClientRules, ComputeConstantBuffersRunDirectlyInAnyNumber)
{
    ClientUnderTest under(false);
    ASSERT_NE(under.client, nullptr);
    GfxDeviceClient& client = *under.client;
    constexpr unsigned kCount = 20; // more than a fixed identifier array of 16 would hold
    std::vector<uint32_t> sizes(kCount, 64);
    std::vector<ConstantBufferHandle> handles(kCount, nullptr);
    client.CreateComputeConstantBuffers(kCount, sizes.data(), handles.data());
    for (ConstantBufferHandle handle : handles)
        EXPECT_NE(handle, nullptr);
    client.UpdateComputeConstantBuffers(kCount, handles.data());
    client.DestroyComputeConstantBuffers(kCount, handles.data());
    for (ConstantBufferHandle handle : handles)
        EXPECT_EQ(handle, nullptr) << "the caller's handles are cleared";

    ComputeProgramHandle program = nullptr;
    client.DestroyComputeProgram(program); // nothing to do for a null handle
    const uint8_t code[8] = {};
    program = client.CreateComputeProgram(code, sizeof(code));
    client.DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr);
    client.DestroyComputeProgram(program);
    EXPECT_EQ(under.real->CallsNamed("DestroyComputeProgram").size(), 1u);
}

TEST(ThreadedClientRules, StatisticsArriveOneSynchronisationLate)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDeviceClient& client = *under.client;
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.f, 0);
    client.SynchronizeStats();
    EXPECT_EQ(client.GetFrameStats().counters.drawCalls, 0) << "nothing was published before";
    client.FinishCommands();
    client.SynchronizeStats();
    EXPECT_EQ(client.GetFrameStats().counters.drawCalls, 1) << "what the previous call had published";
}

TEST(ThreadedClientRules, ALostDeviceIsRecoveredAroundTheOpenFrameOnlyWhenRecoverySucceeds)
{
    for (bool recovers : {true, false})
    {
        ClientUnderTest under(true);
        ASSERT_NE(under.client, nullptr);
        GfxDeviceClient& client = *under.client;
        EXPECT_TRUE(client.HandleInvalidState()) << "a valid device needs nothing";
        client.BeginFrame();
        client.FinishCommands();
        under.real->ClearCalls();
        under.real->valid = false;
        under.real->recovers = recovers;
        EXPECT_EQ(client.HandleInvalidState(), recovers);
        client.FinishCommands();
        std::vector<std::string> expected = {"EndFrame", "HandleInvalidState"};
        if (recovers)
            expected.push_back("BeginFrame");
        expected.push_back("FinishCommands");
        EXPECT_EQ(under.real->CallNames(), expected);
        EXPECT_EQ(client.IsInsideFrame(), recovers);
        under.real->valid = true;
    }
}

TEST(ThreadedClientRules, QueriesThatNeedNoDeviceDoNotStallTheRenderThread)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDeviceClient& client = *under.client;
    client.FinishCommands();
    const int releases = under.real->releases;
    EXPECT_EQ(client.GetNativeVertexBufferPointer(nullptr), nullptr);
    EXPECT_EQ(client.GetNativeComputeBufferPointer(ComputeBufferID()), nullptr);
    EXPECT_EQ(under.real->releases, releases) << "no hand-over for nothing";
    client.GetNativeGfxDevice();
    EXPECT_EQ(under.real->releases, releases + 2) << "the render thread gives it up, then this thread";

    under.real->ClearCalls();
    client.EndFrame(); // no frame is open
    client.SetInvertProjectionMatrix(client.GetInvertProjectionMatrix());
    client.FinishCommands();
    EXPECT_EQ(under.real->CallNames(), (std::vector<std::string>{"FinishCommands"}));
    EXPECT_EQ(client.GetCurrentTargetWidth(), 0) << "the back buffer of the recording device has no size";
    client.SetScissorRect(RectInt{1, 2, 3, 4});
    EXPECT_TRUE(client.IsScissorEnabled());
    EXPECT_EQ(client.GetScissorRect(), (RectInt{1, 2, 3, 4}));
    client.DisableScissor();
    EXPECT_FALSE(client.IsScissorEnabled());
}
} // namespace

namespace
{
void FillDynamicJobOfTheRules(void* descriptors, unsigned index)
{
    const DynamicVBOGeometryJobDesc& job = static_cast<DynamicVBOGeometryJobDesc*>(descriptors)[index];
    std::memset(job.vertexDestination, 0x20 + int(index), size_t(job.vertexCount) * job.vertexStride);
    for (uint32_t i = 0; i < job.indexCount; ++i)
        job.indexDestination[i] = uint16_t(index * 3 + i);
}

TEST(ThreadedClientRules, DynamicBufferJobsHandTheirChunkToTheRenderThreadBeforeItIsDrawn)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDeviceClient& client = *under.client;
    DynamicVBOGeometryJobDesc descriptors[2];
    for (DynamicVBOGeometryJobDesc& job : descriptors)
    {
        job.vertexCount = 3;
        job.vertexStride = 12;
        job.indexCount = 3;
    }
    DynamicChunkRef chunk;
    client.RunDynamicVBOGeometryJobs(&FillDynamicJobOfTheRules, nullptr, nullptr, descriptors, 2,
                                     kPrimitiveTriangles, &chunk);
    ASSERT_NE(chunk.vertexPtr, nullptr);
    ChunkDrawRange params{12, 0, 6, 0, 6};
    client.GetDynamicVBO().RenderChunk(chunk, 1, 1, nullptr, &params, 1);
    client.EndGeometryJobFrame();
    client.FinishCommands();

    EXPECT_EQ(under.real->CallNames(),
              (std::vector<std::string>{"CreateDynamicVBO", "AcquireChunk", "CommitChunk", "RenderChunk",
                                        "FinishCommands"}));
    const auto released = under.real->CallsNamed("CommitChunk");
    ASSERT_EQ(released.size(), 1u);
    std::vector<uint8_t> expected(36, 0x20);
    expected.insert(expected.end(), 36, 0x21);
    for (uint16_t i = 0; i < 6; ++i)
    {
        expected.push_back(uint8_t(i));
        expected.push_back(0);
    }
    EXPECT_EQ(released[0]->data, expected) << "both jobs' vertices, then their indices";
    EXPECT_EQ(under.real->CallsNamed("RenderChunk")[0]->args[0], released[0]->args[0])
        << "the chunk just filled";
}
} // namespace

// The forms with a kernel's tables reach the real device with its own handles whether the client
// runs commands directly or serializes them; a serializing client copies the tables and the
// constant bytes, which the caller may change as soon as the call returns, and the render thread
// fills the caller's resolved list while the caller waits.
TEST(ThreadedClientRules, ComputeTableCallsReachTheRealDeviceWithTheirTablesInBothModes)
{
    for (bool serialize : {false, true})
    {
        SCOPED_TRACE(serialize ? "serializing" : "direct");
        ClientUnderTest under(serialize);
        ASSERT_NE(under.client, nullptr);
        GfxDeviceClient& client = *under.client;
        const uint32_t sizes[2] = {16, 32};
        ConstantBufferHandle handles[2] = {};
        client.CreateComputeConstantBuffers(2, sizes, handles);
        std::vector<uint8_t> data(48);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i);
        const uint32_t offsets[2] = {0, 16};
        const int32_t bindPoints[2] = {0, -1};
        client.UpdateComputeConstantBuffers(2, handles, 1u, data.data(), sizes, offsets, bindPoints);
        const std::vector<uint8_t> sent = data;
        std::fill(data.begin(), data.end(), 0xFF); // the caller's copy changes at once

        const TextureID textures[1] = {TextureID(9)};
        const int32_t units[1] = {2}, modes[1] = {1};
        const ComputeBufferID inputs[1] = {ComputeBufferID(4)},
                              outputs[2] = {ComputeBufferID(5), ComputeBufferID()};
        const uint32_t inputBindings[1] = {1};
        const uint64_t inputCounters[1] = {0x100000002ull}, outputCounters[2] = {0, 7};
        const TextureID outputTextures[2] = {TextureID(), TextureID(6)};
        const int32_t outputBindings[2] = {3, int32_t(0x80000004u)};
        client.UpdateComputeResources(1, textures, units, modes, 1, inputs, inputBindings, inputCounters, 2,
                                      outputs, outputTextures, outputBindings, outputCounters);

        const uint8_t code[8] = {};
        ComputeProgramHandle program = client.CreateComputeProgram(code, sizeof(code));
        ComputeUniformDesc uniform;
        uniform.name = 77;
        uniform.location = 3;
        const float value[4] = {1.f, 2.f, 3.f, 4.f};
        client.SetComputeUniform(program, uniform, sizeof(value), value);
        ComputeShaderKernel kernel;
        dynamic_array<ComputeShaderCB> constantBuffers(kMemTempAlloc);
        dynamic_array<ComputeUniformDesc> resolved(kMemTempAlloc);
        client.ResolveComputeProgramResources(program, kernel, constantBuffers, resolved, true);
        ASSERT_EQ(resolved.size(), 1u) << "filled before the call returned";
        EXPECT_EQ(resolved[0].name, 77);
        client.FinishCommands();

        const auto tables = under.real->CallsNamed("UpdateComputeConstantBufferTables");
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0]->args, (std::vector<int64_t>{1, 0x1000, 0, 0x1001, -1}));
        EXPECT_EQ(tables[0]->data, sent);
        const auto resources = under.real->CallsNamed("UpdateComputeResourceTables");
        ASSERT_EQ(resources.size(), 1u);
        EXPECT_EQ(resources[0]->args, (std::vector<int64_t>{1, 1, 2, 9, 2, 4, 1, 0x100000002ll, 5, 3, 0, 0,
                                                            int64_t(0x80000004u) - (int64_t(1) << 32), 7}));
        const auto uniforms = under.real->CallsNamed("SetComputeUniform");
        ASSERT_EQ(uniforms.size(), 1u);
        EXPECT_EQ(uniforms[0]->args[1], 77);
        EXPECT_EQ(uniforms[0]->data.size(), sizeof(value));
        EXPECT_EQ(under.real->CallsNamed("ResolveComputeProgramResourceTables").size(), 1u);

        client.DestroyComputeProgram(program);
        client.DestroyComputeConstantBuffers(2, handles);
        client.FinishCommands();
    }
}
