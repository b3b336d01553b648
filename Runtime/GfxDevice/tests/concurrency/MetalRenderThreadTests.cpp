// The Metal device behind the threaded client: the render thread runs its frames, passes and
// buffer writes while the layer's GPU thread completes the frames, so a thread-sanitizer run sees
// the frame counters, the frame semaphore and the command buffers cross threads.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Classes/Vemro/DisplayManager.h"
#include "Classes/Vemro/MetalHelper.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/View.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/shaders/ComputeShader.h"
#include "tools/shaderbuild/ComputeShaderBuilder.h"

namespace
{
GfxDevice* MakeMetalDevice(GfxDeviceRenderer)
{
    return CreateMetalGfxDevice();
}

// A compute shader asset on the main thread dispatches its Metal kernel through the threaded
// client: programs, constant and resource tables and dispatches replay on the render thread while
// the layer's GPU thread completes the frames, and reading the buffer back waits for both.
TEST(MetalRenderThread, ComputeShadersDispatchThroughTheRenderThread)
{
    mtl::InstallMetalFramework();
    ASSERT_TRUE(host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load());
    const bool ownRegistry = !HasNativeTextureRegistry();
    if (ownRegistry)
        CreateNativeTextureRegistry();
    OverrideSelectedRenderingApi(apiMetal, mtl::GetSystemDefaultDevice());
    DetectTextureDescriptorUsage();
    DisplayManager::Initialize();
    DisplayManager::Instance().mainDisplay()->createWithWindowAndView(
        nullptr, std::make_shared<host::View>(host::Rect{0, 0, 64, 32}));
    SetRealGfxDeviceFactoryForTests(&MakeMetalDevice);
    GfxDevice* client = CreateClientGfxDevice(kGfxRendererMetal, kGfxCreateThreaded);
    ASSERT_NE(client, nullptr);
    SetGfxDevice(client);

    ComputeShader shader(kMemTempAlloc);
    BuildComputeShaderVariants(MakeSampleComputeShaderDescription(), shader);
    shader.CreateKernelStates();
    ASSERT_EQ(shader.GetKernelCount(), 1);
    const ComputeBufferID result = client->GenerateComputeBufferID();
    client->CreateComputeBuffer(result, 64, 4, 0);
    std::vector<uint32_t> values(64);
    for (uint32_t i = 0; i < 64; ++i)
        values[i] = i * 3;
    client->SetComputeBufferData(result, values.data(), values.size() * 4, 0);

    // Held completions keep the frames' command buffers alive for counting (three fit in flight).
    mtl::HoldCompletions();
    constexpr int kFrames = 3;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        client->BeginFrame();
        client->Clear(kGfxClearColor, ColorRGBAf(0.f, 0.f, 1.f, 1.f), 1.f, 0);
        EXPECT_TRUE(shader.SetBuffer(0, ShaderPropertyName::GetID("Result"), result));
        EXPECT_TRUE(shader.Dispatch(0, 2, 2, 1));
        client->PresentFrame();
        client->EndFrame();
    }
    client->FinishCommands();
    int dispatches = 0;
    for (const std::weak_ptr<mtl::CommandBuffer>& weak :
         DisplayManager::Instance().mainDisplay()->surfaceMTL()->commandQueue->commandBuffers())
        if (const mtl::CommandBufferPtr buffer = weak.lock())
            for (const mtl::ComputeDispatch& dispatch : buffer->computeDispatches())
            {
                ++dispatches;
                EXPECT_EQ(dispatch.threadgroups, (mtl::Size{2, 2, 1}));
                EXPECT_EQ(dispatch.threadsPerThreadgroup, (mtl::Size{4, 4, 1}));
                EXPECT_TRUE(dispatch.buffers[0].buffer) << "the output buffer is bound";
            }
    EXPECT_EQ(dispatches, kFrames);
    mtl::ResumeCompletions();
    // The layer runs no kernel: what comes back is what was written, after the dispatches' frames.
    std::vector<uint32_t> read(64, 0);
    client->GetComputeBufferData(result, read.data(), read.size() * 4, 0);
    EXPECT_EQ(read, values);
    mtl::WaitForIdle();

    client->DestroyComputeBuffer(result);
    shader.DestroyGpuResources();
    shader.DestroyKernelStates();
    client->FinishCommands();
    SetGfxDevice(nullptr);
    DeleteWithLabel(client, kMemGfxDevice);
    SetRealGfxDeviceFactoryForTests(nullptr);
    DisplayManager::Destroy();
    ResetRenderingState();
    mtl::RemoveMetalFramework();
    if (ownRegistry)
        DestroyNativeTextureRegistry();
}

TEST(MetalRenderThread, FramesRunOnTheRenderThreadWhileTheGpuCompletesThem)
{
    mtl::InstallMetalFramework();
    ASSERT_TRUE(host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load());
    const bool ownRegistry = !HasNativeTextureRegistry();
    if (ownRegistry)
        CreateNativeTextureRegistry();
    OverrideSelectedRenderingApi(apiMetal, mtl::GetSystemDefaultDevice());
    DetectTextureDescriptorUsage();
    DisplayManager::Initialize();
    DisplayManager::Instance().mainDisplay()->createWithWindowAndView(
        nullptr, std::make_shared<host::View>(host::Rect{0, 0, 64, 32}));

    SetRealGfxDeviceFactoryForTests(&MakeMetalDevice);
    GfxDevice* client = CreateClientGfxDevice(kGfxRendererMetal, kGfxCreateThreaded);
    ASSERT_NE(client, nullptr);
    SetGfxDevice(client);
    const uint32_t first = GfxDeviceMetal::GetFrameIndex();

    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeDynamic;
    GfxBuffer* buffer = client->CreateBuffer(desc, nullptr);
    constexpr int kFrames = 12;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        client->BeginFrame();
        client->Clear(kGfxClearColor, ColorRGBAf(0.f, 0.f, 1.f, 1.f), 1.f, 0);
        client->SetViewport(RectInt{0, 0, 16, 8});
        if (void* bytes = client->BeginBufferWrite(buffer, 0, 64))
            std::memset(bytes, frame, 64);
        client->EndBufferWrite(buffer, 64);
        client->PresentFrame();
        client->EndFrame();
    }
    client->DeleteBuffer(buffer);
    client->FinishCommands();
    mtl::WaitForIdle();
    EXPECT_EQ(GfxDeviceMetal::GetFrameIndex(), first + kFrames);
    EXPECT_EQ(GfxDeviceMetal::GetCompletedFrameIndex(), first + kFrames - 1);

    SetGfxDevice(nullptr);
    DeleteWithLabel(client, kMemGfxDevice);
    SetRealGfxDeviceFactoryForTests(nullptr);
    DisplayManager::Destroy();
    ResetRenderingState();
    mtl::RemoveMetalFramework();
    if (ownRegistry)
        DestroyNativeTextureRegistry();
}
} // namespace
