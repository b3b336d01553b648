#include "Runtime/player/NativePlugins.h"

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

namespace
{
struct NativePluginEntry
{
    core::string name;
    NativePluginRenderEventFunc renderEvent = nullptr;
};

dynamic_array<NativePluginEntry>& GetNativePluginList()
{
    static dynamic_array<NativePluginEntry> plugins(kMemManager);
    return plugins;
}
} // namespace

size_t RegisterNativePlugin(const char* name, NativePluginRenderEventFunc renderEvent) noexcept
{
    dynamic_array<NativePluginEntry>& plugins = GetNativePluginList();
    NativePluginEntry entry;
    entry.name = name != nullptr ? name : "";
    entry.renderEvent = renderEvent;
    plugins.push_back(entry);
    return plugins.size() - 1;
}

size_t GetNativePluginCount() noexcept
{
    return GetNativePluginList().size();
}

NativePluginRenderEventFunc GetNativePluginRenderEvent(size_t index) noexcept
{
    dynamic_array<NativePluginEntry>& plugins = GetNativePluginList();
    return index < plugins.size() ? plugins[index].renderEvent : nullptr;
}

const char* GetNativePluginName(size_t index) noexcept
{
    dynamic_array<NativePluginEntry>& plugins = GetNativePluginList();
    return index < plugins.size() ? plugins[index].name.c_str() : nullptr;
}

void ClearNativePlugins() noexcept
{
    dynamic_array<NativePluginEntry>().swap(GetNativePluginList());
}
