#include "Platform/morlat/corlib/NumberBuffer.h"

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace morlat::corlib
{
namespace
{

// A non-negative integer of up to 3072 bits, enough for 2^53 x 5^1074 (the largest product the
// exact expansion of a double needs).
struct ExactInteger
{
    static constexpr int32_t kLimbs = 96;
    uint32_t limbs[kLimbs];
    int32_t count; // limbs in use; no leading zero limbs

    void MultiplySmall(uint32_t factor) noexcept
    {
        uint64_t carry = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            uint64_t product = static_cast<uint64_t>(limbs[i]) * factor + carry;
            limbs[i] = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            limbs[count++] = static_cast<uint32_t>(carry);
    }

    void ShiftLeft(int32_t bits) noexcept
    {
        int32_t whole = bits / 32;
        int32_t bitShift = bits % 32;
        if (bitShift != 0)
        {
            uint32_t carry = 0;
            for (int32_t i = 0; i < count; ++i)
            {
                uint32_t limb = limbs[i];
                limbs[i] = (limb << bitShift) | carry;
                carry = limb >> (32 - bitShift);
            }
            if (carry != 0)
                limbs[count++] = carry;
        }
        if (whole != 0)
        {
            std::memmove(limbs + whole, limbs, static_cast<size_t>(count) * sizeof(uint32_t));
            std::memset(limbs, 0, static_cast<size_t>(whole) * sizeof(uint32_t));
            count += whole;
        }
    }

    // Divides in place and returns the remainder.
    uint32_t DivideSmall(uint32_t divisor) noexcept
    {
        uint64_t remainder = 0;
        for (int32_t i = count - 1; i >= 0; --i)
        {
            uint64_t value = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<uint32_t>(value / divisor);
            remainder = value % divisor;
        }
        while (count > 0 && limbs[count - 1] == 0)
            --count;
        return static_cast<uint32_t>(remainder);
    }
};

// Writes the decimal digits of `value` (most significant first, no leading zeros); returns the
// count. `value` is consumed.
int32_t DecimalDigitsOf(ExactInteger& value, char* out) noexcept
{
    // Nine digits at a time from the low end, then reversed into place.
    char reversed[kExactDigitsCapacity + 16];
    int32_t n = 0;
    while (value.count > 0)
    {
        uint32_t chunk = value.DivideSmall(1000000000u);
        if (value.count == 0)
        {
            while (chunk != 0)
            {
                reversed[n++] = static_cast<char>('0' + chunk % 10);
                chunk /= 10;
            }
        }
        else
        {
            for (int k = 0; k < 9; ++k)
            {
                reversed[n++] = static_cast<char>('0' + chunk % 10);
                chunk /= 10;
            }
        }
    }
    for (int32_t i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

int32_t DigitsOfUnsigned(uint64_t value, char* out) noexcept
{
    char reversed[24];
    int32_t n = 0;
    do
    {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int32_t i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

locale_t CNumericLocale() noexcept
{
    // Text goes to strtod as ASCII with a full stop, whatever locale the process set.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// "0.<digits>e<scale>", the form strtod reads without loss.
size_t WriteForStrtod(const NumberBuffer& number, char* out) noexcept
{
    size_t n = 0;
    out[n++] = '0';
    out[n++] = '.';
    std::memcpy(out + n, number.digits, static_cast<size_t>(number.digitCount));
    n += static_cast<size_t>(number.digitCount);
    out[n++] = 'e';
    int32_t scale = number.scale;
    if (scale < 0)
    {
        out[n++] = '-';
        scale = -scale;
    }
    char scaleDigits[24];
    int32_t count = DigitsOfUnsigned(static_cast<uint64_t>(scale), scaleDigits);
    std::memcpy(out + n, scaleDigits, static_cast<size_t>(count));
    n += static_cast<size_t>(count);
    out[n] = '\0';
    return n;
}

} // namespace

int32_t ExactDecimalDigits(double value, char* out, int32_t* scale) noexcept
{
    uint64_t bits = std::bit_cast<uint64_t>(value) & ~(uint64_t(1) << 63);
    int32_t biased = static_cast<int32_t>(bits >> 52);
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    int32_t exponent;
    if (biased == 0)
        exponent = -1074;
    else
    {
        mantissa |= uint64_t(1) << 52;
        exponent = biased - 1075;
    }
    // An odd mantissa keeps the big product as small as it can be.
    int32_t zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    exponent += zeros;

    int32_t count;
    if (exponent >= 0 && exponent + (64 - std::countl_zero(mantissa)) <= 64)
    {
        count = DigitsOfUnsigned(mantissa << exponent, out);
        *scale = count;
    }
    else
    {
        ExactInteger big;
        big.limbs[0] = static_cast<uint32_t>(mantissa);
        big.limbs[1] = static_cast<uint32_t>(mantissa >> 32);
        big.count = big.limbs[1] != 0 ? 2 : 1;
        if (exponent >= 0)
        {
            big.ShiftLeft(exponent);
        }
        else
        {
            // m x 2^-k = m x 5^k / 10^k.
            int32_t fives = -exponent;
            while (fives >= 13)
            {
                big.MultiplySmall(1220703125u); // 5^13
                fives -= 13;
            }
            uint32_t rest = 1;
            while (fives-- > 0)
                rest *= 5;
            if (rest != 1)
                big.MultiplySmall(rest);
        }
        count = DecimalDigitsOf(big, out);
        *scale = exponent >= 0 ? count : count + exponent;
    }
    while (count > 0 && out[count - 1] == '0')
        --count;
    return count;
}

void NumberFromUnsigned(NumberBuffer& number, uint64_t magnitude, bool negative) noexcept
{
    if (magnitude == 0)
    {
        number.digitCount = 0;
        number.scale = 0;
        number.negative = false;
        number.digits[0] = '\0';
        return;
    }
    int32_t count = DigitsOfUnsigned(magnitude, number.digits);
    number.scale = count;
    while (count > 0 && number.digits[count - 1] == '0')
        --count;
    number.digitCount = count;
    number.digits[count] = '\0';
    number.negative = negative;
}

void NumberFromDouble(NumberBuffer& number, double value, int32_t precision) noexcept
{
    const bool negative = std::signbit(value);
    const double magnitude = negative ? -value : value;
    if (magnitude == 0.0)
    {
        NumberFromUnsigned(number, 0, false);
        return;
    }
    if (magnitude < 18446744073709551616.0 &&
        magnitude == static_cast<double>(static_cast<uint64_t>(magnitude)))
    {
        NumberFromUnsigned(number, static_cast<uint64_t>(magnitude), negative);
        RoundNumber(number, precision);
        return;
    }
    char exact[kExactDigitsCapacity];
    int32_t scale;
    int32_t count = ExactDecimalDigits(magnitude, exact, &scale);
    int32_t kept = count < precision ? count : precision;
    std::memcpy(number.digits, exact, static_cast<size_t>(kept));
    number.digitCount = kept;
    number.scale = scale;
    number.negative = negative;
    number.digits[kept] = '\0';
    if (count > precision && exact[precision] >= '5')
    {
        // Carry into the kept digits.
        int32_t i = kept;
        while (i > 0 && number.digits[i - 1] == '9')
            --i;
        if (i == 0)
        {
            number.digits[0] = '1';
            number.digitCount = 1;
            number.scale += 1;
        }
        else
        {
            number.digits[i - 1] += 1;
            number.digitCount = i;
        }
        number.digits[number.digitCount] = '\0';
    }
    while (number.digitCount > 0 && number.digits[number.digitCount - 1] == '0')
        --number.digitCount;
    number.digits[number.digitCount] = '\0';
}

void RoundNumber(NumberBuffer& number, int32_t position) noexcept
{
    int32_t i = 0;
    while (i < position && i < number.digitCount)
        ++i;
    if (i == position && i < number.digitCount && number.digits[i] >= '5')
    {
        while (i > 0 && number.digits[i - 1] == '9')
            --i;
        if (i > 0)
        {
            number.digits[i - 1] += 1;
        }
        else
        {
            number.scale += 1;
            number.digits[0] = '1';
            i = 1;
        }
    }
    else
    {
        while (i > 0 && number.digits[i - 1] == '0')
            --i;
    }
    if (i == 0)
    {
        number.scale = 0;
        number.negative = false;
    }
    number.digitCount = i;
    number.digits[i] = '\0';
}

double NumberToDouble(const NumberBuffer& number) noexcept
{
    if (number.digitCount == 0)
        return number.negative ? -0.0 : 0.0;
    char text[NumberBuffer::kMaxDigits + 32];
    WriteForStrtod(number, text);
    double value = strtod_l(text, nullptr, CNumericLocale());
    return number.negative ? -value : value;
}

float NumberToSingle(const NumberBuffer& number) noexcept
{
    if (number.digitCount == 0)
        return number.negative ? -0.0f : 0.0f;
    char text[NumberBuffer::kMaxDigits + 32];
    WriteForStrtod(number, text);
    float value = strtof_l(text, nullptr, CNumericLocale());
    return number.negative ? -value : value;
}

} // namespace morlat::corlib
