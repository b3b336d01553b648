// The Metal device behind the threaded client: the render thread runs its frames, passes and
// buffer writes while the layer's GPU thread completes the frames, so a thread-sanitizer run sees
// the frame counters, the frame semaphore and the command buffers cross threads.
#include <gtest/gtest.h>

#include <memory>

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

namespace
{
GfxDevice* MakeMetalDevice(GfxDeviceRenderer)
{
    return CreateMetalGfxDevice();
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
