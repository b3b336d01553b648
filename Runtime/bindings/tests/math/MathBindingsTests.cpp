#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/math/Gradient.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Matrix4x4.h"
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
    EXPECT_EQ(gamma(0.0f), 0.0f);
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

TEST_F(MathBindings, NameToLayerOfANullNameFindsNoLayer)
{
    auto nameToLayer = Call<int32_t (*)(System::String*)>("VemroEngine.LayerMask::NameToLayer");
    EXPECT_EQ(nameToLayer(nullptr), -1);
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
    // Half way to a quarter turn is an eighth turn, of unit length.
    const Quaternionf quarter(0.f, std::sqrt(0.5f), 0.f, std::sqrt(0.5f));
    lerp(&a, &quarter, 0.5f, &q);
    EXPECT_NEAR(Magnitude(q), 1.0f, 1e-6f);
    EXPECT_NEAR(q.y, std::sin(3.14159265f / 8.0f), 1e-6f);
    auto slerp = Call<void (*)(const Quaternionf*, const Quaternionf*, float, Quaternionf*)>(
        "VemroEngine.Quaternion::INTERNAL_CALL_Slerp");
    slerp(&a, &quarter, -2.0f, &q);
    EXPECT_NEAR(q.w, 1.0f, 1e-6f) << "t below 0 stays at the first rotation";

    const Quaternionf tiny(0.f, 0.f, 0.f, 1e-6f);
    Vector3f euler(7.f, 7.f, 7.f);
    toEuler(&tiny, &euler);
    EXPECT_EQ(euler.x, 0.0f);
    EXPECT_EQ(euler.y, 0.0f);
    EXPECT_EQ(euler.z, 0.0f);
    // A rotation twice as long reads back the same angles.
    auto fromEuler = Call<void (*)(const Vector3f*, Quaternionf*)>(
        "VemroEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad");
    const Vector3f angles(0.1f, 0.2f, 0.3f);
    Quaternionf built;
    fromEuler(&angles, &built);
    const Quaternionf doubled(built.x * 2, built.y * 2, built.z * 2, built.w * 2);
    toEuler(&doubled, &euler);
    EXPECT_NEAR(euler.x, 0.1f, 1e-5f);
    EXPECT_NEAR(euler.y, 0.2f, 1e-5f);
    EXPECT_NEAR(euler.z, 0.3f, 1e-5f);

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

    const Vector3f ahead(0.f, 0.f, 2.f);
    look(&ahead, &up, &q);
    EXPECT_NEAR(q.w, 1.0f, 1e-6f);

    // Only a forward that has no look rotation and is no longer than 1e-5 is the zero vector; a
    // tiny forward that still has one turns nothing and logs nothing.
    struct ZeroCase
    {
        Vector3f forward;
        bool logged;
    };
    for (const ZeroCase& c :
         {ZeroCase{Vector3f(0.f, 0.f, 0.f), true}, ZeroCase{Vector3f(0.f, 0.f, 0.00001f), false}})
    {
        LogCapture log;
        q = Quaternionf(1.f, 2.f, 3.f, 4.f);
        look(&c.forward, &up, &q);
        EXPECT_EQ(q, Quaternionf::identity());
        EXPECT_EQ(log.Take().find("Look rotation viewing vector is zero") != std::string::npos, c.logged)
            << c.forward.z;
    }
}

TEST_F(MathBindings, MatricesInvertAndComposeWithTranslationInTheLastColumn)
{
    auto trs = Call<void (*)(const Vector3f*, const Quaternionf*, const Vector3f*, Matrix4x4f*)>(
        "VemroEngine.Matrix4x4::INTERNAL_CALL_TRS");
    auto inverse =
        Call<void (*)(const Matrix4x4f*, Matrix4x4f*)>("VemroEngine.Matrix4x4::INTERNAL_CALL_Inverse");
    const Vector3f position(1.f, 2.f, 3.f);
    const Quaternionf rotation = Quaternionf::identity();
    const Vector3f scale(2.f, 2.f, 2.f);
    Matrix4x4f m;
    trs(&position, &rotation, &scale, &m);
    float raw[16];
    std::memcpy(raw, &m, sizeof raw);
    EXPECT_EQ(raw[12], 1.0f);
    EXPECT_EQ(raw[13], 2.0f);
    EXPECT_EQ(raw[14], 3.0f);
    EXPECT_EQ(raw[0], 2.0f);
    Matrix4x4f inv;
    inverse(&m, &inv);
    float rawInverse[16];
    std::memcpy(rawInverse, &inv, sizeof rawInverse);
    EXPECT_FLOAT_EQ(rawInverse[0], 0.5f);
    EXPECT_FLOAT_EQ(rawInverse[12], -0.5f);
}

TEST_F(MathBindings, RectOffsetKeepsItsSidesAndAHandleWithoutRecordRaisesGetRef)
{
    auto init = Call<void (*)(MorlatObject*)>("VemroEngine.RectOffset::Init");
    auto cleanup = Call<void (*)(MorlatObject*)>("VemroEngine.RectOffset::Cleanup");
    auto setLeft = Call<void (*)(MorlatObject*, int32_t)>("VemroEngine.RectOffset::set_left");
    auto setRight = Call<void (*)(MorlatObject*, int32_t)>("VemroEngine.RectOffset::set_right");
    auto getTop = Call<int32_t (*)(MorlatObject*)>("VemroEngine.RectOffset::get_top");
    auto setTop = Call<void (*)(MorlatObject*, int32_t)>("VemroEngine.RectOffset::set_top");
    auto setBottom = Call<void (*)(MorlatObject*, int32_t)>("VemroEngine.RectOffset::set_bottom");
    auto getRight = Call<int32_t (*)(MorlatObject*)>("VemroEngine.RectOffset::get_right");
    auto vertical = Call<int32_t (*)(MorlatObject*)>("VemroEngine.RectOffset::get_vertical");
    auto horizontal = Call<int32_t (*)(MorlatObject*)>("VemroEngine.RectOffset::get_horizontal");

    auto handle = morlat::New<MathBindingScripts::OffsetHandle>();
    MorlatObject* self = reinterpret_cast<MorlatObject*>(handle.Get());
    init(self);
    ASSERT_NE(handle->m_Ptr, 0);
    EXPECT_EQ(getTop(self), 0);
    setLeft(self, 3);
    setRight(self, -7);
    EXPECT_EQ(getRight(self), -7);
    EXPECT_EQ(horizontal(self), -4);
    setTop(self, -2);
    setBottom(self, 5);
    EXPECT_EQ(vertical(self), 3);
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
