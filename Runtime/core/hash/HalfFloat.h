#pragma once
// Conversions between 32-bit floats and 16-bit half floats (IEEE 754 binary16), used to pack vertex data.
// All functions are pure and may be called from any thread, also from static initialisers: the tables are
// constant data, complete before any code runs.
#include <array>
#include <bit>
#include <cstdint>

// Float bits for every half, indexed by the half's bits.
extern const std::array<uint32_t, 65536> g_HalfToFloatTable;
// Half bits for the float's top nine bits (sign and exponent byte). Non-zero only where the half is a
// normal number that rounding cannot push out of range; zero sends the value to FloatToHalf.
extern const std::array<uint16_t, 512> g_FloatExponentToHalfTable;

// The full conversion from float bits: rounds half up, flushes values below 2^-25 to +0, and raises the
// floating-point overflow flag when the value is too large for a half.
uint16_t FloatToHalf(uint32_t floatBits) noexcept;

inline float HalfToFloat(uint16_t half) noexcept
{
    return std::bit_cast<float>(g_HalfToFloatTable[half]);
}

// One lookup and an add for the common range; the full conversion handles the rest.
inline uint16_t FloatToHalfFast(float value) noexcept
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    if ((bits & 0x7FFFFFFFu) == 0)
        return 0;
    const uint16_t entry = g_FloatExponentToHalfTable[bits >> 23];
    if (entry == 0)
        return FloatToHalf(bits);
    // A carry out of the mantissa rounds up into the next exponent.
    return static_cast<uint16_t>(entry + (((bits & 0x007FFFFFu) + 0x1000u) >> 13));
}
