#pragma once
// Fused multiply-add paths of the math kernels. Every kernel exists twice: a vector path built with
// the processor's fused multiply-add instructions, picked at run time when the processor has them,
// and a portable path that uses std::fma (correctly rounded everywhere). Both perform the same
// operations in the same order, so they give the same bits; the portable one is only slower.
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEMRO_MATH_X86_FMA 1
// Functions using the fused multiply-add instructions carry this target; only code reached after
// MathUseHardwareFma() answered true may call them.
#define VEMRO_FMA_TARGET __attribute__((target("fma")))
#else
#define VEMRO_MATH_X86_FMA 0
#endif

// Whether the vector paths may run on this processor. Any thread.
bool MathUseHardwareFma() noexcept;
// Tests switch the vector paths off to compare the portable paths with them; pass true to go back to
// detecting the processor.
void MathSetHardwareFmaAllowed(bool allowed) noexcept;

#if VEMRO_MATH_X86_FMA
// column0 * x + column1 * y + column2 * z, as x * c0 followed by two fused steps.
VEMRO_FMA_TARGET inline __m128 FmaTransformDirection(__m128 c0, __m128 c1, __m128 c2, float x, float y,
                                                     float z)
{
    __m128 r = _mm_mul_ps(c0, _mm_set1_ps(x));
    r = _mm_fmadd_ps(c1, _mm_set1_ps(y), r);
    return _mm_fmadd_ps(c2, _mm_set1_ps(z), r);
}
// translation + column0 * x + column1 * y + column2 * z, three fused steps from the translation.
VEMRO_FMA_TARGET inline __m128 FmaTransformPoint(__m128 c0, __m128 c1, __m128 c2, __m128 c3, float x, float y,
                                                 float z)
{
    __m128 r = _mm_fmadd_ps(c0, _mm_set1_ps(x), c3);
    r = _mm_fmadd_ps(c1, _mm_set1_ps(y), r);
    return _mm_fmadd_ps(c2, _mm_set1_ps(z), r);
}
// Column of a * b for one column of b: a's columns in registers, the four scalars of b's column
// broadcast, lane r following the portable sequence for row r.
VEMRO_FMA_TARGET inline __m128 FmaMatrixColumn(__m128 a0, __m128 a1, __m128 a2, __m128 a3,
                                               const float* bColumn)
{
    __m128 v = _mm_mul_ps(a0, _mm_set1_ps(bColumn[0]));
    v = _mm_fmadd_ps(a1, _mm_set1_ps(bColumn[1]), v);
    v = _mm_fmadd_ps(a2, _mm_set1_ps(bColumn[2]), v);
    return _mm_fmadd_ps(a3, _mm_set1_ps(bColumn[3]), v);
}
// Stores x, y and z of v: exactly 12 bytes.
VEMRO_FMA_TARGET inline void FmaStore3(float* dst, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), v);
    _mm_store_ss(dst + 2, _mm_movehl_ps(v, v));
}
#endif

// The portable twins of the helpers above, one lane at a time.
inline float PortableTransformDirectionLane(float c0, float c1, float c2, float x, float y, float z)
{
    float r = c0 * x;
    r = std::fma(c1, y, r);
    return std::fma(c2, z, r);
}
inline float PortableTransformPointLane(float c0, float c1, float c2, float c3, float x, float y, float z)
{
    float r = std::fma(c0, x, c3);
    r = std::fma(c1, y, r);
    return std::fma(c2, z, r);
}
