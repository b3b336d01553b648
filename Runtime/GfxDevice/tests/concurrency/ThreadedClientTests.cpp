// The device client with and without its render thread, over the recording device: the same
// calls reach the back end either way, the render thread paces and answers the main thread,
// display lists replay with the values of each call, and the client's own objects behave.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ios/GLLayer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/tests/concurrency/ThreadedTestDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/core/threads/ThreadedStreamBuffer.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/LogCapture.h"

namespace
{
using gfx_thread_test::ClientUnderTest;
using gfx_thread_test::Pattern;
using gfx_thread_test::ThreadedTestDevice;
using vemro_test::RecordedCall;

void FillGeometryOfTheScript(void* data)
{
    GeometryJobData* output = static_cast<GeometryJobData*>(data);
    if (output->vertexData != nullptr)
        std::memset(output->vertexData, 0x66, output->vertexSize);
}

// One pass over the kinds of commands the client writes.
void RunDeviceScript(GfxDevice& device)
{
    GfxBlendState blend;
    blend.srcBlend = 5;
    device.SetBlendState(device.CreateBlendState(blend));
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    device.SetStencilState(device.CreateStencilState(GfxStencilState()), 3);
    GfxRasterState raster;
    raster.cullMode = 1;
    device.SetRasterState(device.CreateRasterState(raster));

    Matrix4x4f world = Matrix4x4f::identity;
    world.m_Data[12] = 5.f;
    device.SetWorldMatrix(world);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetProjectionMatrix(world);
    device.SetViewport(RectInt{1, 2, 300, 200});
    device.SetScissorRect(RectInt{3, 4, 50, 60});
    device.DisableScissor();

    GpuProgram program;
    GpuProgramParameters parameters;
    parameters.AddVectorParam("_ScriptColorOfTheClient", 0, 0, 0, 4, -1, nullptr);
    parameters.Finalize();
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheet->SetVector(ShaderPropertyName::GetID("_ScriptColorOfTheClient"), Vector4f(1.f, 2.f, 3.f, 4.f));
    GpuProgram* programs[kShaderTypeCount] = {nullptr, &program};
    const GpuProgramParameters* stageParameters[kShaderTypeCount] = {nullptr, &parameters};
    device.SetShadersMainThread(programs, stageParameters, sheet);
    device.SetShaderPropertiesShared(*sheet);
    device.SetShaderPropertiesCopied(*sheet);

    GfxBufferDesc desc;
    desc.size = 48;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeDynamic;
    const std::vector<uint8_t> initial = Pattern(48, 1);
    GfxBuffer* vertices = device.CreateBuffer(desc, initial.data());
    const std::vector<uint8_t> update = Pattern(48, 2);
    device.UpdateBuffer(vertices, update.data(), 48);
    void* staged = device.BeginBufferWrite(vertices, 8, 16);
    std::memset(staged, 0x33, 16);
    device.EndBufferWrite(vertices, 16);
    VertexChannelLayout layout = {};
    layout.channels[0].dimension = 3;
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    VertexStreamSource stream{vertices, 12};
    DrawBuffersRange range;
    range.vertexCount = 4;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1);

    GeometryJobData jobOutput;
    GeometryJobInstruction instruction;
    instruction.handle = device.AllocateGeometryJobHandle();
    instruction.output = &jobOutput;
    instruction.vertexBuffer = vertices;
    instruction.vertexSize = 48;
    device.RunGeometryJobs(&FillGeometryOfTheScript, &instruction, 1);
    device.ReleaseGeometryJobHandle(instruction.handle);
    device.EndGeometryJobFrame();

    const std::vector<uint8_t> pixels = Pattern(1024, 3);
    device.UploadTexture2D(TextureID(777), kTexDim2D, pixels.data(), pixels.size(), 16, 16, 4, 1, 0);
    device.UploadTexture2DArray(TextureID(778), pixels.data(), 256, 8, 8, 3, 4, 1, 0);

    RenderSurfaceHandle color =
        device.CreateRenderColorSurface(TextureID(777), 32, 32, 1, 1, kTexDim2D, 4, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(TextureID(), 32, 32, 1, 1, kTexDim2D, 0, 0);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    SetRenderTargets(device, setup);
    device.Clear(kGfxClearAll, ColorRGBAf(1.f, 0.f, 0.f, 1.f), 1.f, 0);

    device.ImmediateBegin(kPrimitiveTriangles, 1);
    device.ImmediateVertex(0.f, 0.f, 0.f);
    device.ImmediateVertex(1.f, 0.f, 0.f);
    device.ImmediateVertex(0.f, 1.f, 0.f);
    device.ImmediateEnd();

    const std::vector<uint8_t> code = Pattern(40, 4);
    ComputeProgramHandle compute = device.CreateComputeProgram(code.data(), code.size());
    device.DispatchComputeProgram(compute, 1, 2, 3);
    device.SetComputeBufferData(ComputeBufferID(5), code.data(), 32, 0);
    device.DestroyComputeProgram(compute);

    device.BeginFrame();
    device.WaitOnCPUFence(device.InsertCPUFence());
    device.EndFrame();
    device.PresentFrame();
    device.BeginFrame();
    device.EndFrame();
    device.PresentFrameWithSync(2);

    SetRenderTargets(
        device,
        RenderTargetSetup{{device.GetBackBufferColorSurface()}, device.GetBackBufferDepthSurface(), 1});
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    device.DeleteBuffer(vertices);
    device.DeleteTexture(TextureID(777));
    device.FinishCommands();
    sheet->Release();
}

TEST(ThreadedClient, TheSameScriptReachesTheBackEndAlikeWithAndWithoutTheRenderThread)
{
    std::vector<RecordedCall> direct;
    {
        ClientUnderTest single(false);
        ASSERT_NE(single.client, nullptr);
        EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingSingleThreaded);
        RunDeviceScript(*single.client);
        direct = single.real->calls;
    }
    ClientUnderTest threaded(true);
    ASSERT_NE(threaded.client, nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingMultiThreaded);
    RunDeviceScript(*threaded.client);
    const std::vector<RecordedCall>& replayed = threaded.real->calls;

    ASSERT_EQ(replayed.size(), direct.size());
    for (size_t i = 0; i < direct.size(); ++i)
    {
        EXPECT_EQ(replayed[i].name, direct[i].name) << "call " << i;
        EXPECT_EQ(replayed[i].args, direct[i].args) << direct[i].name;
        EXPECT_EQ(replayed[i].data, direct[i].data) << direct[i].name;
        EXPECT_TRUE(direct[i].onOwnerThread) << direct[i].name;
        EXPECT_TRUE(replayed[i].onOwnerThread) << replayed[i].name;
        EXPECT_EQ(replayed[i].thread,
                  std::string("VemroGfxDeviceWorker").substr(0, replayed[i].thread.size()))
            << replayed[i].name;
        EXPECT_FALSE(replayed[i].thread.empty());
    }
    for (const char* name :
         {"SetBlendState", "SetShadersThreadable", "CreateBuffer", "EndBufferWrite", "DrawBuffers",
          "BeginBufferWrite", "UploadTexture2D", "UploadTexture2DArray", "SetRenderTargets", "Clear",
          "RenderChunk", "CreateComputeProgram", "SetComputeBufferData", "PresentFrame", "PresentFrameWithSync",
          "DeleteBuffer", "FinishCommands"})
        EXPECT_FALSE(threaded.real->CallsNamed(name).empty()) << name << " is part of the script";
}

TEST(ThreadedClient, BulkDataStreamsThroughTheRingOrTravelsAsItsPointer)
{
    ClientUnderTest threaded(true);
    ASSERT_NE(threaded.client, nullptr);
    EXPECT_EQ(threaded.client->GetCommandQueue().GetBufferSize(), 8u * 1024 * 1024);

    const std::vector<uint8_t> large = Pattern(64u * 1024 * 1024, 9);
    threaded.client->UploadTexture2D(TextureID(3), kTexDim2D, large.data(), large.size(), 4096, 4096, 4, 1,
                                     0);
    const std::vector<uint8_t> shared = Pattern(4096, 10);
    threaded.client->UploadTexture2D(TextureID(4), kTexDim2D, shared.data(), shared.size(), 32, 32, 4, 1, 1);
    threaded.client->FinishCommands();
    EXPECT_EQ(threaded.real->lastUpload, shared.data()) << "a shared upload carries only its pointer";
    const auto uploads = threaded.real->CallsNamed("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_TRUE(uploads[0]->data == large) << "64 MB arrive intact through the 8 MB ring";
    EXPECT_TRUE(uploads[1]->data == shared);
}

TEST(ThreadedClient, ASerializedCallReturnsBeforeTheRenderThreadRunsItOnlyWhenThreaded)
{
    for (bool threadedRun : {false, true})
    {
        ClientUnderTest under(threadedRun);
        ASSERT_NE(under.client, nullptr);
        under.real->CloseGateAt(threadedRun ? "Clear" : "");
        under.client->Clear(kGfxClearColor, ColorRGBAf(), 1.f, 0);
        if (threadedRun)
        {
            under.real->WaitUntilGateEntered();
            under.client->SetViewport(RectInt{0, 0, 8, 8}); // the main thread goes on meanwhile
            EXPECT_TRUE(under.real->CallsNamed("Clear").empty()) << "the render thread is still inside it";
            under.real->OpenGate();
            under.client->FinishCommands();
        }
        EXPECT_EQ(under.real->CallsNamed("Clear").size(), 1u);
        EXPECT_EQ(under.real->CallsNamed("SetViewport").size(), threadedRun ? 1u : 0u);
    }
}

TEST(ThreadedClient, NativeTexturesReachTheRegistryOnlyThroughTheBackEndWithTheirDimension)
{
    CreateNativeTextureRegistry();
    for (bool threadedRun : {false, true})
    {
        ClientUnderTest under(threadedRun);
        ASSERT_NE(under.client, nullptr);
        under.client->RegisterNativeTexture(TextureID(901), 0x1230, kTexDimCUBE);
        under.client->RegisterNativeTexture(TextureID(902), 0x4560);
        under.client->UnregisterNativeTexture(TextureID(901));
        under.client->FinishCommands();
        const std::vector<const RecordedCall*> registered = under.real->CallsNamed("RegisterNativeTexture");
        ASSERT_EQ(registered.size(), 2u);
        // The back end found nothing under either identifier: the client wrote nothing first.
        EXPECT_EQ(registered[0]->args, (std::vector<int64_t>{901, 0x1230, kTexDimCUBE, 0}));
        EXPECT_EQ(registered[1]->args, (std::vector<int64_t>{902, 0x4560, kTexDim2D, 0}));
        const std::vector<const RecordedCall*> unregistered =
            under.real->CallsNamed("UnregisterNativeTexture");
        ASSERT_EQ(unregistered.size(), 1u);
        EXPECT_EQ(unregistered[0]->args, (std::vector<int64_t>{901, 0x1230}))
            << "still there for the back end";
        EXPECT_EQ(LookupNativeTexture(TextureID(901)), 0);
        EXPECT_EQ(LookupNativeTexture(TextureID(902)), 0x4560);
        UnregisterNativeTextureFromRegistry(TextureID(902));
    }
    DestroyNativeTextureRegistry();
}

TEST(ThreadedClient, BeginFrameWaitsForThePresentOfThePreviousFrame)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDeviceClient& client = *under.client;
    client.BeginFrame();
    client.EndFrame();
    under.real->CloseGateAt("PresentFrame");
    client.PresentFrame();
    std::atomic<bool> began{false};
    std::thread next(
        [&]
        {
            client.BeginFrame();
            began = true;
        });
    under.real->WaitUntilGateEntered();
    EXPECT_FALSE(began.load()) << "frame 2 cannot begin while frame 1 is being presented";
    under.real->OpenGate();
    next.join();
    EXPECT_TRUE(began.load());
    client.EndFrame();
    client.FinishCommands();
}

// The shell names a presented frame by the display-link frame that asked for it; the main thread
// has marked the next frame by the time a render thread presents the previous one.
TEST(ThreadedClient, EachPresentReachesTheBackEndUnderTheFrameThatAskedForIt)
{
    for (const bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "direct");
        ClientUnderTest under(threaded);
        ASSERT_NE(under.client, nullptr);
        GfxDeviceClient& client = *under.client;
        // The render thread is held before the presents until the main thread is in the next frame.
        if (threaded)
            under.real->CloseGateAt("Clear");
        client.Clear(kGfxClearAll, ColorRGBAf(0.f, 0.f, 0.f, 1.f), 1.f, 0);
        {
            const host::PresentingFrameScope frame(41);
            client.PresentFrame();
        }
        {
            const host::PresentingFrameScope frame(42);
            if (threaded)
            {
                under.real->WaitUntilGateEntered();
                under.real->OpenGate();
            }
            client.PresentFrame();
        }
        client.PresentFrame();
        client.FinishCommands();
        std::vector<uint64_t> frames;
        for (const RecordedCall* call : under.real->CallsNamed("PresentFrame"))
        {
            uint64_t frame = 0;
            ASSERT_EQ(call->data.size(), sizeof(frame));
            std::memcpy(&frame, call->data.data(), sizeof(frame));
            frames.push_back(frame);
        }
        EXPECT_EQ(frames, (std::vector<uint64_t>{41, 42, 0}));
        EXPECT_EQ(host::PresentingFrame(), 0u);
    }
}

TEST(ThreadedClient, PresentsWithoutAWaitingBeginFrameAskForOneSignal)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDeviceClient& client = *under.client;
    client.PresentFrame();
    client.PresentFrame();
    client.FinishCommands();
    Semaphore& present = client.GetWorker().GetPresentSemaphore();
    EXPECT_TRUE(present.TryWaitForSignal());
    EXPECT_FALSE(present.TryWaitForSignal()) << "the second present asked for no signal";
    present.Signal();
    client.BeginFrame(); // consumes the one signal
    EXPECT_FALSE(present.TryWaitForSignal());
    client.EndFrame();
    EXPECT_EQ(under.real->CallsNamed("PresentFrame").size(), 2u);
}

TEST(ThreadedClient, CpuFencesCountFromOneWrapPastZeroAndRefuseFutureFences)
{
    {
        ClientUnderTest single(false);
        ASSERT_NE(single.client, nullptr);
        EXPECT_EQ(single.client->InsertCPUFence(), 0u);
        EXPECT_EQ(single.client->GetNextCPUFence(), 0u);
        single.client->WaitOnCPUFence(0);
    }
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDeviceClient& client = *under.client;
    EXPECT_EQ(client.GetNextCPUFence(), 1u);
    const uint32_t first = client.InsertCPUFence();
    EXPECT_EQ(first, 1u);
    client.WaitOnCPUFence(first);
    EXPECT_EQ(client.GetWorker().GetCompletedFence(), 1u);

    client.FinishCommands();
    client.SetLastInsertedFenceForTests(0xffffffffu);
    client.GetWorker().SetCompletedFenceForTests(0xffffffffu);
    EXPECT_EQ(client.GetNextCPUFence(), 1u);
    const uint32_t wrapped = client.InsertCPUFence();
    EXPECT_EQ(wrapped, 1u);
    client.WaitOnCPUFence(wrapped);
    EXPECT_EQ(client.GetWorker().GetCompletedFence(), 1u) << "the worker skips 0 as well";

    LogCapture log;
    client.WaitOnCPUFence(5);
    EXPECT_NE(log.Take().find("CPU fence is invalid or very old!"), std::string::npos);
}

TEST(ThreadedClient, NestedDeviceAcquisitionHandsTheDeviceOverOnce)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDeviceClient& client = *under.client;
    client.FinishCommands();
    const int acquires = under.real->acquires;
    const int releases = under.real->releases;
    client.AcquireDeviceThread();
    client.AcquireDeviceThread();
    EXPECT_EQ(under.real->releases, releases + 1) << "the render thread gave the device up once";
    EXPECT_EQ(under.real->acquires, acquires + 1) << "and this thread took it once";
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    client.SetViewport(RectInt{1, 1, 2, 2});
    ASSERT_EQ(under.real->CallsNamed("SetViewport").size(), 1u) << "run at once on the owning thread";

    CreateGpuProgramOutput output;
    const size_t before = under.real->calls.size();
    EXPECT_EQ(client.CreateGpuProgram(5, "source", output), &under.real->program);
    EXPECT_TRUE(under.real->createdOnOwner);
    EXPECT_NE(under.real->calls[before].thread.rfind("VemroGfx", 0), 0u) << "made here, nothing queued";

    client.ReleaseDeviceThread();
    EXPECT_EQ(under.real->releases, releases + 1) << "the inner release keeps the device";
    client.ReleaseDeviceThread();
    EXPECT_EQ(under.real->acquires, acquires + 2) << "the render thread took it back";
    EXPECT_EQ(under.real->releases, releases + 2);
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
}

TEST(ThreadedClient, GpuProgramsFromTheMainThreadAreMadeOnTheRenderThreadWhileItWaits)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    CreateGpuProgramOutput output;
    EXPECT_EQ(under.client->CreateGpuProgram(5, "source", output), &under.real->program);
    EXPECT_EQ(under.client->CreateGpuProgram(0, "refused", output), nullptr);
    const auto made = under.real->CallsNamed("CreateGpuProgram");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[0]->onOwnerThread);
    EXPECT_EQ(made[0]->thread.rfind("VemroGfx", 0), 0u);
}

TEST(ThreadedClient, DestructionRunsEverythingWrittenBeforeTheQuitReply)
{
    {
        ClientUnderTest under(true);
        ASSERT_NE(under.client, nullptr);
        under.client->SetViewport(RectInt{0, 0, 3, 3}); // written, never submitted on its own
    }
    const auto& names = ThreadedTestDevice::callNamesAtDestruction;
    EXPECT_NE(std::find(names.begin(), names.end(), "SetViewport"), names.end());
}

// Display lists.

struct DisplayListProgram
{
    DisplayListProgram()
    {
        parameters.AddVectorParam("_ListFloatsOfTheCall", 0, 4, 0, 1, -1, nullptr);
        parameters.AddMatrixParamDefault("_ListMatrixOfTheCall", 1, 0, 0, 4, 4, -1, nullptr);
        parameters.Finalize();
    }
    std::vector<uint8_t> ValuesFor(const float* floats, uint32_t count, const Matrix4x4f& matrix) const
    {
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
        sheet->SetFloatArray(ShaderPropertyName::GetID("_ListFloatsOfTheCall"), floats, count);
        sheet->SetMatrix(ShaderPropertyName::GetID("_ListMatrixOfTheCall"), matrix);
        dynamic_array<uint8_t> out(kMemTempAlloc);
        parameters.PrepareValues(BuiltinShaderParamValues(), sheet, nullptr, out, 0, nullptr, nullptr);
        sheet->Release();
        return std::vector<uint8_t>(out.begin(), out.end());
    }
    GpuProgram program;
    GpuProgramParameters parameters;
};

TEST(ThreadedDisplayLists, EachCallReplaysWithTheValuesOfItsOwnSheet)
{
    for (bool threadedRun : {false, true})
    {
        ClientUnderTest under(threadedRun);
        ASSERT_NE(under.client, nullptr);
        GfxDeviceClient& client = *under.client;
        DisplayListProgram shader;
        GpuProgram* programs[kShaderTypeCount] = {nullptr, &shader.program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &shader.parameters};

        ASSERT_TRUE(client.BeginRecording());
        client.SetShadersMainThread(programs, parameters, nullptr);
        EXPECT_TRUE(under.real->CallsNamed("SetShadersThreadable").empty()) << "recorded, not run";

        const float two[2] = {1.f, 2.f};
        ShaderPropertySheet* first = ShaderPropertySheet::Create(kMemTest);
        first->SetFloatArray(ShaderPropertyName::GetID("_ListFloatsOfTheCall"), two, 2);
        GfxDisplayList* list = nullptr;
        EXPECT_TRUE(client.EndRecording(&list, first));
        ASSERT_NE(list, nullptr);

        const float four[4] = {5.f, 6.f, 7.f, 8.f};
        Matrix4x4f matrix = Matrix4x4f::identity;
        matrix.m_Data[3] = 9.f;
        ShaderPropertySheet* second = ShaderPropertySheet::Create(kMemTest);
        second->SetFloatArray(ShaderPropertyName::GetID("_ListFloatsOfTheCall"), four, 4);
        second->SetMatrix(ShaderPropertyName::GetID("_ListMatrixOfTheCall"), matrix);
        list->Call(second);
        list->Call(first);
        client.FinishCommands();

        const float padded[4] = {1.f, 2.f, 0.f, 0.f};
        const auto binds = under.real->CallsNamed("SetShadersThreadable");
        ASSERT_EQ(binds.size(), 3u);
        EXPECT_EQ(binds[0]->data, shader.ValuesFor(padded, 4, Matrix4x4f::identity))
            << "two floats for four, and a missing matrix is the identity";
        EXPECT_EQ(binds[1]->data, shader.ValuesFor(four, 4, matrix));
        EXPECT_EQ(binds[2]->data, shader.ValuesFor(padded, 4, Matrix4x4f::identity))
            << "a queued call keeps its own values";
        EXPECT_TRUE(client.IsShaderActive(kShaderVertex));
        list->Release();
        first->Release();
        second->Release();
    }
}

TEST(ThreadedDisplayLists, ARecordingWithAnUploadRunsOnceAndGivesNoList)
{
    for (bool threadedRun : {false, true})
    {
        ClientUnderTest under(threadedRun);
        ASSERT_NE(under.client, nullptr);
        GfxDeviceClient& client = *under.client;
        const std::vector<uint8_t> pixels = Pattern(300, 5);
        ASSERT_TRUE(client.BeginRecording());
        client.SetViewport(RectInt{0, 0, 10, 10});
        client.UploadTexture2D(TextureID(9), kTexDim2D, pixels.data(), pixels.size(), 10, 10, 4, 1, 0);
        GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(&client);
        EXPECT_FALSE(client.EndRecording(&list, nullptr));
        EXPECT_EQ(list, nullptr);
        client.FinishCommands();
        const auto uploads = under.real->CallsNamed("UploadTexture2D");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_TRUE(uploads[0]->data == pixels) << "copied whole into the list";
        EXPECT_NE(under.real->lastUpload, pixels.data()) << "the data travelled in place in the list";
        EXPECT_EQ(under.real->CallsNamed("SetViewport").size(), 1u);
    }
}

TEST(ThreadedDisplayLists, CallsThatWaitForAnAnswerAreKeptOutOfARecording)
{
    for (bool threadedRun : {false, true})
    {
        ClientUnderTest under(threadedRun);
        ASSERT_NE(under.client, nullptr);
        GfxDeviceClient& client = *under.client;
        LogCapture log;
        ASSERT_TRUE(client.BeginRecording());
        client.SetViewport(RectInt{0, 0, 4, 4});
        uint8_t pixels[16] = {};
        EXPECT_FALSE(client.CaptureScreenshot(0, 0, 2, 2, pixels)) << "answered at once, nothing to wait for";
        client.FinishCommands();
        GfxDisplayList* list = nullptr;
        EXPECT_FALSE(client.EndRecording(&list, nullptr));
        EXPECT_EQ(list, nullptr);
        EXPECT_NE(log.Take().find("CaptureScreenshot() cannot be recorded into a display list"),
                  std::string::npos);
        client.FinishCommands();
        EXPECT_EQ(under.real->CallNames(), (std::vector<std::string>{"SetViewport", "FinishCommands"}))
            << "the rest of the recording ran once; no stray answer is left for a later wait";
        client.FinishCommands();
    }
}

TEST(ThreadedDisplayLists, AListCallingAListReturnsToTheOuterListThenToTheQueue)
{
    for (bool threadedRun : {false, true})
    {
        ClientUnderTest under(threadedRun);
        ASSERT_NE(under.client, nullptr);
        GfxDeviceClient& client = *under.client;
        GfxDisplayList* inner = nullptr;
        ASSERT_TRUE(client.BeginRecording());
        client.SetViewport(RectInt{0, 0, 1, 1});
        ASSERT_TRUE(client.EndRecording(&inner, nullptr));

        GfxDisplayList* outer = nullptr;
        ASSERT_TRUE(client.BeginRecording());
        LogCapture log;
        EXPECT_FALSE(client.BeginRecording()) << "recordings do not nest";
        EXPECT_NE(log.Take().find("BeginRecording"), std::string::npos);
        client.SetViewport(RectInt{0, 0, 2, 2});
        inner->Call(nullptr);
        client.SetViewport(RectInt{0, 0, 3, 3});
        ASSERT_TRUE(client.EndRecording(&outer, nullptr));
        inner->Release(); // the outer list keeps it
        client.SetViewport(RectInt{0, 0, 4, 4});
        outer->Call(nullptr);
        client.FinishCommands();
        outer->Release();

        std::vector<int64_t> widths;
        for (const RecordedCall* call : under.real->CallsNamed("SetViewport"))
            widths.push_back(call->args[2]);
        EXPECT_EQ(widths, (std::vector<int64_t>{1, 2, 1, 3, 4, 2, 1, 3}));
        EXPECT_EQ(client.GetWorker().GetDepth(), 0);
    }
}

TEST(ThreadedDisplayLists, AListEnteredBeyondTheDeepestLevelIsReportedAndSkipped)
{
    for (bool threadedRun : {false, true})
    {
        ClientUnderTest under(threadedRun);
        ASSERT_NE(under.client, nullptr);
        GfxDeviceClient& client = *under.client;
        // Five lists, each calling the one before: the innermost would be the fifth level.
        GfxDisplayList* previous = nullptr;
        LogCapture log;
        for (int level = 1; level <= 5; ++level)
        {
            ASSERT_TRUE(client.BeginRecording());
            client.SetViewport(RectInt{0, 0, level, level});
            if (previous != nullptr)
                previous->Call(nullptr);
            GfxDisplayList* list = nullptr;
            ASSERT_TRUE(client.EndRecording(&list, nullptr));
            if (previous != nullptr)
                previous->Release();
            previous = list;
        }
        client.FinishCommands();
        under.real->ClearCalls();
        log.Take();
        previous->Call(nullptr);
        client.SetViewport(RectInt{0, 0, 9, 9});
        client.FinishCommands();
        previous->Release();
        std::vector<int64_t> widths;
        for (const RecordedCall* call : under.real->CallsNamed("SetViewport"))
            widths.push_back(call->args[2]);
        EXPECT_EQ(widths, (std::vector<int64_t>{5, 4, 3, 2, 9}))
            << "the fifth level is skipped, the rest runs";
        EXPECT_NE(log.Take().find("nested deeper"), std::string::npos);
        EXPECT_EQ(client.GetWorker().GetDepth(), 0);
    }
}

TEST(ThreadedDisplayLists, NonThreadedRecordingKeepsDrawsInTheList)
{
    ClientUnderTest under(false);
    ASSERT_NE(under.client, nullptr);
    GfxDeviceClient& client = *under.client;
    GfxBufferDesc desc;
    desc.size = 24;
    GfxBuffer* buffer = client.CreateBuffer(desc, nullptr);
    VertexStreamSource stream{buffer, 12};
    DrawBuffersRange range;
    range.vertexCount = 2;
    ASSERT_TRUE(client.BeginRecording());
    client.SetViewport(RectInt{0, 0, 5, 5});
    client.DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, 1);
    EXPECT_TRUE(under.real->CallsNamed("DrawBuffers").empty()) << "not run out of order with the state";
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list, nullptr));
    list->Call(nullptr);
    list->Release();
    EXPECT_EQ(under.real->CallNames(), (std::vector<std::string>{"CreateBuffer", "SetViewport", "DrawBuffers",
                                                                 "SetViewport", "DrawBuffers"}));
    client.DeleteBuffer(buffer);
}

// Client objects.

TEST(ThreadedClientObjects, EqualStatesShareOneRecordAndOneCreation)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDepthState depth;
    depth.depthFunc = 2;
    const DeviceDepthState* a = under.client->CreateDepthState(depth);
    const DeviceDepthState* b = under.client->CreateDepthState(depth);
    EXPECT_EQ(a, b);
    GfxBlendState blend;
    const DeviceBlendState* c = under.client->CreateBlendState(blend);
    blend.alphaToMask = 1;
    EXPECT_NE(under.client->CreateBlendState(blend), c) << "every byte of the description counts";
    under.client->FinishCommands();
    EXPECT_EQ(under.real->CallsNamed("CreateDepthState").size(), 1u);
    EXPECT_EQ(under.real->CallsNamed("CreateBlendState").size(), 2u);
    EXPECT_EQ(under.client->GetStateRecordCount(), 3u);
}

TEST(ThreadedClientObjects, MismatchedColourAndDepthSizesAreReportedForEachBindingButNotForTheBackBuffer)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDevice& client = *under.client;
    RenderSurfaceHandle color =
        client.CreateRenderColorSurface(TextureID(50), 256, 256, 1, 1, kTexDim2D, 4, 0);
    RenderSurfaceHandle depth = client.CreateRenderDepthSurface(TextureID(), 512, 512, 1, 1, kTexDim2D, 0, 0);
    LogCapture log;
    const std::string message = "Dimensions of color surface does not match dimensions of depth surface";
    RenderTargetSetup setup{{color}, depth, 1};
    SetRenderTargets(client, setup);
    SetRenderTargets(client, setup);
    std::string text = log.Take();
    size_t count = 0;
    for (size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), color) << "bound all the same";
    SetRenderTargets(client, RenderTargetSetup{{client.GetBackBufferColorSurface()}, depth, 1});
    EXPECT_EQ(log.Take().find(message), std::string::npos);
    SetRenderTargets(
        client,
        RenderTargetSetup{{client.GetBackBufferColorSurface()}, client.GetBackBufferDepthSurface(), 1});
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(depth);
    client.FinishCommands();
}

TEST(ThreadedClientObjects, BufferWritesStageTheWholeBufferAndWriteNothingForNoBytes)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDevice& client = *under.client;
    GfxBufferDesc desc;
    desc.size = 32;
    GfxBuffer* buffer = client.CreateBuffer(desc, nullptr);

    uint8_t* whole = static_cast<uint8_t*>(client.BeginBufferWrite(buffer, 0, 0));
    ASSERT_NE(whole, nullptr);
    std::memset(whole, 0x44, 32); // the whole buffer is writable
    client.EndBufferWrite(buffer, 32);

    client.BeginBufferWrite(buffer, 0, 16);
    client.EndBufferWrite(buffer, 0);
    LogCapture log;
    std::memset(client.BeginBufferWrite(buffer, 0, 8), 0x55, 8);
    client.EndBufferWrite(buffer, 16);
    EXPECT_NE(log.Take().find("EndBufferWrite"), std::string::npos) << "past the staging size is refused";
    client.FinishCommands();

    const auto writes = under.real->CallsNamed("EndBufferWrite");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]->args[1], 32);
    const auto* real = static_cast<vemro_test::RecordingBuffer*>(static_cast<ThreadedBuffer*>(buffer)->real);
    EXPECT_EQ(real->bytes, std::vector<uint8_t>(32, 0x44));
    client.DeleteBuffer(buffer);
}

TEST(ThreadedClientObjects, NewBuffersOfEveryUsageReachTheBackEndWithACopyOfTheirData)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDevice& client = *under.client;
    std::vector<GfxBuffer*> buffers;
    for (uint32_t usage = 0; usage < 4; ++usage)
    {
        // The creator's bytes are gone before the render thread runs the creation.
        std::vector<uint8_t> bytes = Pattern(40, uint8_t(usage + 5));
        buffers.push_back(
            client.CreateBuffer(GfxBufferDesc{40, kGfxBufferTargetVertex, usage, 0}, bytes.data()));
        std::fill(bytes.begin(), bytes.end(), uint8_t(0));
    }
    client.FinishCommands();
    for (uint32_t usage = 0; usage < 4; ++usage)
    {
        const auto* real =
            static_cast<vemro_test::RecordingBuffer*>(static_cast<ThreadedBuffer*>(buffers[usage])->real);
        ASSERT_NE(real, nullptr);
        EXPECT_EQ(real->bytes, Pattern(40, uint8_t(usage + 5))) << "usage " << usage;
        EXPECT_EQ(real->GetDesc().mode, usage);
        client.DeleteBuffer(buffers[usage]);
    }
    client.FinishCommands();
}

TEST(ThreadedClientObjects, AnInvalidDeviceStillConsumesEveryByteOfTheDynamicBufferCommands)
{
    ClientUnderTest under(true);
    ASSERT_NE(under.client, nullptr);
    GfxDevice& client = *under.client;
    under.real->valid = false;
    LogCapture log;
    DynamicVBO& vbo = client.GetDynamicVBO();
    DynamicChunkRef chunk;
    ASSERT_TRUE(vbo.AcquireChunk(12, 4, 6, kPrimitiveTriangles, &chunk));
    std::memset(chunk.vertexPtr, 0x11, 48);
    std::memset(chunk.indexPtr, 0, 12);
    vbo.CommitChunk(chunk, 4, 6);
    vbo.RenderChunk(chunk, 1, 1, nullptr, nullptr, 0);
    ChunkDrawRange params[2] = {{12, 0, 4, 0, 6}, {12, 0, 2, 0, 3}};
    vbo.RenderChunk(chunk, 1, 1, nullptr, params, 2);
    client.SetViewport(RectInt{0, 0, 6, 6});
    client.FinishCommands();
    EXPECT_TRUE(under.real->CallsNamed("AcquireChunk").empty());
    EXPECT_TRUE(under.real->CallsNamed("RenderChunk").empty());
    EXPECT_EQ(under.real->CallsNamed("SetViewport").size(), 1u) << "the stream stayed in step";
    EXPECT_EQ(log.Take().find("not handled"), std::string::npos);

    under.real->valid = true;
    ASSERT_TRUE(vbo.AcquireChunk(12, 4, 0, kPrimitiveTriangles, &chunk));
    EXPECT_EQ(chunk.indexPtr, nullptr);
    vbo.CommitChunk(chunk, 5, 0);
    client.FinishCommands();
    const auto acquired = under.real->CallsNamed("AcquireChunk");
    ASSERT_EQ(acquired.size(), 1u) << "a commit past the counts asked for is cut to them";
    EXPECT_EQ(acquired[0]->args[1], 4);
}

// Creation.

TEST(ThreadedClientCreation, FlagFourGivesTheRealDeviceAndAFailingDeviceGivesNothing)
{
    SetRealGfxDeviceFactoryForTests(&gfx_thread_test::MakeThreadedTestDevice);
    LogCapture log;
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererMetal, kGfxCreateNoClient | kGfxCreateThreaded);
    EXPECT_EQ(device, gfx_thread_test::gLastTestDevice);
    EXPECT_EQ(log.Take().find("GfxDevice: creating device client"), std::string::npos);
    DeleteWithLabel(device, kMemGfxDevice);

    gfx_thread_test::gFailDeviceCreation = true;
    EXPECT_EQ(CreateClientGfxDevice(kGfxRendererMetal, kGfxCreateThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingDirect);
    EXPECT_NE(log.Take().find("GfxDevice: creating device client; threaded=1\n"), std::string::npos);
    gfx_thread_test::gFailDeviceCreation = false;
    SetRealGfxDeviceFactoryForTests(nullptr);
}
} // namespace
