#pragma once
// The managed rotation type of every transform, and the infinite plane that screen points are
// mapped onto. Products, comparisons, hashing and degree conversions are computed here with fixed
// float constants so that they match bit for bit; Euler conversion, look and from-to rotations,
// interpolation and inversion are the engine's, reached through internal calls with the values
// copied and passed by address. The layouts cross to native code by reference. Any thread.
#include <cstddef>
#include <cstdint>

#include "ScriptApi/Ray.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

inline constexpr float kQuaternionDegreesToRadians = 0.017453292f;
inline constexpr float kQuaternionRadiansToDegrees = 57.29578f;
// Dot products above this count as the same rotation.
inline constexpr float kQuaternionEqualityThreshold = 0.999999f;

struct Quaternion
{
    MORLAT_MEMBERS(Quaternion);
    float x; // 4 bytes
    float y; // 4 bytes
    float z; // 4 bytes
    float w; // 4 bytes

    Quaternion() = default;
    // Stored as given, not normalised.
    constexpr Quaternion(float x_, float y_, float z_, float w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}

    static Quaternion get_identity() noexcept { return Quaternion(0.0f, 0.0f, 0.0f, 1.0f); }

    static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    static Quaternion LookRotation(Vector3 forward);
    // t reaches the engine unclamped; the engine clamps it.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion Inverse(Quaternion rotation);
    // Degrees.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);
    // Each angle brought into 0 to 360 by at most one turn.
    Vector3 get_eulerAngles() const;
    void set_eulerAngles(Vector3 value);

    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Vector3 Internal_MakePositive(Vector3 euler) noexcept;

    static float Dot(Quaternion a, Quaternion b) noexcept
    {
        return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
    }

    morlat::Ref<System::String> ToString() const;
    int32_t GetHashCode() const noexcept
    {
        return FloatBitsHash(x) ^ (FloatBitsHash(y) << 2) ^ (FloatBitsHash(z) >> 2) ^ (FloatBitsHash(w) >> 1);
    }
    bool Equals(morlat::Ref<System::Object> other) const;
    bool Equals(const Quaternion& other) const noexcept
    {
        return FloatEqualsExact(x, other.x) && FloatEqualsExact(y, other.y) && FloatEqualsExact(z, other.z) &&
               FloatEqualsExact(w, other.w);
    }
};

// The Hamilton product, summed in a fixed order.
inline Quaternion operator*(Quaternion l, Quaternion r) noexcept
{
    return Quaternion(
        ((l.w * r.x + l.x * r.w) + l.y * r.z) - l.z * r.y, ((l.w * r.y + l.y * r.w) + l.z * r.x) - l.x * r.z,
        ((l.w * r.z + l.z * r.w) + l.x * r.y) - l.y * r.x, ((l.w * r.w - l.x * r.x) - l.y * r.y) - l.z * r.z);
}

// The point rotated; the rotation is not normalised first.
inline Vector3 operator*(Quaternion rotation, Vector3 point) noexcept
{
    const float x2 = rotation.x + rotation.x;
    const float y2 = rotation.y + rotation.y;
    const float z2 = rotation.z + rotation.z;
    const float xx = rotation.x * x2;
    const float yy = rotation.y * y2;
    const float zz = rotation.z * z2;
    const float xy = rotation.x * y2;
    const float xz = rotation.x * z2;
    const float yz = rotation.y * z2;
    const float wx = rotation.w * x2;
    const float wy = rotation.w * y2;
    const float wz = rotation.w * z2;
    return Vector3((1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                   (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
                   (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z);
}

// q and -q are the same rotation but unequal: their dot product is negative.
inline bool operator==(Quaternion a, Quaternion b) noexcept
{
    return Quaternion::Dot(a, b) > kQuaternionEqualityThreshold;
}
inline bool operator!=(Quaternion a, Quaternion b) noexcept
{
    return !(a == b);
}

// The points p with Dot(normal, p) + distance = 0.
struct Plane
{
    MORLAT_MEMBERS(Plane);
    Vector3 normal; // 12 bytes
    float distance; // 4 bytes

    Plane() = default;
    Plane(Vector3 inNormal, Vector3 inPoint) noexcept;
    Plane(Vector3 inNormal, float d) noexcept;
    // Collinear points give a zero normal.
    Plane(Vector3 a, Vector3 b, Vector3 c) noexcept;

    Vector3 get_normal() const noexcept { return normal; }
    float get_distance() const noexcept { return distance; }
    // True for a hit in front of the origin; `enter` is 0 for a ray parallel to the plane and
    // negative for a hit behind the origin.
    bool Raycast(Ray ray, float& enter) const noexcept;
};

static_assert(sizeof(Quaternion) == 16 && offsetof(Quaternion, w) == 12);
static_assert(sizeof(Plane) == 16 && offsetof(Plane, distance) == 12);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Quaternion, "VemroEngine.dll", "VemroEngine", "Quaternion", true);
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Plane, "VemroEngine.dll", "VemroEngine", "Plane", true);
