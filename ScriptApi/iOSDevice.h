#pragma once
// What scripts learn of the operating system they run on. Any thread that runs managed code.
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"

namespace VemroEngine::iOS
{

class Device final : public System::Object
{
    MORLAT_CLASS(Device, System::Object, "VemroEngine.dll", "VemroEngine.iOS", "Device")
    MORLAT_MEMBERS(Device);
    Device() = default;

    // The operating system's version text, such as "10.3.1".
    static morlat::Ref<System::String> get_systemVersion();
};

} // namespace VemroEngine::iOS
