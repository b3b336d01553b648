#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Classes/VemroAppController.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativePlugins.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/graphics/CustomRenderTextureManager.h"
#include "Runtime/graphics/DynamicVBO.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/platform/SystemInfo.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/shaders/ShaderDeviceState.h"

namespace
{
GfxDevice* gGfxDevice = nullptr;
GfxDevice* gRealGfxDevice = nullptr;
// The owner is set on one thread and read on another (the render thread takes the device over).
std::atomic<ThreadId> gRealGfxDeviceOwner{ThreadId()};
std::atomic<int32_t> gGfxThreadingMode{kGfxThreadingDirect};
int32_t gGfxThreadingOption = kGfxThreadingOptionNone;
RealGfxDeviceFactory gRealGfxDeviceFactory = nullptr;

dynamic_array<core::string>& GetGfxArgumentList()
{
    static dynamic_array<core::string> arguments(kMemDynamicArray);
    return arguments;
}

CallbackArray gGfxDeviceCallbackLists[3];

bool IsOpenGLESRendererForSetup(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLESExtra;
}

// The renderers that go through the threaded client unless the option asks for the device itself.
bool IsClientRenderer(GfxDeviceRenderer renderer)
{
    switch (int32_t(renderer))
    {
    case 1:
    case 2:
    case 12:
    case 13:
    case 14:
    case 16:
    case 20:
    case 21:
    case 22:
        return true;
    default:
        return false;
    }
}
} // namespace

void ReadGfxCommandLineOptions() noexcept
{
    dynamic_array<core::string>& arguments = GetGfxArgumentList();
    arguments.clear();
    static const struct
    {
        const char* name;
        int32_t option;
    } kOptions[] = {
        {"force-gfx-direct", kGfxThreadingOptionDirect},
        {"force-gfx-st", kGfxThreadingOptionSingle},
        {"force-gfx-mt", kGfxThreadingOptionMulti},
    };
    for (const auto& option : kOptions)
    {
        if (!HasCommandLineArgument(option.name))
            continue;
        gGfxThreadingOption = option.option;
        core::string listed("-");
        listed += option.name;
        arguments.push_back(listed);
        break;
    }
}

int32_t GetGfxThreadingOption() noexcept
{
    return gGfxThreadingOption;
}

void SetGfxThreadingOption(int32_t option) noexcept
{
    gGfxThreadingOption = option;
}

const dynamic_array<core::string>& GetGfxCommandLineArguments() noexcept
{
    return GetGfxArgumentList();
}

void ApplyGfxJobsCommandLineOption() noexcept
{
    if (!HasCommandLineArgument("force-gfx-jobs"))
        return;
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    const core::string value = GetCommandLineValue("force-gfx-jobs");
    if (std::strcmp(value.c_str(), "off") == 0)
    {
        settings->SetGraphicsJobs(false);
        return;
    }
    settings->SetGraphicsJobs(true);
    if (std::strcmp(value.c_str(), "native") == 0)
        settings->SetGraphicsJobMode(0);
    else if (std::strcmp(value.c_str(), "legacy") == 0)
        settings->SetGraphicsJobMode(1);
}

GfxDeviceRenderer GetRendererForPlatformAPI(int32_t selectedAPI) noexcept
{
    switch (selectedAPI)
    {
    case kGfxPlatformAPIOpenGLES2:
        return kGfxRendererOpenGLES20;
    case kGfxPlatformAPIOpenGLES3:
        return kGfxRendererOpenGLES3x;
    case kGfxPlatformAPIMetal:
        return kGfxRendererMetal;
    default:
        return kGfxRendererNull;
    }
}

GfxDeviceCreationPlan PlanGfxDeviceCreation(int32_t selectedAPI, int processorCount, uint32_t flags) noexcept
{
    GfxDeviceCreationPlan plan;
    const int32_t option = gGfxThreadingOption;
    const bool automatedRun = HasCommandLineArgument("batchmode") || HasCommandLineArgument("runTests") ||
                              HasCommandLineArgument("automated");
    plan.threaded = option == kGfxThreadingOptionMulti ||
                    (processorCount > 1 && !automatedRun && option != kGfxThreadingOptionSingle);
    plan.renderer = GetRendererForPlatformAPI(selectedAPI);
    plan.useClient = IsClientRenderer(plan.renderer) && option != kGfxThreadingOptionDirect;
    plan.clientFlags = flags | (plan.threaded ? uint32_t(kGfxCreateThreaded) : 0u) |
                       (plan.useClient ? 0u : uint32_t(kGfxCreateNoClient));
    return plan;
}

GfxDevice* InitializeGfxDevice(uint32_t flags) noexcept
{
    ApplyGfxJobsCommandLineOption();
    const bool secondary = (flags & kGfxCreateSecondary) != 0;
    if (!secondary)
        GetGlobalCallbacks().beforeGfxDeviceCreation.Invoke();

    const GfxDeviceCreationPlan plan =
        PlanGfxDeviceCreation(GetSelectedRenderingApi(), PlatformGetProcessorCount(), flags);
    GfxDevice* device = CreateClientGfxDevice(plan.renderer, plan.clientFlags);
    if (device == nullptr)
        return nullptr;

    GraphicsCaps* caps = GetGraphicsCaps();
    if (!secondary)
    {
        SetGfxDevice(device);
        (void)GetActiveColorSpace();
        if (caps != nullptr)
            FinalizeGraphicsCaps(*caps);
        CreateNativeTextureRegistry();
        CreateRenderTextureRegistry();
        InitializeRenderBufferManager();
        CreateCustomRenderTextureManager();
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        PlayerLoopCallbacks[kGfxDeviceFrameHookStep] = &GfxDeviceFrameHook;
    }
    else
    {
        (void)GetActiveColorSpace();
        if (caps != nullptr)
            FinalizeGraphicsCaps(*caps);
    }
    NotifyGraphicsInitialized();
    return device;
}

void DestroyGfxDevice() noexcept
{
    if (gGfxDevice == nullptr)
        return;
    if (PlayerLoopCallbacks[kGfxDeviceFrameHookStep] == &GfxDeviceFrameHook)
        PlayerLoopCallbacks[kGfxDeviceFrameHookStep] = nullptr;
    // Temporaries hold surfaces of this device.
    CleanupRenderBufferManager();
    DestroyCustomRenderTextureManager();
    GfxDevice* device = gGfxDevice;
    PluginsSetGraphicsDevice(nullptr, device->GetRenderer(), kGfxDeviceEventShutdown);
    DeleteWithLabel(device, kMemGfxDevice);
    gGfxDevice = nullptr;
    CleanupShaderDeviceState();
    DestroyNativeTextureRegistry();
    DestroyRenderTextureRegistry();
}

GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags) noexcept
{
    if ((flags & kGfxCreateNoClient) != 0)
    {
        // The engine drives the back end itself.
        SetGfxThreadingMode(kGfxThreadingDirect);
        return CreateRealGfxDevice(renderer, flags);
    }
    return CreateThreadedClientGfxDevice(renderer, flags);
}

namespace
{
GfxDevice* MakeRealGfxDevice(GfxDeviceRenderer renderer) noexcept
{
    if (gRealGfxDeviceFactory != nullptr)
        if (GfxDevice* device = gRealGfxDeviceFactory(renderer))
            return device;
    if (IsOpenGLESRendererForSetup(renderer))
    {
        GfxDeviceGLES* device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(renderer);
        if (!device->Init())
        {
            DeleteWithLabel(device, kMemGfxDevice);
            return nullptr;
        }
        device->NotifyOwnerThread(false);
        return device;
    }
    if (renderer == kGfxRendererMetal)
        return CreateMetalGfxDevice();
    return nullptr;
}
} // namespace

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, uint32_t flags) noexcept
{
    (void)flags;
    GfxDevice* device = MakeRealGfxDevice(renderer);
    // Native plug-ins hear of every back-end device once it works, with its native device (the
    // Metal device's system device; none on OpenGL ES).
    if (device != nullptr)
        PluginsSetGraphicsDevice(device->GetNativeGfxDevice(), renderer, kGfxDeviceEventInitialize);
    return device;
}

void SetRealGfxDeviceFactoryForTests(RealGfxDeviceFactory factory) noexcept
{
    gRealGfxDeviceFactory = factory;
}

GfxDevice& GetGfxDevice() noexcept
{
    return *gGfxDevice;
}

GfxDevice& GetUncheckedGfxDevice() noexcept
{
    return *gGfxDevice;
}

bool IsGfxDevice() noexcept
{
    return gGfxDevice != nullptr;
}

void SetGfxDevice(GfxDevice* device) noexcept
{
    gGfxDevice = device;
}

GfxDevice& GetRealGfxDevice() noexcept
{
    return gRealGfxDevice != nullptr ? *gRealGfxDevice : *gGfxDevice;
}

GfxDevice& GetUncheckedRealGfxDevice() noexcept
{
    return GetRealGfxDevice();
}

void SetRealGfxDevice(GfxDevice* device) noexcept
{
    gRealGfxDevice = device;
    SetRealGfxDeviceThreadOwnership();
}

void SetRealGfxDeviceThreadOwnership() noexcept
{
    gRealGfxDeviceOwner.store(Thread::GetCurrentThreadID());
}

bool IsRealGfxDeviceThreadOwner() noexcept
{
    if (gRealGfxDevice == nullptr)
        return true;
    return pthread_equal(gRealGfxDeviceOwner.load(), Thread::GetCurrentThreadID()) != 0;
}

void DestroyRealGfxDevice() noexcept
{
    if (gRealGfxDevice == nullptr)
        return;
    GfxDevice* device = gRealGfxDevice;
    DeleteWithLabel(device, kMemGfxDevice);
    gRealGfxDevice = nullptr;
}

void SetGfxThreadingMode(int32_t mode) noexcept
{
    gGfxThreadingMode.store(mode);
}

int32_t GetGfxThreadingMode() noexcept
{
    return gGfxThreadingMode.load();
}

void WaitForPendingGfxDeviceJobs() noexcept
{
    if (gGfxDevice != nullptr)
        gGfxDevice->WaitForPendingJobFences();
}

void GfxDeviceFrameHook()
{
    if (gGfxDevice == nullptr || gGfxDevice->SkipJobFenceSync())
        return;
    gGfxDevice->WaitForPendingJobFences();
}

CallbackArray& GetGfxDeviceCallbacks(int list) noexcept
{
    return gGfxDeviceCallbackLists[list >= 0 && list < 3 ? list : 0];
}
