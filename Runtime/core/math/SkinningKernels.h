#pragma once
// CPU skinning with one, two or four bones per vertex. Input and output vertices share one packed
// layout: position (12 bytes), position and normal (24), or position, normal and tangent (40). The
// skin matrix is the weighted sum of the bone matrices over all 16 elements; weights are used as given
// (no renormalisation) and the results are not normalised. Bone indices are trusted: the mesh that
// owns the influences has checked them against its bone count.
//
// Pure functions: any thread, as long as output ranges do not overlap. Nothing past the last output
// vertex is written and nothing past the last influence record is read.
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"

struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};
static_assert(sizeof(BoneInfluence2) == 16, "two weights, then two 32-bit bone indices");

struct BoneInfluence4
{
    float weight[4];
    int32_t boneIndex[4];
};
static_assert(sizeof(BoneInfluence4) == 32, "four weights, then four 32-bit bone indices");

// Influences: one 32-bit bone index per vertex.
template <bool kNormal, bool kTangent>
void SkinVertices1Bone(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd,
                       const void* influences, void* dst) noexcept;
// Influences: one BoneInfluence2 per vertex.
template <bool kNormal, bool kTangent>
void SkinVertices2Bones(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd,
                        const void* influences, void* dst) noexcept;
// Influences: one BoneInfluence4 per vertex.
template <bool kNormal, bool kTangent>
void SkinVertices4Bones(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd,
                        const void* influences, void* dst) noexcept;
