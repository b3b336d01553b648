#pragma once
// Batched matrix product for skinning matrices. Pure function: any thread.
#include "Runtime/core/math/Matrix4x4.h"

// out[i] = (base * a[i]) * b[i] for i = 0 .. count - 1, with the fused product of MultiplyMatrices4x4
// (the same bits). out may be the same array as a. A count of 0 or less does nothing.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count) noexcept;
