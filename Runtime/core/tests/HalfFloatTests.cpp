#include "Runtime/core/hash/HalfFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>
#include <random>

namespace
{
uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// The value a half's bits stand for, computed from the binary16 definition rather than from the table.
double HalfValue(uint16_t half)
{
    const int sign = (half & 0x8000) ? -1 : 1;
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    if (exponent == 0)
        return sign * std::ldexp(mantissa, -24);
    return sign * std::ldexp(1024 + mantissa, exponent - 25);
}
} // namespace

TEST(HalfFloat, HalfToFloatGivesTheBinary16Value)
{
    struct Case
    {
        uint16_t half;
        float value;
    };
    const Case cases[] = {
        {0x3C00, 1.0f},
        {0xC000, -2.0f},
        {0x0001, std::ldexp(1.0f, -24)},        // smallest subnormal
        {0x03FF, 1023 * std::ldexp(1.0f, -24)}, // largest subnormal
        {0x0400, std::ldexp(1.0f, -14)},        // smallest normal
        {0x7BFF, 65504.0f},                     // largest finite
        {0x7C00, std::numeric_limits<float>::infinity()},
        {0xFC00, -std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bits(HalfToFloat(c.half)), Bits(c.value)) << std::hex << c.half;

    EXPECT_EQ(Bits(HalfToFloat(0x0000)), 0u);
    EXPECT_EQ(Bits(HalfToFloat(0x8000)), 0x80000000u) << "negative zero keeps its sign";
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
    EXPECT_EQ(Bits(HalfToFloat(0x7C01)), 0x7F802000u) << "a NaN keeps its payload";
}

TEST(HalfFloat, HalfToFloatTableHoldsEveryFiniteHalfExactly)
{
    for (uint32_t h = 0; h < 65536; ++h)
    {
        const uint16_t half = static_cast<uint16_t>(h);
        if (((half >> 10) & 0x1F) == 31)
            continue;
        ASSERT_EQ(static_cast<double>(HalfToFloat(half)), HalfValue(half)) << std::hex << h;
    }
}

TEST(HalfFloat, FloatToHalfRoundsHalfUpAndHandlesRangeEnds)
{
    struct Case
    {
        float value;
        uint16_t half;
        const char* what;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.0f, 0x3C00, "one"},
        {-2.0f, 0xC000, "negative two"},
        {1.0f + std::ldexp(1.0f, -11), 0x3C01, "a tie rounds up, not to even"},
        {1.0f + std::ldexp(1.0f, -11) - std::ldexp(1.0f, -23), 0x3C00, "just below a tie rounds down"},
        {2.0f - std::ldexp(1.0f, -12), 0x4000, "rounding carries into the exponent"},
        {65504.0f, 0x7BFF, "largest finite half"},
        {65519.0f, 0x7BFF, "below the overflow threshold"},
        {65520.0f, 0x7C00, "rounds up to infinity"},
        {-65520.0f, 0xFC00, "rounds down to negative infinity"},
        {1.0e6f, 0x7C00, "far too large"},
        {std::ldexp(1.0f, -14), 0x0400, "smallest normal"},
        {std::ldexp(1.0f, -14) - std::ldexp(1.0f, -25), 0x0400,
         "largest subnormal range rounds up to normal"},
        {std::ldexp(1.0f, -24), 0x0001, "smallest subnormal"},
        {-std::ldexp(1.0f, -24), 0x8001, "negative subnormal keeps its sign"},
        {1.5f * std::ldexp(1.0f, -24), 0x0002, "subnormal tie rounds up"},
        {std::ldexp(1.0f, -25), 0x0001, "half the smallest subnormal rounds up"},
        {std::ldexp(1.0f, -26), 0x0000, "below half the smallest subnormal"},
        {-1.0e-10f, 0x0000, "tiny negative gives positive zero"},
        {0.0f, 0x0000, "zero"},
        {-0.0f, 0x0000, "negative zero gives positive zero"},
        {inf, 0x7C00, "infinity"},
        {-inf, 0xFC00, "negative infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(Bits(c.value)), c.half) << c.what;
}

TEST(HalfFloat, FloatToHalfKeepsNaNsNaN)
{
    EXPECT_EQ(FloatToHalf(0x7FC00000u), 0x7E00);
    EXPECT_EQ(FloatToHalf(0xFFC00000u), 0xFE00);
    EXPECT_EQ(FloatToHalf(0x7F802000u), 0x7C01) << "the top of the payload is kept";
    // The payload sits only in bits that a half cannot hold: dropping it would make infinity.
    EXPECT_EQ(FloatToHalf(0x7F800001u), 0x7E00);
    EXPECT_EQ(FloatToHalf(0xFF800FFFu), 0xFE00);
}

TEST(HalfFloat, FloatToHalfRaisesOverflowFlagOnlyWhenOutOfRange)
{
    std::feclearexcept(FE_OVERFLOW);
    EXPECT_EQ(FloatToHalf(Bits(65504.0f)), 0x7BFF);
    EXPECT_EQ(FloatToHalf(Bits(std::numeric_limits<float>::infinity())), 0x7C00);
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));

    EXPECT_EQ(FloatToHalf(Bits(65520.0f)), 0x7C00);
    EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
    std::feclearexcept(FE_OVERFLOW);
}

TEST(HalfFloat, EveryHalfSurvivesTheRoundTrip)
{
    for (uint32_t h = 0; h < 65536; ++h)
    {
        // Negative zero is the one half that comes back as positive zero.
        const uint16_t expected = h == 0x8000 ? 0 : static_cast<uint16_t>(h);
        const uint32_t floatBits = Bits(HalfToFloat(static_cast<uint16_t>(h)));
        ASSERT_EQ(FloatToHalf(floatBits), expected) << std::hex << h;
        ASSERT_EQ(FloatToHalfFast(HalfToFloat(static_cast<uint16_t>(h))), expected) << std::hex << h;
    }
}

// Every mantissa near the rounding bit and near a carry into the exponent, for every sign and exponent
// the table serves, plus a sample of the rest of the range (which the fast path hands to FloatToHalf).
TEST(HalfFloat, FastPathAgreesWithFullConversion)
{
    const uint32_t highParts[] = {0x000, 0x001, 0x1FF, 0x200, 0x3FE, 0x3FF};
    for (uint32_t signAndExponent = 0; signAndExponent < 512; ++signAndExponent)
    {
        const uint32_t exponent = signAndExponent & 0xFF;
        const bool tableRange = exponent >= 113 && exponent <= 141;
        const uint32_t lowStep = tableRange ? 1 : 127;
        for (uint32_t high : highParts)
        {
            for (uint32_t low = 0; low < 0x2000; low += lowStep)
            {
                const uint32_t bits = (signAndExponent << 23) | (high << 13) | low;
                ASSERT_EQ(FloatToHalfFast(std::bit_cast<float>(bits)), FloatToHalf(bits)) << std::hex << bits;
            }
        }
    }

    std::mt19937 random(12345);
    for (int i = 0; i < 1000000; ++i)
    {
        const uint32_t bits = random();
        ASSERT_EQ(FloatToHalfFast(std::bit_cast<float>(bits)), FloatToHalf(bits)) << std::hex << bits;
    }
}
