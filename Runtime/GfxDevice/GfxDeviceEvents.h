#pragma once
// Device events: a back end tells whoever listens (native plug-ins, and the engine's own listeners)
// that its device was initialised (0) or is shutting down (1), with its renderer identifier.
// Listeners register on the main thread before the device exists; events are sent on the thread
// that creates or destroys the device.
#include <cstdint>

enum GfxDeviceEventType : int32_t
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};

typedef void (*GfxDeviceEventCallback)(int32_t eventType, int32_t renderer);

// False when the list (16 listeners) is full or the listener is already registered.
bool RegisterGfxDeviceEventCallback(GfxDeviceEventCallback callback) noexcept;
void UnregisterGfxDeviceEventCallback(GfxDeviceEventCallback callback) noexcept;
void SendGfxDeviceEvent(int32_t eventType, int32_t renderer) noexcept;
