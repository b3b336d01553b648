#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/math/ColorSpaceConversion.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "TestSupport/LogCapture.h"

namespace MathBindingsFixture
{
// Carries an offset record's address in its first field, as the managed RectOffset does.
class Offset final : public System::Object
{
    MORLAT_CLASS(Offset, System::Object, "MathBindingsTests", "Fixture", "Offset")
    Offset() = default;
    void* m_Ptr;
};
} // namespace MathBindingsFixture

namespace
{
template <class F>
F ResolveMathCall(const char* name)
{
    RegisterAllInternalCalls();
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

typedef void (*InterpolateCall)(const Quaternionf*, const Quaternionf*, float, Quaternionf*);

TEST(MathBindings, GammaCurveHasALinearFootAndAPowerAboveOne)
{
    const auto gamma =
        ResolveMathCall<float (*)(float)>("VemroEngine.Mathf::GammaToLinearSpace(System.Single)");
    EXPECT_EQ(gamma(0.0f), 0.0f);
    EXPECT_EQ(gamma(0.04045f), 0.04045f / 12.92f);
    EXPECT_EQ(gamma(0.5f), std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
    EXPECT_EQ(gamma(1.0f), 1.0f);
    EXPECT_EQ(gamma(2.0f), std::pow(2.0f, 2.2f));
}

TEST(MathBindings, RotationLerpTakesTheShorterWayAndNormalises)
{
    const auto lerp = ResolveMathCall<InterpolateCall>("VemroEngine.Quaternion::INTERNAL_CALL_Lerp");
    const Quaternionf a = Quaternionf::identity();
    // The same rotation as the identity, with the opposite sign: no movement at any t.
    const Quaternionf flipped(0, 0, 0, -1);
    Quaternionf result;
    lerp(&a, &flipped, 0.5f, &result);
    EXPECT_EQ(result, Quaternionf(0, 0, 0, 1));
    const Quaternionf quarter(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    lerp(&a, &quarter, 0.5f, &result);
    EXPECT_NEAR(Magnitude(result), 1.0f, 1e-6f);
    EXPECT_NEAR(result.y, std::sin(3.14159265f / 8.0f), 1e-6f);
    // t beyond 1 stops at the second rotation.
    lerp(&a, &quarter, 3.0f, &result);
    EXPECT_NEAR(result.y, quarter.y, 1e-6f);
    const auto slerp = ResolveMathCall<InterpolateCall>("VemroEngine.Quaternion::INTERNAL_CALL_Slerp");
    slerp(&a, &quarter, -2.0f, &result);
    EXPECT_NEAR(result.w, 1.0f, 1e-6f);
}

TEST(MathBindings, InverseIsTheConjugateAndEulerReadBackNormalisesFirst)
{
    const auto inverse = ResolveMathCall<void (*)(const Quaternionf*, Quaternionf*)>(
        "VemroEngine.Quaternion::INTERNAL_CALL_Inverse");
    const Quaternionf q(1, 2, 3, 4);
    Quaternionf result;
    inverse(&q, &result);
    EXPECT_EQ(result, Quaternionf(-1, -2, -3, 4));

    const auto toEuler = ResolveMathCall<void (*)(const Quaternionf*, Vector3f*)>(
        "VemroEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad");
    const auto fromEuler = ResolveMathCall<void (*)(const Vector3f*, Quaternionf*)>(
        "VemroEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad");
    Vector3f euler(1, 1, 1);
    const Quaternionf tiny(0, 0, 0, 0.000001f);
    toEuler(&tiny, &euler);
    EXPECT_EQ(euler.x, 0.0f);
    EXPECT_EQ(euler.y, 0.0f);
    EXPECT_EQ(euler.z, 0.0f);
    const Vector3f angles(0.1f, 0.2f, 0.3f);
    Quaternionf built;
    fromEuler(&angles, &built);
    // A rotation twice as long reads back the same.
    const Quaternionf doubled(built.x * 2, built.y * 2, built.z * 2, built.w * 2);
    toEuler(&doubled, &euler);
    EXPECT_NEAR(euler.x, 0.1f, 1e-5f);
    EXPECT_NEAR(euler.y, 0.2f, 1e-5f);
    EXPECT_NEAR(euler.z, 0.3f, 1e-5f);
}

TEST(MathBindings, LookRotationAlongAZeroVectorLogsAndGivesTheIdentity)
{
    const auto look = ResolveMathCall<void (*)(const Vector3f*, const Vector3f*, Quaternionf*)>(
        "VemroEngine.Quaternion::INTERNAL_CALL_LookRotation");
    const Vector3f up(0, 1, 0);
    const Vector3f zero(0, 0, 0.00001f);
    Quaternionf result(1, 2, 3, 4);
    LogCapture log;
    look(&zero, &up, &result);
    EXPECT_EQ(result, Quaternionf::identity());
    EXPECT_NE(log.Take().find("Look rotation viewing vector is zero"), std::string::npos);
    const Vector3f forward(0, 0, 2);
    look(&forward, &up, &result);
    EXPECT_NEAR(result.w, 1.0f, 1e-6f);
}

TEST(MathBindings, MatricesInvertAndComposeWithTranslationInTheLastColumn)
{
    const auto trs =
        ResolveMathCall<void (*)(const Vector3f*, const Quaternionf*, const Vector3f*, Matrix4x4f*)>(
            "VemroEngine.Matrix4x4::INTERNAL_CALL_TRS");
    const auto inverse = ResolveMathCall<void (*)(const Matrix4x4f*, Matrix4x4f*)>(
        "VemroEngine.Matrix4x4::INTERNAL_CALL_Inverse");
    const Vector3f position(1, 2, 3);
    const Quaternionf rotation = Quaternionf::identity();
    const Vector3f scale(2, 2, 2);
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

TEST(MathBindings, HashTextAndUnknownLayers)
{
    const auto text = ResolveMathCall<System::String* (*)(uint32_t, uint32_t, uint32_t, uint32_t)>(
        "VemroEngine.Hash128::Internal_Hash128ToString");
    const std::string hex = ScriptingStringToCoreString(text(1, 2, 3, 0xa0b0c0d0u)).c_str();
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << hex;
    const auto nameToLayer =
        ResolveMathCall<int32_t (*)(System::String*)>("VemroEngine.LayerMask::NameToLayer(System.String)");
    EXPECT_EQ(nameToLayer(nullptr), -1);
}

TEST(MathBindings, OffsetRecordsAreMadeReadAndFreedThroughTheFirstField)
{
    using Object = System::Object;
    const auto init = ResolveMathCall<void (*)(Object*)>("VemroEngine.RectOffset::Init()");
    const auto cleanup = ResolveMathCall<void (*)(Object*)>("VemroEngine.RectOffset::Cleanup()");
    const auto setLeft =
        ResolveMathCall<void (*)(Object*, int32_t)>("VemroEngine.RectOffset::set_left(System.Int32)");
    const auto setRight =
        ResolveMathCall<void (*)(Object*, int32_t)>("VemroEngine.RectOffset::set_right(System.Int32)");
    const auto setTop =
        ResolveMathCall<void (*)(Object*, int32_t)>("VemroEngine.RectOffset::set_top(System.Int32)");
    const auto horizontal = ResolveMathCall<int32_t (*)(Object*)>("VemroEngine.RectOffset::get_horizontal()");
    const auto vertical = ResolveMathCall<int32_t (*)(Object*)>("VemroEngine.RectOffset::get_vertical()");
    const auto right = ResolveMathCall<int32_t (*)(Object*)>("VemroEngine.RectOffset::get_right()");

    morlat::Ref<MathBindingsFixture::Offset> offset = morlat::New<MathBindingsFixture::Offset>();
    init(offset.Get());
    ASSERT_NE(offset->m_Ptr, nullptr);
    EXPECT_EQ(horizontal(offset.Get()), 0);
    setLeft(offset.Get(), 3);
    setRight(offset.Get(), 4);
    setTop(offset.Get(), -2);
    EXPECT_EQ(right(offset.Get()), 4);
    EXPECT_EQ(horizontal(offset.Get()), 7);
    EXPECT_EQ(vertical(offset.Get()), -2);
    cleanup(offset.Get());
    EXPECT_EQ(offset->m_Ptr, nullptr);
    cleanup(offset.Get()); // a second release finds nothing to free
}

} // namespace
