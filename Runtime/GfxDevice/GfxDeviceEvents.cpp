#include "Runtime/GfxDevice/GfxDeviceEvents.h"

namespace
{
constexpr int kMaxGfxDeviceEventCallbacks = 16;
GfxDeviceEventCallback gGfxDeviceEventCallbacks[kMaxGfxDeviceEventCallbacks] = {};
} // namespace

bool RegisterGfxDeviceEventCallback(GfxDeviceEventCallback callback) noexcept
{
    if (callback == nullptr)
        return false;
    for (GfxDeviceEventCallback existing : gGfxDeviceEventCallbacks)
        if (existing == callback)
            return false;
    for (GfxDeviceEventCallback& slot : gGfxDeviceEventCallbacks)
        if (slot == nullptr)
        {
            slot = callback;
            return true;
        }
    return false;
}

void UnregisterGfxDeviceEventCallback(GfxDeviceEventCallback callback) noexcept
{
    for (GfxDeviceEventCallback& slot : gGfxDeviceEventCallbacks)
        if (slot == callback)
            slot = nullptr;
}

void SendGfxDeviceEvent(int32_t eventType, int32_t renderer) noexcept
{
    for (GfxDeviceEventCallback callback : gGfxDeviceEventCallbacks)
        if (callback != nullptr)
            callback(eventType, renderer);
}
