#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "MathTestHelpers.h"
#include "Runtime/core/math/MatrixArrayKernels.h"
#include "Runtime/core/math/SkinningKernels.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/VertexTransformKernels.h"

#if defined(__SANITIZE_ADDRESS__)
#define MATH_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MATH_TESTS_UNDER_ASAN 1
#endif
#endif
#ifndef MATH_TESTS_UNDER_ASAN
#define MATH_TESTS_UNDER_ASAN 0
#endif

namespace
{
// A byte buffer of exactly the size a kernel may touch. Under the address sanitizer it is a heap
// block of exactly that size, so any read or write past it is reported; otherwise a guard area after
// it is filled with a pattern that must survive.
class GuardedBuffer
{
public:
    explicit GuardedBuffer(size_t size) : m_Size(size), m_Bytes(new unsigned char[size + kGuard])
    {
        std::memset(m_Bytes.get(), 0xCD, size + kGuard);
    }
    unsigned char* data() { return m_Bytes.get(); }
    const unsigned char* data() const { return m_Bytes.get(); }
    size_t size() const { return m_Size; }
    bool GuardIntact() const
    {
        for (size_t i = m_Size; i < m_Size + kGuard; ++i)
        {
            if (m_Bytes[i] != 0xCD)
                return false;
        }
        return true;
    }
    template <class T>
    T Read(size_t offset) const
    {
        T value;
        std::memcpy(&value, m_Bytes.get() + offset, sizeof(T));
        return value;
    }
    template <class T>
    void Write(size_t offset, const T& value)
    {
        std::memcpy(m_Bytes.get() + offset, &value, sizeof(T));
    }

private:
    static constexpr size_t kGuard = MATH_TESTS_UNDER_ASAN ? 0 : 64;
    size_t m_Size;
    std::unique_ptr<unsigned char[]> m_Bytes;
};

// The documented arithmetic, one element at a time.
Vector3f RefPoint(const Matrix4x4f& m, const Vector3f& p)
{
    Vector3f r;
    for (int i = 0; i < 3; ++i)
        r[i] =
            std::fma(m.Get(i, 2), p.z, std::fma(m.Get(i, 1), p.y, std::fma(m.Get(i, 0), p.x, m.Get(i, 3))));
    return r;
}
Vector3f RefDirection(const Matrix4x4f& m, const Vector3f& d)
{
    Vector3f r;
    for (int i = 0; i < 3; ++i)
        r[i] = std::fma(m.Get(i, 2), d.z, std::fma(m.Get(i, 1), d.y, m.Get(i, 0) * d.x));
    return r;
}

Matrix4x4f TestTransform()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.5f, -2.25f, 3.125f), Normalize(Quaternionf(0.3f, -0.2f, 0.6f, 0.7f)),
             Vector3f(1.7f, -0.6f, 2.3f));
    return m;
}

float TestValue(int vertex, int component)
{
    return static_cast<float>((vertex * 37 + component * 11) % 23 - 11) / 3.0f;
}

using VertexKernels = FmaPathTest;

// Source vertices interleaved as position, normal, 20 bytes of extra data, tangent: 60 bytes.
TEST_P(VertexKernels, EveryTableEntryWritesItsPackedLayout)
{
    const int kCount = 3;
    const int kStride = 60;
    GuardedBuffer src(kCount * kStride);
    for (int v = 0; v < kCount; ++v)
    {
        for (int f = 0; f < 6; ++f)
            src.Write(v * kStride + 4 * f, TestValue(v, f));
        for (int b = 0; b < 20; ++b)
            src.data()[v * kStride + 24 + b] = static_cast<unsigned char>(v * 20 + b);
        for (int f = 0; f < 4; ++f)
            src.Write(v * kStride + 44 + 4 * f, TestValue(v, 6 + f));
    }
    const Matrix4x4f m = TestTransform();

    for (int row = 0; row < kTransformVertexKernelRows; ++row)
    {
        for (int column = 0; column < kTransformVertexKernelColumns; ++column)
        {
            const int copy = 4 * column;
            const int outStride = (row == 0 ? 12 : row == 1 ? 24 : 40) + copy;
            GuardedBuffer out(kCount * outStride);
            TransformVertexKernelTable[kTransformVertexKernelColumns * row + column](
                src.data(), src.data() + src.size(), src.data() + 24, m, out.data(), kStride,
                src.data() + 44);

            for (int v = 0; v < kCount; ++v)
            {
                const size_t in = v * kStride;
                size_t o = v * outStride;
                const Vector3f p(src.Read<float>(in), src.Read<float>(in + 4), src.Read<float>(in + 8));
                EXPECT_EQ(out.Read<Vector3f>(o), RefPoint(m, p)) << row << "/" << copy << " vertex " << v;
                o += 12;
                if (row >= 1)
                {
                    const Vector3f n(src.Read<float>(in + 12), src.Read<float>(in + 16),
                                     src.Read<float>(in + 20));
                    EXPECT_EQ(out.Read<Vector3f>(o), RefDirection(m, n))
                        << row << "/" << copy << " vertex " << v;
                    o += 12;
                }
                EXPECT_EQ(std::memcmp(out.data() + o, src.data() + in + 24, copy), 0) << row << "/" << copy;
                o += copy;
                if (row == 2)
                {
                    const Vector3f t(src.Read<float>(in + 44), src.Read<float>(in + 48),
                                     src.Read<float>(in + 52));
                    EXPECT_EQ(out.Read<Vector3f>(o), RefDirection(m, t))
                        << row << "/" << copy << " vertex " << v;
                    EXPECT_EQ(out.Read<float>(o + 12), src.Read<float>(in + 56));
                }
            }
            EXPECT_TRUE(out.GuardIntact()) << row << "/" << copy;
        }
    }
}

TEST_P(VertexKernels, TwoVerticesWithNormalAndFourCopiedBytesWriteExactly56Bytes)
{
    GuardedBuffer src(2 * 32);
    for (int i = 0; i < 16; ++i)
        src.Write(4 * i, static_cast<float>(i));
    GuardedBuffer out(56);
    TransformVerticesXYZN<4>(src.data(), src.data() + 64, src.data() + 28, Matrix4x4f::identity, out.data(),
                             32, nullptr);
    EXPECT_TRUE(out.GuardIntact());
    // Identity: vertex 1 is floats 8..13, then the 4 bytes at 28 + 32 (float 15).
    EXPECT_EQ(out.Read<Vector3f>(28), Vector3f(8, 9, 10));
    EXPECT_EQ(out.Read<Vector3f>(40), Vector3f(11, 12, 13));
    EXPECT_EQ(out.Read<float>(52), 15.0f);
}

TEST_P(VertexKernels, TangentFollowsCopiedBytesAndKeepsItsW)
{
    // Copy 8 with tangents: 48-byte output vertices, copied bytes at 24, tangent at 32.
    const int kStride = 40;
    GuardedBuffer src(2 * kStride);
    for (int v = 0; v < 2; ++v)
    {
        src.Write(v * kStride, Vector3f(1, 2, 3));
        src.Write(v * kStride + 12, Vector3f(0, 1, 0));
        src.Write(v * kStride + 24, Vector4f(1, 0, 0, v == 0 ? -1.0f : 1.0f));
    }
    GuardedBuffer extra(2 * kStride); // a separate stream with the same stride
    for (int v = 0; v < 2; ++v)
        extra.Write(v * kStride + kStride - 8, uint64_t(0x1122334455667788ull + v));
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(-1, 1, 1));
    GuardedBuffer out(2 * 48);
    TransformVerticesXYZNT<8>(src.data(), src.data() + src.size(), extra.data() + kStride - 8, mirror,
                              out.data(), kStride, src.data() + 24);
    EXPECT_TRUE(out.GuardIntact());
    for (int v = 0; v < 2; ++v)
    {
        EXPECT_EQ(out.Read<Vector3f>(v * 48), Vector3f(-1, 2, 3));
        EXPECT_EQ(out.Read<uint64_t>(v * 48 + 24), 0x1122334455667788ull + v);
        EXPECT_EQ(out.Read<Vector4f>(v * 48 + 32), Vector4f(-1, 0, 0, v == 0 ? -1.0f : 1.0f));
    }
}

TEST_P(VertexKernels, NormalsAreNotRenormalised)
{
    GuardedBuffer src(24);
    src.Write(0, Vector3f(0, 0, 0));
    src.Write(12, Vector3f(1, 0, 0));
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 1, 1));
    GuardedBuffer out(24);
    TransformVerticesXYZN<0>(src.data(), src.data() + 24, nullptr, m, out.data(), 24, nullptr);
    EXPECT_EQ(out.Read<Vector3f>(12), Vector3f(2, 0, 0));
}

TEST_P(VertexKernels, EmptyRangeOrStuckStrideWritesNothing)
{
    const float vertex[16] = {1, 2, 3, 0, 1, 0, 1, 0, 0, 1, 0.5f, 0.5f, 1, 0, 0, 0};
    // Room for one output vertex of the widest layout, so that a stray write lands inside it and is
    // seen, rather than only past its end.
    GuardedBuffer out(64);
    const auto writesNothing = [&out](auto&& call)
    {
        std::memset(out.data(), 0xCD, out.size());
        call(out.data());
        for (size_t i = 0; i < out.size(); ++i)
        {
            if (out.data()[i] != 0xCD)
                return ::testing::AssertionFailure() << "byte " << i << " written";
        }
        if (!out.GuardIntact())
            return ::testing::AssertionFailure() << "written past the end";
        return ::testing::AssertionSuccess();
    };

    for (int entry = 0; entry < kTransformVertexKernelRows * kTransformVertexKernelColumns; ++entry)
    {
        EXPECT_TRUE(writesNothing(
            [&](void* dst) {
                TransformVertexKernelTable[entry](vertex, vertex, vertex, Matrix4x4f::identity, dst, 40,
                                                  vertex);
            }))
            << "table entry " << entry;
    }
    // A stride that does not advance is refused instead of spinning forever on the first vertex.
    EXPECT_TRUE(writesNothing(
        [&](void* dst)
        { TransformVerticesXYZ<0>(vertex, vertex + 3, nullptr, Matrix4x4f::identity, dst, 0, nullptr); }))
        << "stride 0";
    EXPECT_TRUE(writesNothing(
        [&](void* dst)
        {
            TransformSpriteVerticesNormalTangent(vertex, vertex, Matrix4x4f::identity, dst,
                                                 ColorRGBA32(0, 0, 0, 0));
        }))
        << "sprite";
    EXPECT_TRUE(writesNothing(
        [&](void* dst)
        { SkinVertices4Bones<true, true>(&Matrix4x4f::identity, vertex, vertex, vertex, dst); }))
        << "skinning";
}

INSTANTIATE_TEST_SUITE_P(Paths, VertexKernels, ::testing::Bool(), FmaPathName);

// ---------------------------------------------------------------------------------------------------
// Sprites

using SpriteKernels = FmaPathTest;

TEST_P(SpriteKernels, EachVariantWritesItsPackedRecord)
{
    const int kCount = 4;
    GuardedBuffer src(kCount * 20);
    for (int v = 0; v < kCount; ++v)
    {
        src.Write(v * 20, Vector3f(TestValue(v, 0), TestValue(v, 1), TestValue(v, 2)));
        src.Write(v * 20 + 12, Vector2f(0.125f * v, 1.0f - 0.125f * v));
    }
    const ColorRGBA32 color(10, 20, 30, 40);
    const Matrix4x4f m = TestTransform();
    const Vector3f normal = -m.GetAxisZ();
    const Vector4f tangent(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), -1.0f);

    struct Variant
    {
        void (*kernel)(const void*, const void*, const Matrix4x4f&, void*, ColorRGBA32) noexcept;
        int stride;
        bool normal;
        bool tangent;
    };
    const Variant variants[] = {
        {TransformSpriteVertices, 24, false, false},
        {TransformSpriteVerticesNormal, 36, true, false},
        {TransformSpriteVerticesNormalTangent, 52, true, true},
    };
    for (const Variant& variant : variants)
    {
        GuardedBuffer out(kCount * variant.stride);
        variant.kernel(src.data(), src.data() + src.size(), m, out.data(), color);
        EXPECT_TRUE(out.GuardIntact()) << variant.stride;
        for (int v = 0; v < kCount; ++v)
        {
            size_t o = v * variant.stride;
            EXPECT_EQ(out.Read<Vector3f>(o), RefPoint(m, src.Read<Vector3f>(v * 20))) << variant.stride;
            o += 12;
            if (variant.normal)
            {
                EXPECT_EQ(out.Read<Vector3f>(o), normal);
                o += 12;
            }
            EXPECT_EQ(out.Read<ColorRGBA32>(o), color);
            EXPECT_EQ(out.Read<Vector2f>(o + 4), src.Read<Vector2f>(v * 20 + 12));
            o += 12;
            if (variant.tangent)
            {
                EXPECT_EQ(out.Read<Vector4f>(o), tangent);
            }
        }
    }
}

TEST_P(SpriteKernels, IdentityGivesNormalTowardsViewerAndTangentAlongX)
{
    GuardedBuffer src(20);
    src.Write(0, Vector3f(1, 2, 3));
    src.Write(12, Vector2f(0.5f, 0.25f));
    GuardedBuffer out(52);
    TransformSpriteVerticesNormalTangent(src.data(), src.data() + 20, Matrix4x4f::identity, out.data(),
                                         ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(out.Read<Vector3f>(0), Vector3f(1, 2, 3));
    EXPECT_EQ(out.Read<Vector3f>(12), Vector3f(0, 0, -1));
    EXPECT_EQ(out.Read<Vector4f>(36), Vector4f(1, 0, 0, -1));
}

INSTANTIATE_TEST_SUITE_P(Paths, SpriteKernels, ::testing::Bool(), FmaPathName);

// ---------------------------------------------------------------------------------------------------
// Skinning

using SkinningKernels = FmaPathTest;

typedef void (*SkinKernel)(const Matrix4x4f*, const void*, const void*, const void*, void*) noexcept;

// S = w0 B0, then S = fma(wi, Bi, S), element by element.
Matrix4x4f RefSkinMatrix(const Matrix4x4f* bones, const float* weights, const int32_t* indices, int boneCount)
{
    if (boneCount == 1)
        return bones[indices[0]];
    Matrix4x4f s;
    for (int e = 0; e < 16; ++e)
    {
        s[e] = weights[0] * bones[indices[0]][e];
        for (int i = 1; i < boneCount; ++i)
            s[e] = std::fma(weights[i], bones[indices[i]][e], s[e]);
    }
    return s;
}

TEST_P(SkinningKernels, AllVariantsMatchTheWeightedMatrixSum)
{
    Matrix4x4f bones[5];
    for (int b = 0; b < 5; ++b)
        bones[b].SetTRS(Vector3f(b, -b, 0.5f * b), Normalize(Quaternionf(0.1f * b, 0.3f, -0.2f, 0.9f)),
                        Vector3f(1 + 0.1f * b, 1, 1 - 0.1f * b));
    const int kCount = 5;

    struct Variant
    {
        SkinKernel kernel;
        int bones;
        int vertexSize;
    };
    const Variant variants[] = {
        {SkinVertices1Bone<false, false>, 1, 12},  {SkinVertices1Bone<true, false>, 1, 24},
        {SkinVertices1Bone<true, true>, 1, 40},    {SkinVertices2Bones<false, false>, 2, 12},
        {SkinVertices2Bones<true, false>, 2, 24},  {SkinVertices2Bones<true, true>, 2, 40},
        {SkinVertices4Bones<false, false>, 4, 12}, {SkinVertices4Bones<true, false>, 4, 24},
        {SkinVertices4Bones<true, true>, 4, 40},
    };
    for (const Variant& variant : variants)
    {
        const int recordSize = variant.bones == 1 ? 4 : 8 * variant.bones;
        GuardedBuffer influences(kCount * recordSize);
        std::vector<std::vector<float>> weights(kCount);
        std::vector<std::vector<int32_t>> indices(kCount);
        for (int v = 0; v < kCount; ++v)
        {
            for (int i = 0; i < variant.bones; ++i)
            {
                weights[v].push_back(0.1f + 0.2f * static_cast<float>((v + i) % 4));
                indices[v].push_back((v + 2 * i) % 5);
            }
            if (variant.bones == 1)
            {
                influences.Write(v * 4, indices[v][0]);
            }
            else
            {
                for (int i = 0; i < variant.bones; ++i)
                {
                    influences.Write(v * recordSize + 4 * i, weights[v][i]);
                    influences.Write(v * recordSize + 4 * (variant.bones + i), indices[v][i]);
                }
            }
        }
        GuardedBuffer src(kCount * variant.vertexSize);
        for (int v = 0; v < kCount; ++v)
        {
            for (int f = 0; f < variant.vertexSize / 4; ++f)
                src.Write(v * variant.vertexSize + 4 * f, TestValue(v, f));
        }
        GuardedBuffer out(kCount * variant.vertexSize);
        variant.kernel(bones, src.data(), src.data() + src.size(), influences.data(), out.data());
        EXPECT_TRUE(out.GuardIntact());

        for (int v = 0; v < kCount; ++v)
        {
            const Matrix4x4f s = RefSkinMatrix(bones, weights[v].data(), indices[v].data(), variant.bones);
            const size_t o = v * variant.vertexSize;
            EXPECT_EQ(out.Read<Vector3f>(o), RefPoint(s, src.Read<Vector3f>(o)))
                << variant.bones << "/" << variant.vertexSize << " vertex " << v;
            if (variant.vertexSize >= 24)
            {
                EXPECT_EQ(out.Read<Vector3f>(o + 12), RefDirection(s, src.Read<Vector3f>(o + 12)));
            }
            if (variant.vertexSize == 40)
            {
                EXPECT_EQ(out.Read<Vector3f>(o + 24), RefDirection(s, src.Read<Vector3f>(o + 24)));
                EXPECT_EQ(out.Read<float>(o + 36), src.Read<float>(o + 36));
            }
        }
    }
}

TEST_P(SkinningKernels, TwoHalfWeightsAverageTheBones)
{
    Matrix4x4f bones[2];
    bones[0].SetTranslate(Vector3f(2, 0, 0));
    bones[1].SetTranslate(Vector3f(0, 2, 0));
    const BoneInfluence2 influence = {{0.5f, 0.5f}, {0, 1}};
    const Vector3f origin(0, 0, 0);
    Vector3f out;
    SkinVertices2Bones<false, false>(bones, &origin, &origin + 1, &influence, &out);
    EXPECT_EQ(out, Vector3f(1, 1, 0));
}

TEST_P(SkinningKernels, WeightsAreNotRenormalised)
{
    const Matrix4x4f bone = Matrix4x4f::identity;
    const BoneInfluence4 influence = {{0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0}};
    const float vertex[6] = {1, -2, 3, 0, 1, 0};
    float out[6];
    SkinVertices4Bones<true, false>(&bone, vertex, vertex + 6, &influence, out);
    EXPECT_EQ(Vector3f(out[0], out[1], out[2]), Vector3f(2, -4, 6));
    EXPECT_EQ(Vector3f(out[3], out[4], out[5]), Vector3f(0, 2, 0));
}

INSTANTIATE_TEST_SUITE_P(Paths, SkinningKernels, ::testing::Bool(), FmaPathName);

// ---------------------------------------------------------------------------------------------------
// Matrix arrays

using MatrixArrayKernels = FmaPathTest;

TEST_P(MatrixArrayKernels, BatchedProductMatchesTwoSingleProductsAndMayOverwriteA)
{
    const int kCount = 6;
    const Matrix4x4f base = MakeTestMatrix(100);
    std::unique_ptr<Matrix4x4f[]> a(new Matrix4x4f[kCount]);
    std::unique_ptr<Matrix4x4f[]> b(new Matrix4x4f[kCount]);
    std::unique_ptr<Matrix4x4f[]> out(new Matrix4x4f[kCount]);
    for (int i = 0; i < kCount; ++i)
    {
        a[i] = MakeTestMatrix(i);
        b[i] = MakeTestMatrix(50 + i);
    }
    MultiplyMatrixArrayWithBase4x4(base, a.get(), b.get(), out.get(), kCount);
    for (int i = 0; i < kCount; ++i)
    {
        Matrix4x4f expected;
        MultiplyMatrices4x4(base, a[i], expected);
        MultiplyMatrices4x4(expected, b[i], expected);
        EXPECT_TRUE(BitEqual(out[i], expected)) << i;
    }

    MultiplyMatrixArrayWithBase4x4(base, a.get(), b.get(), a.get(), kCount);
    for (int i = 0; i < kCount; ++i)
        EXPECT_TRUE(BitEqual(a[i], out[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Paths, MatrixArrayKernels, ::testing::Bool(), FmaPathName);
} // namespace
