#pragma once
// Merges vertices that share a position (and, with skin data, the same bone weights within 1e-6
// and the same bone indices), keeping the first occurrence of each distinct vertex in input order
// and rewriting the triangle indices through the remap.
//
// Pure functions of their arguments; any thread.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/SkinningKernels.h"
#include "Runtime/core/math/Vector3.h"

// True when a vertex was merged (the arrays shrink, the indices are rewritten). False when every
// vertex was distinct (the remap is the identity) and when a triangle index names no vertex: the
// indices come from files, and such a mesh is left exactly as it was.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                  dynamic_array<int32_t>& remap) noexcept;
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<BoneInfluence4>& skin,
                  dynamic_array<uint16_t>& indices, dynamic_array<int32_t>& remap) noexcept;
