#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NativePlugins.h"

#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
GfxDevice* gDevice = nullptr;
int32_t gThreadingMode = kGfxThreadingDirect;
} // namespace

int32_t GetGfxThreadingMode() noexcept
{
    return gThreadingMode;
}

void SetGfxThreadingMode(int32_t mode) noexcept
{
    gThreadingMode = mode;
}

GfxDevice* CreateGfxDevice() noexcept
{
    if (gDevice == nullptr)
    {
        gDevice = VEMRO_NEW(GfxDevice, kMemGfxDevice)();
        PluginsSetGraphicsDevice(nullptr, gDevice->GetRenderer(), kGfxDeviceEventInitialize);
    }
    return gDevice;
}

void ReleaseGfxDevice() noexcept
{
    if (gDevice == nullptr)
        return;
    PluginsSetGraphicsDevice(nullptr, gDevice->GetRenderer(), kGfxDeviceEventShutdown);
    VEMRO_DELETE(gDevice, kMemGfxDevice);
    gDevice = nullptr;
}

GfxDevice* GetGfxDevicePtr() noexcept
{
    return gDevice;
}

core::string CheckGraphicsCapabilities() noexcept
{
    return core::string();
}
