#include "Runtime/core/math/Quaternion.h"

#include <algorithm>

#include "Runtime/core/math/Matrix4x4.h"

namespace
{
template <class Matrix>
void WriteRotation(const Quaternionf& q, Matrix& m) noexcept
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m.Get(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    m.Get(0, 1) = 2.0f * (x * y - w * z);
    m.Get(0, 2) = 2.0f * (x * z + w * y);
    m.Get(1, 0) = 2.0f * (x * y + w * z);
    m.Get(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    m.Get(1, 2) = 2.0f * (y * z - w * x);
    m.Get(2, 0) = 2.0f * (x * z - w * y);
    m.Get(2, 1) = 2.0f * (y * z + w * x);
    m.Get(2, 2) = 1.0f - 2.0f * (x * x + y * y);
}

template <class Matrix>
Quaternionf ReadRotation(const Matrix& m) noexcept
{
    float q[4]; // x, y, z, w
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q[3] = s * 0.5f;
        s = 0.5f / s;
        q[0] = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q[1] = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q[2] = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // Build from the largest diagonal element so the square root stays well away from zero.
        static const int kNext[3] = {1, 2, 0};
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q[3] = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    return Quaternionf(q[0] / length, q[1] / length, q[2] / length, q[3] / length);
}

// The products QuaternionToEuler works from.
struct Products
{
    float xx, yy, zz, ww, xy, xz, xw, yz, yw, zw;
};

typedef float (*AngleFunction)(const Products& p);

float Asin(float v)
{
    return static_cast<float>(std::asin(std::clamp(static_cast<double>(v), -1.0, 1.0)));
}
float NegAsin(float v)
{
    return static_cast<float>(-std::asin(std::clamp(static_cast<double>(v), -1.0, 1.0)));
}

struct EulerOrderRules
{
    AngleFunction gimbalTest;
    AngleFunction regular[3]; // ex, ey, ez
    AngleFunction gimbal[3];  // the middle angle as above, one outer angle 0
};

constexpr AngleFunction kZero = [](const Products&) { return 0.0f; };

// One row per RotationOrder. Each row's middle angle is an arcsine; in the gimbal band one outer angle
// is fixed to 0 and the other takes the whole turn about the remaining free axis.
constexpr EulerOrderRules kEulerRules[kRotationOrderCount] = {
    // kOrderXYZ
    {[](const Products& p) { return p.xz - p.yw; },
     {[](const Products& p) { return std::atan2(2.0f * (p.yz + p.xw), p.ww - p.xx - p.yy + p.zz); },
      [](const Products& p) { return NegAsin(2.0f * (p.xz - p.yw)); },
      [](const Products& p) { return std::atan2(2.0f * (p.xy + p.zw), p.ww + p.xx - p.yy - p.zz); }},
     {kZero, [](const Products& p) { return NegAsin(2.0f * (p.xz - p.yw)); },
      [](const Products& p)
      {
          return std::atan2((p.xz - p.yw) * (p.xw - p.yz) + (p.yz + p.xw) * (p.xz + p.yw),
                            (p.yz + p.xw) * (p.xw - p.yz) - (p.xz - p.yw) * (p.xz + p.yw));
      }}},
    // kOrderXZY
    {[](const Products& p) { return p.xy + p.zw; },
     {[](const Products& p) { return std::atan2(2.0f * (p.xw - p.yz), p.ww - p.xx + p.yy - p.zz); },
      [](const Products& p) { return std::atan2(2.0f * (p.yw - p.xz), p.ww + p.xx - p.yy - p.zz); },
      [](const Products& p) { return Asin(2.0f * (p.xy + p.zw)); }},
     {kZero,
      [](const Products& p)
      {
          return std::atan2((p.xy + p.zw) * (p.yz + p.xw) + (p.xw - p.yz) * (p.xy - p.zw),
                            (p.xw - p.yz) * (p.yz + p.xw) - (p.xy + p.zw) * (p.xy - p.zw));
      },
      [](const Products& p) { return Asin(2.0f * (p.xy + p.zw)); }}},
    // kOrderYZX
    {[](const Products& p) { return p.xy - p.zw; },
     {[](const Products& p) { return std::atan2(2.0f * (p.yz + p.xw), p.ww - p.xx + p.yy - p.zz); },
      [](const Products& p) { return std::atan2(2.0f * (p.xz + p.yw), p.ww + p.xx - p.yy - p.zz); },
      [](const Products& p) { return NegAsin(2.0f * (p.xy - p.zw)); }},
     {[](const Products& p)
      {
          return std::atan2((p.xy - p.zw) * (p.yw - p.xz) + (p.xz + p.yw) * (p.xy + p.zw),
                            (p.xz + p.yw) * (p.yw - p.xz) - (p.xy - p.zw) * (p.xy + p.zw));
      },
      kZero, [](const Products& p) { return NegAsin(2.0f * (p.xy - p.zw)); }}},
    // kOrderYXZ
    {[](const Products& p) { return p.yz + p.xw; },
     {[](const Products& p) { return Asin(2.0f * (p.yz + p.xw)); },
      [](const Products& p) { return std::atan2(2.0f * (p.yw - p.xz), p.ww - p.xx - p.yy + p.zz); },
      [](const Products& p) { return std::atan2(2.0f * (p.zw - p.xy), p.ww - p.xx + p.yy - p.zz); }},
     {[](const Products& p) { return Asin(2.0f * (p.yz + p.xw)); }, kZero,
      [](const Products& p)
      {
          return std::atan2((p.yz + p.xw) * (p.xz + p.yw) + (p.yw - p.xz) * (p.yz - p.xw),
                            (p.yw - p.xz) * (p.xz + p.yw) - (p.yz + p.xw) * (p.yz - p.xw));
      }}},
    // kOrderZXY
    {[](const Products& p) { return p.yz - p.xw; },
     {[](const Products& p) { return NegAsin(2.0f * (p.yz - p.xw)); },
      [](const Products& p) { return std::atan2(2.0f * (p.xz + p.yw), p.ww - p.xx - p.yy + p.zz); },
      [](const Products& p) { return std::atan2(2.0f * (p.xy + p.zw), p.ww - p.xx + p.yy - p.zz); }},
     {[](const Products& p) { return NegAsin(2.0f * (p.yz - p.xw)); },
      [](const Products& p)
      {
          return std::atan2((p.xy + p.zw) * (p.yz + p.xw) + (p.xw - p.yz) * (p.xy - p.zw),
                            (p.xw - p.yz) * (p.yz + p.xw) - (p.xy + p.zw) * (p.xy - p.zw));
      },
      kZero}},
    // kOrderZYX
    {[](const Products& p) { return p.xz + p.yw; },
     {[](const Products& p) { return std::atan2(2.0f * (p.xw - p.yz), p.ww - p.xx - p.yy + p.zz); },
      [](const Products& p) { return Asin(2.0f * (p.xz + p.yw)); },
      [](const Products& p) { return std::atan2(2.0f * (p.zw - p.xy), p.ww + p.xx - p.yy - p.zz); }},
     {[](const Products& p)
      {
          return std::atan2((p.xz + p.yw) * (p.xy + p.zw) + (p.zw - p.xy) * (p.xz - p.yw),
                            (p.zw - p.xy) * (p.xy + p.zw) - (p.xz + p.yw) * (p.xz - p.yw));
      },
      [](const Products& p) { return Asin(2.0f * (p.xz + p.yw)); }, kZero}},
};
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& out) noexcept
{
    WriteRotation(q, out);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out) noexcept
{
    WriteRotation(q, out);
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(0, 3) = 0.0f;
    out.Get(1, 3) = 0.0f;
    out.Get(2, 3) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m) noexcept
{
    return ReadRotation(m);
}

Quaternionf MatrixToQuaternion(const Matrix4x4f& m) noexcept
{
    return ReadRotation(m);
}

Quaternionf Quaternionf::Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t) noexcept
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    if (d < 0.0f)
    {
        d = -d;
        q2 = -q2;
    }
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        return (q1 * std::sin((1.0f - t) * angle) + q2 * std::sin(t * angle)) * (1.0f / std::sin(angle));
    }
    // Close rotations: the sine ratio loses precision, and a normalised lerp is as good there.
    return Normalize(q1 + (q2 - q1) * t);
}

float Quaternionf::Angle(const Quaternionf& q1, const Quaternionf& q2) noexcept
{
    return 2.0f * std::acos(std::min(std::fabs(Dot(q1, q2)), 1.0f));
}

Quaternionf EulerToQuaternion(const Vector3f& euler, RotationOrder order) noexcept
{
    const Quaternionf qx(std::sin(euler.x * 0.5f), 0.0f, 0.0f, std::cos(euler.x * 0.5f));
    const Quaternionf qy(0.0f, std::sin(euler.y * 0.5f), 0.0f, std::cos(euler.y * 0.5f));
    const Quaternionf qz(0.0f, 0.0f, std::sin(euler.z * 0.5f), std::cos(euler.z * 0.5f));
    switch (order)
    {
    case kOrderXYZ:
        return (qz * qy) * qx;
    case kOrderXZY:
        return (qy * qz) * qx;
    case kOrderYZX:
        return (qx * qz) * qy;
    case kOrderYXZ:
        return (qz * qx) * qy;
    case kOrderZXY:
        return (qy * qx) * qz;
    case kOrderZYX:
        return (qx * qy) * qz;
    default:
        return Quaternionf::identity();
    }
}

Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order) noexcept
{
    if (order < 0 || order >= kRotationOrderCount)
        return Vector3f::zero;
    const Products p = {q.x * q.x, q.y * q.y, q.z * q.z, q.w * q.w, q.x * q.y,
                        q.x * q.z, q.x * q.w, q.y * q.z, q.y * q.w, q.z * q.w};
    const EulerOrderRules& rules = kEulerRules[order];
    // A NaN fails the comparison too and takes the gimbal formulas.
    const AngleFunction* angles = std::fabs(rules.gimbalTest(p)) < 0.499999f ? rules.regular : rules.gimbal;
    return Vector3f(angles[0](p), angles[1](p), angles[2](p));
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out) noexcept
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, m))
        return false;
    out = MatrixToQuaternion(m);
    return true;
}

Quaternionf FromToQuaternionNormalized(const Vector3f& from, const Vector3f& to) noexcept
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    return MatrixToQuaternion(m);
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to) noexcept
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < 1e-5f || toLength < 1e-5f)
        return Quaternionf::identity();
    return FromToQuaternionNormalized(from / fromLength, to / toLength);
}
