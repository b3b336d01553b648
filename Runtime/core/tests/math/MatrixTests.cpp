#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MathTestHelpers.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The product rule written out independently: three fused steps per element, in this order.
Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) = std::fma(a.Get(r, 3), b.Get(3, c),
                                     std::fma(a.Get(r, 2), b.Get(2, c),
                                              std::fma(a.Get(r, 1), b.Get(1, c), a.Get(r, 0) * b.Get(0, c))));
    }
    return out;
}

Quaternionf UnitQuaternion(float x, float y, float z, float w)
{
    return Normalize(Quaternionf(x, y, z, w));
}

// ---------------------------------------------------------------------------------------------------
// Products

using MatrixProduct = FmaPathTest;

TEST_P(MatrixProduct, BothEntryPointsGiveTheFusedReferenceBits)
{
    for (unsigned seed = 0; seed < 32; ++seed)
    {
        const Matrix4x4f a = MakeTestMatrix(seed);
        const Matrix4x4f b = MakeTestMatrix(seed + 1000);
        const Matrix4x4f expected = ReferenceProduct(a, b);

        Matrix4x4f viaFunction;
        MultiplyMatrices4x4(a, b, viaFunction);
        Matrix4x4f viaOperator = a;
        viaOperator *= b;

        EXPECT_TRUE(BitEqual(viaFunction, expected)) << "seed " << seed;
        EXPECT_TRUE(BitEqual(viaOperator, expected)) << "seed " << seed;
    }
}

TEST_P(MatrixProduct, OutputMayAliasEitherInput)
{
    const Matrix4x4f a = MakeTestMatrix(7);
    const Matrix4x4f b = MakeTestMatrix(8);
    const Matrix4x4f expected = ReferenceProduct(a, b);

    Matrix4x4f outIsA = a;
    MultiplyMatrices4x4(outIsA, b, outIsA);
    EXPECT_TRUE(BitEqual(outIsA, expected));

    Matrix4x4f outIsB = b;
    MultiplyMatrices4x4(a, outIsB, outIsB);
    EXPECT_TRUE(BitEqual(outIsB, expected));

    Matrix4x4f square = a;
    square *= square;
    EXPECT_TRUE(BitEqual(square, ReferenceProduct(a, a)));
}

INSTANTIATE_TEST_SUITE_P(Paths, MatrixProduct, ::testing::Bool(), FmaPathName);

TEST(MatrixProduct, RightOperandIsAppliedFirst)
{
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(10, 0, 0));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    // Scale, then move: (1, 1, 1) -> (2, 2, 2) -> (12, 2, 2).
    EXPECT_EQ((translate * scale).MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(12, 2, 2));
    EXPECT_EQ((scale * translate).MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(22, 2, 2));
}

TEST(MatrixProduct, AffineProductIgnoresRowThreeOfItsInputs)
{
    Matrix4x4f a, b;
    a.SetTRS(Vector3f(1, 2, 3), UnitQuaternion(0.1f, 0.2f, 0.3f, 0.9f), Vector3f(1, 2, 3));
    b.SetTRS(Vector3f(-4, 5, 0.5f), UnitQuaternion(-0.4f, 0.1f, 0.2f, 0.7f), Vector3f(0.5f, 0.5f, 2));
    const Matrix4x4f expected = a * b;

    for (int c = 0; c < 4; ++c)
    {
        a.Get(3, c) = kNaN;
        b.Get(3, c) = kNaN;
    }
    Matrix4x4f out;
    MultiplyMatrices3x4(a, b, out);
    EXPECT_TRUE(MatrixNear(out, expected, 1e-5f));
    EXPECT_EQ(out.Get(3, 0), 0.0f);
    EXPECT_EQ(out.Get(3, 1), 0.0f);
    EXPECT_EQ(out.Get(3, 2), 0.0f);
    EXPECT_EQ(out.Get(3, 3), 1.0f);
}

// ---------------------------------------------------------------------------------------------------
// General inverse

TEST(MatrixInvertGeneral, PermutationMatricesInvertToTheirExactTranspose)
{
    const Matrix4x4f permutations[] = {
        RowMajor({0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}), // anti-diagonal
        RowMajor({0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0}), // cycle
        RowMajor({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0}),
        Matrix4x4f::identity,
    };
    for (const Matrix4x4f& p : permutations)
    {
        Matrix4x4f inverse;
        ASSERT_TRUE(Matrix4x4f::InvertGeneral(p, inverse));
        Matrix4x4f transpose = p;
        transpose.Transpose();
        EXPECT_TRUE(BitEqual(inverse, transpose)) << ::testing::PrintToString(inverse);
    }
}

TEST(MatrixInvertGeneral, SingularMatricesFailAndWriteZeros)
{
    const Matrix4x4f singular[] = {
        RowMajor({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        RowMajor({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0}), // two dependent rows
        RowMajor({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}), // last pivot zero
        RowMajor({0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), // zero first column
    };
    for (const Matrix4x4f& m : singular)
    {
        Matrix4x4f out = MakeTestMatrix(3); // stale content must not survive
        EXPECT_FALSE(Matrix4x4f::InvertGeneral(m, out));
        EXPECT_TRUE(BitEqual(out, Matrix4x4f().SetZero()));
    }
}

TEST(MatrixInvertGeneral, InPlaceMatchesSeparateOutputAndInvertsTheProduct)
{
    for (unsigned seed = 0; seed < 16; ++seed)
    {
        const Matrix4x4f m = MakeTestMatrix(seed);
        Matrix4x4f separate;
        ASSERT_TRUE(Matrix4x4f::InvertGeneral(m, separate));
        Matrix4x4f inPlace = m;
        ASSERT_TRUE(Matrix4x4f::InvertGeneral(inPlace, inPlace));
        EXPECT_TRUE(BitEqual(inPlace, separate));
        EXPECT_TRUE(MatrixNear(m * separate, Matrix4x4f::identity, 1e-4f)) << "seed " << seed;
    }
}

// ---------------------------------------------------------------------------------------------------
// Affine inverse

TEST(MatrixInvertAffine, TinyScaleFailsWithZeros)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f)); // det^2 = 1e-30
    Matrix4x4f out = Matrix4x4f::identity;
    EXPECT_FALSE(Matrix4x4f::InvertAffine(m, out));
    EXPECT_TRUE(BitEqual(out, Matrix4x4f().SetZero()));

    // Just above the threshold still inverts: det = 1e-12, det^2 = 1e-24.
    m.SetScale(Vector3f(1e-4f, 1e-4f, 1e-4f));
    EXPECT_TRUE(Matrix4x4f::InvertAffine(m, out));
}

TEST(MatrixInvertAffine, InvertsTranslationRotationScale)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(3, -2, 7), UnitQuaternion(0.3f, -0.5f, 0.1f, 0.8f), Vector3f(2, 2, 2));
    Matrix4x4f inverse;
    ASSERT_TRUE(Matrix4x4f::InvertAffine(m, inverse));
    EXPECT_TRUE(MatrixNear(inverse * m, Matrix4x4f::identity, 1e-5f));
    EXPECT_TRUE(MatrixNear(m * inverse, Matrix4x4f::identity, 1e-5f));

    Matrix4x4f inPlace = m;
    ASSERT_TRUE(Matrix4x4f::InvertAffine(inPlace, inPlace));
    EXPECT_TRUE(BitEqual(inPlace, inverse));
}

TEST(MatrixInvertAffine, NeverReadsRowThree)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), UnitQuaternion(0.2f, 0.4f, 0.1f, 0.9f), Vector3f(1, 3, 0.5f));
    Matrix4x4f expected;
    ASSERT_TRUE(Matrix4x4f::InvertAffine(m, expected));
    for (int c = 0; c < 4; ++c)
        m.Get(3, c) = kNaN;
    Matrix4x4f out;
    ASSERT_TRUE(Matrix4x4f::InvertAffine(m, out));
    EXPECT_TRUE(BitEqual(out, expected));
}

TEST(MatrixTRInverse, UndoesSetTR)
{
    const Vector3f p(4, -1, 2.5f);
    const Quaternionf q = UnitQuaternion(-0.2f, 0.7f, 0.3f, 0.6f);
    Matrix4x4f tr, inverse;
    tr.SetTR(p, q);
    inverse.SetTRInverse(p, q);
    EXPECT_TRUE(MatrixNear(inverse * tr, Matrix4x4f::identity, 1e-5f));
}

// ---------------------------------------------------------------------------------------------------
// Determinant, builders

TEST(MatrixDeterminant, MatchesKnownValues)
{
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(5, 6, 7), UnitQuaternion(0.1f, 0.2f, 0.3f, 0.9f), Vector3f(2, 3, 4));
    EXPECT_NEAR(trs.GetDeterminant(), 24.0f, 1e-4f);
    EXPECT_EQ(RowMajor({0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}).GetDeterminant(), 1.0f);
    EXPECT_EQ(RowMajor({0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0}).GetDeterminant(), -1.0f);
    EXPECT_EQ(RowMajor({1, 2, 3, 4, 2, 4, 6, 8, 5, 1, 7, 2, 9, 3, 1, 6}).GetDeterminant(), 0.0f);
    // A general matrix: agrees with the product of the inverse's reciprocal determinant.
    const Matrix4x4f m = MakeTestMatrix(11);
    Matrix4x4f inverse;
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(m, inverse));
    EXPECT_NEAR(m.GetDeterminant() * inverse.GetDeterminant(), 1.0f, 1e-4f);
}

TEST(MatrixBuilders, TRSIsTranslationTimesRotationTimesScale)
{
    const Vector3f p(1, -2, 3);
    const Quaternionf q = UnitQuaternion(0.5f, 0.1f, -0.3f, 0.8f);
    const Vector3f s(2, 0.5f, -1);
    Matrix4x4f trs, t, r, sc;
    trs.SetTRS(p, q, s);
    t.SetTranslate(p);
    QuaternionToMatrix(q, r);
    sc.SetScale(s);
    EXPECT_TRUE(MatrixNear(trs, t * r * sc, 1e-6f));

    Matrix4x4f chained = Matrix4x4f::identity;
    chained.Translate(p);
    chained *= r;
    chained.Scale(s);
    EXPECT_TRUE(MatrixNear(chained, trs, 1e-6f));
}

TEST(MatrixBuilders, BasisTransformPlacesAxesAndOrigin)
{
    Matrix4x4f m;
    m.SetBasisTransform(Vector3f(7, 8, 9), Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1));
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(7, 9, 9));
    EXPECT_EQ(m.MultiplyVector3(Vector3f(0, 1, 0)), Vector3f(-1, 0, 0));
    EXPECT_EQ(m.Get(3, 3), 1.0f);
    m.SetBasis(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_TRUE(BitEqual(m, RowMajor({1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1})));
}

TEST(MatrixBuilders, ThreeByThreeConversionsKeepTheUpperLeftBlock)
{
    const Matrix4x4f m = MakeTestMatrix(5);
    const Matrix3x3f m3(m);
    const Matrix4x4f back(m3);
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            const float expected = (r < 3 && c < 3) ? m.Get(r, c) : (r == c ? 1.0f : 0.0f);
            EXPECT_EQ(back.Get(r, c), expected) << r << ", " << c;
        }
    }
}

TEST(MatrixProjection, PerspectiveMapsNearAndFarToClipDepth)
{
    Matrix4x4f m;
    m.SetPerspective(90.0f, 2.0f, 1.0f, 100.0f);
    EXPECT_NEAR(m.Get(0, 0), 0.5f, 1e-6f);
    EXPECT_NEAR(m.Get(1, 1), 1.0f, 1e-6f);
    EXPECT_EQ(m.Get(3, 2), -1.0f);
    EXPECT_EQ(m.Get(3, 3), 0.0f);
    const auto clipDepth = [&](float z)
    {
        const float zc = m.Get(2, 2) * z + m.Get(2, 3);
        const float w = m.Get(3, 2) * z;
        return zc / w;
    };
    EXPECT_NEAR(clipDepth(-1.0f), -1.0f, 1e-5f);
    EXPECT_NEAR(clipDepth(-100.0f), 1.0f, 1e-5f);

    Matrix4x4f cotan;
    cotan.SetPerspectiveCotan(1.0f, 1.0f, 100.0f);
    EXPECT_EQ(cotan.Get(2, 2), m.Get(2, 2));
    EXPECT_EQ(cotan.Get(2, 3), m.Get(2, 3));
    EXPECT_EQ(cotan.Get(0, 0), 1.0f);
}

TEST(MatrixProjection, OrthoAndFrustumMapTheirBoxCorners)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 6, -1, 3, 0.5f, 10);
    EXPECT_TRUE(VectorNear(ortho.MultiplyPoint3(Vector3f(-2, -1, -0.5f)), Vector3f(-1, -1, -1), 1e-6f));
    EXPECT_TRUE(VectorNear(ortho.MultiplyPoint3(Vector3f(6, 3, -10)), Vector3f(1, 1, 1), 1e-6f));

    Matrix4x4f frustum;
    frustum.SetFrustum(-1, 3, -2, 1, 2, 50);
    // The near-plane corner (right, top, -near) lands on (1, 1, -1) after the division by w = near.
    const Vector3f corner(3, 1, -2);
    const Vector3f clip = frustum.MultiplyPoint3(corner);
    EXPECT_TRUE(VectorNear(clip / 2.0f, Vector3f(1, 1, -1), 1e-6f));

    Matrix4x4f swapped;
    swapped.SetFrustumLeftRightTopBottom(-1, 3, 1, -2, 2, 50);
    EXPECT_TRUE(BitEqual(swapped, frustum));
}

TEST(MatrixProjection, AdjustDepthRangeOnOrthographicChangesOnlyDepthRow)
{
    Matrix4x4f m;
    m.SetOrtho(-3, 5, -2, 2, 1, 20);
    Matrix4x4f adjusted = m;
    adjusted.AdjustDepthRange(1, 0.3f, 300);
    Matrix4x4f fresh;
    fresh.SetOrtho(-3, 5, -2, 2, 0.3f, 300);
    for (int i = 0; i < 16; ++i)
    {
        if (i == 10 || i == 14) // (2, 2) and (2, 3)
            EXPECT_EQ(adjusted[i], fresh[i]);
        else
            EXPECT_EQ(adjusted[i], m[i]) << i;
    }
}

TEST(MatrixProjection, AdjustDepthRangeOnOffCentreFrustumKeepsShape)
{
    Matrix4x4f m;
    m.SetFrustum(-0.3f, 0.5f, -0.2f, 0.4f, 0.5f, 100);
    Matrix4x4f adjusted = m;
    adjusted.AdjustDepthRange(0.5f, 2.0f, 40.0f);
    EXPECT_NEAR(adjusted.Get(0, 0), m.Get(0, 0), 1e-5f);
    EXPECT_NEAR(adjusted.Get(1, 1), m.Get(1, 1), 1e-5f);
    EXPECT_NEAR(adjusted.Get(0, 2), m.Get(0, 2), 1e-5f);
    EXPECT_NEAR(adjusted.Get(1, 2), m.Get(1, 2), 1e-5f);
    Matrix4x4f fresh;
    fresh.SetFrustum(-1.2f, 2.0f, -0.8f, 1.6f, 2.0f, 40.0f);
    EXPECT_TRUE(MatrixNear(adjusted, fresh, 1e-5f));
}

// ---------------------------------------------------------------------------------------------------
// Classification and comparison

TEST(MatrixScaleKind, ClassifiesByColumnLengths)
{
    const Quaternionf rotation = UnitQuaternion(0.3f, 0.2f, -0.6f, 0.7f);
    struct Case
    {
        const char* name;
        Vector3f scale;
        TransformScaleKind expected;
    };
    const Case cases[] = {
        {"identity", Vector3f(1, 1, 1), kNoScaleTransform},
        {"uniform 2", Vector3f(2, 2, 2), kUniformScaleTransform},
        {"mirrored uniform", Vector3f(-2, 2, 2), kUniformScaleTransform},
        {"non-uniform", Vector3f(1, 1, 2), kNonUniformScaleTransform},
        {"zero column", Vector3f(0, 1, 1), kNonUniformScaleTransform},
        {"all zero", Vector3f(0, 0, 0), kNonUniformScaleTransform},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetScale(c.scale);
        EXPECT_EQ(ComputeTransformScaleKind(m, 1e-5f), c.expected) << c.name;
        m.SetTRS(Vector3f(9, 9, 9), rotation, c.scale);
        EXPECT_EQ(ComputeTransformScaleKind(m, 1e-5f), c.expected) << c.name << " rotated";
    }
}

TEST(MatrixCompare, EpsilonZeroIsExactAndNaNNeverMatches)
{
    const Matrix4x4f a = MakeTestMatrix(2);
    Matrix4x4f b = a;
    EXPECT_TRUE(CompareApproximately(a, b, 0.0f));
    b[7] = std::nextafter(b[7], 1e9f);
    EXPECT_FALSE(CompareApproximately(a, b, 0.0f));
    EXPECT_TRUE(CompareApproximately(a, b, 1e-5f));

    Matrix4x4f withNaN = a;
    withNaN[3] = kNaN;
    EXPECT_FALSE(CompareApproximately(withNaN, withNaN, 1e30f));
}

// ---------------------------------------------------------------------------------------------------
// Array transforms

TEST(MatrixArrayTransforms, StridedTransformsWorkInPlace)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), UnitQuaternion(0.1f, 0.9f, 0.2f, 0.3f), Vector3f(1, 2, 3));
    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
        float uv[2];
    };
    std::vector<Vertex> vertices(5);
    for (int i = 0; i < 5; ++i)
        vertices[i] = {Vector3f(i, -i, 2.0f * i), Vector3f(1, i, 0), {0.25f, 0.75f}};
    const std::vector<Vertex> original = vertices;

    TransformPointsStrided(m, &vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex),
                           5);
    TransformDirectionsStrided(m, &vertices[0].normal, sizeof(Vertex), &vertices[0].normal, sizeof(Vertex),
                               5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(vertices[i].position, m.MultiplyPoint3(original[i].position));
        EXPECT_EQ(vertices[i].normal, m.MultiplyVector3(original[i].normal));
        EXPECT_EQ(vertices[i].uv[0], 0.25f);
        EXPECT_EQ(vertices[i].uv[1], 0.75f);
    }

    std::vector<Vector3f> packed = {Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    TransformDirections3x3(m, packed.data(), packed.data(), 2);
    EXPECT_EQ(packed[0], m.GetAxisX());
    EXPECT_EQ(packed[1], m.GetAxisY());
    TransformDirections3x3(m, packed.data(), nullptr, 0); // a count of zero touches nothing
    TransformPointsStrided(m, packed.data(), 12, nullptr, 12, -3);
}

// ---------------------------------------------------------------------------------------------------
// 3x3

TEST(Matrix3x3, InvertAndInvertTranspose)
{
    Matrix3x3f m(
        Matrix4x4f().SetTRS(Vector3f::zero, UnitQuaternion(0.3f, 0.1f, 0.4f, 0.8f), Vector3f(2, 4, 0.5f)));
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product *= inverse;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product[i], Matrix3x3f::identity[i], 1e-5f) << i;

    Matrix3x3f inverseTranspose = m;
    ASSERT_TRUE(inverseTranspose.InvertTranspose());
    Matrix3x3f expected = inverse;
    expected.Transpose();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(inverseTranspose[i], expected[i]) << i;

    Matrix3x3f singular = Matrix3x3f::identity;
    singular.Get(1, 1) = 0.0f;
    EXPECT_FALSE(singular.InvertTranspose());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(singular[i], 0.0f);
}
} // namespace
