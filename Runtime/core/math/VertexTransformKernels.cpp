#include "Runtime/core/math/VertexTransformKernels.h"

#include <cstring>

#include "Runtime/core/math/SimdFma.h"

namespace
{
enum VertexRow
{
    kRowXYZ = 0,
    kRowXYZN = 1,
    kRowXYZNT = 2,
};

// Loads and stores go through memcpy with exact sizes: streams need no alignment beyond bytes and
// nothing is touched past the last vertex or outside the source streams.

template <int kRow, int kCopyBytes>
void TransformVerticesPortable(const char* src, const char* end, const char* copySrc, const float* m,
                               char* dst, int stride, const char* tangents) noexcept
{
    while (src < end)
    {
        float in[6];
        std::memcpy(in, src, kRow == kRowXYZ ? 12 : 24);
        float out[3];
        for (int r = 0; r < 3; ++r)
            out[r] = PortableTransformPointLane(m[r], m[4 + r], m[8 + r], m[12 + r], in[0], in[1], in[2]);
        std::memcpy(dst, out, 12);
        dst += 12;
        if constexpr (kRow != kRowXYZ)
        {
            for (int r = 0; r < 3; ++r)
                out[r] = PortableTransformDirectionLane(m[r], m[4 + r], m[8 + r], in[3], in[4], in[5]);
            std::memcpy(dst, out, 12);
            dst += 12;
        }
        if constexpr (kCopyBytes > 0)
        {
            std::memcpy(dst, copySrc, kCopyBytes);
            dst += kCopyBytes;
            copySrc += stride;
        }
        if constexpr (kRow == kRowXYZNT)
        {
            float tangent[4];
            std::memcpy(tangent, tangents, 16);
            float result[4];
            for (int r = 0; r < 3; ++r)
                result[r] = PortableTransformDirectionLane(m[r], m[4 + r], m[8 + r], tangent[0], tangent[1],
                                                           tangent[2]);
            result[3] = tangent[3];
            std::memcpy(dst, result, 16);
            dst += 16;
            tangents += stride;
        }
        src += stride;
    }
}

#if VEMRO_MATH_X86_FMA
template <int kRow, int kCopyBytes>
VEMRO_FMA_TARGET void TransformVerticesFma(const char* src, const char* end, const char* copySrc,
                                           const float* m, char* dst, int stride,
                                           const char* tangents) noexcept
{
    const __m128 c0 = _mm_loadu_ps(m);
    const __m128 c1 = _mm_loadu_ps(m + 4);
    const __m128 c2 = _mm_loadu_ps(m + 8);
    const __m128 c3 = _mm_loadu_ps(m + 12);
    while (src < end)
    {
        float in[6];
        std::memcpy(in, src, kRow == kRowXYZ ? 12 : 24);
        FmaStore3(reinterpret_cast<float*>(dst), FmaTransformPoint(c0, c1, c2, c3, in[0], in[1], in[2]));
        dst += 12;
        if constexpr (kRow != kRowXYZ)
        {
            FmaStore3(reinterpret_cast<float*>(dst), FmaTransformDirection(c0, c1, c2, in[3], in[4], in[5]));
            dst += 12;
        }
        if constexpr (kCopyBytes > 0)
        {
            std::memcpy(dst, copySrc, kCopyBytes);
            dst += kCopyBytes;
            copySrc += stride;
        }
        if constexpr (kRow == kRowXYZNT)
        {
            float tangent[4];
            std::memcpy(tangent, tangents, 16);
            FmaStore3(reinterpret_cast<float*>(dst),
                      FmaTransformDirection(c0, c1, c2, tangent[0], tangent[1], tangent[2]));
            std::memcpy(dst + 12, &tangent[3], 4);
            dst += 16;
            tangents += stride;
        }
        src += stride;
    }
}
#endif

template <int kRow, int kCopyBytes>
void TransformVertices(const void* srcBegin, const void* srcEnd, const void* copySrc,
                       const Matrix4x4f& matrix, void* dst, int stride, const void* tangents) noexcept
{
    const char* src = static_cast<const char*>(srcBegin);
    const char* end = static_cast<const char*>(srcEnd);
    const char* copy = static_cast<const char*>(copySrc);
    const char* tangent = static_cast<const char*>(tangents);
    // A stride that does not advance would never reach the end of the stream.
    if (stride <= 0)
        return;
#if VEMRO_MATH_X86_FMA
    if (MathUseHardwareFma())
    {
        TransformVerticesFma<kRow, kCopyBytes>(src, end, copy, matrix.GetPtr(), static_cast<char*>(dst),
                                               stride, tangent);
        return;
    }
#endif
    TransformVerticesPortable<kRow, kCopyBytes>(src, end, copy, matrix.GetPtr(), static_cast<char*>(dst),
                                                stride, tangent);
}

enum
{
    kSpriteInputSize = 20, // position, uv
};

template <bool kNormal, bool kTangent>
void WriteSpriteVertex(char*& dst, const float* position, const float* normal, ColorRGBA32 color,
                       const char* uv, const float* tangent)
{
    std::memcpy(dst, position, 12);
    dst += 12;
    if constexpr (kNormal)
    {
        std::memcpy(dst, normal, 12);
        dst += 12;
    }
    std::memcpy(dst, &color, 4);
    dst += 4;
    std::memcpy(dst, uv, 8);
    dst += 8;
    if constexpr (kTangent)
    {
        std::memcpy(dst, tangent, 16);
        dst += 16;
    }
}

template <bool kNormal, bool kTangent>
void TransformSpritePortable(const char* src, const char* end, const float* m, char* dst, ColorRGBA32 color,
                             const float* normal, const float* tangent) noexcept
{
    for (; src < end; src += kSpriteInputSize)
    {
        float in[3];
        std::memcpy(in, src, 12);
        float position[3];
        for (int r = 0; r < 3; ++r)
            position[r] =
                PortableTransformPointLane(m[r], m[4 + r], m[8 + r], m[12 + r], in[0], in[1], in[2]);
        WriteSpriteVertex<kNormal, kTangent>(dst, position, normal, color, src + 12, tangent);
    }
}

#if VEMRO_MATH_X86_FMA
template <bool kNormal, bool kTangent>
VEMRO_FMA_TARGET void TransformSpriteFma(const char* src, const char* end, const float* m, char* dst,
                                         ColorRGBA32 color, const float* normal,
                                         const float* tangent) noexcept
{
    const __m128 c0 = _mm_loadu_ps(m);
    const __m128 c1 = _mm_loadu_ps(m + 4);
    const __m128 c2 = _mm_loadu_ps(m + 8);
    const __m128 c3 = _mm_loadu_ps(m + 12);
    for (; src < end; src += kSpriteInputSize)
    {
        float in[3];
        std::memcpy(in, src, 12);
        float position[4];
        _mm_storeu_ps(position, FmaTransformPoint(c0, c1, c2, c3, in[0], in[1], in[2]));
        WriteSpriteVertex<kNormal, kTangent>(dst, position, normal, color, src + 12, tangent);
    }
}
#endif

template <bool kNormal, bool kTangent>
void TransformSprite(const void* srcBegin, const void* srcEnd, const Matrix4x4f& matrix, void* dst,
                     ColorRGBA32 color) noexcept
{
    // The same normal and tangent for every vertex of the quad batch.
    const float normal[3] = {-matrix.Get(0, 2), -matrix.Get(1, 2), -matrix.Get(2, 2)};
    const float tangent[4] = {matrix.Get(0, 0), matrix.Get(1, 0), matrix.Get(2, 0), -1.0f};
    const char* src = static_cast<const char*>(srcBegin);
    const char* end = static_cast<const char*>(srcEnd);
#if VEMRO_MATH_X86_FMA
    if (MathUseHardwareFma())
    {
        TransformSpriteFma<kNormal, kTangent>(src, end, matrix.GetPtr(), static_cast<char*>(dst), color,
                                              normal, tangent);
        return;
    }
#endif
    TransformSpritePortable<kNormal, kTangent>(src, end, matrix.GetPtr(), static_cast<char*>(dst), color,
                                               normal, tangent);
}
} // namespace

template <int kCopyBytes>
void TransformVerticesXYZ(const void* srcBegin, const void* srcEnd, const void* copySrc,
                          const Matrix4x4f& matrix, void* dst, int stride, const void* tangents) noexcept
{
    TransformVertices<kRowXYZ, kCopyBytes>(srcBegin, srcEnd, copySrc, matrix, dst, stride, tangents);
}

template <int kCopyBytes>
void TransformVerticesXYZN(const void* srcBegin, const void* srcEnd, const void* copySrc,
                           const Matrix4x4f& matrix, void* dst, int stride, const void* tangents) noexcept
{
    TransformVertices<kRowXYZN, kCopyBytes>(srcBegin, srcEnd, copySrc, matrix, dst, stride, tangents);
}

template <int kCopyBytes>
void TransformVerticesXYZNT(const void* srcBegin, const void* srcEnd, const void* copySrc,
                            const Matrix4x4f& matrix, void* dst, int stride, const void* tangents) noexcept
{
    TransformVertices<kRowXYZNT, kCopyBytes>(srcBegin, srcEnd, copySrc, matrix, dst, stride, tangents);
}

#define VEMRO_INSTANTIATE_VERTEX_KERNELS(copy)                                                               \
    template void TransformVerticesXYZ<copy>(const void*, const void*, const void*, const Matrix4x4f&,       \
                                             void*, int, const void*) noexcept;                              \
    template void TransformVerticesXYZN<copy>(const void*, const void*, const void*, const Matrix4x4f&,      \
                                              void*, int, const void*) noexcept;                             \
    template void TransformVerticesXYZNT<copy>(const void*, const void*, const void*, const Matrix4x4f&,     \
                                               void*, int, const void*) noexcept;
VEMRO_INSTANTIATE_VERTEX_KERNELS(0)
VEMRO_INSTANTIATE_VERTEX_KERNELS(4)
VEMRO_INSTANTIATE_VERTEX_KERNELS(8)
VEMRO_INSTANTIATE_VERTEX_KERNELS(12)
VEMRO_INSTANTIATE_VERTEX_KERNELS(16)
VEMRO_INSTANTIATE_VERTEX_KERNELS(20)
#undef VEMRO_INSTANTIATE_VERTEX_KERNELS

const TransformVertexKernel
    TransformVertexKernelTable[kTransformVertexKernelRows * kTransformVertexKernelColumns] = {
        TransformVerticesXYZ<0>,    TransformVerticesXYZ<4>,    TransformVerticesXYZ<8>,
        TransformVerticesXYZ<12>,   TransformVerticesXYZ<16>,   TransformVerticesXYZ<20>,
        TransformVerticesXYZN<0>,   TransformVerticesXYZN<4>,   TransformVerticesXYZN<8>,
        TransformVerticesXYZN<12>,  TransformVerticesXYZN<16>,  TransformVerticesXYZN<20>,
        TransformVerticesXYZNT<0>,  TransformVerticesXYZNT<4>,  TransformVerticesXYZNT<8>,
        TransformVerticesXYZNT<12>, TransformVerticesXYZNT<16>, TransformVerticesXYZNT<20>,
};

void TransformSpriteVertices(const void* srcBegin, const void* srcEnd, const Matrix4x4f& matrix, void* dst,
                             ColorRGBA32 color) noexcept
{
    TransformSprite<false, false>(srcBegin, srcEnd, matrix, dst, color);
}

void TransformSpriteVerticesNormal(const void* srcBegin, const void* srcEnd, const Matrix4x4f& matrix,
                                   void* dst, ColorRGBA32 color) noexcept
{
    TransformSprite<true, false>(srcBegin, srcEnd, matrix, dst, color);
}

void TransformSpriteVerticesNormalTangent(const void* srcBegin, const void* srcEnd, const Matrix4x4f& matrix,
                                          void* dst, ColorRGBA32 color) noexcept
{
    TransformSprite<true, true>(srcBegin, srcEnd, matrix, dst, color);
}
