#pragma once
// The VR device layer as the graphics device sees it: the active device, if any, receives the
// graphics device's VR events. No VR device exists on this platform, so there is never an active
// one. Main thread.
#include <cstdint>

class IVRDevice
{
public:
    IVRDevice() noexcept = default;
    virtual ~IVRDevice() noexcept = default;
    IVRDevice(const IVRDevice&) = delete;
    IVRDevice& operator=(const IVRDevice&) = delete;

    virtual bool IsActive() const noexcept = 0;
    // An event of GfxDevice::SendVRDeviceEvent: a code 0 to 9 and its value.
    virtual void OnGfxDeviceEvent(int eventCode, intptr_t value) noexcept = 0;
};

// The current VR device, or null.
IVRDevice* GetIVRDevice() noexcept;
