#include "Runtime/core/hash/HalfFloat.h"

#include <array>

namespace
{
constexpr uint32_t HalfToFloatBits(uint32_t half) noexcept
{
    const uint32_t sign = (half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;

    if (exponent == 31) // infinity or NaN; the payload is kept
        return sign | 0x7F800000u | (mantissa << 13);
    if (exponent != 0)
        return sign | ((exponent + 112) << 23) | (mantissa << 13);
    if (mantissa == 0)
        return sign;

    // A subnormal half is a normal float: shift until the hidden bit appears.
    exponent = 113;
    while ((mantissa & 0x400u) == 0)
    {
        mantissa <<= 1;
        --exponent;
    }
    mantissa &= 0x3FFu;
    return sign | (exponent << 23) | (mantissa << 13);
}

constexpr std::array<uint32_t, 65536> MakeHalfToFloatTable() noexcept
{
    std::array<uint32_t, 65536> table{};
    for (uint32_t i = 0; i < 65536; ++i)
        table[i] = HalfToFloatBits(i);
    return table;
}

// Exponents 113..141 are half exponents 1..29: even after rounding up they stay below the largest half
// exponent, so the fast path needs no range check.
constexpr std::array<uint16_t, 512> MakeFloatExponentToHalfTable() noexcept
{
    std::array<uint16_t, 512> table{};
    for (uint32_t e = 113; e <= 141; ++e)
    {
        table[e] = static_cast<uint16_t>((e - 112) << 10);
        table[e | 0x100] = static_cast<uint16_t>(((e - 112) << 10) | 0x8000);
    }
    return table;
}

// Overflows on purpose so that the floating-point overflow flag reports the lost value.
void RaiseOverflow() noexcept
{
    volatile float huge = 1.0e30f;
    huge = huge * huge;
    (void)huge;
}
} // namespace

// Built at compile time so that the tables are complete before any static initialiser can convert.
constinit const std::array<uint32_t, 65536> g_HalfToFloatTable = MakeHalfToFloatTable();
constinit const std::array<uint16_t, 512> g_FloatExponentToHalfTable = MakeFloatExponentToHalfTable();

static_assert(sizeof(g_HalfToFloatTable) == 65536 * 4, "one float per half bit pattern");
static_assert(sizeof(g_FloatExponentToHalfTable) == 512 * 2, "one half per float sign and exponent");

uint16_t FloatToHalf(uint32_t floatBits) noexcept
{
    const uint32_t sign = (floatBits >> 16) & 0x8000u;
    int32_t exponent = static_cast<int32_t>((floatBits >> 23) & 0xFFu);
    uint32_t mantissa = floatBits & 0x007FFFFFu;

    // Infinity stays infinity and a NaN keeps the top of its payload. A NaN whose payload lives only in the
    // dropped low bits gets the quiet bit, so that it does not turn into infinity.
    if (exponent == 255)
    {
        uint32_t payload = mantissa >> 13;
        if (mantissa != 0 && payload == 0)
            payload = 0x200u;
        return static_cast<uint16_t>(sign | 0x7C00u | payload);
    }

    // Too small even for a half subnormal: the sign is dropped as well.
    if (exponent < 102)
        return 0;

    if (exponent <= 112)
    {
        uint32_t shifted = (mantissa | 0x00800000u) >> (113 - exponent);
        if (shifted & 0x1000u)
            shifted += 0x2000u;
        return static_cast<uint16_t>(sign | (shifted >> 13));
    }

    if (mantissa & 0x1000u)
    {
        mantissa += 0x2000u;
        if (mantissa & 0x00800000u)
        {
            mantissa = 0;
            ++exponent;
        }
    }
    if (exponent - 112 >= 31)
    {
        RaiseOverflow();
        return static_cast<uint16_t>(sign | 0x7C00u);
    }
    return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent - 112) << 10) | (mantissa >> 13));
}
