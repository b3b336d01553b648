#pragma once
// Rotation quaternions: vector part (x, y, z) first, scalar part w last; identity (0, 0, 0, 1).
// Products are Hamilton products and in a * b, b is applied first. Nothing here normalises its input
// unless it says so. All angles are radians. Pure functions: callable from any thread.
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Vector3.h"

class Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    // Spherical interpolation along the shorter arc; t is not clamped.
    static Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t) noexcept;
    // The angle between two unit rotations.
    static float Angle(const Quaternionf& q1, const Quaternionf& q2) noexcept;
};
static_assert(sizeof(Quaternionf) == 16, "Quaternionf is four packed floats");

inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float SqrMagnitude(const Quaternionf& q)
{
    return Dot(q, q);
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(SqrMagnitude(q));
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q * (1.0f / Magnitude(q));
}
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}

// Rotation matrix of q (q is not normalised). The 4x4 form writes the upper-left 3x3 and sets row 3
// and column 3 to (0, 0, 0, 1).
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out) noexcept;
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out) noexcept;
// Unit quaternion of a rotation matrix; the 4x4 form reads its upper-left 3x3.
Quaternionf MatrixToQuaternion(const Matrix3x3f& m) noexcept;
Quaternionf MatrixToQuaternion(const Matrix4x4f& m) noexcept;

// Which Euler angle is applied first: the name lists the axes in the order the rotations are applied,
// about the fixed axes.
enum RotationOrder
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
    kRotationOrderCount = 6,
};

// Euler angles (ex, ey, ez) <-> quaternion. An order outside 0..5 gives the identity rotation and
// (0, 0, 0) angles.
Quaternionf EulerToQuaternion(const Vector3f& euler, RotationOrder order) noexcept;
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order) noexcept;

// The look rotation as a quaternion; on failure out is left untouched.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out) noexcept;
// Rotation taking the direction of from to the direction of to; the identity when either is shorter
// than 1e-5.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to) noexcept;
// The same for unit vectors.
Quaternionf FromToQuaternionNormalized(const Vector3f& from, const Vector3f& to) noexcept;
