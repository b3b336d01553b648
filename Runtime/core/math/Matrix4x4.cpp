#include "Runtime/core/math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/SimdFma.h"

namespace
{
// Element (r, c) = fma(a(r,3), b(3,c), fma(a(r,2), b(2,c), fma(a(r,1), b(1,c), a(r,0) * b(0,c)))).
void MultiplyMatrices4x4Portable(const float* a, const float* b, float* out) noexcept
{
    float result[16];
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 4; ++r)
        {
            float v = a[r] * b[4 * c];
            v = std::fma(a[4 + r], b[4 * c + 1], v);
            v = std::fma(a[8 + r], b[4 * c + 2], v);
            v = std::fma(a[12 + r], b[4 * c + 3], v);
            result[4 * c + r] = v;
        }
    }
    std::memcpy(out, result, sizeof(result));
}

#if VEMRO_MATH_X86_FMA
VEMRO_FMA_TARGET void MultiplyMatrices4x4Fma(const float* a, const float* b, float* out) noexcept
{
    const __m128 a0 = _mm_loadu_ps(a);
    const __m128 a1 = _mm_loadu_ps(a + 4);
    const __m128 a2 = _mm_loadu_ps(a + 8);
    const __m128 a3 = _mm_loadu_ps(a + 12);
    // All four columns are formed before the first store, so out may alias b.
    const __m128 c0 = FmaMatrixColumn(a0, a1, a2, a3, b);
    const __m128 c1 = FmaMatrixColumn(a0, a1, a2, a3, b + 4);
    const __m128 c2 = FmaMatrixColumn(a0, a1, a2, a3, b + 8);
    const __m128 c3 = FmaMatrixColumn(a0, a1, a2, a3, b + 12);
    _mm_storeu_ps(out, c0);
    _mm_storeu_ps(out + 4, c1);
    _mm_storeu_ps(out + 8, c2);
    _mm_storeu_ps(out + 12, c3);
}
#endif

void MultiplyMatrices4x4Raw(const float* a, const float* b, float* out) noexcept
{
#if VEMRO_MATH_X86_FMA
    if (MathUseHardwareFma())
    {
        MultiplyMatrices4x4Fma(a, b, out);
        return;
    }
#endif
    MultiplyMatrices4x4Portable(a, b, out);
}
} // namespace

Matrix4x4f::Matrix4x4f(const Matrix3x3f& other) noexcept
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = other.Get(r, c);
        Get(3, c) = 0.0f;
    }
    m_Data[12] = 0.0f;
    m_Data[13] = 0.0f;
    m_Data[14] = 0.0f;
    m_Data[15] = 1.0f;
}

Matrix4x4f& Matrix4x4f::SetIdentity() noexcept
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero() noexcept
{
    std::fill(m_Data, m_Data + 16, 0.0f);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale) noexcept
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[5] = scale.y;
    m_Data[10] = scale.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& translation) noexcept
{
    SetIdentity();
    m_Data[12] = translation.x;
    m_Data[13] = translation.y;
    m_Data[14] = translation.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z) noexcept
{
    return SetBasisTransform(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransform(const Vector3f& origin, const Vector3f& x, const Vector3f& y,
                                          const Vector3f& z) noexcept
{
    const Vector3f* columns[4] = {&x, &y, &z, &origin};
    for (int c = 0; c < 4; ++c)
    {
        Get(0, c) = columns[c]->x;
        Get(1, c) = columns[c]->y;
        Get(2, c) = columns[c]->z;
        Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q) noexcept
{
    QuaternionToMatrix(q, *this);
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s) noexcept
{
    QuaternionToMatrix(q, *this);
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= s[c];
    }
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q) noexcept
{
    QuaternionToMatrix(Conjugate(q), *this);
    return Translate(-pos);
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear,
                                 float zFar) noexcept
{
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(right + left) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(top + bottom) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zFar + zNear) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear,
                                   float zFar) noexcept
{
    SetZero();
    Get(0, 0) = 2.0f * zNear / (right - left);
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zFar + zNear) / (zFar - zNear);
    Get(2, 3) = -(2.0f * zFar * zNear) / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustumLeftRightTopBottom(float left, float right, float top, float bottom,
                                                     float zNear, float zFar) noexcept
{
    return SetFrustum(left, right, bottom, top, zNear, zFar);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar) noexcept
{
    const float halfAngle = fovy * 0.5f / 360.0f * (2.0f * 3.14159265358979f);
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetZero();
    Get(0, 0) = cotangent / aspect;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(2, 3) = 2.0f * zNear * zFar / (zNear - zFar);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotan, float zNear, float zFar) noexcept
{
    SetZero();
    Get(0, 0) = cotan;
    Get(1, 1) = cotan;
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(2, 3) = 2.0f * zNear * zFar / (zNear - zFar);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b) noexcept
{
    Matrix4x4f product;
    MultiplyMatrices4x4Raw(m_Data, b.m_Data, product.m_Data);
    CopyMatrix4x4(product, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& scale) noexcept
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 4; ++r)
            Get(r, c) *= scale[c];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t) noexcept
{
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose() noexcept
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    }
    return *this;
}

float Matrix4x4f::GetDeterminant() const noexcept
{
    // All 24 products of one element per row and column, each signed by the parity of its columns.
    double det = 0.0;
    for (int c0 = 0; c0 < 4; ++c0)
    {
        for (int c1 = 0; c1 < 4; ++c1)
        {
            if (c1 == c0)
                continue;
            for (int c2 = 0; c2 < 4; ++c2)
            {
                if (c2 == c0 || c2 == c1)
                    continue;
                const int c3 = 6 - c0 - c1 - c2;
                const int columns[4] = {c0, c1, c2, c3};
                int inversions = 0;
                for (int i = 0; i < 4; ++i)
                {
                    for (int j = i + 1; j < 4; ++j)
                        inversions += columns[i] > columns[j] ? 1 : 0;
                }
                const double product = static_cast<double>(Get(0, c0)) * Get(1, c1) * Get(2, c2) * Get(3, c3);
                det += (inversions & 1) ? -product : product;
            }
        }
    }
    return static_cast<float>(det);
}

Matrix4x4f& Matrix4x4f::AdjustDepthRange(float oldNear, float newNear, float newFar) noexcept
{
    if (Get(3, 0) == 0.0f && Get(3, 1) == 0.0f && Get(3, 2) == 0.0f && Get(3, 3) == 1.0f)
    {
        Get(2, 2) = -2.0f / (newFar - newNear);
        Get(2, 3) = -(newNear + newFar) / (newFar - newNear);
        return *this;
    }
    const float width = 2.0f * oldNear / Get(0, 0);
    const float rightShare = (Get(0, 2) + 1.0f) / 2.0f;
    const float height = 2.0f * oldNear / Get(1, 1);
    const float topShare = (Get(1, 2) + 1.0f) / 2.0f;
    const float s = newNear / oldNear;
    return SetFrustum(width * (rightShare - 1.0f) * s, width * rightShare * s, height * (topShare - 1.0f) * s,
                      height * topShare * s, newNear, newFar);
}

bool Matrix4x4f::InvertGeneral(const Matrix4x4f& in, Matrix4x4f& out) noexcept
{
    // Row i of the working array: row i of the input, then row i of the identity. The whole input is
    // copied first, so in and out may be the same matrix.
    float work[4][8];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            work[i][j] = in.Get(i, j);
            work[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    }
    float* r0 = work[0];
    float* r1 = work[1];
    float* r2 = work[2];
    float* r3 = work[3];

    // Column 0.
    if (std::fabs(r3[0]) > std::fabs(r2[0]))
        std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0]))
        std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0]))
        std::swap(r1, r0);
    if (r0[0] == 0.0f)
    {
        out.SetZero();
        return false;
    }
    {
        const float m1 = r1[0] / r0[0];
        const float m2 = r2[0] / r0[0];
        const float m3 = r3[0] / r0[0];
        for (int j = 1; j < 4; ++j)
        {
            r1[j] -= m1 * r0[j];
            r2[j] -= m2 * r0[j];
            r3[j] -= m3 * r0[j];
        }
        for (int j = 4; j < 8; ++j)
        {
            if (r0[j] != 0.0f)
            {
                r1[j] -= m1 * r0[j];
                r2[j] -= m2 * r0[j];
                r3[j] -= m3 * r0[j];
            }
        }
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1]))
        std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1]))
        std::swap(r2, r1);
    if (r1[1] == 0.0f)
    {
        out.SetZero();
        return false;
    }
    {
        const float m2 = r2[1] / r1[1];
        const float m3 = r3[1] / r1[1];
        for (int j = 2; j < 4; ++j)
        {
            r2[j] -= m2 * r1[j];
            r3[j] -= m3 * r1[j];
        }
        for (int j = 4; j < 8; ++j)
        {
            if (r1[j] != 0.0f)
            {
                r2[j] -= m2 * r1[j];
                r3[j] -= m3 * r1[j];
            }
        }
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2]))
        std::swap(r3, r2);
    if (r2[2] == 0.0f)
    {
        out.SetZero();
        return false;
    }
    {
        const float m3 = r3[2] / r2[2];
        for (int j = 3; j < 8; ++j)
            r3[j] -= m3 * r2[j];
    }

    if (r3[3] == 0.0f)
    {
        out.SetZero();
        return false;
    }

    // Back substitution on the right half.
    for (int j = 4; j < 8; ++j)
    {
        r3[j] *= 1.0f / r3[3];
        r2[j] = (r2[j] - r3[j] * r2[3]) * (1.0f / r2[2]);
        r1[j] -= r3[j] * r1[3];
        r0[j] -= r3[j] * r0[3];
        r1[j] = (r1[j] - r2[j] * r1[2]) * (1.0f / r1[1]);
        r0[j] -= r2[j] * r0[2];
        r0[j] = (r0[j] - r1[j] * r0[1]) * (1.0f / r0[0]);
    }

    const float* rows[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 4; ++c)
            out.Get(i, c) = rows[i][4 + c];
    }
    return true;
}

bool Matrix4x4f::InvertAffine(const Matrix4x4f& in, Matrix4x4f& out) noexcept
{
    const Matrix4x4f m = in; // out may alias in
    const float a00 = m.Get(0, 0), a01 = m.Get(0, 1), a02 = m.Get(0, 2);
    const float a10 = m.Get(1, 0), a11 = m.Get(1, 1), a12 = m.Get(1, 2);
    const float a20 = m.Get(2, 0), a21 = m.Get(2, 1), a22 = m.Get(2, 2);

    // Positive and negative terms are summed apart to limit cancellation.
    float positive = 0.0f;
    float negative = 0.0f;
    const float terms[6] = {a00 * a11 * a22,  a10 * a21 * a02,  a20 * a01 * a12,
                            -a20 * a11 * a02, -a10 * a01 * a22, -a00 * a21 * a12};
    for (float term : terms)
    {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    }
    const float det = positive + negative;
    const float detSquared = det * det;
    if (static_cast<double>(detSquared) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    const float invDet = 1.0f / det;
    out.Get(0, 0) = (a11 * a22 - a21 * a12) * invDet;
    out.Get(1, 0) = -(a10 * a22 - a20 * a12) * invDet;
    out.Get(2, 0) = (a10 * a21 - a20 * a11) * invDet;
    out.Get(0, 1) = -(a01 * a22 - a21 * a02) * invDet;
    out.Get(1, 1) = (a00 * a22 - a20 * a02) * invDet;
    out.Get(2, 1) = -(a00 * a21 - a20 * a01) * invDet;
    out.Get(0, 2) = (a01 * a12 - a11 * a02) * invDet;
    out.Get(1, 2) = -(a00 * a12 - a10 * a02) * invDet;
    out.Get(2, 2) = (a00 * a11 - a10 * a01) * invDet;

    const float tx = m.Get(0, 3), ty = m.Get(1, 3), tz = m.Get(2, 3);
    for (int r = 0; r < 3; ++r)
        out.Get(r, 3) = -(out.Get(r, 0) * tx + out.Get(r, 1) * ty + out.Get(r, 2) * tz);
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
    return true;
}

void CopyMatrix4x4(const float* src, float* dst) noexcept
{
    std::memmove(dst, src, 16 * sizeof(float));
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out) noexcept
{
    MultiplyMatrices4x4Raw(a.m_Data, b.m_Data, out.m_Data);
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out) noexcept
{
    Matrix4x4f result;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            float v = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            if (c == 3)
                v += a.Get(r, 3);
            result.Get(r, c) = v;
        }
        result.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    out = result;
}

TransformScaleKind ComputeTransformScaleKind(const Matrix4x4f& m, float epsilon) noexcept
{
    const float lengths[3] = {SqrMagnitude(m.GetAxisX()), SqrMagnitude(m.GetAxisY()),
                              SqrMagnitude(m.GetAxisZ())};
    const float lo = std::min(lengths[0], std::min(lengths[1], lengths[2]));
    const float hi = std::max(lengths[0], std::max(lengths[1], lengths[2]));
    // Squared lengths are compared with 1 +- epsilon on purpose: it saves two square roots on the
    // common unscaled path.
    if (lo >= 1.0f - epsilon && hi <= 1.0f + epsilon)
        return kNoScaleTransform;
    if (lo != 0.0f && std::sqrt(hi) / std::sqrt(lo) < 1.0f + epsilon)
        return kUniformScaleTransform;
    return kNonUniformScaleTransform;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon) noexcept
{
    for (int i = 0; i < 16; ++i)
    {
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    }
    return true;
}

namespace
{
template <bool kPoint>
void TransformStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                      int count) noexcept
{
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i)
    {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        const Vector3f result = kPoint ? m.MultiplyPoint3(v) : m.MultiplyVector3(v);
        std::memcpy(dst, &result, sizeof(result));
        src += inStride;
        dst += outStride;
    }
}
} // namespace

void TransformDirections3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count) noexcept
{
    TransformStrided<false>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformDirectionsStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                                int count) noexcept
{
    TransformStrided<false>(m, in, inStride, out, outStride, count);
}

void TransformPointsStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                            int count) noexcept
{
    TransformStrided<true>(m, in, inStride, out, outStride, count);
}
