#include "Runtime/core/math/Matrix3x3.h"

#include <utility>

#include "Runtime/core/math/Matrix4x4.h"

Matrix3x3f::Matrix3x3f(const Matrix4x4f& other) noexcept
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = other.Get(r, c);
    }
}

Matrix3x3f& Matrix3x3f::SetIdentity() noexcept
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero() noexcept
{
    *this = zero;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose() noexcept
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b) noexcept
{
    Matrix3x3f result;
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            result.Get(r, c) = Get(r, 0) * b.Get(0, c) + Get(r, 1) * b.Get(1, c) + Get(r, 2) * b.Get(2, c);
    }
    *this = result;
    return *this;
}

bool Matrix3x3f::Invert() noexcept
{
    Matrix4x4f m(*this);
    const bool inverted = Matrix4x4f::InvertGeneral(m, m);
    // A failed inversion leaves m all zeros, which is what the caller gets.
    *this = Matrix3x3f(m);
    return inverted;
}

bool Matrix3x3f::InvertTranspose() noexcept
{
    const bool inverted = Invert();
    Transpose();
    return inverted;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle) noexcept
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Get(0, 0) = c + t * x * x;
    Get(0, 1) = t * x * y - s * z;
    Get(0, 2) = t * x * z + s * y;
    Get(1, 0) = t * x * y + s * z;
    Get(1, 1) = c + t * y * y;
    Get(1, 2) = t * y * z - s * x;
    Get(2, 0) = t * x * z - s * y;
    Get(2, 1) = t * y * z + s * x;
    Get(2, 2) = c + t * z * z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to) noexcept
{
    const float e = Dot(from, to);
    // The threshold is a double on purpose: 1 - 1e-6 with a sliver more, compared with e widened.
    const double kParallel = 0.9999990000000025;
    if (static_cast<double>(e) > kParallel)
        return SetIdentity();

    if (static_cast<double>(e) < -kParallel)
    {
        // Nearly opposite: a half turn about an axis orthogonal to from.
        Vector3f left(0.0f, from.z, -from.y);
        if (Dot(left, left) < 1e-6f)
            left = Vector3f(-from.z, 0.0f, from.x);
        left = left / Magnitude(left);
        const Vector3f up = Cross(left, from);
        // U * U^T - f * f^T - L * L^T.
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                Get(r, c) = up[r] * up[c] - from[r] * from[c] - left[r] * left[c];
        }
        return *this;
    }

    const Vector3f v = Cross(from, to);
    const float h = (1.0f - e) / Dot(v, v);
    Get(0, 0) = e + h * v.x * v.x;
    Get(1, 1) = e + h * v.y * v.y;
    Get(2, 2) = e + h * v.z * v.z;
    Get(0, 1) = h * v.x * v.y - v.z;
    Get(1, 0) = h * v.x * v.y + v.z;
    Get(0, 2) = h * v.x * v.z + v.y;
    Get(2, 0) = h * v.x * v.z - v.y;
    Get(1, 2) = h * v.y * v.z - v.x;
    Get(2, 1) = h * v.y * v.z + v.x;
    return *this;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out) noexcept
{
    const float viewLength = Magnitude(view);
    if (viewLength < 1e-5f)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;

    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < 1e-5f)
    {
        out.SetIdentity();
        return false;
    }
    x /= xLength;

    const Vector3f y = Cross(z, x);
    if (std::fabs(Dot(y, y) - 1.0f) > 1e-6f)
        return false;

    for (int r = 0; r < 3; ++r)
    {
        out.Get(r, 0) = x[r];
        out.Get(r, 1) = y[r];
        out.Get(r, 2) = z[r];
    }
    return true;
}
