#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/player/TimeManager.h"

namespace
{
// Managed code sees single-precision times. Before the managers are loaded every reading is 0
// and setting the scale does nothing.
float Time_get_time()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetCurTime()) : 0.0f;
}
float Time_get_timeSinceLevelLoad()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
}
float Time_get_deltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
float Time_get_fixedTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetFixedTime()) : 0.0f;
}
float Time_get_unscaledTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetUnscaledTime()) : 0.0f;
}
float Time_get_unscaledDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetUnscaledDeltaTime() : 0.0f;
}
float Time_get_fixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}
float Time_get_timeScale()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetTimeScale() : 0.0f;
}
void Time_set_timeScale(float scale)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetTimeScale(scale);
}
int Time_get_frameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}
float Time_get_realtimeSinceStartup()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetRealtimeSinceStartup()) : 0.0f;
}

const morlat::InternalCallEntry kTimeCalls[] = {
    morlat::InternalCall("VemroEngine.Time::get_time", &Time_get_time),
    morlat::InternalCall("VemroEngine.Time::get_timeSinceLevelLoad", &Time_get_timeSinceLevelLoad),
    morlat::InternalCall("VemroEngine.Time::get_deltaTime", &Time_get_deltaTime),
    morlat::InternalCall("VemroEngine.Time::get_fixedTime", &Time_get_fixedTime),
    morlat::InternalCall("VemroEngine.Time::get_unscaledTime", &Time_get_unscaledTime),
    morlat::InternalCall("VemroEngine.Time::get_unscaledDeltaTime", &Time_get_unscaledDeltaTime),
    morlat::InternalCall("VemroEngine.Time::get_fixedDeltaTime", &Time_get_fixedDeltaTime),
    morlat::InternalCall("VemroEngine.Time::get_timeScale", &Time_get_timeScale),
    morlat::InternalCall("VemroEngine.Time::set_timeScale", &Time_set_timeScale),
    morlat::InternalCall("VemroEngine.Time::get_frameCount", &Time_get_frameCount),
    morlat::InternalCall("VemroEngine.Time::get_realtimeSinceStartup", &Time_get_realtimeSinceStartup),
};
} // namespace

InternalCallTable GetTimeBindingsTable() noexcept
{
    return InternalCallTable{kTimeCalls, std::size(kTimeCalls)};
}
