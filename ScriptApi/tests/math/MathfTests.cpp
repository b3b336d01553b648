#include <cmath>
#include <limits>

#include "Platform/morlat/Array.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/tests/math/MathTestSupport.h"

using VemroEngine::Mathf;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Mathf, RoundsHalvesToTheEvenNeighbourAndSaturatesIntegerResults)
{
    struct Case
    {
        float in;
        float round;
        int32_t roundToInt;
    };
    const Case cases[] = {
        {2.5f, 2.0f, 2},    {3.5f, 4.0f, 4},    {-2.5f, -2.0f, -2},        {-3.5f, -4.0f, -4},
        {2.4999f, 2.0f, 2}, {0.5f, 0.0f, 0},    {1.5f, 2.0f, 2},           {-0.5f, -0.0f, 0},
        {2.6f, 3.0f, 3},    {-2.6f, -3.0f, -3}, {1e10f, 1e10f, INT32_MAX}, {-1e10f, -1e10f, INT32_MIN},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Mathf::Round(c.in), c.round) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.roundToInt) << c.in;
    }
    EXPECT_EQ(Mathf::RoundToInt(kNaN), 0);
    EXPECT_EQ(Mathf::CeilToInt(kInf), INT32_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-kInf), INT32_MIN);
    EXPECT_EQ(Mathf::CeilToInt(kNaN), 0);
    EXPECT_EQ(Mathf::CeilToInt(-1.5f), -1);
    EXPECT_EQ(Mathf::FloorToInt(-1.5f), -2);
}

TEST(Mathf, SignCountsZerosAsPositiveAndNaNAsNegative)
{
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(kNaN), -1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    EXPECT_EQ(Mathf::Sign(kInf), 1.0f);
}

TEST(Mathf, ApproximatelyHasARelativeToleranceAndAFloorAboveTheSmallestNormal)
{
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-37f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 9e-38f)); // below 8 x 1.17549435e-38
    EXPECT_FALSE(Mathf::Approximately(kNaN, kNaN));
    EXPECT_FALSE(Mathf::Approximately(1.0f, kNaN));
    EXPECT_EQ(MathTests::Bits(Mathf::Epsilon), 0x00800000u);
}

TEST(Mathf, ClampsLeaveNaNUnchangedAndInterpolationsClampTheirParameter)
{
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(kNaN)));
    EXPECT_TRUE(std::isnan(Mathf::Clamp(kNaN, 0.0f, 1.0f)));
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Clamp(7, 1, 5), 5);
    EXPECT_EQ(Mathf::Clamp(-7, 1, 5), 1);
    EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 123.0f), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(0.0f, 10.0f, 20.0f), 1.0f);
    EXPECT_EQ(Mathf::InverseLerp(0.0f, 10.0f, 2.5f), 0.25f);
}

TEST(Mathf, MoveTowardsStopsAtTheTarget)
{
    struct Case
    {
        float current, target, maxDelta, expected;
    };
    const Case cases[] = {{0, 10, 20, 10}, {0, 10, 3, 3}, {0, -10, 3, -3}, {5, 5, 0, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.target << " by " << c.maxDelta;
}

TEST(Mathf, ArrayMinAndMaxKeepTheFirstAndSkipNaN)
{
    auto array = [](std::initializer_list<float> values)
    {
        auto a = morlat::Array<float>::New(static_cast<int64_t>(values.size()));
        int64_t i = 0;
        for (float v : values)
            (*a)[i++] = v;
        return a;
    };
    EXPECT_EQ(Mathf::Min(array({})), 0.0f);
    EXPECT_EQ(Mathf::Max(array({})), 0.0f);
    EXPECT_EQ(Mathf::Min(array({3.0f, kNaN, 1.0f})), 1.0f);
    EXPECT_EQ(Mathf::Max(array({-4.0f})), -4.0f);
    EXPECT_EQ(Mathf::Max(array({1.0f, 7.0f, 7.0f, 2.0f})), 7.0f);
    EXPECT_EQ(MathTests::RaisedClass([] { Mathf::Min(morlat::Ref<morlat::Array<float>>()); }),
              "NullReferenceException");
}

TEST(Mathf, IntegerAbsWrapsTheMostNegativeValue)
{
    EXPECT_EQ(Mathf::Abs(INT32_MIN), INT32_MIN);
    EXPECT_EQ(Mathf::Abs(-5), 5);
    EXPECT_EQ(MathTests::Bits(Mathf::Abs(-0.0f)), 0u);
    EXPECT_EQ(Mathf::Abs(-2.5f), 2.5f);
}

TEST(Mathf, TranscendentalsAreTheDoubleResultRoundedOnce)
{
    for (float f : {0.1f, 0.5f, 1.0f, 1.3f, 2.0f, 10.0f, 123.456f})
    {
        EXPECT_EQ(Mathf::Sin(f), static_cast<float>(std::sin(static_cast<double>(f)))) << f;
        EXPECT_EQ(Mathf::Pow(f, 1.7f),
                  static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(1.7f))))
            << f;
        EXPECT_EQ(Mathf::Log(f), static_cast<float>(std::log(static_cast<double>(f)))) << f;
        EXPECT_EQ(Mathf::Atan2(f, 3.0f), static_cast<float>(std::atan2(static_cast<double>(f), 3.0))) << f;
    }
    EXPECT_EQ(Mathf::Log(8.0f, 2.0f), 3.0f);
    // log(1) / log(0.5) is -0: returned as +0.
    EXPECT_EQ(MathTests::Bits(Mathf::Log(1.0f, 0.5f)), 0u);
    EXPECT_EQ(Mathf::Repeat(7.5f, 3.0f), 1.5f);
    EXPECT_EQ(Mathf::Repeat(-1.0f, 3.0f), 2.0f);
}

TEST(Mathf, SmoothDampTreatsAZeroSmoothTimeAsTheMinimumAndNeverOvershoots)
{
    float velocityA = 0.0f;
    float velocityB = 0.0f;
    const float zero = Mathf::SmoothDamp(0.0f, 10.0f, velocityA, 0.0f, kInf, 0.016f);
    const float minimum = Mathf::SmoothDamp(0.0f, 10.0f, velocityB, 0.0001f, kInf, 0.016f);
    EXPECT_EQ(MathTests::Bits(zero), MathTests::Bits(minimum));
    EXPECT_EQ(MathTests::Bits(velocityA), MathTests::Bits(velocityB));
    EXPECT_LT(zero, 10.0f);

    // Moving fast toward a near target would pass it: the target, with no velocity left.
    float fast = 100.0f;
    EXPECT_EQ(Mathf::SmoothDamp(9.0f, 10.0f, fast, 1.0f, kInf, 0.1f), 10.0f);
    EXPECT_EQ(fast, 0.0f);

    float velocity = 0.0f;
    const float step = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 1.0f, kInf, 0.1f);
    EXPECT_GT(step, 0.0f);
    EXPECT_LT(step, 10.0f);
    EXPECT_GT(velocity, 0.0f);
    // The speed limit bounds how far the spring is pulled.
    float limited = 0.0f;
    const float slow = Mathf::SmoothDamp(0.0f, 100.0f, limited, 1.0f, 1.0f, 0.1f);
    EXPECT_LT(slow, step);
}

float gGammaSeen = 0.0f;
float MathfStandInGamma(float value)
{
    gGammaSeen = value;
    return value * 2.0f;
}

TEST(Mathf, GammaToLinearSpaceIsTheEnginesCall)
{
    MathTests::StandIn("VemroEngine.Mathf::GammaToLinearSpace", &MathfStandInGamma);
    EXPECT_EQ(Mathf::GammaToLinearSpace(0.25f), 0.5f);
    EXPECT_EQ(gGammaSeen, 0.25f);
}

} // namespace
