#include <gtest/gtest.h>

#include "Runtime/core/math/SphericalHarmonicsL2.h"

namespace
{
SphericalHarmonicsL2 Numbered(float offset)
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.sh[i] = offset + static_cast<float>(i);
    return sh;
}

TEST(SphericalHarmonics, AmbientLightPacksIntoTheConstantTerms)
{
    SphericalHarmonicsL2 sh = Numbered(5);
    sh.Clear();
    sh.AddAmbientLight(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f));
    Vector4f constants[7];
    sh.GetShaderConstants(constants);
    const Vector4f expected[7] = {
        Vector4f(0, 0, 0, 0.5f), Vector4f(0, 0, 0, 0.25f), Vector4f(0, 0, 0, 1), Vector4f(0, 0, 0, 0),
        Vector4f(0, 0, 0, 0),    Vector4f(0, 0, 0, 0),     Vector4f(0, 0, 0, 1),
    };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(constants[i], expected[i]) << i;
}

TEST(SphericalHarmonics, DirectionalLightAlongZ)
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    sh.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    for (int c = 0; c < 3; ++c)
    {
        const float expected[9] = {0.2352941f, 0, 0.4705882f, 0, 0, 0, 0.1470588f, 0, 0};
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(sh.GetCoefficient(c, k), expected[k], 1e-6f)
                << "channel " << c << " coefficient " << k;
    }
}

TEST(SphericalHarmonics, DirectionalLightSignsFollowTheBasisOrder)
{
    // A light along +x with a red-only colour: only the red channel moves, linear term 3 (x) is
    // negative-times-negative positive, and the x^2 - y^2 term is positive.
    SphericalHarmonicsL2 sh;
    sh.Clear();
    sh.AddDirectionalLight(Vector3f(1, 0, 0), ColorRGBAf(2, 0, 0, 1));
    EXPECT_GT(sh.GetCoefficient(0, 3), 0.0f);
    EXPECT_GT(sh.GetCoefficient(0, 8), 0.0f);
    EXPECT_EQ(sh.GetCoefficient(0, 1), 0.0f);
    EXPECT_EQ(sh.GetCoefficient(0, 2), 0.0f);
    EXPECT_LT(sh.GetCoefficient(0, 6), 0.0f); // z^2 - 1/3 is negative off the z axis
    for (int k = 0; k < 9; ++k)
    {
        EXPECT_EQ(sh.GetCoefficient(1, k), 0.0f);
        EXPECT_EQ(sh.GetCoefficient(2, k), 0.0f);
    }
    // Twice the colour gives twice the coefficients (the colour scales each term linearly).
    SphericalHarmonicsL2 half;
    half.Clear();
    half.AddDirectionalLight(Vector3f(1, 0, 0), ColorRGBAf(1, 0, 0, 1));
    for (int k = 0; k < 9; ++k)
        EXPECT_FLOAT_EQ(sh.GetCoefficient(0, k), 2.0f * half.GetCoefficient(0, k)) << k;
}

TEST(SphericalHarmonics, ShaderConstantsLayout)
{
    const SphericalHarmonicsL2 sh = Numbered(0); // coefficient k of channel c is 9c + k
    Vector4f v[7];
    sh.GetShaderConstants(v);
    for (int c = 0; c < 3; ++c)
    {
        const float base = 9.0f * c;
        EXPECT_EQ(v[c], Vector4f(base + 3, base + 1, base + 2, base - (base + 6))) << c;
        EXPECT_EQ(v[3 + c], Vector4f(base + 4, base + 5, 3 * (base + 6), base + 7)) << c;
    }
    EXPECT_EQ(v[6], Vector4f(8, 17, 26, 1));
}

TEST(SphericalHarmonics, WeightedSums)
{
    const SphericalHarmonicsL2 original = Numbered(1);
    const SphericalHarmonicsL2 other = Numbered(100);

    SphericalHarmonicsL2 weightedZero = original;
    weightedZero.AddWeighted(other, 0.0f);
    EXPECT_EQ(weightedZero, original);

    SphericalHarmonicsL2 weightedOne = original;
    weightedOne.AddWeighted(other, 1.0f);
    SphericalHarmonicsL2 added = original;
    added.Add(other);
    EXPECT_EQ(weightedOne, added);
    EXPECT_EQ(added.sh[26], 1.0f + 26 + 100.0f + 26);

    SphericalHarmonicsL2 quarter = original;
    quarter.AddWeighted(other, 0.25f);
    EXPECT_EQ(quarter.sh[4], 5.0f + 104.0f * 0.25f);
}
} // namespace
