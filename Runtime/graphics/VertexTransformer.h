#pragma once
// The CPU vertex transformer behind dynamic batching: mesh vertices into world space, written in
// the batch's layout, with defaults for the channels a mesh lacks. A pure function of its
// arguments: job threads run it on disjoint destinations.
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/graphics/VertexChannelLayout.h"

// Where a mesh's vertices come from: its stream description, its bytes and stride, and a value the
// caller passes through.
struct VertexSourceRecord
{
    VertexChannelLayout channels = {}; // 32 bytes
    const uint8_t* vertexData = nullptr;
    uint32_t stride = 0;
    uint32_t extra = 0;
};

// Flag bits of a transformed mesh: which defaults it needs and whether normals are renormalised.
enum VertexTransformFlags : uint32_t
{
    kTransformMissingNormal = 1u << 0,
    kTransformMissingColor = 1u << 1,
    kTransformMissingTexCoord0 = 1u << 2,
    kTransformMissingTangent = 1u << 3,
    kTransformNormalizeNormals = 1u << 4,
};

// The layout a transform writes: the source's channels within destChannels in the source's
// formats, then the other destChannels in their default formats, packed in channel order.
uint32_t GetTransformedVertexLayout(const VertexSourceRecord& source, uint32_t destChannels,
                                    VertexChannelLayout& outLayout) noexcept;

// Transforms vertices [firstVertex, firstVertex + vertexCount) of source into dst in the layout
// above: positions by the matrix, normals and tangents by its upper 3x3 (renormalised with
// kTransformNormalizeNormals), other channels copied; channels the source lacks get the default
// (normal (0, 0, -1), white colour, tangent (1, 0, 0, -1), zero otherwise). Returns the vertices
// written.
uint32_t TransformMeshVertices(void* dst, const Matrix4x4f& matrix, const VertexSourceRecord& source,
                               uint32_t firstVertex, uint32_t vertexCount, uint32_t destChannels,
                               uint32_t flags) noexcept;
