#pragma once
// Native plug-ins linked into the player hear about graphics device events and are asked to render
// when the device's plug-in event operation runs. Plug-in loading fills the list at start-up on the
// main thread, before any device exists (nothing loads one in this player yet, so the fan-outs
// come down to recording the device type and running the engine's own device-event callbacks).
//
// PluginsSetGraphicsDevice runs on the thread that creates or destroys the device,
// PluginsRenderEvent where the device carries out its commands; after start-up the list is only
// read, so nothing is locked.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/callbacks/CallbackArray.h"

enum GfxDeviceEventType : int32_t
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};

// The entry points a plug-in may offer; any of them may be null.
struct NativePluginEntry
{
    void (*setGraphicsDevice)(void* device, int32_t deviceType, int32_t eventType);
    void (*renderEvent)(int32_t eventID);
    int32_t (*getAudioEffectDefinitions)(void*** definitions);
};

// The engine's own device-event callbacks, filled through the plug-in interface's registration.
CallbackArrayWithArgs<int32_t>& GetGfxDeviceEventCallbacks() noexcept;

// Appends a plug-in (start-up, main thread); returns its position.
size_t RegisterNativePlugin(const NativePluginEntry& entry) noexcept;
// Forgets every plug-in (shut-down).
void ClearNativePlugins() noexcept;

void PluginsSetGraphicsDevice(void* device, int32_t deviceType, int32_t eventType) noexcept;
void PluginsRenderEvent(int32_t eventID) noexcept;
// The type of the device last initialised (0 before any).
int32_t GetCurrentPluginDeviceType() noexcept;
size_t GetPluginCount() noexcept;
// 0 for an index out of range or a plug-in without audio effects.
int32_t GetPluginAudioEffectDefinitions(size_t index, void*** definitions) noexcept;

// The registry of interfaces the engine offers plug-ins, each under a 128-bit identifier given as
// two 64-bit words. Registration happens at engine initialisation; look-ups may come from any thread.
struct PluginInterfaceRegistry
{
    // Null when nothing is registered under the identifier.
    void* (*GetInterface)(uint64_t high, uint64_t low);
    // Stores the interface (replacing an earlier one under the same identifier).
    void (*RegisterInterface)(uint64_t high, uint64_t low, void* anInterface);
};
PluginInterfaceRegistry& GetPluginInterfaceRegistry() noexcept;
// Drops every registered interface and frees the registry's storage (engine clean-up).
void ForgetPluginInterfaces() noexcept;
