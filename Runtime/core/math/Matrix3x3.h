#pragma once
// 3x3 float matrix, column-major: element (row r, column c) lives at index 3c + r. Vectors are
// column vectors multiplied on the right, so A * B applies B first.
#include "Runtime/core/math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;
    // Elements in storage (column-major) order.
    constexpr explicit Matrix3x3f(const float (&data)[9]) : m_Data()
    {
        for (int i = 0; i < 9; ++i)
            m_Data[i] = data[i];
    }
    // The upper-left 3x3 of the argument.
    explicit Matrix3x3f(const Matrix4x4f& other) noexcept;

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    float Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& SetIdentity() noexcept;
    Matrix3x3f& SetZero() noexcept;
    Matrix3x3f& Transpose() noexcept;
    // this = this * b.
    Matrix3x3f& operator*=(const Matrix3x3f& b) noexcept;

    // Inverts in place through the general 4x4 inverse; on a singular matrix every element becomes
    // 0 and the result is false.
    bool Invert() noexcept;
    // Invert, then Transpose; the result is that of the inversion.
    bool InvertTranspose() noexcept;

    // Rotation by angle radians about the unit axis.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle) noexcept;
    // Rotation taking the unit vector from to the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to) noexcept;

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};
static_assert(sizeof(Matrix3x3f) == 36, "Matrix3x3f is nine packed floats");

inline constexpr Matrix3x3f Matrix3x3f::identity({1, 0, 0, 0, 1, 0, 0, 0, 1});
inline constexpr Matrix3x3f Matrix3x3f::zero({0, 0, 0, 0, 0, 0, 0, 0, 0});

// Rotation whose z axis is along view and whose y axis is as close to up as possible. A zero view or
// a view parallel to up gives false and the identity; a y axis that is not unit length within 1e-6
// gives false and leaves out untouched.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out) noexcept;
