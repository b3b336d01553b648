#include "Runtime/GfxDevice/NativePlugins.h"

#include <mutex>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/core/containers/dynamic_array.h"

namespace
{
int32_t gCurrentPluginDeviceType = 0;

dynamic_array<NativePluginEntry>& PluginList() noexcept
{
    static dynamic_array<NativePluginEntry> plugins(kMemManager);
    return plugins;
}
struct PluginInterfaceEntry
{
    uint64_t high;
    uint64_t low;
    void* anInterface;
};

std::mutex gPluginInterfaceMutex;

dynamic_array<PluginInterfaceEntry>& PluginInterfaces() noexcept
{
    static dynamic_array<PluginInterfaceEntry> interfaces(kMemManager);
    return interfaces;
}

void* GetPluginInterface(uint64_t high, uint64_t low)
{
    std::lock_guard<std::mutex> lock(gPluginInterfaceMutex);
    for (const PluginInterfaceEntry& entry : PluginInterfaces())
        if (entry.high == high && entry.low == low)
            return entry.anInterface;
    return nullptr;
}

void RegisterPluginInterface(uint64_t high, uint64_t low, void* anInterface)
{
    std::lock_guard<std::mutex> lock(gPluginInterfaceMutex);
    for (PluginInterfaceEntry& entry : PluginInterfaces())
        if (entry.high == high && entry.low == low)
        {
            entry.anInterface = anInterface;
            return;
        }
    PluginInterfaces().push_back(PluginInterfaceEntry{high, low, anInterface});
}
} // namespace

void ForgetPluginInterfaces() noexcept
{
    std::lock_guard<std::mutex> lock(gPluginInterfaceMutex);
    PluginInterfaces().clear_dealloc();
}

PluginInterfaceRegistry& GetPluginInterfaceRegistry() noexcept
{
    static PluginInterfaceRegistry registry{&GetPluginInterface, &RegisterPluginInterface};
    return registry;
}

size_t RegisterNativePlugin(const NativePluginEntry& entry) noexcept
{
    PluginList().push_back(entry);
    return PluginList().size() - 1;
}

void ClearNativePlugins() noexcept
{
    dynamic_array<NativePluginEntry>().swap(PluginList());
}

CallbackArrayWithArgs<int32_t>& GetGfxDeviceEventCallbacks() noexcept
{
    static CallbackArrayWithArgs<int32_t> callbacks;
    return callbacks;
}

void PluginsSetGraphicsDevice(void* device, int32_t deviceType, int32_t eventType) noexcept
{
    if (eventType == kGfxDeviceEventInitialize)
        gCurrentPluginDeviceType = deviceType;
    GetGfxDeviceEventCallbacks().Invoke(eventType);
    for (const NativePluginEntry& plugin : PluginList())
        if (plugin.setGraphicsDevice != nullptr)
            plugin.setGraphicsDevice(device, deviceType, eventType);
}

void PluginsRenderEvent(int32_t eventID) noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetRealGfxDevice();
    for (const NativePluginEntry& plugin : PluginList())
        if (plugin.renderEvent != nullptr)
        {
            device.BeforePluginRender();
            plugin.renderEvent(eventID);
            device.AfterPluginRender();
        }
}

int32_t GetCurrentPluginDeviceType() noexcept
{
    return gCurrentPluginDeviceType;
}

size_t GetPluginCount() noexcept
{
    return PluginList().size();
}

int32_t GetPluginAudioEffectDefinitions(size_t index, void*** definitions) noexcept
{
    if (index >= PluginList().size() || PluginList()[index].getAudioEffectDefinitions == nullptr)
        return 0;
    return PluginList()[index].getAudioEffectDefinitions(definitions);
}
