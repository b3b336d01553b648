#include <cmath>
#include <limits>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/corlib/Comparer.h"
#include "Runtime/core/math/Vector3.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/ValueTypes.h"
#include "ScriptApi/Vector.h"
#include "ScriptApi/tests/math/MathTestSupport.h"

using VemroEngine::Vector2;
using VemroEngine::Vector3;
using VemroEngine::Vector4;

namespace
{
constexpr float kVectorNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Vectors, EqualityIsApproximateWhileEqualsIsExact)
{
    const Vector3 a(1.0f, 2.0f, 3.0f);
    const Vector3 b(1.0f, 2.0f, 3.000001f);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a.Equals(morlat::BoxValue(b)));
    EXPECT_TRUE(a.Equals(morlat::BoxValue(a)));
    EXPECT_FALSE(Vector3(0, 0, 0) ==
                 Vector3(1e-5f, 0, 0)); // squared distance 1e-10 is not below the tolerance
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1, 2.000001f));
    EXPECT_FALSE(Vector2(1, 2).Equals(morlat::BoxValue(Vector2(1, 2.000001f))));
    EXPECT_TRUE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4.000001f));
    // NaN equals NaN exactly, yet no vector holding NaN is == anything.
    const Vector3 nan(kVectorNaN, 0, 0);
    EXPECT_TRUE(nan.Equals(morlat::BoxValue(nan)));
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(Vector3(0, 0, 0).Equals(morlat::BoxValue(Vector3(-0.0f, 0, 0))));
}

TEST(Vectors, EqualsWantsABoxOfExactlyTheSameType)
{
    EXPECT_FALSE(Vector3(1, 2, 0).Equals(morlat::BoxValue(Vector2(1, 2))));
    EXPECT_FALSE(Vector4(1, 2, 3, 4).Equals(morlat::BoxValue(VemroEngine::Quaternion(1, 2, 3, 4))));
    EXPECT_FALSE(Vector2(0, 0).Equals(morlat::Ref<System::Object>()));
    EXPECT_FALSE(Vector3(1, 2, 3).Equals(morlat::BoxValue(1.0f)));
}

TEST(Vectors, ShortVectorsNormaliseToExactZeros)
{
    struct Case
    {
        Vector3 in;
        Vector3 out;
    };
    const Case cases[] = {
        {Vector3(1e-6f, 0, 0), Vector3(0, 0, 0)},
        {Vector3(1e-5f, 0, 0), Vector3(0, 0, 0)}, // at the threshold, not above it
        {Vector3(2e-5f, 0, 0), Vector3(1, 0, 0)},
        {Vector3(0, -3, 4), Vector3(0, -0.6f, 0.8f)},
    };
    for (const Case& c : cases)
    {
        const Vector3 n = Vector3::Normalize(c.in);
        EXPECT_TRUE(n.Equals(c.out)) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_TRUE(c.in.get_normalized().Equals(c.out));
        Vector3 inPlace = c.in;
        inPlace.Normalize();
        EXPECT_TRUE(inPlace.Equals(c.out));
    }
    Vector2 v2(1e-6f, 0);
    v2.Normalize();
    EXPECT_EQ(MathTests::Bits(v2.x), 0u);
    EXPECT_TRUE(Vector2(2e-5f, 0).get_normalized().Equals(Vector2(1, 0)));
}

TEST(Vectors, AngleOfAZeroVectorIsARightAngleAndOfItselfZero)
{
    EXPECT_EQ(Vector3::Angle(Vector3(1, 0, 0), Vector3(0, 0, 0)), 90.0f);
    EXPECT_EQ(Vector2::Angle(Vector2(0, 0), Vector2(0, 1)), 90.0f);
    // Normalising leaves the dot product of this vector with itself just above 1.
    const Vector3 v(0.1f, 1.8f, 0.7f);
    EXPECT_GT(Vector3::Dot(v.get_normalized(), v.get_normalized()), 1.0f);
    EXPECT_EQ(Vector3::Angle(v, v), 0.0f);
    EXPECT_NEAR(Vector3::Angle(Vector3(1, 0, 0), Vector3(-2, 0, 0)), 180.0f, 1e-4f);
    EXPECT_NEAR(Vector2::Angle(Vector2(3, 0), Vector2(0, 5)), 90.0f, 1e-5f);
}

TEST(Vectors, MoveTowardsNeverPassesTheTarget)
{
    EXPECT_TRUE(Vector3::MoveTowards(Vector3(0, 0, 0), Vector3(3, 4, 0), 10.0f).Equals(Vector3(3, 4, 0)));
    EXPECT_TRUE(Vector3::MoveTowards(Vector3(0, 0, 0), Vector3(3, 4, 0), 5.0f).Equals(Vector3(3, 4, 0)));
    EXPECT_TRUE(Vector3::MoveTowards(Vector3(1, 1, 0), Vector3(1, 1, 4), 2.5f).Equals(Vector3(1, 1, 2.5f)));
    EXPECT_TRUE(Vector3::MoveTowards(Vector3(1, 1, 0), Vector3(1, 1, 4), -5.0f).Equals(Vector3(1, 1, -5)));
    const Vector3 same(1, 1, 1);
    EXPECT_TRUE(Vector3::MoveTowards(same, same, -1.0f).Equals(same));
}

TEST(Vectors, IndexersRaiseOutsideTheirComponents)
{
    Vector3 v3(1, 2, 3);
    Vector2 v2(1, 2);
    Vector4 v4(1, 2, 3, 4);
    EXPECT_EQ(v3.get_Item(2), 3.0f);
    EXPECT_EQ(v4.get_Item(3), 4.0f);
    v3.set_Item(1, 9.0f);
    EXPECT_EQ(v3.y, 9.0f);
    const auto raised = [](auto call) { return MathTests::RaisedClass(call); };
    EXPECT_EQ(raised([&] { v3.get_Item(3); }), "IndexOutOfRangeException");
    EXPECT_EQ(raised([&] { v3.set_Item(-1, 0.0f); }), "IndexOutOfRangeException");
    EXPECT_EQ(raised([&] { v2.get_Item(2); }), "IndexOutOfRangeException");
    EXPECT_EQ(raised([&] { v4.set_Item(4, 0.0f); }), "IndexOutOfRangeException");
}

TEST(Vectors, LerpClampsItsParameter)
{
    const Vector3 a(1, 2, 3);
    const Vector3 b(5, 6, 7);
    EXPECT_TRUE(Vector3::Lerp(a, b, 1.5f).Equals(b));
    EXPECT_TRUE(Vector3::Lerp(a, b, -1.0f).Equals(a));
    EXPECT_TRUE(Vector3::Lerp(a, b, 0.5f).Equals(Vector3(3, 4, 5)));
    EXPECT_TRUE(Vector2::Lerp(Vector2(0, 0), Vector2(2, 4), 1.5f).Equals(Vector2(2, 4)));
}

TEST(Vectors, ProductsConversionsAndConstants)
{
    EXPECT_TRUE(Vector3::Cross(Vector3(1, 0, 0), Vector3(0, 1, 0)).Equals(Vector3(0, 0, 1)));
    EXPECT_TRUE(Vector3::Reflect(Vector3(1, -1, 0), Vector3(0, 1, 0)).Equals(Vector3(1, 1, 0)));
    EXPECT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
    EXPECT_TRUE(Vector3::Min(Vector3(1, 5, -2), Vector3(3, 2, -1)).Equals(Vector3(1, 2, -2)));
    EXPECT_TRUE(Vector3::Max(Vector3(1, 5, -2), Vector3(3, 2, -1)).Equals(Vector3(3, 5, -1)));
    Vector3 scaled(1, 2, 3);
    scaled.Scale(Vector3(2, 3, 4));
    EXPECT_TRUE(scaled.Equals(Vector3(2, 6, 12)));
    EXPECT_TRUE(Vector2(Vector3(1, 2, 3)).Equals(Vector2(1, 2)));
    EXPECT_TRUE(Vector3(Vector2(1, 2)).Equals(Vector3(1, 2, 0)));
    EXPECT_TRUE(Vector4(Vector3(1, 2, 3)).Equals(Vector4(1, 2, 3, 0)));
    EXPECT_TRUE(Vector4(Vector2(1, 2)).Equals(Vector4(1, 2, 0, 0)));
    EXPECT_TRUE(Vector3::get_back().Equals(Vector3(0, 0, -1)));
    EXPECT_TRUE(Vector3::get_left().Equals(Vector3(-1, 0, 0)));
    EXPECT_TRUE(Vector2::get_up().Equals(Vector2(0, 1)));
    EXPECT_EQ(Vector4(1, 2, 2, 4).get_magnitude(), 5.0f);
    EXPECT_EQ(Vector2(3, 4).get_magnitude(), 5.0f);
    EXPECT_TRUE((2.0f * Vector3(1, 2, 3) / 2.0f - Vector3(1, 2, 3)).Equals(Vector3(0, 0, 0)));
}

TEST(Vectors, HashesMixTheComponentBitsWithArithmeticShifts)
{
    const Vector3 v(-1.0f, 2.0f, -3.0f);
    const int32_t hx = static_cast<int32_t>(0xBF800000u);
    const int32_t hy = 0x40000000;
    const int32_t hz = static_cast<int32_t>(0xC0400000u);
    EXPECT_EQ(v.GetHashCode(), hx ^ (hy << 2) ^ (hz >> 2));
    EXPECT_EQ(Vector2(-1.0f, 2.0f).GetHashCode(), hx ^ (hy << 2));
    EXPECT_EQ(Vector4(-1.0f, 2.0f, -3.0f, -1.0f).GetHashCode(), hx ^ (hy << 2) ^ (hz >> 2) ^ (hx >> 1));
    // Negative patterns keep their sign when shifted right.
    EXPECT_LT(hz >> 2, 0);
}

TEST(Vectors, BoxedVectorsRunTheirOwnMembers)
{
    const Vector3 v(1.5f, -2.0f, 0.25f);
    morlat::Ref<System::Object> boxed = morlat::BoxValue(v);
    EXPECT_TRUE(boxed->Equals(morlat::BoxValue(v)));
    EXPECT_FALSE(boxed->Equals(morlat::BoxValue(Vector3(1.5f, -2.0f, 0.26f))));
    EXPECT_EQ(boxed->GetHashCode(), v.GetHashCode());
    EXPECT_EQ(MathTests::Text(boxed->ToString()), MathTests::Text(v.ToString()));
    // The class library's untyped equality, which its collections use, goes through the box too:
    // -0 equals 0 as the vector's Equals says, though their bytes differ.
    EXPECT_TRUE(morlat::corlib::ObjectEquals(morlat::BoxValue(Vector3(0, 0, 0)).Get(),
                                             morlat::BoxValue(Vector3(-0.0f, 0, 0)).Get()));
    EXPECT_EQ(MathTests::Text(v.ToString()), "(1.5, -2.0, 0.3)");
    EXPECT_EQ(MathTests::Text(Vector2(1, 2).ToString()), "(1.0, 2.0)");
    EXPECT_EQ(MathTests::Text(Vector4(1, 2, 3, 4).ToString()), "(1.0, 2.0, 3.0, 4.0)");
}

TEST(Vectors, MembersCalledByNameOnABoxChangeTheBoxedCopy)
{
    const Vector3 original(3, 0, 4);
    morlat::Ref<System::Object> boxed = morlat::BoxValue(original);
    morlat::Class* klass = morlat::ValueClass<Vector3>::Get();
    morlat::InvokeReflection(morlat::FindMethod(klass, "Normalize", 0), boxed, nullptr, 0);
    EXPECT_TRUE(morlat::Unbox<Vector3>(boxed).Equals(Vector3(0.6f, 0, 0.8f)));
    EXPECT_TRUE(original.Equals(Vector3(3, 0, 4)));

    System::Object* const index[] = {morlat::BoxValue<int32_t>(2).Get()};
    morlat::Ref<System::Object> z =
        morlat::InvokeReflection(morlat::FindMethod(klass, "get_Item", 1), boxed, index, 1);
    EXPECT_EQ(morlat::Unbox<float>(z), 0.8f);
    System::Object* const badIndex[] = {morlat::BoxValue<int32_t>(3).Get()};
    try
    {
        morlat::InvokeReflection(morlat::FindMethod(klass, "get_Item", 1), boxed, badIndex, 1);
        ADD_FAILURE() << "no exception";
    }
    catch (const morlat::Thrown<System::Reflection::TargetInvocationException>& thrown)
    {
        EXPECT_STREQ(
            morlat_class_get_name(morlat_object_get_class(thrown.Exception()->get_InnerException().Get())),
            "IndexOutOfRangeException");
    }
    // A box of another type is not a target for a vector's member.
    EXPECT_EQ(MathTests::RaisedClass(
                  [&]
                  {
                      morlat::InvokeReflection(morlat::FindMethod(klass, "Normalize", 0),
                                               morlat::BoxValue(Vector2(1, 0)), nullptr, 0);
                  }),
              "TargetException");
}

Vector3 gSlerpFrom;
Vector3 gSlerpTo;
float gSlerpT = 0.0f;
void VectorStandInSlerp(const Vector3f* a, const Vector3f* b, float t, Vector3f* result)
{
    gSlerpFrom = VemroEngine::SameLayout<Vector3>(*a);
    gSlerpTo = VemroEngine::SameLayout<Vector3>(*b);
    gSlerpT = t;
    *result = Vector3f(7, 8, 9);
}

TEST(Vectors, SlerpIsTheEnginesCallWithCopiesAndAnUnclampedParameter)
{
    MathTests::StandIn("VemroEngine.Vector3::INTERNAL_CALL_Slerp", &VectorStandInSlerp);
    const Vector3 result = Vector3::Slerp(Vector3(1, 0, 0), Vector3(0, 1, 0), 1.5f);
    EXPECT_TRUE(result.Equals(Vector3(7, 8, 9)));
    EXPECT_TRUE(gSlerpFrom.Equals(Vector3(1, 0, 0)));
    EXPECT_TRUE(gSlerpTo.Equals(Vector3(0, 1, 0)));
    EXPECT_EQ(gSlerpT, 1.5f);
}

} // namespace
