#include <gtest/gtest.h>

#include <limits>

#include "Runtime/core/math/Gradient.h"

namespace
{
GradientColorKey ColorKey(float r, float g, float b, float time)
{
    return GradientColorKey{ColorRGBAf(r, g, b, 1.0f), time};
}

TEST(Gradient, DefaultIsOpaqueWhiteOverTheWholeRange)
{
    Gradient g;
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetNumAlphaKeys(), 2);
    EXPECT_EQ(g.m_Mode, Gradient::kModeBlend);
    EXPECT_EQ(g.m_Keys[0], ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(g.m_Keys[1], ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(g.m_Keys[2], ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);
}

TEST(Gradient, ColorKeysAreCutToEightClampedAndSorted)
{
    GradientColorKey ten[10];
    for (int i = 0; i < 10; ++i)
        ten[i] = ColorKey(float(i) / 10.0f, 0, 0, float(i) / 10.0f);
    Gradient g;
    g.SetColorKeys(ten, 10);
    ASSERT_EQ(g.GetNumColorKeys(), 8);
    EXPECT_FLOAT_EQ(g.m_Keys[7].r, 0.7f) << "the first eight are kept";

    const GradientColorKey outOfRange[] = {ColorKey(1, 0, 0, 1.5f), ColorKey(0, 1, 0, 0.5f),
                                           ColorKey(0, 0, 1, -1)};
    g.SetColorKeys(outOfRange, 3);
    ASSERT_EQ(g.GetNumColorKeys(), 3);
    const uint16_t times[] = {0, 32768, 65535};
    const ColorRGBAf colors[] = {ColorRGBAf(0, 0, 1), ColorRGBAf(0, 1, 0), ColorRGBAf(1, 0, 0)};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(g.m_ColorTimes[i], times[i]) << i;
        EXPECT_EQ(g.m_Keys[i].r, colors[i].r) << i;
        EXPECT_EQ(g.m_Keys[i].g, colors[i].g) << i;
        EXPECT_EQ(g.m_Keys[i].b, colors[i].b) << i;
    }
}

TEST(Gradient, EqualTimesKeepTheirOrder)
{
    const GradientColorKey keys[] = {ColorKey(1, 0, 0, 0.5f), ColorKey(0, 1, 0, 0.5f),
                                     ColorKey(0, 0, 1, 0.2f), ColorKey(1, 1, 1, 0.5f)};
    Gradient g;
    g.SetColorKeys(keys, 4);
    EXPECT_EQ(g.m_Keys[0].b, 1.0f);
    EXPECT_EQ(g.m_Keys[1].r, 1.0f);
    EXPECT_EQ(g.m_Keys[1].g, 0.0f);
    EXPECT_EQ(g.m_Keys[2].g, 1.0f);
    EXPECT_EQ(g.m_Keys[2].r, 0.0f);
    EXPECT_EQ(g.m_Keys[3].r, 1.0f);
    EXPECT_EQ(g.m_Keys[3].g, 1.0f);
}

TEST(Gradient, FewerThanTwoKeysAreRepairedToBothEnds)
{
    Gradient g;
    const GradientColorKey one = ColorKey(0.25f, 0.5f, 0.75f, 0.4f);
    g.SetColorKeys(&one, 1);
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_Keys[1].r, 0.25f);
    EXPECT_EQ(g.m_Keys[1].b, 0.75f);

    const GradientAlphaKey alpha = {0.5f, 0.9f};
    g.SetAlphaKeys(&alpha, 1);
    EXPECT_EQ(g.GetNumAlphaKeys(), 2);
    EXPECT_EQ(g.m_Keys[0].a, 0.5f);
    EXPECT_EQ(g.m_Keys[1].a, 0.5f);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);

    // A NaN time has no place on the time line and goes to the start.
    const GradientAlphaKey nanKeys[] = {{1.0f, std::numeric_limits<float>::quiet_NaN()}, {0.0f, 1.0f}};
    g.SetAlphaKeys(nanKeys, 2);
    EXPECT_EQ(g.m_AlphaTimes[0], 0);
}

TEST(Gradient, EachKindLeavesTheOtherAlone)
{
    Gradient g;
    const GradientAlphaKey alphas[] = {{0.2f, 0.0f}, {0.6f, 1.0f}};
    g.SetAlphaKeys(alphas, 2);
    const GradientColorKey colors[] = {ColorKey(0.1f, 0.2f, 0.3f, 1.0f), ColorKey(0.4f, 0.5f, 0.6f, 0.0f)};
    g.SetColorKeys(colors, 2);
    EXPECT_EQ(g.m_Keys[0].a, 0.2f);
    EXPECT_EQ(g.m_Keys[1].a, 0.6f);
    EXPECT_EQ(g.m_Keys[0].r, 0.4f) << "the colours were sorted, their alpha stayed in place";

    g.SetAlphaKeys(alphas, 2);
    EXPECT_EQ(g.m_Keys[0].r, 0.4f);
    EXPECT_EQ(g.m_Keys[1].b, 0.3f);
}

// Black to white in colour at 0 and 1, alpha 1 then 0 at 0.5 and 1.
Gradient BlackToWhite()
{
    Gradient g;
    const GradientColorKey colors[] = {ColorKey(0, 0, 0, 0), ColorKey(1, 1, 1, 1)};
    g.SetColorKeys(colors, 2);
    const GradientAlphaKey alphas[] = {{1.0f, 0.5f}, {0.0f, 1.0f}};
    g.SetAlphaKeys(alphas, 2);
    return g;
}

TEST(Gradient, BlendAndFixedEvaluationBetweenKeys)
{
    const Gradient g = BlackToWhite();
    const GradientColors4 blend = g.Evaluate4(Vector4f(0.0f, 0.25f, 0.75f, 1.0f));
    EXPECT_NEAR(blend.r[0], 0.0f, 1e-6f);
    EXPECT_NEAR(blend.r[1], 0.25f, 1e-5f);
    EXPECT_NEAR(blend.g[2], 0.75f, 1e-5f);
    EXPECT_NEAR(blend.b[3], 1.0f, 1e-6f);
    EXPECT_EQ(blend.a[0], 1.0f) << "before the first alpha key the value is clamped";
    EXPECT_EQ(blend.a[1], 1.0f);
    EXPECT_NEAR(blend.a[2], 0.5f, 1e-5f);
    EXPECT_EQ(blend.a[3], 0.0f);

    const GradientColors4 fixed = g.Evaluate4Fixed(Vector4f(0.0f, 0.25f, 0.75f, 1.0f));
    EXPECT_EQ(fixed.r[0], 0.0f) << "a key's own value holds at its time";
    EXPECT_EQ(fixed.r[1], 1.0f) << "between keys the next key's value";
    EXPECT_EQ(fixed.r[3], 1.0f);
    EXPECT_EQ(fixed.a[1], 1.0f);
    EXPECT_EQ(fixed.a[2], 0.0f);

    // Out-of-range and NaN times stay within the keys.
    const GradientColors4 outside =
        g.Evaluate4(Vector4f(-3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f));
    EXPECT_EQ(outside.r[0], 0.0f);
    EXPECT_EQ(outside.r[1], 1.0f);
    EXPECT_NEAR(outside.r[3], 0.5f, 1e-5f);
}

TEST(Gradient, KindWithFewerThanTwoKeysGivesOne)
{
    Gradient g = BlackToWhite();
    g.m_NumAlphaKeys = 1; // as data read from a file may hold it
    g.m_NumColorKeys = 0;
    const GradientColors4 c = g.Evaluate4(Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    const GradientColors4 f = g.Evaluate4Fixed(Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(c.r[i], 1.0f);
        EXPECT_EQ(c.b[i], 1.0f);
        EXPECT_EQ(c.a[i], 1.0f);
        EXPECT_EQ(f.g[i], 1.0f);
        EXPECT_EQ(f.a[i], 1.0f);
    }
}

TEST(Gradient, PackedEvaluationRoundsEachChannel)
{
    const Gradient g = BlackToWhite();
    const float times[4] = {0.0f, 0.5f, 0.75f, 1.0f};
    ColorRGBA32 out[4];
    g.EvaluateColor32x4(times, out);
    EXPECT_EQ(out[0], ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(out[1], ColorRGBA32(128, 128, 128, 255));
    EXPECT_EQ(out[2], ColorRGBA32(191, 191, 191, 128));
    EXPECT_EQ(out[3], ColorRGBA32(255, 255, 255, 0));
}

TEST(OptimizedGradient, DefaultBakesToThreeWhiteSamples)
{
    OptimizedGradient baked;
    baked.Bake(Gradient());
    ASSERT_EQ(baked.count, 3);
    EXPECT_EQ(baked.times[0], 0.0f);
    EXPECT_EQ(baked.times[1], 1.0f);
    EXPECT_EQ(baked.times[2], 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(baked.colors[i], ColorRGBA32(255, 255, 255, 255)) << i;
    EXPECT_EQ(baked.inverseDeltas[1], 1.0f);
}

TEST(OptimizedGradient, SixteenDistinctTimesEndAtOne)
{
    Gradient g;
    GradientColorKey colors[8];
    GradientAlphaKey alphas[8];
    for (int i = 0; i < 8; ++i)
    {
        colors[i] = ColorKey(float(i) / 8.0f, 0, 0, float(2 * i) / 20.0f);
        alphas[i] = GradientAlphaKey{1.0f, float(2 * i + 1) / 20.0f};
    }
    g.SetColorKeys(colors, 8);
    g.SetAlphaKeys(alphas, 8);
    OptimizedGradient baked;
    baked.Bake(g);
    ASSERT_EQ(baked.count, 16);
    EXPECT_EQ(baked.times[15], 1.0f) << "the largest time 0.75 gave way to 1";
    for (int k = 1; k < 16; ++k)
    {
        EXPECT_LT(baked.times[k - 1], baked.times[k]) << k;
        EXPECT_FLOAT_EQ(baked.inverseDeltas[k], 1.0f / (baked.times[k] - baked.times[k - 1])) << k;
    }
    ColorRGBA32 expected[4];
    const float lookup[4] = {baked.times[4], baked.times[5], baked.times[6], baked.times[7]};
    g.EvaluateColor32x4(lookup, expected);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(baked.colors[4 + i], expected[i]);
}

TEST(OptimizedGradient, FixedModeSamplesJustBeforeEachKey)
{
    Gradient g = BlackToWhite();
    g.m_Mode = Gradient::kModeFixed;
    OptimizedGradient baked;
    baked.Bake(g);
    // Colour times 0 and 1 and alpha times 0.5 and 1; the second 1 is a duplicate.
    ASSERT_EQ(baked.count, 4);
    EXPECT_EQ(baked.times[0], -1.5259022e-05f);
    EXPECT_EQ(baked.times[3], 1.0f);
    EXPECT_EQ(baked.colors[1].a, 255) << "just before the alpha key at 0.5 the first alpha still holds";
    EXPECT_EQ(baked.colors[2].a, 0);
}
} // namespace
