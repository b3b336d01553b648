#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <set>

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/ColorSpaceConversion.h"
#include "Runtime/core/math/CorrelatedColorTemperature.h"
#include "Runtime/core/math/FloatToHalfTables.h"
#include "Runtime/core/math/HtmlColor.h"
#include "Runtime/core/math/Rand.h"

namespace
{
const ColorRGBA32 kWhite(255, 255, 255, 255);

bool SameState(const Rand& a, const Rand& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// ---------------------------------------------------------------------------------------------------
// HTML colours

TEST(HtmlColor, ParsesHexAndNamesAndRejectsTheRest)
{
    struct Case
    {
        const char* text;
        bool ok;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {"#F80", true, ColorRGBA32(255, 136, 0, 255)},
        {"#f80c", true, ColorRGBA32(255, 136, 0, 204)},
        {"#ff880080", true, ColorRGBA32(255, 136, 0, 128)},
        {"#1A2b3C", true, ColorRGBA32(0x1A, 0x2B, 0x3C, 255)},
        {"#000000", true, ColorRGBA32(0, 0, 0, 255)},
        {"RED", true, ColorRGBA32(255, 0, 0, 255)},
        {"LightBlue", true, ColorRGBA32(173, 216, 230, 255)},
        {"darkblue", true, ColorRGBA32(0, 0, 160, 255)},
        {"aqua", true, ColorRGBA32(0, 255, 255, 255)},
        {"grey", true, ColorRGBA32(128, 128, 128, 255)},
        {"#12345", false, kWhite},     // five digits
        {"#12", false, kWhite},        // two digits
        {"#", false, kWhite},          // no digits
        {"#1234567", false, kWhite},   // seven digits
        {"#123456789", false, kWhite}, // ten characters
        {"#GGGGGG", false, kWhite},
        {"#12 456", false, kWhite},
        {"darkgrey", false, kWhite},
        {"re", false, kWhite},
        {"redd", false, kWhite},
        {"", false, kWhite},
        {"000000", false, kWhite}, // no '#'
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_EQ(ParseHtmlColor(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(HtmlColor, NamesMatchOnlyTheWholeTextEvenWithEmbeddedNul)
{
    ColorRGBA32 out;
    EXPECT_FALSE(ParseHtmlColor(std::string_view("red\0x", 5), out));
    EXPECT_EQ(out, kWhite);
    EXPECT_FALSE(ParseHtmlColor(std::string_view("#ff\0"
                                                 "00",
                                                 6),
                                out));
}

// ---------------------------------------------------------------------------------------------------
// Colour conversions

TEST(ColorSpace, GammaAndLinearEdges)
{
    EXPECT_EQ(GammaToLinearSpace(1.0f), 1.0f);
    EXPECT_EQ(GammaToLinearSpace(2.0f), std::pow(2.0f, 2.2f));
    EXPECT_EQ(GammaToLinearSpace(0.0f), 0.0f);
    EXPECT_EQ(GammaToLinearSpace(0.04f), 0.04f / 12.92f);
    EXPECT_NEAR(GammaToLinearSpace(0.5f), 0.21404f, 1e-5f);
    EXPECT_EQ(LinearToGammaSpace(-0.5f), 0.0f);
    EXPECT_EQ(LinearToGammaSpace(1.0f), 1.0f);
    EXPECT_EQ(LinearToGammaSpace(0.003f), 12.92f * 0.003f);
    EXPECT_EQ(LinearToGammaSpace(4.0f), std::pow(4.0f, 0.45454547f));
    // The two curves invert each other over the displayable range.
    for (float v = 0.0f; v <= 1.0f; v += 0.0625f)
        EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(v)), v, 2e-6f) << v;
}

TEST(ColorTemperature, ClampsAndSwitchesFormulasAt6570)
{
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(500), CorrelatedColorTemperatureToRGB(1000));
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(100000), CorrelatedColorTemperatureToRGB(40000));

    // Warm light: full red, little blue; daylight ~6500 K: nearly white; cold light: full blue.
    const ColorRGBAf warm = CorrelatedColorTemperatureToRGB(2000);
    EXPECT_EQ(warm.r, 1.0f);
    EXPECT_LT(warm.b, warm.g);
    EXPECT_EQ(warm.a, 1.0f);
    const ColorRGBAf cold = CorrelatedColorTemperatureToRGB(20000);
    EXPECT_EQ(cold.b, 1.0f);
    EXPECT_LT(cold.r, cold.g);

    // At exactly 6.57 kK red and green take the upper formulas, blue the lower one.
    const ColorRGBAf edge = CorrelatedColorTemperatureToRGB(6570);
    const float t = 6.57f;
    EXPECT_EQ(edge.r, 1.0f);
    EXPECT_EQ(edge.g, (734.616f * t + 1370.38f + 0.689955f * (t * t)) / (1699.87f * t - 4625.69f));
    EXPECT_LT(edge.b, 1.0f);
    EXPECT_GT(edge.b, 0.99f);
    for (float kelvin = 1000; kelvin <= 40000; kelvin += 250)
    {
        const ColorRGBAf c = CorrelatedColorTemperatureToRGB(kelvin);
        EXPECT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1) << kelvin;
    }
}

TEST(ColorBytes, FloatChannelsClampScaleAndRound)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(0.5f, -1.0f, 2.0f, 1.0f)), ColorRGBA32(128, 0, 255, 255));
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(0.001f, 0.002f, 0.998f, nan)), ColorRGBA32(0, 1, 254, 0));
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), 0x04030201u);
    EXPECT_EQ(ColorRGBA32::FromUInt32(0x04030201u), ColorRGBA32(1, 2, 3, 4));
}

// ---------------------------------------------------------------------------------------------------
// Truncating float to half

TEST(FloatToHalfTruncated, TruncatesInsteadOfRounding)
{
    InitializeFloatToHalfTables();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        uint16_t half;
    };
    const Case cases[] = {
        {65520.0f, 0x7BFF}, // the rounding converter gives infinity here
        {65536.0f, 0x7C00},
        {1e30f, 0x7C00},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {std::nextafter(1.0009765625f, 0.0f), 0x3C00}, // just below the next half: truncated down
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -25), 0x0000},
        {std::ldexp(1.0f, -14), 0x0400},  // smallest normal half
        {std::ldexp(1.0f, -15), 0x0200},  // a subnormal half
        {-std::ldexp(1.0f, -30), 0x8000}, // signed zero
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {inf, 0x7C00},
        {-inf, 0xFC00},
        {std::bit_cast<float>(0x7FC00000u), 0x7E00}, // quiet NaN keeps its top mantissa bits
        {std::bit_cast<float>(0x7F800001u), 0x7C00}, // NaN with only low bits set becomes infinity
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalfTruncated(c.value), c.half) << std::hex << std::bit_cast<uint32_t>(c.value);
}

// ---------------------------------------------------------------------------------------------------
// Random numbers

TEST(Rand, SeedGivesTheDocumentedState)
{
    Rand r(0);
    EXPECT_EQ(r.x, 0u);
    EXPECT_EQ(r.y, 1u);
    EXPECT_EQ(r.z, 1812433254u);
    EXPECT_EQ(r.w, 1900727103u);
    EXPECT_EQ(r.Get(), 1900727103u ^ (1900727103u >> 19));

    for (uint32_t s : {1u, 12345u, 0xFFFFFFFFu})
    {
        r.SetSeed(s);
        EXPECT_EQ(r.x, s);
        EXPECT_EQ(r.y, 1812433253u * s + 1u);
        EXPECT_EQ(r.z, 88293849u * s + 1812433254u);
        EXPECT_EQ(r.w, 1790253981u * s + 1900727103u);
    }
}

TEST(Rand, SequenceIsXorshift128)
{
    Rand r(42);
    uint32_t x = r.x, y = r.y, z = r.z, w = r.w;
    for (int i = 0; i < 100; ++i)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        ASSERT_EQ(r.Get(), w) << i;
    }
}

TEST(Rand, GetFloatCoversBothEnds)
{
    Rand r;
    r.x = r.y = r.z = 0;
    r.w = 0;
    EXPECT_EQ(r.GetFloat(), 0.0f);
    // t = 0 and w ^ (w >> 19) = 0x7FFFFF: the largest 23-bit value maps to exactly 1.
    r.x = r.y = r.z = 0;
    r.w = 0x7FFFF0;
    EXPECT_EQ(r.GetFloat(), 1.0f);

    Rand seeded(7);
    for (int i = 0; i < 1000; ++i)
    {
        const float f = seeded.GetFloat();
        ASSERT_TRUE(f >= 0.0f && f <= 1.0f);
    }
}

TEST(Rand, RangedRandomMapsZeroToMax)
{
    Rand r;
    r.x = r.y = r.z = r.w = 0;
    EXPECT_EQ(RangedRandom(r, 3.0f, 8.0f), 8.0f);
    r.x = r.y = r.z = 0;
    r.w = 0x7FFFF0;
    EXPECT_EQ(RangedRandom(r, 3.0f, 8.0f), 3.0f);
}

TEST(Rand, RangedRandomIntRanges)
{
    Rand r(99);
    const Rand before = r;
    EXPECT_EQ(RangedRandomInt(r, 5, 5), 5);
    EXPECT_TRUE(SameState(r, before)) << "equal bounds draw nothing";

    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ(RangedRandomInt(r, 0, 1), 0);
        const int down = RangedRandomInt(r, 3, 0);
        EXPECT_TRUE(down >= 1 && down <= 3) << down;
        seen.insert(down);
        const int negative = RangedRandomInt(r, -10, -7);
        EXPECT_TRUE(negative >= -10 && negative < -7) << negative;
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));

    // The whole int range neither overflows nor leaves it.
    for (int i = 0; i < 100; ++i)
    {
        const int v = RangedRandomInt(r, INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }
    // The modulo works on the draw: a known draw gives a known value.
    Rand a(5), b(5);
    EXPECT_EQ(RangedRandomInt(a, 10, 20), 10 + static_cast<int>(b.Get() % 10));
    EXPECT_EQ(RangedRandomInt(a, 20, 10), 20 - static_cast<int>(b.Get() % 10));
}

TEST(Rand, UnitCirclePointUsesTwoDrawsAndStaysInside)
{
    Rand r(3), reference(3);
    const Vector2f p = RandomPointInsideUnitCircle(r);
    const float angle = RangedRandom(reference, 0.0f, 2.0f * 3.14159265358979f);
    const float radius = std::sqrt(RangedRandom(reference, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(p.x, std::cos(angle) * radius);
    EXPECT_FLOAT_EQ(p.y, std::sin(angle) * radius);
    EXPECT_TRUE(SameState(r, reference));
    for (int i = 0; i < 500; ++i)
        ASSERT_LE(SqrMagnitude(RandomPointInsideUnitCircle(r)), 1.0f + 1e-6f);
}

TEST(RandomX4, LaneIMatchesRandSeededWithSeedPlus367I)
{
    for (uint32_t seed : {0u, 12345u, 0xFFFFFF00u})
    {
        RandomX4 lanes;
        lanes.SetSeed(seed);
        for (uint32_t i = 0; i < 4; ++i)
        {
            const Rand expected(seed + 367u * i);
            EXPECT_EQ(lanes.x[i], expected.x) << seed << " lane " << i;
            EXPECT_EQ(lanes.y[i], expected.y) << seed << " lane " << i;
            EXPECT_EQ(lanes.z[i], expected.z) << seed << " lane " << i;
            EXPECT_EQ(lanes.w[i], expected.w) << seed << " lane " << i;
        }
    }
}

TEST(Rand, GlobalGeneratorIsOneSeededInstance)
{
    Rand& global = GetGlobalRand();
    EXPECT_EQ(&global, &GetGlobalRand());
    EXPECT_FALSE(global.x == 0 && global.y == 0 && global.z == 0 && global.w == 0);
}
} // namespace
