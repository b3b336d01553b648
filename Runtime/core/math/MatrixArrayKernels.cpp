#include "Runtime/core/math/MatrixArrayKernels.h"

#include "Runtime/core/math/SimdFma.h"

namespace
{
#if VEMRO_MATH_X86_FMA
VEMRO_FMA_TARGET void MultiplyArrayFma(const float* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                       Matrix4x4f* out, int count) noexcept
{
    const __m128 base0 = _mm_loadu_ps(base);
    const __m128 base1 = _mm_loadu_ps(base + 4);
    const __m128 base2 = _mm_loadu_ps(base + 8);
    const __m128 base3 = _mm_loadu_ps(base + 12);
    for (int i = 0; i < count; ++i)
    {
        // base * a[i] stays in registers; a[i] is fully read before out[i] is written.
        const float* ai = a[i].GetPtr();
        const __m128 t0 = FmaMatrixColumn(base0, base1, base2, base3, ai);
        const __m128 t1 = FmaMatrixColumn(base0, base1, base2, base3, ai + 4);
        const __m128 t2 = FmaMatrixColumn(base0, base1, base2, base3, ai + 8);
        const __m128 t3 = FmaMatrixColumn(base0, base1, base2, base3, ai + 12);
        const float* bi = b[i].GetPtr();
        const __m128 r0 = FmaMatrixColumn(t0, t1, t2, t3, bi);
        const __m128 r1 = FmaMatrixColumn(t0, t1, t2, t3, bi + 4);
        const __m128 r2 = FmaMatrixColumn(t0, t1, t2, t3, bi + 8);
        const __m128 r3 = FmaMatrixColumn(t0, t1, t2, t3, bi + 12);
        float* o = out[i].GetPtr();
        _mm_storeu_ps(o, r0);
        _mm_storeu_ps(o + 4, r1);
        _mm_storeu_ps(o + 8, r2);
        _mm_storeu_ps(o + 12, r3);
    }
}
#endif
} // namespace

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count) noexcept
{
#if VEMRO_MATH_X86_FMA
    if (MathUseHardwareFma())
    {
        MultiplyArrayFma(base.GetPtr(), a, b, out, count);
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f product;
        MultiplyMatrices4x4(base, a[i], product);
        MultiplyMatrices4x4(product, b[i], out[i]);
    }
}
