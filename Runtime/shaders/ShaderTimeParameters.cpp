#include "Runtime/shaders/ShaderTimeParameters.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/player/TimeManager.h"

namespace
{
const float kShaderTimePi = 3.1415927f;

float ClampShaderDelta(float delta)
{
    return std::min(std::max(delta, 0.005f), 0.2f);
}
} // namespace

void SetShaderTimeParametersOn(BuiltinShaderParamValues& values, float t, float deltaTime,
                               float secondDeltaTime) noexcept
{
    int index = 0;
    if (FindBuiltinVectorParam("_Time", &index))
        values.SetVector(index, Vector4f(t / 20.f, t, 2.f * t, 3.f * t));
    if (FindBuiltinVectorParam("_SinTime", &index))
        values.SetVector(index,
                         Vector4f(std::sin(t / 8.f), std::sin(t / 4.f), std::sin(t / 2.f), std::sin(t)));
    if (FindBuiltinVectorParam("_CosTime", &index))
        values.SetVector(index,
                         Vector4f(std::cos(t / 8.f), std::cos(t / 4.f), std::cos(t / 2.f), std::cos(t)));
    if (FindBuiltinVectorParam("_PiTime", &index))
        values.SetVector(index,
                         Vector4f(std::fmod(t, kShaderTimePi), std::fmod(2.f * t, kShaderTimePi),
                                  std::fmod(3.f * t, kShaderTimePi), std::fmod(4.f * t, kShaderTimePi)));
    const float d = ClampShaderDelta(deltaTime);
    const float s = ClampShaderDelta(secondDeltaTime);
    if (FindBuiltinVectorParam("vemro_DeltaTime", &index))
        values.SetVector(index, Vector4f(d, 1.f / d, s, 1.f / s));
}

void SetShaderTimeParameters(float time) noexcept
{
    if (!IsGfxDevice())
        return;
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float t = time >= 0.f              ? time
                    : timeManager != nullptr ? float(timeManager->GetTimeSinceLevelLoad())
                                             : 0.f;
    const float d = timeManager != nullptr ? timeManager->GetDeltaTime() : 0.f;
    const float s = timeManager != nullptr ? timeManager->GetUnscaledDeltaTime() : 0.f;
    SetShaderTimeParametersOn(GetGfxDevice().GetBuiltinParamValues(), t, d, s);
}
