#include "ScriptApi/Mathf.h"

#include <cmath>

#include "Platform/morlat/Arithmetic.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<float (*)(float)>
    gMathfCallGammaToLinearSpace("VemroEngine.Mathf::GammaToLinearSpace(System.Single)");

// Half to even, taken in double so that the fraction test is exact for every float.
double RoundHalfToEven(float f) noexcept
{
    const double x = f;
    double integral;
    const double fraction = std::modf(x, &integral);
    const bool integralIsOdd = std::fmod(integral, 2.0) != 0.0;
    if (x >= 0.0)
    {
        if (fraction != 0.5)
            return std::floor(x + 0.5);
        return integralIsOdd ? integral + 1.0 : integral;
    }
    if (fraction != -0.5)
        return std::ceil(x - 0.5);
    return integralIsOdd ? integral - 1.0 : integral;
}
} // namespace

float Mathf::Sin(float f) noexcept
{
    return static_cast<float>(std::sin(static_cast<double>(f)));
}
float Mathf::Cos(float f) noexcept
{
    return static_cast<float>(std::cos(static_cast<double>(f)));
}
float Mathf::Tan(float f) noexcept
{
    return static_cast<float>(std::tan(static_cast<double>(f)));
}
float Mathf::Asin(float f) noexcept
{
    return static_cast<float>(std::asin(static_cast<double>(f)));
}
float Mathf::Acos(float f) noexcept
{
    return static_cast<float>(std::acos(static_cast<double>(f)));
}
float Mathf::Atan(float f) noexcept
{
    return static_cast<float>(std::atan(static_cast<double>(f)));
}
float Mathf::Atan2(float y, float x) noexcept
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
float Mathf::Sqrt(float f) noexcept
{
    return std::sqrt(f);
}
float Mathf::Pow(float f, float p) noexcept
{
    return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
}
float Mathf::Log(float f) noexcept
{
    return static_cast<float>(std::log(static_cast<double>(f)));
}
float Mathf::Log(float f, float p) noexcept
{
    const double quotient = std::log(static_cast<double>(f)) / std::log(static_cast<double>(p));
    // Negative zero reads as +0.
    if (quotient == 0.0)
        return 0.0f;
    return static_cast<float>(quotient);
}

float Mathf::Min(morlat::Ref<morlat::Array<float>> values)
{
    const morlat::Array<float>& array = *values;
    const int32_t length = array.get_Length();
    if (length == 0)
        return 0.0f;
    float result = array[0];
    for (int32_t i = 1; i < length; ++i)
        if (array[i] < result)
            result = array[i];
    return result;
}

float Mathf::Max(morlat::Ref<morlat::Array<float>> values)
{
    const morlat::Array<float>& array = *values;
    const int32_t length = array.get_Length();
    if (length == 0)
        return 0.0f;
    float result = array[0];
    for (int32_t i = 1; i < length; ++i)
        if (array[i] > result)
            result = array[i];
    return result;
}

float Mathf::Ceil(float f) noexcept
{
    return static_cast<float>(std::ceil(static_cast<double>(f)));
}
float Mathf::Floor(float f) noexcept
{
    return static_cast<float>(std::floor(static_cast<double>(f)));
}
float Mathf::Round(float f) noexcept
{
    return static_cast<float>(RoundHalfToEven(f));
}
int32_t Mathf::CeilToInt(float f) noexcept
{
    return morlat::ConvertToInteger<int32_t>(std::ceil(static_cast<double>(f)));
}
int32_t Mathf::FloorToInt(float f) noexcept
{
    return morlat::ConvertToInteger<int32_t>(std::floor(static_cast<double>(f)));
}
int32_t Mathf::RoundToInt(float f) noexcept
{
    return morlat::ConvertToInteger<int32_t>(RoundHalfToEven(f));
}

float Mathf::MoveTowards(float current, float target, float maxDelta) noexcept
{
    if (Abs(target - current) <= maxDelta)
        return target;
    return current + Sign(target - current) * maxDelta;
}

bool Mathf::Approximately(float a, float b) noexcept
{
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) noexcept
{
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    float output = target + (change + temp) * exp;
    if ((goal - current > 0.0f) == (output > goal))
    {
        output = goal;
        currentVelocity = (output - goal) / deltaTime;
    }
    else
        currentVelocity = (currentVelocity - omega * temp) * exp;
    return output;
}

float Mathf::Repeat(float t, float length) noexcept
{
    return t - Floor(t / length) * length;
}

float Mathf::InverseLerp(float a, float b, float value) noexcept
{
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Mathf::GammaToLinearSpace(float value)
{
    return gMathfCallGammaToLinearSpace.Get()(value);
}

} // namespace VemroEngine
