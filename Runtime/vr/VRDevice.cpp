#include "Runtime/vr/VRDevice.h"

IVRDevice* GetIVRDevice() noexcept
{
    return nullptr;
}
