#pragma once
// A number as the formatter works on it: up to kMaxDigits significant decimal digits, the
// position of the decimal point and a sign. value = 0.d1 d2 d3 ... x 10^scale; zero has no digits.
// Floating-point values enter cut to their precision (7 or 9 digits for Single, 15 or 17 for
// Double), rounding half away from zero on the value's exact decimal expansion.
#include <cstdint>

#include "Platform/morlat/corlib/ClassLibrary.h"

namespace morlat::corlib
{

struct NumberBuffer
{
    static constexpr int32_t kMaxDigits = 24;

    char digits[kMaxDigits + 1]; // ASCII digits, NUL after the last; no trailing zeros
    int32_t digitCount;
    int32_t scale;
    bool negative;

    bool IsZero() const noexcept { return digitCount == 0; }
    // Digit i, or '0' past the last one.
    char DigitAt(int32_t i) const noexcept { return i < digitCount ? digits[i] : '0'; }
};

void NumberFromUnsigned(NumberBuffer& number, uint64_t magnitude, bool negative) noexcept;
// `value` finite; precision 1..17.
void NumberFromDouble(NumberBuffer& number, double value, int32_t precision) noexcept;

// Keeps the first `position` digits, rounding half away from zero (a digit of 5 or more rounds
// up). A number that rounds to zero loses its sign.
void RoundNumber(NumberBuffer& number, int32_t position) noexcept;

// The double nearest to the number (correctly rounded); for Single, the nearest float.
double NumberToDouble(const NumberBuffer& number) noexcept;
float NumberToSingle(const NumberBuffer& number) noexcept;

// All significant digits of the exact value of a finite, non-zero |value|, without trailing
// zeros: at most 767 digits and `out` must hold kExactDigitsCapacity. Returns the digit count;
// *scale receives the decimal point position as in NumberBuffer.
constexpr int32_t kExactDigitsCapacity = 800;
int32_t ExactDecimalDigits(double value, char* out, int32_t* scale) noexcept;

} // namespace morlat::corlib
