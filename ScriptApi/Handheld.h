#pragma once
// The device's vibration motor as scripts see it. Main thread.
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"

namespace VemroEngine
{

class Handheld final : public System::Object
{
    MORLAT_CLASS(Handheld, System::Object, "VemroEngine.dll", "VemroEngine", "Handheld")
    MORLAT_MEMBERS(Handheld);
    Handheld() = default;

    static void Vibrate();
};

} // namespace VemroEngine
