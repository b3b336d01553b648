#include "Runtime/graphics/BatchVertexTransform.h"

#include <cstring>

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/VertexTransformKernels.h"

namespace
{
constexpr uint32_t kGenerationOptions =
    kBatchGenerateNormal | kBatchWriteColor | kBatchWriteZeroes | kBatchGenerateTangent;

// Where the sprite kernels read: packed (position, uv) records.
constexpr uint32_t kSpriteStride = 20;
constexpr uint32_t kSpriteUVOffset = 12;
// The fast kernels read a normal right after the position.
constexpr int32_t kFastNormalOffset = 12;

Vector3f ReadVector3(const uint8_t* p)
{
    Vector3f v;
    std::memcpy(&v.x, p, 4);
    std::memcpy(&v.y, p + 4, 4);
    std::memcpy(&v.z, p + 8, 4);
    return v;
}

uint8_t* WriteVector3(uint8_t* p, const Vector3f& v)
{
    std::memcpy(p, &v.x, 4);
    std::memcpy(p + 4, &v.y, 4);
    std::memcpy(p + 8, &v.z, 4);
    return p + 12;
}

uint8_t* WriteTangent(uint8_t* p, const Vector3f& v, float w)
{
    p = WriteVector3(p, v);
    std::memcpy(p, &w, 4);
    return p + 4;
}

Matrix4x4f MirroredMatrix(const Matrix4x4f& m, uint32_t flags)
{
    Matrix4x4f mirrored = m;
    for (int row = 0; row < 4; ++row)
    {
        if (flags & kBatchMirrorX)
            mirrored.Get(row, 0) = -mirrored.Get(row, 0);
        if (flags & kBatchMirrorY)
            mirrored.Get(row, 1) = -mirrored.Get(row, 1);
    }
    return mirrored;
}

// The general path: any layout, one branch per channel per vertex.
void TransformGeneral(uint8_t* out, const Matrix4x4f& m, uint32_t count, const uint8_t* src,
                      int32_t normalOffset, int32_t tangentOffset, uint32_t stride, const uint8_t* extra,
                      uint32_t extraWords, uint32_t extraStride, uint32_t flags, uint32_t rgba) noexcept
{
    const Matrix4x4f positionMatrix = MirroredMatrix(m, flags);
    const Matrix3x3f upper(m);
    Matrix3x3f normalMatrix = upper;
    // A singular matrix has no inverse transpose; its plain 3x3 keeps the normals finite.
    if ((flags & kBatchInverseTransposeNormals) && !normalMatrix.InvertTranspose())
        normalMatrix = upper;
    const float sign = (flags & kBatchSpriteFacing) ? -1.0f : 1.0f;
    const bool sourceNormal = normalOffset >= 0;
    const bool sourceTangent = tangentOffset >= 0;
    const bool generateNormal = !sourceNormal && (flags & kBatchGenerateNormal);
    const bool generateTangent = !sourceTangent && (flags & kBatchGenerateTangent);
    const Vector3f generatedNormal = normalMatrix.MultiplyVector3(Vector3f(0, 0, 1)) * sign;
    const Vector3f generatedTangent = m.GetAxisX();

    for (uint32_t v = 0; v < count; ++v, src += stride)
    {
        out = WriteVector3(out, positionMatrix.MultiplyPoint3(ReadVector3(src)));
        if (sourceNormal)
            out = WriteVector3(out, normalMatrix.MultiplyVector3(ReadVector3(src + normalOffset)));
        else if (generateNormal)
            out = WriteVector3(out, generatedNormal);
        if (flags & kBatchWriteColor)
        {
            std::memcpy(out, &rgba, 4);
            out += 4;
        }
        if (extraWords != 0)
        {
            if (extra)
            {
                std::memcpy(out, extra, extraWords * 4);
                extra += extraStride;
            }
            else
                std::memset(out, 0, extraWords * 4);
            out += extraWords * 4;
        }
        if (flags & kBatchWriteZeroes)
        {
            std::memset(out, 0, 8);
            out += 8;
        }
        if (sourceTangent)
        {
            const uint8_t* t = src + tangentOffset;
            float w;
            std::memcpy(&w, t + 12, 4);
            out = WriteTangent(out, upper.MultiplyVector3(ReadVector3(t)), w);
        }
        else if (generateTangent)
            out = WriteTangent(out, generatedTangent, sign);
    }
}
} // namespace

uint32_t GetBatchVertexSize(int32_t normalOffset, int32_t tangentOffset, uint64_t extraLayout,
                            uint64_t options) noexcept
{
    const uint32_t flags = uint32_t(options);
    uint32_t size = 12;
    if (normalOffset >= 0 || (flags & kBatchGenerateNormal))
        size += 12;
    if (flags & kBatchWriteColor)
        size += 4;
    size += uint32_t(extraLayout >> 32) / 4 * 4;
    if (flags & kBatchWriteZeroes)
        size += 8;
    if (tangentOffset >= 0 || (flags & kBatchGenerateTangent))
        size += 16;
    return size;
}

void TransformBatchVertices(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                            const void* source, int32_t normalOffset, int32_t tangentOffset,
                            uint32_t sourceStride, const void* extraSource, uint64_t extraLayout,
                            uint64_t options) noexcept
{
    if (vertexCount == 0)
        return;
    const uint32_t flags = uint32_t(options);
    const uint32_t rgba = uint32_t(options >> 32);
    const uint32_t extraBytes = uint32_t(extraLayout >> 32);
    uint32_t extraStride = uint32_t(extraLayout);
    const uint32_t extraWords = extraBytes / 4;
    const auto* src = static_cast<const uint8_t*>(source);
    const auto* extra = static_cast<const uint8_t*>(extraSource);
    // A sprite source carries its uv after the position; an absent extra source means those, so
    // every path (mirrored sprites take the general one) reads the same bytes.
    const bool spriteShaped = (flags & kBatchSpriteFacing) && normalOffset < 0 && tangentOffset < 0 &&
                              sourceStride == kSpriteStride && extraBytes >= 8 && extraBytes <= 11;
    if (spriteShaped && extra == nullptr)
    {
        extra = src + kSpriteUVOffset;
        extraStride = kSpriteStride;
    }
    auto* out = static_cast<uint8_t*>(destination);
    const bool mirrored = (flags & (kBatchMirrorX | kBatchMirrorY)) != 0;
    const bool interleaved = extra == nullptr || extraStride == sourceStride;
    const uint8_t* srcEnd = src + size_t(vertexCount) * sourceStride;

    // The sprite kernels read the uv at a fixed place and take one matrix for everything, so a
    // mirrored sprite or one asking for the zero block goes the general way.
    const bool spritePath = spriteShaped && extra == src + kSpriteUVOffset && extraStride == kSpriteStride &&
                            (flags & kBatchWriteColor) &&
                            !((flags & kBatchGenerateTangent) && !(flags & kBatchGenerateNormal)) &&
                            !(flags & (kBatchWriteZeroes | kBatchInverseTransposeNormals)) && !mirrored;
    if (spritePath)
    {
        const ColorRGBA32 color = ColorRGBA32::FromUInt32(rgba);
        if (flags & kBatchGenerateTangent)
            TransformSpriteVerticesNormalTangent(src, srcEnd, matrix, out, color);
        else if (flags & kBatchGenerateNormal)
            TransformSpriteVerticesNormal(src, srcEnd, matrix, out, color);
        else
            TransformSpriteVertices(src, srcEnd, matrix, out, color);
        return;
    }

    // The fast kernels read the normal right after the position, copy the extra bytes with the
    // source's stride and use one matrix for positions, normals and tangents.
    const bool fastPath = (extra != nullptr && interleaved) ? extraBytes < 24 : extraBytes == 0;
    const bool fastLayout = (normalOffset < 0 || normalOffset == kFastNormalOffset) &&
                            !(tangentOffset >= 0 && normalOffset < 0) && !(flags & kGenerationOptions) &&
                            !(flags & kBatchInverseTransposeNormals) && !mirrored && extraBytes % 4 == 0;
    if (fastPath && fastLayout && sourceStride != 0)
    {
        const int row = normalOffset < 0 ? 0 : (tangentOffset < 0 ? 1 : 2);
        const TransformVertexKernel kernel =
            TransformVertexKernelTable[kTransformVertexKernelColumns * row + extraWords];
        kernel(src, srcEnd, extra, matrix, out, int(sourceStride),
               tangentOffset >= 0 ? src + tangentOffset : nullptr);
        return;
    }

    TransformGeneral(out, matrix, vertexCount, src, normalOffset, tangentOffset, sourceStride, extra,
                     extraWords, extraStride, flags, rgba);
}
