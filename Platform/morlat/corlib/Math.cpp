#include "Platform/morlat/corlib/Math.h"

#include "Platform/morlat/Arithmetic.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace morlat::corlib
{

double RoundHalfEven(double value) noexcept
{
    double floor = std::floor(value);
    double fraction = value - floor; // exact for every double
    double rounded;
    if (fraction > 0.5)
        rounded = floor + 1.0;
    else if (fraction < 0.5)
        rounded = floor;
    else // a half: the even one of floor and floor + 1
        rounded = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
    // -0.3 rounds to -0, as the value's sign says.
    return rounded == 0.0 ? std::copysign(0.0, value) : rounded;
}

namespace
{

[[noreturn]] void RaiseAbsOfMinimum()
{
    RaiseOverflow(u"Negating the minimum value of a twos complement number is invalid.");
}

void CheckMidpointMode(System::MidpointRounding mode)
{
    if (mode != System::MidpointRounding::ToEven && mode != System::MidpointRounding::AwayFromZero)
        RaiseArgument(u"The value is not a valid MidpointRounding value.", u"mode");
}

double RoundAwayFromZero(double value) noexcept
{
    double whole;
    double fraction = std::modf(value, &whole);
    if (std::fabs(fraction) >= 0.5)
        whole += fraction > 0 ? 1.0 : -1.0;
    return whole;
}

} // namespace
} // namespace morlat::corlib

namespace System
{

using morlat::corlib::RoundHalfEven;

int8_t Math::Abs(int8_t value)
{
    if (value == INT8_MIN)
        morlat::corlib::RaiseAbsOfMinimum();
    return value < 0 ? static_cast<int8_t>(-value) : value;
}

int16_t Math::Abs(int16_t value)
{
    if (value == INT16_MIN)
        morlat::corlib::RaiseAbsOfMinimum();
    return value < 0 ? static_cast<int16_t>(-value) : value;
}

int32_t Math::Abs(int32_t value)
{
    if (value == INT32_MIN)
        morlat::corlib::RaiseAbsOfMinimum();
    return value < 0 ? -value : value;
}

int64_t Math::Abs(int64_t value)
{
    if (value == INT64_MIN)
        morlat::corlib::RaiseAbsOfMinimum();
    return value < 0 ? -value : value;
}

int32_t Math::Sign(float value)
{
    return Sign(static_cast<double>(value));
}

int32_t Math::Sign(double value)
{
    if (value != value)
        morlat::RaiseNew<ArithmeticException>(
            MORLAT_LITERAL(u"Function does not accept floating point Not-a-Number values."));
    return (value > 0) - (value < 0);
}

double Math::Round(double value) noexcept
{
    return RoundHalfEven(value);
}

double Math::Round(double value, int32_t digits)
{
    return Round(value, digits, MidpointRounding::ToEven);
}

double Math::Round(double value, MidpointRounding mode)
{
    return Round(value, 0, mode);
}

double Math::Round(double value, int32_t digits, MidpointRounding mode)
{
    if (digits < 0 || digits > 15)
        morlat::corlib::RaiseArgumentOutOfRange(u"digits",
                                                u"Rounding digits must be between 0 and 15, inclusive.");
    morlat::corlib::CheckMidpointMode(mode);
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Past 1e16 a double has no fraction left to round.
    if (std::fabs(value) >= 1e16)
        return value;
    double scale = kPowersOfTen[digits];
    double scaled = value * scale;
    scaled =
        mode == MidpointRounding::ToEven ? RoundHalfEven(scaled) : morlat::corlib::RoundAwayFromZero(scaled);
    return scaled / scale;
}

double Math::Pow(double x, double y) noexcept
{
    return std::pow(x, y);
}

double Math::Log(double value, double newBase) noexcept
{
    if (newBase != newBase)
        return newBase;
    if (value != value)
        return value;
    if (newBase == 1.0)
        return NAN;
    if (value != 1.0 && (newBase == 0.0 || std::isinf(newBase)))
        return NAN;
    return std::log(value) / std::log(newBase);
}

int32_t Math::DivRem(int32_t a, int32_t b, int32_t& result)
{
    result = morlat::Rem(a, b);
    return morlat::Div(a, b);
}

int64_t Math::DivRem(int64_t a, int64_t b, int64_t& result)
{
    result = morlat::Rem(a, b);
    return morlat::Div(a, b);
}

} // namespace System
