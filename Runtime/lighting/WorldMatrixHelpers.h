#pragma once
// Sets a node's world matrix and transform type on the global device (the batching and shadow
// code draw single nodes through it). Main thread.
#include "Runtime/core/math/Matrix4x4.h"

void ApplyWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) noexcept;
