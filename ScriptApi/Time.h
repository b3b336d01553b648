#pragma once
// The managed frame clock in its least form: static reads of the engine's time manager. Main
// thread.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"

namespace VemroEngine
{

class Time final : public System::Object
{
    MORLAT_CLASS(Time, System::Object, "VemroEngine.dll", "VemroEngine", "Time")
    MORLAT_MEMBERS(Time);
    Time() = default;

    static float get_time();
    static float get_timeSinceLevelLoad();
    static float get_deltaTime();
    static float get_fixedTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    static float get_fixedDeltaTime();
    static float get_timeScale();
    // Outside 0 to 100 the engine logs and keeps the scale it had.
    static void set_timeScale(float value);
    static int32_t get_frameCount();
    static float get_realtimeSinceStartup();
};

} // namespace VemroEngine
