#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/math/Gradient.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rand.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "TestSupport/LogCapture.h"

namespace MathBindingScripts
{
// A handle like RectOffset's: the native record's address in its first field.
class OffsetHandle final : public System::Object
{
    MORLAT_CLASS(OffsetHandle, System::Object, "Assembly-CSharp.dll", "MathTests", "OffsetHandle")
    OffsetHandle() = default;
    intptr_t m_Ptr;
};
} // namespace MathBindingScripts

namespace
{
template <class F>
F Call(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

template <class Action>
std::string RaisedBy(Action action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get())) + std::string(": ") +
               thrown.Exception()->get_Message()->ToUtf8();
    }
    return "";
}

struct RandState
{
    uint32_t x, y, z, w;
};

class MathBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAllInternalCalls();
        m_Saved = GetGlobalRand();
    }
    void TearDown() override { GetGlobalRand() = m_Saved; }
    static void SetState(const RandState& s)
    {
        Rand& r = GetGlobalRand();
        r.x = s.x;
        r.y = s.y;
        r.z = s.z;
        r.w = s.w;
    }
    static RandState State()
    {
        const Rand& r = GetGlobalRand();
        return RandState{r.x, r.y, r.z, r.w};
    }

    Rand m_Saved;
};

// With x, y and z zero the next step yields w ^ (w >> 19): all zero draws 0, and 0x7FFFF0 draws
// 0x7FFFFF, the largest 23-bit value, which is the float 1 exactly.
constexpr RandState kDrawsZero{0, 0, 0, 0};
constexpr RandState kDrawsAllOnes{0, 0, 0, 0x7FFFF0u};

TEST_F(MathBindings, RandomDrawsFollowTheSharedGeneratorAtBothEndsOfItsRange)
{
    auto value = Call<float (*)()>("VemroEngine.Random::get_value");
    auto range = Call<float (*)(float, float)>("VemroEngine.Random::Range");
    auto rangeInt = Call<int32_t (*)(int32_t, int32_t)>("VemroEngine.Random::RandomRangeInt");
    struct Case
    {
        const char* rule;
        RandState state;
        float expectedValue;
        float expectedRange;     // Range(-3, 2)
        int32_t expectedUp;      // RandomRangeInt(0, 10)
        int32_t expectedDown;    // RandomRangeInt(10, 0)
        int32_t expectedFullInt; // RandomRangeInt(INT_MIN, INT_MAX)
    };
    const Case cases[] = {
        {"a zero draw gives max and the low end", kDrawsZero, 0.0f, 2.0f, 0, 10, INT_MIN},
        {"the largest draw gives min; the span is taken unsigned", kDrawsAllOnes, 1.0f, -3.0f, 7, 3,
         INT_MIN + 0x7FFFFF},
    };
    for (const Case& c : cases)
    {
        SetState(c.state);
        EXPECT_EQ(value(), c.expectedValue) << c.rule;
        SetState(c.state);
        EXPECT_EQ(range(-3.0f, 2.0f), c.expectedRange) << c.rule;
        SetState(c.state);
        EXPECT_EQ(rangeInt(0, 10), c.expectedUp) << c.rule;
        SetState(c.state);
        EXPECT_EQ(rangeInt(10, 0), c.expectedDown) << c.rule;
        SetState(c.state);
        EXPECT_EQ(rangeInt(INT_MIN, INT_MAX), c.expectedFullInt) << c.rule;
    }
}

TEST_F(MathBindings, RandomRangeIntOfEqualBoundsDrawsNothingAndReversedBoundsStayInsideThem)
{
    auto rangeInt = Call<int32_t (*)(int32_t, int32_t)>("VemroEngine.Random::RandomRangeInt");
    SetState(RandState{1, 2, 3, 4});
    EXPECT_EQ(rangeInt(5, 5), 5);
    const RandState after = State();
    EXPECT_EQ(after.x, 1u);
    EXPECT_EQ(after.w, 4u);

    GetGlobalRand().SetSeed(1234);
    bool sawTen = false;
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t drawn = rangeInt(10, 0);
        ASSERT_GE(drawn, 1);
        ASSERT_LE(drawn, 10);
        sawTen = sawTen || drawn == 10;
    }
    EXPECT_TRUE(sawTen) << "min itself is reachable from above";
}

TEST_F(MathBindings, UnitCircleOfZeroDrawsIsTheFullTurnAtRadiusOne)
{
    auto circle = Call<void (*)(Vector2f*)>("VemroEngine.Random::GetRandomUnitCircle");
    SetState(kDrawsZero);
    Vector2f point(9.f, 9.f);
    circle(&point);
    EXPECT_FLOAT_EQ(point.x, std::cos(6.2831855f));
    EXPECT_FLOAT_EQ(point.y, std::sin(6.2831855f));
}

TEST_F(MathBindings, GammaToLinearSpaceTakesEachBranchAtItsEdge)
{
    auto gamma = Call<float (*)(float)>("VemroEngine.Mathf::GammaToLinearSpace");
    EXPECT_FLOAT_EQ(gamma(0.04045f), 0.04045f / 12.92f);
    EXPECT_FLOAT_EQ(gamma(0.5f), std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
    EXPECT_EQ(gamma(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(gamma(2.0f), std::pow(2.0f, 2.2f));
}

TEST_F(MathBindings, Hash128TextIsEachWordLittleEndianFirstWordFirst)
{
    auto text = Call<System::String* (*)(uint32_t, uint32_t, uint32_t, uint32_t)>(
        "VemroEngine.Hash128::Internal_Hash128ToString");
    EXPECT_EQ(text(1, 0, 0, 0)->ToUtf8(), "01" + std::string(30, '0'));
    EXPECT_EQ(text(0x12345678u, 0xA0B0C0D0u, 0, 0xFFu)->ToUtf8(), "78563412d0c0b0a000000000ff000000");
}

TEST_F(MathBindings, QuaternionHelpersNormaliseAndFallBack)
{
    auto lerp = Call<void (*)(const Quaternionf*, const Quaternionf*, float, Quaternionf*)>(
        "VemroEngine.Quaternion::INTERNAL_CALL_Lerp");
    auto toEuler = Call<void (*)(const Quaternionf*, Vector3f*)>(
        "VemroEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad");
    auto look = Call<void (*)(const Vector3f*, const Vector3f*, Quaternionf*)>(
        "VemroEngine.Quaternion::INTERNAL_CALL_LookRotation");
    auto inverse =
        Call<void (*)(const Quaternionf*, Quaternionf*)>("VemroEngine.Quaternion::INTERNAL_CALL_Inverse");

    // b on the far hemisphere is negated first; t beyond 1 is clamped.
    const Quaternionf a = Quaternionf::identity();
    const Quaternionf b(0.f, 0.f, 0.f, -1.f);
    Quaternionf q;
    lerp(&a, &b, 5.0f, &q);
    EXPECT_FLOAT_EQ(q.w, 1.0f);

    const Quaternionf tiny(0.f, 0.f, 0.f, 1e-6f);
    Vector3f euler(7.f, 7.f, 7.f);
    toEuler(&tiny, &euler);
    EXPECT_EQ(euler.x, 0.0f);
    EXPECT_EQ(euler.y, 0.0f);
    EXPECT_EQ(euler.z, 0.0f);

    const Quaternionf turned(1.f, 2.f, 3.f, 4.f);
    inverse(&turned, &q);
    EXPECT_EQ(q.x, -1.f);
    EXPECT_EQ(q.w, 4.f);

    // Forward along up has no look rotation: +Z is turned onto it instead.
    const Vector3f up(0.f, 1.f, 0.f);
    look(&up, &up, &q);
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    const Vector3f forward = m.MultiplyVector3(Vector3f(0.f, 0.f, 1.f));
    EXPECT_NEAR(forward.y, 1.0f, 1e-5f);

    LogCapture log;
    const Vector3f zero(0.f, 0.f, 0.f);
    look(&zero, &up, &q);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_NE(log.Take().find("Look rotation viewing vector is zero"), std::string::npos);
}

TEST_F(MathBindings, RectOffsetKeepsItsSidesAndAHandleWithoutRecordRaisesGetRef)
{
    auto init = Call<void (*)(MorlatObject*)>("VemroEngine.RectOffset::Init");
    auto cleanup = Call<void (*)(MorlatObject*)>("VemroEngine.RectOffset::Cleanup");
    auto setLeft = Call<void (*)(MorlatObject*, int32_t)>("VemroEngine.RectOffset::set_left");
    auto setRight = Call<void (*)(MorlatObject*, int32_t)>("VemroEngine.RectOffset::set_right");
    auto getTop = Call<int32_t (*)(MorlatObject*)>("VemroEngine.RectOffset::get_top");
    auto horizontal = Call<int32_t (*)(MorlatObject*)>("VemroEngine.RectOffset::get_horizontal");

    auto handle = morlat::New<MathBindingScripts::OffsetHandle>();
    MorlatObject* self = reinterpret_cast<MorlatObject*>(handle.Get());
    init(self);
    ASSERT_NE(handle->m_Ptr, 0);
    EXPECT_EQ(getTop(self), 0);
    setLeft(self, 3);
    setRight(self, -7);
    EXPECT_EQ(horizontal(self), -4);
    cleanup(self);
    EXPECT_EQ(handle->m_Ptr, 0);
    cleanup(self); // a second release finds nothing to free
    EXPECT_EQ(RaisedBy([&] { getTop(self); }), "NullReferenceException: GetRef");

    // A gradient handle owns a default gradient the same way.
    auto gradientInit = Call<void (*)(MorlatObject*)>("VemroEngine.Gradient::Init");
    auto gradientCleanup = Call<void (*)(MorlatObject*)>("VemroEngine.Gradient::Cleanup");
    auto gradient = morlat::New<MathBindingScripts::OffsetHandle>();
    MorlatObject* gradientSelf = reinterpret_cast<MorlatObject*>(gradient.Get());
    gradientInit(gradientSelf);
    ASSERT_NE(gradient->m_Ptr, 0);
    EXPECT_EQ(reinterpret_cast<const Gradient*>(gradient->m_Ptr)->GetNumColorKeys(), 2);
    gradientCleanup(gradientSelf);
    EXPECT_EQ(gradient->m_Ptr, 0);
    gradientCleanup(gradientSelf);
}

} // namespace
