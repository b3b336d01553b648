#pragma once
// Shared helpers of the math tests: readable matrix literals, tolerant comparisons, and a fixture
// parameter that runs a test once on the fused vector path and once on the portable path.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/SimdFma.h"

// A matrix written as it reads on paper: row by row.
inline Matrix4x4f RowMajor(const float (&rows)[16])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[4 * r + c];
    }
    return m;
}

inline bool BitEqual(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(Matrix4x4f)) == 0;
}

inline void PrintTo(const Matrix4x4f& m, std::ostream* os)
{
    for (int r = 0; r < 4; ++r)
    {
        *os << (r == 0 ? "[" : " ");
        for (int c = 0; c < 4; ++c)
            *os << m.Get(r, c) << (c == 3 ? "" : ", ");
        *os << (r == 3 ? "]" : ";");
    }
}
inline void PrintTo(const Vector3f& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Quaternionf& q, std::ostream* os)
{
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

inline ::testing::AssertionResult MatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    if (CompareApproximately(a, b, epsilon))
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (int i = 0; i < 16; ++i)
    {
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            failure << "element (" << i % 4 << ", " << i / 4 << "): " << a[i] << " vs " << b[i] << "; ";
    }
    return failure;
}

inline ::testing::AssertionResult VectorNear(const Vector3f& a, const Vector3f& b, float epsilon)
{
    if (std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// Two quaternions are the same rotation when they are equal up to sign.
inline ::testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    if (std::fabs(std::fabs(Dot(a, b)) - 1.0f) <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}

// Runs each test once with the fused vector kernels allowed (when the processor has them) and once
// on the portable path; both must give the same bits.
class FmaPathTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { MathSetHardwareFmaAllowed(GetParam()); }
    void TearDown() override { MathSetHardwareFmaAllowed(true); }
};

inline std::string FmaPathName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "VectorPath" : "PortablePath";
}

// A fixed set of well-conditioned test matrices (general, not affine) from a small generator.
inline Matrix4x4f MakeTestMatrix(unsigned seed)
{
    Matrix4x4f m;
    unsigned state = seed * 2654435761u + 12345u;
    for (int i = 0; i < 16; ++i)
    {
        state = state * 1664525u + 1013904223u;
        m[i] = static_cast<float>(static_cast<int>(state >> 8) % 2001 - 1000) / 137.0f;
    }
    return m;
}
