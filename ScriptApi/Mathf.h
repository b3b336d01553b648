#pragma once
// The managed single-precision maths that game code runs thousands of times a frame. Every member
// is a plain computation without allocation, so that results match bit for bit on every device:
// transcendental functions go through double and round once to float, float-to-int conversions
// saturate through the runtime's conversion, and the build forbids fused multiply-adds. Only
// GammaToLinearSpace reaches the engine. Any thread.
#include <bit>
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"

namespace VemroEngine
{

// Fixed rather than measured: the devices the game ships on flush denormals to zero.
struct MathfInternal
{
    static constexpr float FloatMinNormal = std::bit_cast<float>(0x00800000u);   // 1.17549435e-38
    static constexpr float FloatMinDenormal = std::bit_cast<float>(0x00000001u); // 1.4e-45
    static constexpr bool IsFlushToZeroEnabled = true;
};

class Mathf final : public System::Object
{
    MORLAT_CLASS(Mathf, System::Object, "VemroEngine.dll", "VemroEngine", "Mathf")
    Mathf() = default;

    static constexpr float Epsilon =
        MathfInternal::IsFlushToZeroEnabled ? MathfInternal::FloatMinNormal : MathfInternal::FloatMinDenormal;

    static float Sin(float f) noexcept;
    static float Cos(float f) noexcept;
    static float Tan(float f) noexcept;
    static float Asin(float f) noexcept;
    static float Acos(float f) noexcept;
    static float Atan(float f) noexcept;
    static float Atan2(float y, float x) noexcept;
    static float Sqrt(float f) noexcept;
    static float Pow(float f, float p) noexcept;
    static float Log(float f) noexcept;
    static float Log(float f, float p) noexcept;

    static float Abs(float f) noexcept
    {
        return std::bit_cast<float>(std::bit_cast<uint32_t>(f) & 0x7fffffffu);
    }
    // The most negative int negates to itself, without an overflow error.
    static int32_t Abs(int32_t value) noexcept
    {
        return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
    }
    static float Min(float a, float b) noexcept { return a < b ? a : b; }
    static float Max(float a, float b) noexcept { return a > b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) noexcept { return a < b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) noexcept { return a > b ? a : b; }
    // 0 for an empty array; a null array raises NullReferenceException.
    static float Min(morlat::Ref<morlat::Array<float>> values);
    static float Max(morlat::Ref<morlat::Array<float>> values);

    static float Ceil(float f) noexcept;
    static float Floor(float f) noexcept;
    // Halves go to the even neighbour.
    static float Round(float f) noexcept;
    static int32_t CeilToInt(float f) noexcept;
    static int32_t FloorToInt(float f) noexcept;
    static int32_t RoundToInt(float f) noexcept;

    // 1 for zero, negative zero and every non-negative number; -1 for negatives and NaN.
    static float Sign(float f) noexcept { return f >= 0.0f ? 1.0f : -1.0f; }
    static float Clamp(float value, float min, float max) noexcept
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max) noexcept
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    // NaN stays NaN.
    static float Clamp01(float value) noexcept
    {
        if (value < 0.0f)
            return 0.0f;
        return value > 1.0f ? 1.0f : value;
    }
    static float Lerp(float a, float b, float t) noexcept { return a + (b - a) * Clamp01(t); }
    static float MoveTowards(float current, float target, float maxDelta) noexcept;
    static bool Approximately(float a, float b) noexcept;
    // A critically damped spring that never passes the target.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) noexcept;
    static float Repeat(float t, float length) noexcept;
    static float InverseLerp(float a, float b, float value) noexcept;
    // The engine's conversion of a gamma-space colour component.
    static float GammaToLinearSpace(float value);
};

} // namespace VemroEngine
