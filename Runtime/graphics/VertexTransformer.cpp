#include "Runtime/graphics/VertexTransformer.h"

#include <cmath>
#include <cstring>

#include "Runtime/core/math/VertexTransformKernels.h"
#include "Runtime/graphics/VertexFormat.h"

namespace
{
uint32_t ChannelByteSize(const ChannelInfo& info)
{
    return uint32_t(GetVertexFormatSize(info.format)) * info.dimension;
}

bool IsFloatChannel(const ChannelInfo& info, int minDimension)
{
    return info.format == kChannelFormatFloat && info.dimension >= minDimension;
}

// The layout the packed kernels read and write: position, optional normal, copied bytes,
// optional tangent, nothing between. Returns the kernel or null.
TransformVertexKernel FindPackedTransformKernel(const VertexSourceRecord& source, uint32_t& copyOffset,
                                                uint32_t& tangentOffset)
{
    const VertexChannelLayout& layout = source.channels;
    if (!IsFloatChannel(layout.channels[0], 3) || layout.channels[0].dimension != 3 ||
        layout.channels[0].offset != 0)
        return nullptr;
    uint32_t offset = 12;
    int row = 0;
    if (layout.HasChannel(kShaderChannelNormal))
    {
        const ChannelInfo& normal = layout.channels[kShaderChannelNormal];
        if (normal.format != kChannelFormatFloat || normal.dimension != 3 || normal.offset != 12)
            return nullptr;
        offset = 24;
        row = 1;
    }
    copyOffset = offset;
    for (int channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
    {
        const ChannelInfo& info = layout.channels[channel];
        if (info.dimension == 0)
            continue;
        if (info.stream != 0 || info.offset != offset)
            return nullptr;
        offset += ChannelByteSize(info);
    }
    const uint32_t copyBytes = offset - copyOffset;
    tangentOffset = offset;
    if (layout.HasChannel(kShaderChannelTangent))
    {
        const ChannelInfo& tangent = layout.channels[kShaderChannelTangent];
        if (row != 1 || tangent.format != kChannelFormatFloat || tangent.dimension != 4 ||
            tangent.offset != offset)
            return nullptr;
        offset += 16;
        row = 2;
    }
    if (offset != source.stride || copyBytes % 4 != 0 || copyBytes > 20)
        return nullptr;
    return TransformVertexKernelTable[kTransformVertexKernelColumns * row + copyBytes / 4];
}

void WriteDefaultChannel(uint8_t* dst, int channel, const ChannelInfo& info)
{
    const uint32_t size = ChannelByteSize(info);
    std::memset(dst, 0, size);
    if (channel == kShaderChannelColor)
    {
        if (info.format == kChannelFormatColor)
            std::memset(dst, 0xff, size);
        else if (info.format == kChannelFormatFloat)
            for (uint32_t i = 0; i < info.dimension; ++i)
                reinterpret_cast<float*>(dst)[i] = 1.f;
    }
    else if (channel == kShaderChannelNormal && info.format == kChannelFormatFloat && info.dimension >= 3)
        reinterpret_cast<float*>(dst)[2] = -1.f;
    else if (channel == kShaderChannelTangent && info.format == kChannelFormatFloat && info.dimension >= 4)
    {
        reinterpret_cast<float*>(dst)[0] = 1.f;
        reinterpret_cast<float*>(dst)[3] = -1.f;
    }
}

void TransformDirection(const Matrix4x4f& matrix, const uint8_t* src, uint8_t* dst, bool normalize)
{
    Vector3f v;
    std::memcpy(&v, src, sizeof(v));
    Vector3f out = matrix.MultiplyVector3(v);
    if (normalize)
    {
        const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
        if (length > 1e-30f)
            out = Vector3f(out.x / length, out.y / length, out.z / length);
    }
    std::memcpy(dst, &out, sizeof(out));
}
} // namespace

uint32_t GetTransformedVertexLayout(const VertexSourceRecord& source, uint32_t destChannels,
                                    VertexChannelLayout& outLayout) noexcept
{
    uint8_t sourceFormats[kShaderChannelCount][2];
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        sourceFormats[i][0] = source.channels.channels[i].format;
        sourceFormats[i][1] = source.channels.channels[i].dimension;
    }
    const uint32_t present = source.channels.GetChannelMask() & destChannels;
    return BuildChannelLayout(present, sourceFormats, destChannels & ~present, kDefaultChannelFormats,
                              outLayout);
}

uint32_t TransformMeshVertices(void* dst, const Matrix4x4f& matrix, const VertexSourceRecord& source,
                               uint32_t firstVertex, uint32_t vertexCount, uint32_t destChannels,
                               uint32_t flags) noexcept
{
    if (vertexCount == 0 || dst == nullptr || source.vertexData == nullptr)
        return 0;
    const uint8_t* src = source.vertexData + size_t(firstVertex) * source.stride;
    const bool normalize = (flags & kTransformNormalizeNormals) != 0;

    if (!normalize && source.channels.GetChannelMask() == destChannels)
    {
        uint32_t copyOffset = 0;
        uint32_t tangentOffset = 0;
        if (TransformVertexKernel kernel = FindPackedTransformKernel(source, copyOffset, tangentOffset))
        {
            kernel(src, src + size_t(vertexCount) * source.stride, src + copyOffset, matrix, dst,
                   int(source.stride), src + tangentOffset);
            return vertexCount;
        }
    }

    VertexChannelLayout destLayout;
    const uint32_t destStride = GetTransformedVertexLayout(source, destChannels, destLayout);
    uint8_t* out = static_cast<uint8_t*>(dst);
    for (uint32_t v = 0; v < vertexCount; ++v, src += source.stride, out += destStride)
    {
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            const ChannelInfo& destInfo = destLayout.channels[channel];
            if (destInfo.dimension == 0)
                continue;
            uint8_t* destPtr = out + destInfo.offset;
            const ChannelInfo& srcInfo = source.channels.channels[channel];
            if (srcInfo.dimension == 0)
            {
                WriteDefaultChannel(destPtr, channel, destInfo);
                continue;
            }
            const uint8_t* srcPtr = src + srcInfo.offset;
            const uint32_t size = ChannelByteSize(srcInfo);
            if (channel == kShaderChannelVertex && IsFloatChannel(srcInfo, 3))
            {
                Vector3f p;
                std::memcpy(&p, srcPtr, sizeof(p));
                const Vector3f out3 = matrix.MultiplyPoint3(p);
                std::memcpy(destPtr, &out3, sizeof(out3));
                if (size > 12)
                    std::memcpy(destPtr + 12, srcPtr + 12, size - 12);
            }
            else if ((channel == kShaderChannelNormal || channel == kShaderChannelTangent) &&
                     IsFloatChannel(srcInfo, 3))
            {
                TransformDirection(matrix, srcPtr, destPtr, normalize);
                if (size > 12)
                    std::memcpy(destPtr + 12, srcPtr + 12, size - 12);
            }
            else
                std::memcpy(destPtr, srcPtr, size);
        }
    }
    return vertexCount;
}
