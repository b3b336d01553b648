#pragma once
// 4x4 float matrix, column-major: element (row r, column c) lives at index 4c + r. Vectors are column
// vectors multiplied on the right (p' = M * p), so A * B applies B first. Columns 0..2 of a transform
// are the images of the x, y and z axes and column 3 is the translation.
//
// Everything here is a pure function of its arguments: callable from any thread.
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"

struct Quaternionf;

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    // Elements in storage (column-major) order.
    constexpr explicit Matrix4x4f(const float (&data)[16]) : m_Data()
    {
        for (int i = 0; i < 16; ++i)
            m_Data[i] = data[i];
    }
    // Upper-left 3x3 from the argument, the rest from the identity.
    explicit Matrix4x4f(const Matrix3x3f& other) noexcept;

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    float Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }

    // Affine point transform: the upper 3x4 applied with w = 1, no division.
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    // Direction transform: the upper-left 3x3 only.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    // Builders: each overwrites all 16 elements and returns the matrix for chaining.
    Matrix4x4f& SetIdentity() noexcept;
    Matrix4x4f& SetZero() noexcept;
    Matrix4x4f& SetScale(const Vector3f& scale) noexcept;
    Matrix4x4f& SetTranslate(const Vector3f& translation) noexcept;
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z) noexcept;
    Matrix4x4f& SetBasisTransform(const Vector3f& origin, const Vector3f& x, const Vector3f& y,
                                  const Vector3f& z) noexcept;
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q) noexcept;
    // T * R * S.
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s) noexcept;
    // The inverse of SetTR when q has unit length.
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q) noexcept;
    // Projections map view space looking down -z to clip space with depth -1 (near) .. +1 (far).
    // None of them guards against coinciding planes or a zero aspect.
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar) noexcept;
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear,
                           float zFar) noexcept;
    // The same frustum with top given before bottom.
    Matrix4x4f& SetFrustumLeftRightTopBottom(float left, float right, float top, float bottom, float zNear,
                                             float zFar) noexcept;
    // fovy in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar) noexcept;
    // cotan: the cotangent of half the field of view, used for both axes.
    Matrix4x4f& SetPerspectiveCotan(float cotan, float zNear, float zFar) noexcept;

    // this = this * b; b may be this.
    Matrix4x4f& operator*=(const Matrix4x4f& b) noexcept;
    // this = this * S(scale).
    Matrix4x4f& Scale(const Vector3f& scale) noexcept;
    // this = this * T(translation).
    Matrix4x4f& Translate(const Vector3f& translation) noexcept;
    Matrix4x4f& Transpose() noexcept;
    // Full cofactor expansion in double precision.
    float GetDeterminant() const noexcept;
    // Keeps the field of view and off-centre shift of a projection and moves its clip planes.
    Matrix4x4f& AdjustDepthRange(float oldNear, float newNear, float newFar) noexcept;

    // Gauss-Jordan with partial pivoting; in and out may be the same matrix. A singular matrix gives
    // false and an all-zero out.
    static bool InvertGeneral(const Matrix4x4f& in, Matrix4x4f& out) noexcept;
    // Inverse of a matrix whose row 3 is (0, 0, 0, 1) (row 3 is never read). A 3x3 part with
    // det * det < 1e-25 gives false and an all-zero out.
    static bool InvertAffine(const Matrix4x4f& in, Matrix4x4f& out) noexcept;

    static const Matrix4x4f identity;
};
static_assert(sizeof(Matrix4x4f) == 64, "Matrix4x4f is sixteen packed floats");

inline constexpr Matrix4x4f Matrix4x4f::identity({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

// Copies the 16 elements.
void CopyMatrix4x4(const float* src, float* dst) noexcept;
inline void CopyMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst) noexcept
{
    CopyMatrix4x4(src.GetPtr(), dst.GetPtr());
}

// out = a * b with every element formed by three fused multiply-adds in a fixed order, so the result
// has the same bits on every machine. All of a and b is read before out is written: out may alias.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out) noexcept;
// Affine product: row 3 of a and b is not read and row 3 of out becomes (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out) noexcept;

inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

enum TransformScaleKind
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};
// Classifies the scale carried by columns 0..2 (row 3 ignored).
TransformScaleKind ComputeTransformScaleKind(const Matrix4x4f& m, float epsilon) noexcept;

// True when every element differs by at most epsilon; a NaN element never compares equal.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon) noexcept;

// Array transforms read each input vector completely before writing its output, so in and out may
// be the same array (with equal strides). A count of 0 or less does nothing.
void TransformDirections3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count) noexcept;
void TransformDirectionsStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                                int count) noexcept;
void TransformPointsStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                            int count) noexcept;
