#include "Runtime/GfxDevice/metal/MetalFramework.h"

#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativePlugins.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalFrameServices.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
const host::HostClass* s_MetalClasses[kMetalClassCount] = {};
const MetalDeviceObjects* s_DeviceObjects = nullptr;

host::Framework* PluginGetMetalBundle()
{
    return static_cast<host::Framework*>(GetMetalFrameworkBundle());
}

mtl::Device* PluginGetMetalDevice()
{
    // The system device lives for the process: there is nothing to hand to a pool.
    return static_cast<mtl::Device*>(GetMetalSystemDevice());
}

mtl::CommandBuffer* PluginGetCurrentCommandBuffer()
{
    if (s_DeviceObjects == nullptr || s_DeviceObjects->commandState == nullptr)
        return nullptr;
    return static_cast<mtl::CommandBuffer*>(mtl::Autorelease(s_DeviceObjects->commandState->CommandBuffer()));
}

mtl::RenderCommandEncoder* PluginGetCurrentRenderEncoder()
{
    if (s_DeviceObjects == nullptr || s_DeviceObjects->commandState == nullptr)
        return nullptr;
    return static_cast<mtl::RenderCommandEncoder*>(
        mtl::Autorelease(s_DeviceObjects->commandState->RenderEncoder()));
}

void* PluginEndCurrentRenderPass()
{
    if (s_DeviceObjects != nullptr && s_DeviceObjects->endRenderPass != nullptr)
        s_DeviceObjects->endRenderPass(s_DeviceObjects->owner);
    return nullptr;
}

RenderSurfaceBase* PluginGetRenderSurface(RenderSurfaceBase* handle)
{
    if (handle == nullptr || !IsGfxDevice())
        return nullptr;
    return GetGfxDevice().GetRealRenderSurface(handle);
}

mtl::Texture* SurfaceTexture(const mtl::TexturePtr& texture)
{
    return static_cast<mtl::Texture*>(mtl::Autorelease(texture));
}

mtl::Texture* PluginGetSurfaceTexture(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return nullptr;
    return SurfaceTexture(static_cast<RenderSurfaceMetal*>(surface)->texture);
}

mtl::Texture* PluginGetSurfaceResolveTexture(RenderSurfaceBase* surface)
{
    if (surface == nullptr || !surface->colorSurface)
        return nullptr;
    return SurfaceTexture(static_cast<RenderSurfaceMetal*>(surface)->resolveTexture);
}

mtl::Texture* PluginGetSurfaceStencilTexture(RenderSurfaceBase* surface)
{
    if (surface == nullptr || surface->colorSurface)
        return nullptr;
    return SurfaceTexture(static_cast<RenderSurfaceMetal*>(surface)->stencilTexture);
}

MetalPluginInterface s_PluginInterface;

void RegisterMetalPluginInterfaceAtInitialize(void*)
{
    RegisterMetalPluginInterface();
}

// The registry's storage is engine memory: it is given back before the engine's memory goes.
void ForgetPluginInterfacesAtCleanup(void*)
{
    ForgetPluginInterfaces();
}

RuntimeInitializeAndCleanup s_MetalPluginInterfaceRegistration(&RegisterMetalPluginInterfaceAtInitialize,
                                                               &ForgetPluginInterfacesAtCleanup);
} // namespace

void MetalLoadClasses() noexcept
{
    const host::Framework* bundle = PluginGetMetalBundle();
    for (uint32_t i = 0; i < kMetalClassCount; ++i)
        s_MetalClasses[i] =
            bundle != nullptr ? bundle->ClassNamed(mtl::kMetalDescriptorClassNames[i]) : nullptr;
}

const host::HostClass* MetalClass(MetalClassIndex index) noexcept
{
    return index < kMetalClassCount ? s_MetalClasses[index] : nullptr;
}

void SetMetalDeviceObjects(const MetalDeviceObjects* objects) noexcept
{
    s_DeviceObjects = objects;
}

MetalCommandState* GetMetalDeviceCommandState() noexcept
{
    return s_DeviceObjects != nullptr ? s_DeviceObjects->commandState : nullptr;
}

void RegisterMetalPluginInterface() noexcept
{
    s_PluginInterface = MetalPluginInterface{
        &PluginGetMetalBundle,          &PluginGetMetalDevice,           &PluginGetCurrentCommandBuffer,
        &PluginGetCurrentRenderEncoder, &PluginEndCurrentRenderPass,     &PluginGetRenderSurface,
        &PluginGetSurfaceTexture,       &PluginGetSurfaceResolveTexture, &PluginGetSurfaceStencilTexture,
    };
    GetPluginInterfaceRegistry().RegisterInterface(kMetalPluginInterfaceHigh, kMetalPluginInterfaceLow,
                                                   &s_PluginInterface);
}
