#include "Runtime/core/math/SkinningKernels.h"

#include <cstring>

#include "Runtime/core/math/SimdFma.h"

namespace
{
template <bool kNormal, bool kTangent>
constexpr int VertexSize()
{
    static_assert(kNormal || !kTangent, "a skinned tangent comes with a normal");
    return 12 + (kNormal ? 12 : 0) + (kTangent ? 16 : 0);
}

// Reads the bone indices and weights of one vertex. Influence records are read with memcpy: the
// arrays come straight out of mesh data and need no alignment.
template <int kBones>
struct Influence
{
    float weight[kBones];
    int32_t boneIndex[kBones];

    static constexpr int kRecordSize = kBones == 1 ? 4 : 8 * kBones;

    void Read(const char* record)
    {
        if constexpr (kBones == 1)
        {
            weight[0] = 1.0f;
            std::memcpy(boneIndex, record, 4);
        }
        else
        {
            std::memcpy(weight, record, 4 * kBones);
            std::memcpy(boneIndex, record + 4 * kBones, 4 * kBones);
        }
    }
};

// S = w0 * B0, then S = fma(wi, Bi, S) for the further bones, element by element.
template <int kBones>
void PortableSkinMatrix(const Matrix4x4f* bones, const Influence<kBones>& influence, float (&s)[16])
{
    if constexpr (kBones == 1)
    {
        std::memcpy(s, bones[influence.boneIndex[0]].GetPtr(), sizeof(s));
    }
    else
    {
        const float* b0 = bones[influence.boneIndex[0]].GetPtr();
        for (int e = 0; e < 16; ++e)
            s[e] = influence.weight[0] * b0[e];
        for (int i = 1; i < kBones; ++i)
        {
            const float* b = bones[influence.boneIndex[i]].GetPtr();
            for (int e = 0; e < 16; ++e)
                s[e] = std::fma(influence.weight[i], b[e], s[e]);
        }
    }
}

template <int kBones, bool kNormal, bool kTangent>
void SkinPortable(const Matrix4x4f* bones, const char* src, const char* end, const char* influences,
                  char* dst) noexcept
{
    constexpr int kVertexSize = VertexSize<kNormal, kTangent>();
    for (; src < end; src += kVertexSize, dst += kVertexSize, influences += Influence<kBones>::kRecordSize)
    {
        Influence<kBones> influence;
        influence.Read(influences);
        float s[16];
        PortableSkinMatrix(bones, influence, s);

        float in[10];
        std::memcpy(in, src, kVertexSize);
        float out[10];
        for (int r = 0; r < 3; ++r)
            out[r] = PortableTransformPointLane(s[r], s[4 + r], s[8 + r], s[12 + r], in[0], in[1], in[2]);
        if constexpr (kNormal)
        {
            for (int r = 0; r < 3; ++r)
                out[3 + r] = PortableTransformDirectionLane(s[r], s[4 + r], s[8 + r], in[3], in[4], in[5]);
        }
        if constexpr (kTangent)
        {
            for (int r = 0; r < 3; ++r)
                out[6 + r] = PortableTransformDirectionLane(s[r], s[4 + r], s[8 + r], in[6], in[7], in[8]);
            out[9] = in[9];
        }
        std::memcpy(dst, out, kVertexSize);
    }
}

#if VEMRO_MATH_X86_FMA
template <int kBones, bool kNormal, bool kTangent>
VEMRO_FMA_TARGET void SkinFma(const Matrix4x4f* bones, const char* src, const char* end,
                              const char* influences, char* dst) noexcept
{
    constexpr int kVertexSize = VertexSize<kNormal, kTangent>();
    for (; src < end; src += kVertexSize, dst += kVertexSize, influences += Influence<kBones>::kRecordSize)
    {
        Influence<kBones> influence;
        influence.Read(influences);

        __m128 column[4];
        const float* b0 = bones[influence.boneIndex[0]].GetPtr();
        for (int c = 0; c < 4; ++c)
        {
            column[c] = _mm_loadu_ps(b0 + 4 * c);
            if constexpr (kBones > 1)
                column[c] = _mm_mul_ps(_mm_set1_ps(influence.weight[0]), column[c]);
        }
        for (int i = 1; i < kBones; ++i)
        {
            const float* b = bones[influence.boneIndex[i]].GetPtr();
            const __m128 w = _mm_set1_ps(influence.weight[i]);
            for (int c = 0; c < 4; ++c)
                column[c] = _mm_fmadd_ps(w, _mm_loadu_ps(b + 4 * c), column[c]);
        }

        float in[10];
        std::memcpy(in, src, kVertexSize);
        float* out = reinterpret_cast<float*>(dst);
        FmaStore3(out, FmaTransformPoint(column[0], column[1], column[2], column[3], in[0], in[1], in[2]));
        if constexpr (kNormal)
            FmaStore3(out + 3, FmaTransformDirection(column[0], column[1], column[2], in[3], in[4], in[5]));
        if constexpr (kTangent)
        {
            FmaStore3(out + 6, FmaTransformDirection(column[0], column[1], column[2], in[6], in[7], in[8]));
            std::memcpy(out + 9, &in[9], 4);
        }
    }
}
#endif

template <int kBones, bool kNormal, bool kTangent>
void Skin(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd, const void* influences,
          void* dst) noexcept
{
    const char* src = static_cast<const char*>(srcBegin);
    const char* end = static_cast<const char*>(srcEnd);
    const char* records = static_cast<const char*>(influences);
#if VEMRO_MATH_X86_FMA
    if (MathUseHardwareFma())
    {
        SkinFma<kBones, kNormal, kTangent>(bones, src, end, records, static_cast<char*>(dst));
        return;
    }
#endif
    SkinPortable<kBones, kNormal, kTangent>(bones, src, end, records, static_cast<char*>(dst));
}
} // namespace

template <bool kNormal, bool kTangent>
void SkinVertices1Bone(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd,
                       const void* influences, void* dst) noexcept
{
    Skin<1, kNormal, kTangent>(bones, srcBegin, srcEnd, influences, dst);
}

template <bool kNormal, bool kTangent>
void SkinVertices2Bones(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd,
                        const void* influences, void* dst) noexcept
{
    Skin<2, kNormal, kTangent>(bones, srcBegin, srcEnd, influences, dst);
}

template <bool kNormal, bool kTangent>
void SkinVertices4Bones(const Matrix4x4f* bones, const void* srcBegin, const void* srcEnd,
                        const void* influences, void* dst) noexcept
{
    Skin<4, kNormal, kTangent>(bones, srcBegin, srcEnd, influences, dst);
}

#define VEMRO_INSTANTIATE_SKINNING(normal, tangent)                                                          \
    template void SkinVertices1Bone<normal, tangent>(const Matrix4x4f*, const void*, const void*,            \
                                                     const void*, void*) noexcept;                           \
    template void SkinVertices2Bones<normal, tangent>(const Matrix4x4f*, const void*, const void*,           \
                                                      const void*, void*) noexcept;                          \
    template void SkinVertices4Bones<normal, tangent>(const Matrix4x4f*, const void*, const void*,           \
                                                      const void*, void*) noexcept;
VEMRO_INSTANTIATE_SKINNING(false, false)
VEMRO_INSTANTIATE_SKINNING(true, false)
VEMRO_INSTANTIATE_SKINNING(true, true)
#undef VEMRO_INSTANTIATE_SKINNING
