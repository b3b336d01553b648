#pragma once
// Truncating float-to-half conversion through two tables indexed by the float's exponent byte: no
// rounding, so values between the largest half and infinity stay finite. The rounding converter lives
// with the hash functions; this one is for bulk vertex and texture conversion where speed matters.
#include <bit>
#include <cstdint>

extern uint16_t FloatToHalfBaseTable[256];
extern uint8_t FloatToHalfShiftTable[256];

// Fills both tables. Runs once at start-up, before any module converts to half; the tables are only
// read afterwards, from any thread.
void InitializeFloatToHalfTables() noexcept;

inline uint16_t FloatToHalfTruncated(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    return static_cast<uint16_t>(FloatToHalfBaseTable[exponent] | ((bits >> 16) & 0x8000) |
                                 ((bits & 0x7FFFFF) >> FloatToHalfShiftTable[exponent]));
}
