#pragma once
// One mesh's step of a dynamic batch: its vertices into world space, written back to back in the
// batch's layout. Sprites and meshes share lit batches, so normals and tangents can be made up for
// sources without them, and a sprite can be mirrored without turning its lighting around.
// A pure function of its arguments: job threads run it on disjoint destinations.
//
// Output vertex, in order: position (3 floats); normal (3 floats, source or generated); colour
// (4 bytes, kBatchWriteColor); the extra bytes, 4 at a time; 8 zero bytes (kBatchWriteZeroes);
// tangent (4 floats, source or generated).
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"

// Low 32 bits of the options; the high 32 bits carry the constant colour (an "rgba" word).
enum BatchVertexOptions : uint32_t
{
    kBatchGenerateNormal = 1u << 0,
    kBatchWriteColor = 1u << 1,
    kBatchWriteZeroes = 1u << 2,
    kBatchGenerateTangent = 1u << 3,
    kBatchInverseTransposeNormals = 1u << 4,
    kBatchSpriteFacing = 1u << 5, // generated normal and tangent sign -1
    kBatchMirrorX = 1u << 6,
    kBatchMirrorY = 1u << 7,
};

// The extra layout word: bytes per vertex in the high 32 bits, their stride in the low 32 bits.
constexpr uint64_t MakeBatchExtraLayout(uint32_t bytes, uint32_t stride)
{
    return (uint64_t(bytes) << 32) | stride;
}
constexpr uint64_t MakeBatchOptions(uint32_t flags, uint32_t rgba)
{
    return (uint64_t(rgba) << 32) | flags;
}

// Bytes one output vertex takes for these arguments.
uint32_t GetBatchVertexSize(int32_t normalOffset, int32_t tangentOffset, uint64_t extraLayout,
                            uint64_t options) noexcept;

// Transforms vertexCount vertices starting at source (position: 3 floats at offset 0; normal and
// tangent at their offsets, -1 when the batch does not take them) into destination. extraSource
// points at the first vertex's extra bytes (colour, texture coordinates) or is null: a sprite source
// (20-byte stride) then supplies the uv after its position, any other source zeros, so the batch
// keeps its layout.
void TransformBatchVertices(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                            const void* source, int32_t normalOffset, int32_t tangentOffset,
                            uint32_t sourceStride, const void* extraSource, uint64_t extraLayout,
                            uint64_t options) noexcept;
