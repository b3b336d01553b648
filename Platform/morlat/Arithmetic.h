#pragma once
// Integer division and float-to-integer conversion with the managed rules. Managed code compiles
// with -fwrapv and -ffp-contract=off and goes through these helpers, so every result is the same
// bit for bit on every device.
#include <cmath>
#include <cstdint>
#include <limits>

#include "Platform/morlat/Exception.h"

namespace morlat
{

// Division and remainder: a zero divisor raises DivideByZeroException; MIN / -1 and MIN % -1
// raise OverflowException (the quotient does not fit).
template <class I>
requires std::is_integral_v<I> I Div(I a, I b)
{
    if (b == 0)
        RaiseDivideByZero();
    if constexpr (std::is_signed_v<I>)
        if (b == -1 && a == std::numeric_limits<I>::min())
            RaiseOverflow();
    return a / b;
}

template <class I>
requires std::is_integral_v<I> I Rem(I a, I b)
{
    if (b == 0)
        RaiseDivideByZero();
    if constexpr (std::is_signed_v<I>)
        if (b == -1 && a == std::numeric_limits<I>::min())
            RaiseOverflow();
    return a % b;
}

// Unchecked conversion: truncates toward zero; NaN gives 0 and values outside the range saturate
// at its ends, as the devices the game shipped on convert.
template <class I>
requires std::is_integral_v<I> I ConvertToInteger(double value)
noexcept
{
    if (std::isnan(value))
        return 0;
    constexpr I lo = std::numeric_limits<I>::min();
    constexpr I hi = std::numeric_limits<I>::max();
    if (value <= static_cast<double>(lo))
        return lo;
    // hi converts to a double equal to or above it; anything at or past that saturates.
    if (value >= static_cast<double>(hi))
        return hi;
    return static_cast<I>(value);
}

// Checked conversion (`checked(...)`): NaN or a truncated value outside the range raises
// OverflowException.
template <class I>
requires std::is_integral_v<I> I ConvertToIntegerChecked(double value)
{
    if (std::isnan(value))
        RaiseOverflow();
    double t = std::trunc(value);
    constexpr I lo = std::numeric_limits<I>::min();
    constexpr I hi = std::numeric_limits<I>::max();
    // lo is a power of two (or 0) and exact; hi + 1 is exact as well.
    if (t < static_cast<double>(lo) || t >= static_cast<double>(hi) + 1.0)
        RaiseOverflow();
    return static_cast<I>(t);
}

} // namespace morlat
