#pragma once
// The native plug-ins the player loaded, in registration order, with the render event callback
// each one gives (null when it has none). Plug-in loading fills the list at start-up on the main
// thread; the graphics device walks it when it sends events to every plug-in.
#include <cstddef>

typedef void (*NativePluginRenderEventFunc)(int eventId);

// Appends a plug-in; returns its position.
size_t RegisterNativePlugin(const char* name, NativePluginRenderEventFunc renderEvent) noexcept;
size_t GetNativePluginCount() noexcept;
NativePluginRenderEventFunc GetNativePluginRenderEvent(size_t index) noexcept;
const char* GetNativePluginName(size_t index) noexcept;
// Forgets every plug-in (shut-down).
void ClearNativePlugins() noexcept;
