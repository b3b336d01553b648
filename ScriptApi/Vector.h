#pragma once
// The managed vectors that game code and the engine's managed API compute with. Their layout is
// what native code reads and writes when a vector crosses by reference, so the fields and sizes
// are pinned below. `==` is approximate (a squared distance below 9.99999944e-11) while `Equals`
// is exact (NaN equals NaN): the game relies on both. Arithmetic lives in this header so that it
// costs what arithmetic on a plain struct costs. Any thread.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Mathf.h"

namespace VemroEngine
{

// Below this squared distance two vectors are ==.
inline constexpr float kVectorEqualityTolerance = std::bit_cast<float>(0x2EDBE6FEu); // 9.99999944e-11
// A vector this short or shorter normalises to exact zeros.
inline constexpr float kVectorNormalizeThreshold = std::bit_cast<float>(0x3727C5ACu); // 1e-05
inline constexpr float kVectorRadiansToDegrees = std::bit_cast<float>(0x42652EE1u);   // 57.29578

// The runtime's float hash: the 32 bits read as a signed integer.
inline int32_t FloatBitsHash(float value) noexcept
{
    return std::bit_cast<int32_t>(value);
}
// The runtime's exact float equality, in which NaN equals NaN.
inline bool FloatEqualsExact(float a, float b) noexcept
{
    return a == b || (a != a && b != b);
}

// The Equals(object) of a value type: false unless `other` is a box of exactly V, then V's own
// exact equality.
template <class V>
bool EqualsBoxedValue(const V& self, const morlat::Ref<System::Object>& other)
{
    System::Object* object = other.Get();
    if (object == nullptr || object->GetClass() != morlat::ValueClass<V>::Get())
        return false;
    return self.Equals(morlat::Unbox<V>(other));
}

struct Vector3;

struct Vector2
{
    MORLAT_MEMBERS(Vector2);
    float x; // 4 bytes
    float y; // 4 bytes

    Vector2() = default;
    constexpr Vector2(float x_, float y_) noexcept : x(x_), y(y_) {}
    // Drops z.
    Vector2(const Vector3& v) noexcept;

    // 0 is x, 1 is y; anything else raises IndexOutOfRangeException.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static Vector2 Lerp(Vector2 a, Vector2 b, float t) noexcept
    {
        t = Mathf::Clamp01(t);
        return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    static Vector2 Scale(Vector2 a, Vector2 b) noexcept { return Vector2(a.x * b.x, a.y * b.y); }
    void Normalize() noexcept;
    Vector2 get_normalized() const noexcept
    {
        Vector2 copy = *this;
        copy.Normalize();
        return copy;
    }
    float get_magnitude() const noexcept { return Mathf::Sqrt(x * x + y * y); }
    float get_sqrMagnitude() const noexcept { return x * x + y * y; }
    static float Dot(Vector2 a, Vector2 b) noexcept { return a.x * b.x + a.y * b.y; }
    // Degrees, 0 to 180; a zero-length input gives 90.
    static float Angle(Vector2 from, Vector2 to) noexcept;
    static float Distance(Vector2 a, Vector2 b) noexcept;

    morlat::Ref<System::String> ToString() const;
    int32_t GetHashCode() const noexcept { return FloatBitsHash(x) ^ (FloatBitsHash(y) << 2); }
    bool Equals(morlat::Ref<System::Object> other) const;
    bool Equals(const Vector2& other) const noexcept
    {
        return FloatEqualsExact(x, other.x) && FloatEqualsExact(y, other.y);
    }

    static Vector2 get_one() noexcept { return Vector2(1.0f, 1.0f); }
    static Vector2 get_up() noexcept { return Vector2(0.0f, 1.0f); }
    static Vector2 get_right() noexcept { return Vector2(1.0f, 0.0f); }
};

inline Vector2 operator+(Vector2 a, Vector2 b) noexcept
{
    return Vector2(a.x + b.x, a.y + b.y);
}
inline Vector2 operator-(Vector2 a, Vector2 b) noexcept
{
    return Vector2(a.x - b.x, a.y - b.y);
}
inline Vector2 operator-(Vector2 a) noexcept
{
    return Vector2(-a.x, -a.y);
}
inline Vector2 operator*(Vector2 a, float d) noexcept
{
    return Vector2(a.x * d, a.y * d);
}
inline Vector2 operator*(float d, Vector2 a) noexcept
{
    return Vector2(a.x * d, a.y * d);
}
inline Vector2 operator/(Vector2 a, float d) noexcept
{
    return Vector2(a.x / d, a.y / d);
}
inline bool operator==(Vector2 a, Vector2 b) noexcept
{
    return (a - b).get_sqrMagnitude() < kVectorEqualityTolerance;
}
inline bool operator!=(Vector2 a, Vector2 b) noexcept
{
    return !(a == b);
}

struct Vector3
{
    MORLAT_MEMBERS(Vector3);
    float x; // 4 bytes
    float y; // 4 bytes
    float z; // 4 bytes

    Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) noexcept : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) noexcept : x(x_), y(y_), z(0.0f) {}
    constexpr Vector3(const Vector2& v) noexcept : x(v.x), y(v.y), z(0.0f) {}

    // 0, 1, 2 are x, y, z; anything else raises IndexOutOfRangeException.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    // Spherical interpolation is the engine's.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) noexcept
    {
        t = Mathf::Clamp01(t);
        return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    // Never passes the target; a negative step moves away from it.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) noexcept;
    static Vector3 Scale(Vector3 a, Vector3 b) noexcept { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
    void Scale(Vector3 scale) noexcept
    {
        x *= scale.x;
        y *= scale.y;
        z *= scale.z;
    }
    static Vector3 Cross(Vector3 l, Vector3 r) noexcept
    {
        return Vector3(l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x);
    }
    static Vector3 Reflect(Vector3 direction, Vector3 normal) noexcept;
    static float Dot(Vector3 a, Vector3 b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Normalize(Vector3 v) noexcept;
    void Normalize() noexcept { *this = Normalize(*this); }
    Vector3 get_normalized() const noexcept { return Normalize(*this); }
    static float Magnitude(Vector3 v) noexcept { return Mathf::Sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
    float get_magnitude() const noexcept { return Magnitude(*this); }
    static float SqrMagnitude(Vector3 v) noexcept { return v.x * v.x + v.y * v.y + v.z * v.z; }
    float get_sqrMagnitude() const noexcept { return SqrMagnitude(*this); }
    // Degrees, 0 to 180; a zero-length input gives 90.
    static float Angle(Vector3 from, Vector3 to) noexcept;
    static float Distance(Vector3 a, Vector3 b) noexcept;
    static Vector3 Min(Vector3 a, Vector3 b) noexcept
    {
        return Vector3(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z));
    }
    static Vector3 Max(Vector3 a, Vector3 b) noexcept
    {
        return Vector3(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z));
    }

    morlat::Ref<System::String> ToString() const;
    int32_t GetHashCode() const noexcept
    {
        return FloatBitsHash(x) ^ (FloatBitsHash(y) << 2) ^ (FloatBitsHash(z) >> 2);
    }
    bool Equals(morlat::Ref<System::Object> other) const;
    bool Equals(const Vector3& other) const noexcept
    {
        return FloatEqualsExact(x, other.x) && FloatEqualsExact(y, other.y) && FloatEqualsExact(z, other.z);
    }

    static Vector3 get_zero() noexcept { return Vector3(0.0f, 0.0f, 0.0f); }
    static Vector3 get_one() noexcept { return Vector3(1.0f, 1.0f, 1.0f); }
    static Vector3 get_down() noexcept { return Vector3(0.0f, -1.0f, 0.0f); }
    static Vector3 get_left() noexcept { return Vector3(-1.0f, 0.0f, 0.0f); }
    static Vector3 get_back() noexcept { return Vector3(0.0f, 0.0f, -1.0f); }
};

inline Vector2::Vector2(const Vector3& v) noexcept : x(v.x), y(v.y) {}

inline Vector3 operator+(Vector3 a, Vector3 b) noexcept
{
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3 operator-(Vector3 a, Vector3 b) noexcept
{
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3 operator-(Vector3 a) noexcept
{
    return Vector3(-a.x, -a.y, -a.z);
}
inline Vector3 operator*(Vector3 a, float d) noexcept
{
    return Vector3(a.x * d, a.y * d, a.z * d);
}
inline Vector3 operator*(float d, Vector3 a) noexcept
{
    return Vector3(a.x * d, a.y * d, a.z * d);
}
inline Vector3 operator/(Vector3 a, float d) noexcept
{
    return Vector3(a.x / d, a.y / d, a.z / d);
}
inline bool operator==(Vector3 a, Vector3 b) noexcept
{
    return Vector3::SqrMagnitude(a - b) < kVectorEqualityTolerance;
}
inline bool operator!=(Vector3 a, Vector3 b) noexcept
{
    return !(a == b);
}

struct Vector4
{
    MORLAT_MEMBERS(Vector4);
    float x; // 4 bytes
    float y; // 4 bytes
    float z; // 4 bytes
    float w; // 4 bytes

    Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(const Vector3& v) noexcept : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    constexpr Vector4(const Vector2& v) noexcept : x(v.x), y(v.y), z(0.0f), w(0.0f) {}

    // 0 to 3 are x, y, z, w; anything else raises IndexOutOfRangeException.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static float Dot(Vector4 a, Vector4 b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    float get_magnitude() const noexcept { return Mathf::Sqrt(Dot(*this, *this)); }
    static float SqrMagnitude(Vector4 v) noexcept { return Dot(v, v); }
    float get_sqrMagnitude() const noexcept { return Dot(*this, *this); }

    morlat::Ref<System::String> ToString() const;
    int32_t GetHashCode() const noexcept
    {
        return FloatBitsHash(x) ^ (FloatBitsHash(y) << 2) ^ (FloatBitsHash(z) >> 2) ^ (FloatBitsHash(w) >> 1);
    }
    bool Equals(morlat::Ref<System::Object> other) const;
    bool Equals(const Vector4& other) const noexcept
    {
        return FloatEqualsExact(x, other.x) && FloatEqualsExact(y, other.y) && FloatEqualsExact(z, other.z) &&
               FloatEqualsExact(w, other.w);
    }

    static Vector4 get_one() noexcept { return Vector4(1.0f, 1.0f, 1.0f, 1.0f); }
};

inline Vector4 operator+(Vector4 a, Vector4 b) noexcept
{
    return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4 operator-(Vector4 a, Vector4 b) noexcept
{
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4 operator*(Vector4 a, float d) noexcept
{
    return Vector4(a.x * d, a.y * d, a.z * d, a.w * d);
}
inline Vector4 operator*(float d, Vector4 a) noexcept
{
    return Vector4(a.x * d, a.y * d, a.z * d, a.w * d);
}
inline Vector4 operator/(Vector4 a, float d) noexcept
{
    return Vector4(a.x / d, a.y / d, a.z / d, a.w / d);
}
inline bool operator==(Vector4 a, Vector4 b) noexcept
{
    return Vector4::SqrMagnitude(a - b) < kVectorEqualityTolerance;
}
inline bool operator!=(Vector4 a, Vector4 b) noexcept
{
    return !(a == b);
}

static_assert(sizeof(Vector2) == 8 && offsetof(Vector2, y) == 4);
static_assert(sizeof(Vector3) == 12 && offsetof(Vector3, y) == 4 && offsetof(Vector3, z) == 8);
static_assert(sizeof(Vector4) == 16 && offsetof(Vector4, z) == 8 && offsetof(Vector4, w) == 12);
static_assert(std::is_trivially_copyable_v<Vector3> && std::is_standard_layout_v<Vector3>);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Vector2, "VemroEngine.dll", "VemroEngine", "Vector2", true);
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Vector3, "VemroEngine.dll", "VemroEngine", "Vector3", true);
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Vector4, "VemroEngine.dll", "VemroEngine", "Vector4", true);
