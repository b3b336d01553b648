#pragma once
// System.Math. Rounding without a mode goes to the even neighbour ("2.5 becomes 2"); Round with
// digits scales by a power of ten first, as the class library does, so Round(0.125, 2) is 0.12.
// Abs of an integer type's minimum raises OverflowException; Sign of NaN raises
// ArithmeticException.
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/corlib/ClassLibrary.h"

namespace System
{

enum class MidpointRounding : int32_t
{
    ToEven = 0,
    AwayFromZero = 1,
};

} // namespace System

MORLAT_ENUM(System::MidpointRounding, "mscorlib", "System", "MidpointRounding");

namespace System
{

struct Math
{
    static constexpr double PI = 3.14159265358979323846;
    static constexpr double E = 2.7182818284590452354;

    static int8_t Abs(int8_t value);
    static int16_t Abs(int16_t value);
    static int32_t Abs(int32_t value);
    static int64_t Abs(int64_t value);
    static float Abs(float value) noexcept { return std::fabs(value); }
    static double Abs(double value) noexcept { return std::fabs(value); }

    // NaN wins over any number, as the class library's Max and Min have it.
    static float Max(float a, float b) noexcept { return (a > b || a != a) ? a : b; }
    static double Max(double a, double b) noexcept { return (a > b || a != a) ? a : b; }
    static float Min(float a, float b) noexcept { return (a < b || a != a) ? a : b; }
    static double Min(double a, double b) noexcept { return (a < b || a != a) ? a : b; }
    template <class I>
    requires std::is_integral_v<I>
    static I Max(I a, I b) noexcept { return a > b ? a : b; }
    template <class I>
    requires std::is_integral_v<I>
    static I Min(I a, I b) noexcept { return a < b ? a : b; }

    template <class I>
    requires(std::is_integral_v<I>&& std::is_signed_v<I>) static int32_t Sign(I value) noexcept
    {
        return (value > 0) - (value < 0);
    }
    static int32_t Sign(float value);
    static int32_t Sign(double value);

    static double Round(double value) noexcept;
    static double Round(double value, int32_t digits);
    static double Round(double value, MidpointRounding mode);
    static double Round(double value, int32_t digits, MidpointRounding mode);
    static double Floor(double value) noexcept { return std::floor(value); }
    static double Ceiling(double value) noexcept { return std::ceil(value); }
    static double Truncate(double value) noexcept { return std::trunc(value); }

    static double Sqrt(double value) noexcept { return std::sqrt(value); }
    static double Pow(double x, double y) noexcept;
    static double Exp(double value) noexcept { return std::exp(value); }
    static double Log(double value) noexcept { return std::log(value); }
    static double Log(double value, double newBase) noexcept;
    static double Log10(double value) noexcept { return std::log10(value); }
    static double Sin(double value) noexcept { return std::sin(value); }
    static double Cos(double value) noexcept { return std::cos(value); }
    static double Tan(double value) noexcept { return std::tan(value); }
    static double Asin(double value) noexcept { return std::asin(value); }
    static double Acos(double value) noexcept { return std::acos(value); }
    static double Atan(double value) noexcept { return std::atan(value); }
    static double Atan2(double y, double x) noexcept { return std::atan2(y, x); }
    static double Sinh(double value) noexcept { return std::sinh(value); }
    static double Cosh(double value) noexcept { return std::cosh(value); }
    static double Tanh(double value) noexcept { return std::tanh(value); }
    static double IEEERemainder(double x, double y) noexcept { return std::remainder(x, y); }
    static int64_t BigMul(int32_t a, int32_t b) noexcept { return static_cast<int64_t>(a) * b; }
    // A zero divisor raises DivideByZeroException.
    static int32_t DivRem(int32_t a, int32_t b, int32_t& result);
    static int64_t DivRem(int64_t a, int64_t b, int64_t& result);
};

} // namespace System

namespace morlat::corlib
{

// The nearest integral value, halves to the even neighbour; NaN and infinities pass through.
double RoundHalfEven(double value) noexcept;

} // namespace morlat::corlib
