#include <cmath>
#include <limits>

#include "Runtime/core/math/Quaternion.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/ValueTypes.h"
#include "ScriptApi/tests/math/MathTestSupport.h"

using VemroEngine::Plane;
using VemroEngine::Quaternion;
using VemroEngine::Ray;
using VemroEngine::Vector3;
using VemroEngine::Vector4;

namespace
{

// What the engine's rotation calls were given, and what they answer.
struct RotationCalls
{
    Vector3 vectorA, vectorB;
    Quaternion rotationA, rotationB;
    float t = 0.0f;
    Vector3 eulerResult; // written by the Euler read-back
    Quaternion answer;   // written by every call that answers a rotation
    bool writeNothing = false;
};
RotationCalls gRotation;

// The engine's calls take its own structs, laid out as the managed ones.
using VemroEngine::SameLayout;
void RotationStandInFromTo(const Vector3f* from, const Vector3f* to, Quaternionf* result)
{
    gRotation.vectorA = SameLayout<Vector3>(*from);
    gRotation.vectorB = SameLayout<Vector3>(*to);
    if (!gRotation.writeNothing)
        *result = SameLayout<Quaternionf>(gRotation.answer);
}
void RotationStandInInterpolate(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    gRotation.rotationA = SameLayout<Quaternion>(*a);
    gRotation.rotationB = SameLayout<Quaternion>(*b);
    gRotation.t = t;
    *result = SameLayout<Quaternionf>(gRotation.answer);
}
void RotationStandInInverse(const Quaternionf* q, Quaternionf* result)
{
    gRotation.rotationA = SameLayout<Quaternion>(*q);
    *result = SameLayout<Quaternionf>(gRotation.answer);
}
void RotationStandInToEuler(const Quaternionf* q, Vector3f* result)
{
    gRotation.rotationA = SameLayout<Quaternion>(*q);
    *result = SameLayout<Vector3f>(gRotation.eulerResult);
}
void RotationStandInFromEuler(const Vector3f* euler, Quaternionf* result)
{
    gRotation.vectorA = SameLayout<Vector3>(*euler);
    *result = SameLayout<Quaternionf>(gRotation.answer);
}

class QuaternionCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using MathTests::StandIn;
        StandIn("VemroEngine.Quaternion::INTERNAL_CALL_FromToRotation", &RotationStandInFromTo);
        StandIn("VemroEngine.Quaternion::INTERNAL_CALL_LookRotation", &RotationStandInFromTo);
        StandIn("VemroEngine.Quaternion::INTERNAL_CALL_Slerp", &RotationStandInInterpolate);
        StandIn("VemroEngine.Quaternion::INTERNAL_CALL_Lerp", &RotationStandInInterpolate);
        StandIn("VemroEngine.Quaternion::INTERNAL_CALL_Inverse", &RotationStandInInverse);
        StandIn("VemroEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", &RotationStandInToEuler);
        StandIn("VemroEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", &RotationStandInFromEuler);
        gRotation = RotationCalls{};
        gRotation.answer = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
    }
};

TEST(Quaternions, EqualityNeedsADotProductAboveTheThreshold)
{
    const Quaternion q(0.5f, 0.5f, 0.5f, 0.5f);
    const Quaternion negated(-0.5f, -0.5f, -0.5f, -0.5f);
    EXPECT_TRUE(q == q);
    EXPECT_FALSE(q == negated); // the same rotation, but the dot product is -1
    EXPECT_TRUE(q != negated);
    // A dot product of exactly 0.999999 is not above it.
    const Quaternion unit(0, 0, 0, 1);
    EXPECT_FALSE(unit == Quaternion(0, 0, 0, 0.999999f));
    EXPECT_TRUE(unit == Quaternion(0, 0, 0, 0.9999995f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quaternion allNaN(nan, nan, nan, nan);
    EXPECT_TRUE(allNaN.Equals(morlat::BoxValue(allNaN)));
    EXPECT_FALSE(allNaN == allNaN);
    EXPECT_FALSE(q.Equals(morlat::BoxValue(Vector4(0.5f, 0.5f, 0.5f, 0.5f))));
}

TEST(Quaternions, ProductsFollowTheFixedSummationOrder)
{
    // A quarter turn about y, twice, is a half turn about y.
    const float s = std::sqrt(0.5f);
    const Quaternion quarter(0, s, 0, s);
    const Quaternion half = quarter * quarter;
    EXPECT_EQ(half.x, 0.0f);
    EXPECT_EQ(half.y, s * s + s * s);
    EXPECT_EQ(half.w, s * s - s * s);
    const Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0);
    EXPECT_TRUE((i * j).Equals(k));
    EXPECT_TRUE((j * i).Equals(Quaternion(0, 0, -1, 0)));
    // Rotating (1, 0, 0) a quarter turn about z gives (0, 1, 0), without normalising first.
    const Vector3 turned = Quaternion(0, 0, s, s) * Vector3(1, 0, 0);
    EXPECT_NEAR(turned.x, 0.0f, 1e-7f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-7f);
    EXPECT_TRUE((Quaternion(0, 0, 0, 2) * Vector3(1, 2, 3)).Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE((Quaternion(0, 0, 1, 0) * Vector3(1, 2, 3)).Equals(Vector3(-1, -2, 3)));
}

TEST(Quaternions, HashMixesTheComponentBits)
{
    const Quaternion q(-1.0f, 2.0f, -3.0f, 4.0f);
    const int32_t hx = static_cast<int32_t>(0xBF800000u), hy = 0x40000000;
    const int32_t hz = static_cast<int32_t>(0xC0400000u), hw = 0x40800000;
    EXPECT_EQ(q.GetHashCode(), hx ^ (hy << 2) ^ (hz >> 2) ^ (hw >> 1));
    EXPECT_EQ(morlat::BoxValue(q)->GetHashCode(), q.GetHashCode());
}

TEST(Quaternions, MakePositiveTurnsEachAngleOnceAtMost)
{
    struct Case
    {
        float in, out;
    };
    const Case cases[] = {
        // Within -0.0001 radian of zero an angle is left alone; past it, it turns once.
        {-0.00001f, -0.00001f},
        {-0.005f, -0.005f},
        {-0.006f, -0.006f + 360.0f},
        {359.995f, 359.995f - 360.0f},
        {359.99f, 359.99f},
        {-400.0f, -40.0f},
        {720.0f, 360.0f},
        {90.0f, 90.0f},
    };
    for (const Case& c : cases)
    {
        const Vector3 out = Quaternion::Internal_MakePositive(Vector3(c.in, c.in, c.in));
        EXPECT_EQ(out.x, c.out) << c.in;
        EXPECT_EQ(out.z, c.out) << c.in;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(Quaternion::Internal_MakePositive(Vector3(nan, 0, 0)).x));
}

TEST_F(QuaternionCalls, EulerAnglesConvertDegreesWithTheFixedConstants)
{
    gRotation.eulerResult = Vector3(0, 0, 0);
    EXPECT_TRUE(Quaternion::get_identity().get_eulerAngles().Equals(Vector3(0, 0, 0)));
    EXPECT_TRUE(gRotation.rotationA.Equals(Quaternion(0, 0, 0, 1)));

    // A read-back of -0.01 degree comes out one turn up; one of -0.00001 degree stays.
    gRotation.eulerResult = Vector3(-0.01f / 57.29578f, 1.0f, -0.00001f / 57.29578f);
    const Vector3 angles = Quaternion(1, 2, 3, 4).get_eulerAngles();
    EXPECT_EQ(angles.x, gRotation.eulerResult.x * 57.29578f + 360.0f);
    EXPECT_EQ(angles.y, 57.29578f);
    EXPECT_EQ(angles.z, gRotation.eulerResult.z * 57.29578f);
    EXPECT_TRUE(gRotation.rotationA.Equals(Quaternion(1, 2, 3, 4)));

    const Quaternion built = Quaternion::Euler(90.0f, -45.0f, 0.0f);
    EXPECT_TRUE(built.Equals(gRotation.answer));
    EXPECT_TRUE(gRotation.vectorA.Equals(Vector3(90.0f * 0.017453292f, -45.0f * 0.017453292f, 0.0f)));
    Quaternion set = Quaternion::get_identity();
    set.set_eulerAngles(Vector3(10, 20, 30));
    EXPECT_TRUE(set.Equals(gRotation.answer));
    EXPECT_TRUE(gRotation.vectorA.Equals(Vector3(10 * 0.017453292f, 20 * 0.017453292f, 30 * 0.017453292f)));
}

TEST_F(QuaternionCalls, InterpolationPassesItsParameterUnclamped)
{
    const Quaternion a(0, 0, 0, 1), b(0, 1, 0, 0);
    EXPECT_TRUE(Quaternion::Slerp(a, b, 1.5f).Equals(gRotation.answer));
    EXPECT_EQ(gRotation.t, 1.5f);
    EXPECT_TRUE(gRotation.rotationB.Equals(b));
    Quaternion::Lerp(a, b, -2.0f);
    EXPECT_EQ(gRotation.t, -2.0f);
    EXPECT_TRUE(Quaternion::Inverse(b).Equals(gRotation.answer));
    EXPECT_TRUE(gRotation.rotationA.Equals(b));
}

TEST_F(QuaternionCalls, LookRotationLooksUpAlongYByDefaultAndZeroesWhatTheEngineLeaves)
{
    Quaternion::LookRotation(Vector3(0, 0, 5));
    EXPECT_TRUE(gRotation.vectorA.Equals(Vector3(0, 0, 5)));
    EXPECT_TRUE(gRotation.vectorB.Equals(Vector3(0, 1, 0)));
    Quaternion::FromToRotation(Vector3(1, 0, 0), Vector3(0, 0, 1));
    EXPECT_TRUE(gRotation.vectorB.Equals(Vector3(0, 0, 1)));
    gRotation.writeNothing = true;
    EXPECT_TRUE(
        Quaternion::FromToRotation(Vector3(1, 0, 0), Vector3(0, 1, 0)).Equals(Quaternion(0, 0, 0, 0)));
}

TEST(Planes, ConstructionNormalisesAndRaycastsHitOnlyInFront)
{
    const Plane ground(Vector3(0, 2, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(ground.get_normal().Equals(Vector3(0, 1, 0)));
    EXPECT_EQ(ground.get_distance(), -1.0f);
    struct Case
    {
        Vector3 origin, direction;
        bool hit;
        float enter;
    };
    const Case cases[] = {
        {Vector3(0, 5, 0), Vector3(0, -1, 0), true, 4.0f},  // from above, looking down
        {Vector3(0, 5, 0), Vector3(0, 1, 0), false, -4.0f}, // looking away: behind the origin
        {Vector3(0, 5, 0), Vector3(1, 0, 0), false, 0.0f},  // parallel
        {Vector3(3, 1, 0), Vector3(0, -1, 0), false, 0.0f}, // starting on the plane
    };
    for (const Case& c : cases)
    {
        float enter = 123.0f;
        EXPECT_EQ(ground.Raycast(Ray(c.origin, c.direction), enter), c.hit)
            << c.origin.y << " " << c.direction.y;
        EXPECT_EQ(enter, c.enter);
    }
    const Plane fromPoints(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, -1));
    EXPECT_TRUE(fromPoints.get_normal().Equals(Vector3(0, 1, 0)));
    const Plane collinear(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_TRUE(collinear.get_normal().Equals(Vector3(0, 0, 0)));
    EXPECT_EQ(Plane(Vector3(0, 0, 3), 2.5f).get_distance(), 2.5f);
}

} // namespace
