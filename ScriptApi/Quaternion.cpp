#include "ScriptApi/Quaternion.h"

#include "Platform/morlat/corlib/Format.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
// The engine computes on its own vectors and rotations, laid out as the managed ones.
typedef void (*QuaternionFromVectors)(const Vector3f*, const Vector3f*, Quaternionf*);
typedef void (*QuaternionInterpolate)(const Quaternionf*, const Quaternionf*, float, Quaternionf*);

WrapperSlot<QuaternionFromVectors> gQuaternionCallFromToRotation(
    "VemroEngine.Quaternion::INTERNAL_CALL_FromToRotation(VemroEngine.Vector3&,VemroEngine.Vector3&,"
    "VemroEngine.Quaternion&)");
WrapperSlot<QuaternionFromVectors> gQuaternionCallLookRotation(
    "VemroEngine.Quaternion::INTERNAL_CALL_LookRotation(VemroEngine.Vector3&,VemroEngine.Vector3&,"
    "VemroEngine.Quaternion&)");
WrapperSlot<QuaternionInterpolate>
    gQuaternionCallSlerp("VemroEngine.Quaternion::INTERNAL_CALL_Slerp(VemroEngine.Quaternion&,VemroEngine."
                         "Quaternion&,System.Single,"
                         "VemroEngine.Quaternion&)");
WrapperSlot<QuaternionInterpolate>
    gQuaternionCallLerp("VemroEngine.Quaternion::INTERNAL_CALL_Lerp(VemroEngine.Quaternion&,VemroEngine."
                        "Quaternion&,System.Single,"
                        "VemroEngine.Quaternion&)");
WrapperSlot<void (*)(const Quaternionf*, Quaternionf*)> gQuaternionCallInverse(
    "VemroEngine.Quaternion::INTERNAL_CALL_Inverse(VemroEngine.Quaternion&,VemroEngine.Quaternion&)");
WrapperSlot<void (*)(const Quaternionf*, Vector3f*)>
    gQuaternionCallToEulerRad("VemroEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(VemroEngine."
                              "Quaternion&,VemroEngine.Vector3&)");
WrapperSlot<void (*)(const Vector3f*, Quaternionf*)>
    gQuaternionCallFromEulerRad("VemroEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(VemroEngine."
                                "Vector3&,VemroEngine.Quaternion&)");

// -0.0001 radian in degrees, and one turn above it.
constexpr float kEulerLowerLimit = -0.005729578f;
constexpr float kEulerUpperLimit = 359.99426f;

// Each value copied into the engine's struct of the same layout, passed by address; the result
// comes back through a zeroed local.
template <class F, class... Managed>
Quaternion QuaternionCallToRotation(WrapperSlot<F>& slot, const Managed&... values)
{
    return SameLayout<Quaternion>(CallWithValueResult<Quaternionf>(slot, &values...));
}

float MakePositive(float degrees) noexcept
{
    if (degrees < kEulerLowerLimit)
        return degrees + 360.0f;
    if (degrees > kEulerUpperLimit)
        return degrees - 360.0f;
    return degrees;
}
} // namespace

Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection)
{
    const Vector3f from = SameLayout<Vector3f>(fromDirection);
    const Vector3f to = SameLayout<Vector3f>(toDirection);
    return QuaternionCallToRotation(gQuaternionCallFromToRotation, from, to);
}
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    const Vector3f view = SameLayout<Vector3f>(forward);
    const Vector3f up = SameLayout<Vector3f>(upwards);
    return QuaternionCallToRotation(gQuaternionCallLookRotation, view, up);
}
Quaternion Quaternion::LookRotation(Vector3 forward)
{
    return LookRotation(forward, Vector3(0.0f, 1.0f, 0.0f));
}
Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    const Quaternionf from = SameLayout<Quaternionf>(a);
    const Quaternionf to = SameLayout<Quaternionf>(b);
    return SameLayout<Quaternion>(CallWithValueResult<Quaternionf>(gQuaternionCallSlerp, &from, &to, t));
}
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t)
{
    const Quaternionf from = SameLayout<Quaternionf>(a);
    const Quaternionf to = SameLayout<Quaternionf>(b);
    return SameLayout<Quaternion>(CallWithValueResult<Quaternionf>(gQuaternionCallLerp, &from, &to, t));
}
Quaternion Quaternion::Inverse(Quaternion rotation)
{
    return QuaternionCallToRotation(gQuaternionCallInverse, SameLayout<Quaternionf>(rotation));
}
Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    return QuaternionCallToRotation(gQuaternionCallFromEulerRad, SameLayout<Vector3f>(euler));
}
Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    const Quaternionf q = SameLayout<Quaternionf>(rotation);
    return SameLayout<Vector3>(CallWithValueResult<Vector3f>(gQuaternionCallToEulerRad, &q));
}
Vector3 Quaternion::Internal_MakePositive(Vector3 euler) noexcept
{
    return Vector3(MakePositive(euler.x), MakePositive(euler.y), MakePositive(euler.z));
}
Quaternion Quaternion::Euler(float x, float y, float z)
{
    return Internal_FromEulerRad(Vector3(x, y, z) * kQuaternionDegreesToRadians);
}
Quaternion Quaternion::Euler(Vector3 euler)
{
    return Internal_FromEulerRad(euler * kQuaternionDegreesToRadians);
}
Vector3 Quaternion::get_eulerAngles() const
{
    return Internal_MakePositive(Internal_ToEulerRad(*this) * kQuaternionRadiansToDegrees);
}
void Quaternion::set_eulerAngles(Vector3 value)
{
    *this = Internal_FromEulerRad(value * kQuaternionDegreesToRadians);
}
morlat::Ref<System::String> Quaternion::ToString() const
{
    return System::Format(MORLAT_LITERAL(u"({0:F1}, {1:F1}, {2:F1}, {3:F1})"), x, y, z, w);
}
bool Quaternion::Equals(morlat::Ref<System::Object> other) const
{
    return EqualsBoxedValue(*this, other);
}

Plane::Plane(Vector3 inNormal, Vector3 inPoint) noexcept
    : normal(Vector3::Normalize(inNormal)), distance(-Vector3::Dot(normal, inPoint))
{
}
Plane::Plane(Vector3 inNormal, float d) noexcept : normal(Vector3::Normalize(inNormal)), distance(d) {}
Plane::Plane(Vector3 a, Vector3 b, Vector3 c) noexcept
    : normal(Vector3::Normalize(Vector3::Cross(b - a, c - a))), distance(-Vector3::Dot(normal, a))
{
}
bool Plane::Raycast(Ray ray, float& enter) const noexcept
{
    const float vdot = Vector3::Dot(ray.get_direction(), normal);
    const float ndot = -Vector3::Dot(ray.get_origin(), normal) - distance;
    if (Mathf::Approximately(vdot, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    enter = ndot / vdot;
    return enter > 0.0f;
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Quaternion, r)
{
    r.method("get_eulerAngles", &Quaternion::get_eulerAngles);
    r.method("set_eulerAngles", &Quaternion::set_eulerAngles);
    r.method("Equals",
             static_cast<bool (Quaternion::*)(morlat::Ref<System::Object>) const>(&Quaternion::Equals));
    r.method("GetHashCode", &Quaternion::GetHashCode);
    r.method("ToString", &Quaternion::ToString);
}
MORLAT_DESCRIBE(VemroEngine::Plane, r)
{
    r.method("get_normal", &Plane::get_normal);
    r.method("get_distance", &Plane::get_distance);
    r.method("Raycast", &Plane::Raycast);
}
