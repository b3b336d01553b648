#pragma once
// Batched vertex-stream transforms for dynamic batching, CPU transforms and sprites. Pure functions
// of their inputs: any thread may run them as long as output ranges do not overlap.
//
// Every kernel writes exactly count * output-stride bytes and reads nothing outside its source
// streams; an empty range (or a stride of 0 or less) writes nothing. Positions go through the full matrix
// (translation included), normals and tangents through its upper-left 3x3 unchanged: no inverse transpose and
// no normalisation.
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"

// (srcBegin, srcEnd, copySrc, matrix, dst, stride, tangents). srcEnd - srcBegin is a multiple of
// stride; the one stride advances src, copySrc and tangents alike, and the output is packed:
//   XYZ row:   position, copied bytes                     (12 + N bytes per vertex)
//   XYZN row:  position, normal, copied bytes             (24 + N; the normal is read at src + 12)
//   XYZNT row: position, normal, copied bytes, tangent    (40 + N; tangent w copied unchanged)
typedef void (*TransformVertexKernel)(const void* srcBegin, const void* srcEnd, const void* copySrc,
                                      const Matrix4x4f& matrix, void* dst, int stride, const void* tangents);

template <int kCopyBytes>
void TransformVerticesXYZ(const void* srcBegin, const void* srcEnd, const void* copySrc,
                          const Matrix4x4f& matrix, void* dst, int stride, const void* tangents) noexcept;
template <int kCopyBytes>
void TransformVerticesXYZN(const void* srcBegin, const void* srcEnd, const void* copySrc,
                           const Matrix4x4f& matrix, void* dst, int stride, const void* tangents) noexcept;
template <int kCopyBytes>
void TransformVerticesXYZNT(const void* srcBegin, const void* srcEnd, const void* copySrc,
                            const Matrix4x4f& matrix, void* dst, int stride, const void* tangents) noexcept;

enum
{
    kTransformVertexKernelRows = 3,    // XYZ, XYZN, XYZNT
    kTransformVertexKernelColumns = 6, // 0, 4, 8, 12, 16 or 20 copied bytes
};
// Indexed with kTransformVertexKernelColumns * row + copiedBytes / 4.
extern const TransformVertexKernel
    TransformVertexKernelTable[kTransformVertexKernelRows * kTransformVertexKernelColumns];

// Sprite vertices: packed 20-byte records (position, uv) in, packed records out:
//   TransformSpriteVertices:              position, colour, uv                  (24 bytes)
//   TransformSpriteVerticesNormal:        position, normal, colour, uv          (36 bytes)
//   TransformSpriteVerticesNormalTangent: position, normal, colour, uv, tangent (52 bytes)
// Every vertex gets the normal -(third matrix column) and the tangent (first matrix column, -1).
void TransformSpriteVertices(const void* srcBegin, const void* srcEnd, const Matrix4x4f& matrix, void* dst,
                             ColorRGBA32 color) noexcept;
void TransformSpriteVerticesNormal(const void* srcBegin, const void* srcEnd, const Matrix4x4f& matrix,
                                   void* dst, ColorRGBA32 color) noexcept;
void TransformSpriteVerticesNormalTangent(const void* srcBegin, const void* srcEnd, const Matrix4x4f& matrix,
                                          void* dst, ColorRGBA32 color) noexcept;
