#include "Runtime/GfxDevice/NativePlugins.h"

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
} // namespace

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
