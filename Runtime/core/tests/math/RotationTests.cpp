#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MathTestHelpers.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

namespace
{
const float kPi = 3.14159265358979f;

Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const Vector3f a = Normalize(axis) * std::sin(angle * 0.5f);
    return Quaternionf(a.x, a.y, a.z, std::cos(angle * 0.5f));
}

bool Matrix3Near(const Matrix3x3f& a, const Matrix3x3f& b, float epsilon)
{
    for (int i = 0; i < 9; ++i)
    {
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    }
    return true;
}

const RotationOrder kAllOrders[] = {kOrderXYZ, kOrderXZY, kOrderYZX, kOrderYXZ, kOrderZXY, kOrderZYX};

// ---------------------------------------------------------------------------------------------------
// Quaternion <-> matrix

TEST(QuaternionMatrix, RotatesVectorsAsHamiltonProductsDo)
{
    // In a * b, b is applied first: a quarter turn about z after a quarter turn about x.
    const Quaternionf qx = AxisAngle(Vector3f::xAxis, kPi / 2);
    const Quaternionf qz = AxisAngle(Vector3f::zAxis, kPi / 2);
    Matrix3x3f m;
    QuaternionToMatrix(qz * qx, m);
    // y -> z (about x) -> z (about z).
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(Vector3f::yAxis), Vector3f::zAxis, 1e-6f));
    // x -> x (about x) -> y (about z).
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(Vector3f::xAxis), Vector3f::yAxis, 1e-6f));
}

TEST(QuaternionMatrix, FourByFourFormSetsRowAndColumnThree)
{
    Matrix4x4f m = MakeTestMatrix(1);
    const Quaternionf q = Normalize(Quaternionf(0.2f, 0.3f, 0.4f, 0.5f));
    QuaternionToMatrix(q, m);
    Matrix3x3f m3;
    QuaternionToMatrix(q, m3);
    EXPECT_TRUE(BitEqual(m, Matrix4x4f(m3)));
}

TEST(QuaternionMatrix, MatrixToQuaternionRoundTripsThroughEveryBranch)
{
    const Quaternionf rotations[] = {
        AxisAngle(Vector3f(1, 2, 3), 0.7f),    // trace > 0
        AxisAngle(Vector3f(1, 0.1f, 0.2f), 3), // largest diagonal x
        AxisAngle(Vector3f(0.1f, 1, 0.2f), 3), // largest diagonal y
        AxisAngle(Vector3f(0.2f, 0.1f, 1), 3), // largest diagonal z
    };
    for (const Quaternionf& q : rotations)
    {
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        const Quaternionf back = MatrixToQuaternion(m);
        EXPECT_TRUE(SameRotation(back, q, 1e-6f));
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
        Matrix4x4f m4;
        QuaternionToMatrix(q, m4);
        EXPECT_EQ(MatrixToQuaternion(m4), back);
    }
}

TEST(QuaternionMatrix, HalfTurnAboutXTakesTheLargestDiagonalBranch)
{
    Matrix3x3f m = Matrix3x3f::identity;
    m.Get(1, 1) = -1;
    m.Get(2, 2) = -1;
    EXPECT_EQ(MatrixToQuaternion(m), Quaternionf(1, 0, 0, 0));
}

// ---------------------------------------------------------------------------------------------------
// Slerp and angle

TEST(QuaternionSlerp, NegatedEndpointTakesTheShortArcBackToTheSameRotation)
{
    const Quaternionf q = Normalize(Quaternionf(0.1f, -0.4f, 0.3f, 0.8f));
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
        EXPECT_TRUE(SameRotation(Quaternionf::Slerp(q, -q, t), q, 1e-6f)) << t;
}

TEST(QuaternionSlerp, DotOfExactlyPoint95UsesNormalisedLerp)
{
    const Quaternionf q1(0, 0, 0, 1);
    const Quaternionf q2(std::sqrt(1.0f - 0.95f * 0.95f), 0, 0, 0.95f);
    ASSERT_EQ(Dot(q1, q2), 0.95f);
    const float t = 0.25f;
    EXPECT_EQ(Quaternionf::Slerp(q1, q2, t), Normalize(q1 + (q2 - q1) * t));
}

TEST(QuaternionSlerp, InterpolatesAngleLinearly)
{
    const Quaternionf a = AxisAngle(Vector3f::yAxis, 0.0f);
    const Quaternionf b = AxisAngle(Vector3f::yAxis, 2.0f);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        const Quaternionf s = Quaternionf::Slerp(a, b, t);
        EXPECT_TRUE(SameRotation(s, AxisAngle(Vector3f::yAxis, 2.0f * t), 1e-6f)) << t;
        EXPECT_NEAR(Quaternionf::Angle(a, s), 2.0f * t, 1e-3f) << t;
    }
    // The dot product is clamped, so a quaternion with itself gives exactly 0 even after rounding.
    const Quaternionf q = Normalize(Quaternionf(0.3f, 0.3f, 0.3f, 0.3f));
    EXPECT_EQ(Quaternionf::Angle(q, q), 0.0f);
}

// ---------------------------------------------------------------------------------------------------
// Euler angles

TEST(EulerAngles, EachOrderAppliesItsFirstAxisFirst)
{
    // Built independently from rotation matrices about the fixed axes: the order's first axis is the
    // right-most factor.
    const Vector3f e(0.4f, -0.9f, 1.3f);
    Matrix3x3f rx, ry, rz;
    rx.SetAxisAngle(Vector3f::xAxis, e.x);
    ry.SetAxisAngle(Vector3f::yAxis, e.y);
    rz.SetAxisAngle(Vector3f::zAxis, e.z);
    const auto product = [](Matrix3x3f a, const Matrix3x3f& b, const Matrix3x3f& c)
    {
        a *= b;
        a *= c;
        return a;
    };
    struct Case
    {
        RotationOrder order;
        Matrix3x3f expected;
    };
    const Case cases[] = {
        {kOrderXYZ, product(rz, ry, rx)}, {kOrderXZY, product(ry, rz, rx)}, {kOrderYZX, product(rx, rz, ry)},
        {kOrderYXZ, product(rz, rx, ry)}, {kOrderZXY, product(ry, rx, rz)}, {kOrderZYX, product(rx, ry, rz)},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        QuaternionToMatrix(EulerToQuaternion(e, c.order), m);
        EXPECT_TRUE(Matrix3Near(m, c.expected, 1e-6f)) << "order " << c.order;
    }
}

TEST(EulerAngles, RoundTripInEveryOrderAwayFromGimbal)
{
    const Vector3f angles[] = {
        Vector3f(0.3f, -0.7f, 1.1f), Vector3f(-2.5f, 1.2f, 0.4f), Vector3f(1.0f, -1.4f, -3.0f),
        Vector3f(0.0f, 0.0f, 0.0f),  Vector3f(3.0f, 0.5f, -2.9f),
    };
    for (RotationOrder order : kAllOrders)
    {
        for (Vector3f e : angles)
        {
            // The middle angle of each order must stay inside (-pi/2, pi/2): place the one given as the
            // middle value of the list into that slot.
            Vector3f input = e;
            const int middle = (order == kOrderXYZ || order == kOrderZYX)   ? 1
                               : (order == kOrderXZY || order == kOrderYZX) ? 2
                                                                            : 0;
            std::swap(input[middle], input[1]);
            const Vector3f back = QuaternionToEuler(EulerToQuaternion(input, order), order);
            EXPECT_TRUE(VectorNear(back, input, 2e-5f)) << "order " << order;
        }
    }
}

TEST(EulerAngles, GimbalLockZeroesOneOuterAngleAndKeepsTheRotation)
{
    for (RotationOrder order : kAllOrders)
    {
        for (float middleAngle : {kPi / 2, -kPi / 2})
        {
            Vector3f input(0.6f, 0.6f, 0.6f);
            const int middle = (order == kOrderXYZ || order == kOrderZYX)   ? 1
                               : (order == kOrderXZY || order == kOrderYZX) ? 2
                                                                            : 0;
            input[middle] = middleAngle;
            const Quaternionf q = EulerToQuaternion(input, order);
            const Vector3f back = QuaternionToEuler(q, order);
            EXPECT_NEAR(back[middle], middleAngle, 2e-3f) << "order " << order;
            EXPECT_TRUE(back.x == 0.0f || back.y == 0.0f || back.z == 0.0f) << "order " << order;
            EXPECT_TRUE(SameRotation(EulerToQuaternion(back, order), q, 1e-5f)) << "order " << order;
        }
    }
}

TEST(EulerAngles, ZXYGimbalValueOfOneHalfGivesZeroZAndQuarterTurnX)
{
    // s = yz - xw = 0.25 + 0.25, exactly one half.
    const Quaternionf q(-0.5f, 0.5f, 0.5f, 0.5f);
    const Vector3f e = QuaternionToEuler(q, kOrderZXY);
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_EQ(e.x, static_cast<float>(-std::asin(1.0)));
    EXPECT_TRUE(SameRotation(EulerToQuaternion(e, kOrderZXY), q, 1e-6f));
}

TEST(EulerAngles, NaNQuaternionTakesGimbalFormulasWithoutTrouble)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3f e = QuaternionToEuler(Quaternionf(nan, 0, 0, 1), kOrderZXY);
    EXPECT_EQ(e.z, 0.0f);
}

// ---------------------------------------------------------------------------------------------------
// Rotation builders

TEST(RotationBuilders, AxisAngleMatchesTheQuaternionMatrix)
{
    const Vector3f axis = Normalize(Vector3f(1, -2, 0.5f));
    Matrix3x3f fromAxis;
    fromAxis.SetAxisAngle(axis, 1.2f);
    Matrix3x3f fromQuaternion;
    QuaternionToMatrix(AxisAngle(axis, 1.2f), fromQuaternion);
    EXPECT_TRUE(Matrix3Near(fromAxis, fromQuaternion, 1e-6f));
}

TEST(RotationBuilders, FromToRotationCases)
{
    Matrix3x3f m;
    m.SetFromToRotation(Vector3f::xAxis, Vector3f::xAxis);
    EXPECT_TRUE(Matrix3Near(m, Matrix3x3f::identity, 0.0f));

    // Opposite along x: the first helper axis is zero, so the half turn is about y.
    m.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    EXPECT_TRUE(Matrix3Near(m, Matrix3x3f({-1, 0, 0, 0, 1, 0, 0, 0, -1}), 0.0f));

    const Vector3f from = Normalize(Vector3f(1, 2, 3));
    const Vector3f to = Normalize(Vector3f(-3, 0.5f, 1));
    m.SetFromToRotation(from, to);
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(from), to, 1e-6f));
    const Vector3f axis = Normalize(Cross(from, to));
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(axis), axis, 1e-6f));

    const Quaternionf q = FromToQuaternion(from * 5.0f, to * 0.1f);
    Matrix3x3f qm;
    QuaternionToMatrix(q, qm);
    EXPECT_TRUE(VectorNear(qm.MultiplyVector3(from), to, 1e-6f));
    EXPECT_EQ(FromToQuaternion(Vector3f::zero, to), Quaternionf::identity());
    EXPECT_EQ(FromToQuaternion(from, Vector3f(0, 1e-6f, 0)), Quaternionf::identity());
}

TEST(RotationBuilders, LookRotationCases)
{
    Matrix3x3f m;
    EXPECT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 1), Vector3f(0, 1, 0), m));
    EXPECT_TRUE(Matrix3Near(m, Matrix3x3f::identity, 0.0f));

    m = Matrix3x3f::zero;
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 1, 0), Vector3f(0, 1, 0), m));
    EXPECT_TRUE(Matrix3Near(m, Matrix3x3f::identity, 0.0f));
    m = Matrix3x3f::zero;
    EXPECT_FALSE(LookRotationToMatrix(Vector3f::zero, Vector3f(0, 1, 0), m));
    EXPECT_TRUE(Matrix3Near(m, Matrix3x3f::identity, 0.0f));

    // Looking along +x with y up: z axis -> +x, x axis -> -z (right = up x forward).
    EXPECT_TRUE(LookRotationToMatrix(Vector3f(5, 0, 0), Vector3f(0, 1, 0), m));
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(Vector3f::zAxis), Vector3f::xAxis, 1e-6f));
    EXPECT_TRUE(VectorNear(m.MultiplyVector3(Vector3f::xAxis), -Vector3f::zAxis, 1e-6f));

    Quaternionf q(1, 2, 3, 4);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 2, 0), Vector3f(0, 1, 0), q));
    EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));
    EXPECT_TRUE(LookRotationToQuaternion(Vector3f(5, 0, 0), Vector3f(0, 1, 0), q));
    EXPECT_TRUE(SameRotation(q, AxisAngle(Vector3f::yAxis, kPi / 2), 1e-6f));
}

// ---------------------------------------------------------------------------------------------------
// Vector helpers

TEST(VectorRotation, SlerpCases)
{
    // Opposite directions rotate about OrthoNormalVector((1, 0, 0)) = (0, 1, 0); length 1.5 halfway.
    EXPECT_TRUE(VectorNear(Vector3f::Slerp(Vector3f(1, 0, 0), Vector3f(-2, 0, 0), 0.5f),
                           Vector3f(0, 0, -1.5f), 1e-6f));
    // Perpendicular: halfway is at 45 degrees with the mean length.
    const Vector3f half = Vector3f::Slerp(Vector3f(2, 0, 0), Vector3f(0, 4, 0), 0.5f);
    EXPECT_TRUE(VectorNear(half, Vector3f(3 * std::sqrt(0.5f), 3 * std::sqrt(0.5f), 0), 1e-5f));
    // Short or parallel vectors fall back to the linear blend.
    EXPECT_TRUE(VectorNear(Vector3f::Slerp(Vector3f(0, 1e-6f, 0), Vector3f(4, 0, 0), 0.25f),
                           Vector3f(1, 0.75e-6f, 0), 1e-12f));
    EXPECT_EQ(Vector3f::Slerp(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), Vector3f(2, 0, 0));
}

TEST(VectorRotation, OrthoNormalizeCases)
{
    Vector3f normal(0, 0, 0), tangent(0, 3, 0);
    OrthoNormalize(normal, tangent);
    EXPECT_EQ(normal, Vector3f(1, 0, 0));
    EXPECT_EQ(tangent, Vector3f(0, 1, 0));

    normal = Vector3f(0, 0, 2);
    tangent = Vector3f(0, 0, -5); // parallel: replaced by OrthoNormalVector
    OrthoNormalize(normal, tangent);
    EXPECT_EQ(normal, Vector3f(0, 0, 1));
    EXPECT_EQ(tangent, OrthoNormalVector(normal));

    normal = Vector3f(1, 1, 0);
    tangent = Vector3f(1, 0, 0);
    OrthoNormalize(normal, tangent);
    EXPECT_NEAR(Dot(normal, tangent), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(tangent), 1.0f, 1e-6f);
}

TEST(VectorRotation, OrthoNormalVectorIsOrthogonalUnit)
{
    for (const Vector3f n : {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Normalize(Vector3f(0.2f, 0.3f, 0.9f)),
                             Normalize(Vector3f(-0.8f, 0.5f, 0.1f))})
    {
        const Vector3f o = OrthoNormalVector(n);
        EXPECT_NEAR(Dot(o, n), 0.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(o), 1.0f, 1e-6f);
    }
}

TEST(VectorRotation, NormalizeRobustCases)
{
    struct Case
    {
        Vector3f input;
        Vector3f expected;
        float invLength;
    };
    const Case cases[] = {
        {Vector3f(0, 1e-6f, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(1e30f, 1e30f, 0), Vector3f(0.70710677f, 0.70710677f, 0), 7.0710677e-31f},
        {Vector3f(0, -4, 3), Vector3f(0, -0.8f, 0.6f), 0.2f},
        {Vector3f(2e-30f, 0, 0), Vector3f(0, 1, 0), 0.0f}, // below the 1e-5 cut-off
        {Vector3f(3, 4e-6f, -4), Vector3f(0.6f, 0, -0.8f), 0.2f},
    };
    for (const Case& c : cases)
    {
        float invLength = -1.0f;
        const Vector3f v = NormalizeRobust(c.input, invLength);
        EXPECT_TRUE(VectorNear(v, c.expected, 1e-6f)) << ::testing::PrintToString(c.input);
        EXPECT_NEAR(invLength, c.invLength, c.invLength * 1e-6f) << ::testing::PrintToString(c.input);
    }
}
} // namespace
