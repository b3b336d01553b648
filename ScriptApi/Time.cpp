#include "ScriptApi/Time.h"

#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<float (*)()> gTimeCallTime("VemroEngine.Time::get_time()");
WrapperSlot<float (*)()> gTimeCallSinceLevelLoad("VemroEngine.Time::get_timeSinceLevelLoad()");
WrapperSlot<float (*)()> gTimeCallDeltaTime("VemroEngine.Time::get_deltaTime()");
WrapperSlot<float (*)()> gTimeCallFixedTime("VemroEngine.Time::get_fixedTime()");
WrapperSlot<float (*)()> gTimeCallUnscaledTime("VemroEngine.Time::get_unscaledTime()");
WrapperSlot<float (*)()> gTimeCallUnscaledDeltaTime("VemroEngine.Time::get_unscaledDeltaTime()");
WrapperSlot<float (*)()> gTimeCallFixedDeltaTime("VemroEngine.Time::get_fixedDeltaTime()");
WrapperSlot<float (*)()> gTimeCallTimeScale("VemroEngine.Time::get_timeScale()");
WrapperSlot<void (*)(float)> gTimeCallSetTimeScale("VemroEngine.Time::set_timeScale(System.Single)");
WrapperSlot<int (*)()> gTimeCallFrameCount("VemroEngine.Time::get_frameCount()");
WrapperSlot<float (*)()> gTimeCallRealtime("VemroEngine.Time::get_realtimeSinceStartup()");
} // namespace

float Time::get_time()
{
    return gTimeCallTime.Get()();
}
float Time::get_timeSinceLevelLoad()
{
    return gTimeCallSinceLevelLoad.Get()();
}
float Time::get_deltaTime()
{
    return gTimeCallDeltaTime.Get()();
}
float Time::get_fixedTime()
{
    return gTimeCallFixedTime.Get()();
}
float Time::get_unscaledTime()
{
    return gTimeCallUnscaledTime.Get()();
}
float Time::get_unscaledDeltaTime()
{
    return gTimeCallUnscaledDeltaTime.Get()();
}
float Time::get_fixedDeltaTime()
{
    return gTimeCallFixedDeltaTime.Get()();
}
float Time::get_timeScale()
{
    return gTimeCallTimeScale.Get()();
}
void Time::set_timeScale(float value)
{
    gTimeCallSetTimeScale.Get()(value);
}
int32_t Time::get_frameCount()
{
    return gTimeCallFrameCount.Get()();
}
float Time::get_realtimeSinceStartup()
{
    return gTimeCallRealtime.Get()();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Time, r)
{
    r.property("time", &Time::get_time);
    r.property("timeSinceLevelLoad", &Time::get_timeSinceLevelLoad);
    r.property("deltaTime", &Time::get_deltaTime);
    r.property("fixedTime", &Time::get_fixedTime);
    r.property("unscaledTime", &Time::get_unscaledTime);
    r.property("unscaledDeltaTime", &Time::get_unscaledDeltaTime);
    r.property("fixedDeltaTime", &Time::get_fixedDeltaTime);
    r.property("timeScale", &Time::get_timeScale, &Time::set_timeScale);
    r.property("frameCount", &Time::get_frameCount);
    r.property("realtimeSinceStartup", &Time::get_realtimeSinceStartup);
}
