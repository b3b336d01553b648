#include "Runtime/graphics/CompressedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/graphics/SharedMeshData.h"

const MeshCompressionSettings kMeshCompressionSettings[kMeshCompressionHighest + 1] = {
    {-1, -1, -1, -1},
    {20, 8, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};

const MeshCompressionSettings& GetMeshCompressionSettings(int level) noexcept
{
    return kMeshCompressionSettings[std::clamp(level, 1, int(kMeshCompressionHighest))];
}

namespace
{
const char kCorruptCompressedMesh[] = "Corrupt compressed mesh";

// A channel as n x dimension floats, whatever its stored format (positions, normals and tangents
// of another format are packed as the floats they convert to).
void CopyChannelToFloats(const VertexData& vertices, int channel, float* destination, int dimension) noexcept
{
    const uint32_t n = vertices.GetVertexCount();
    std::memset(destination, 0, sizeof(float) * n * size_t(dimension));
    VertexData view;
    view.InitSingleChannelView(destination, n, channel, kChannelFormatFloat, dimension);
    CopyChannelsTo(n, 1u << channel, vertices, view);
}

void WriteSigns(PackedIntVector& vector, const float* values, int components, uint32_t n,
                std::initializer_list<int> components_) noexcept
{
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    signs.reserve(size_t(n) * components_.size());
    for (uint32_t v = 0; v < n; ++v)
        for (int c : components_)
            signs.push_back(values[size_t(v) * components + c] > 0.0f ? 1u : 0u);
    vector.PackInts(signs.data(), signs.size());
}

void CompressBoneWeights(CompressedMesh& record, const dynamic_array<BoneInfluence>& skin) noexcept
{
    dynamic_array<uint32_t> weights(kMemTempAlloc);
    dynamic_array<uint32_t> bones(kMemTempAlloc);
    for (const BoneInfluence& influence : skin)
    {
        int last = 0;
        for (int l = 1; l < 4; ++l)
            if (influence.weight[l] != 0.0f)
                last = l;
        uint32_t total = 0;
        for (int l = 0; l < 3 && l <= last && total <= 30; ++l)
        {
            // Weights outside 0..1 (or NaN) would not fit the 31 steps.
            const float weight = influence.weight[l] > 0.0f ? std::min(influence.weight[l], 1.0f) : 0.0f;
            const uint32_t item = uint32_t(weight * float(kCompressedWeightSteps));
            weights.push_back(item);
            bones.push_back(uint32_t(influence.boneIndex[l]));
            total += item;
        }
        if (last == 3 && total <= 30)
            bones.push_back(uint32_t(influence.boneIndex[3]));
        else if (last <= 2 && total <= 30)
            weights.back() += kCompressedWeightSteps - total;
    }
    record.m_Weights.PackInts(weights.data(), weights.size());
    record.m_BoneIndices.PackInts(bones.data(), bones.size());
}

void DecompressBoneWeights(const CompressedMesh& record, uint32_t n,
                           dynamic_array<BoneInfluence>& skin) noexcept
{
    dynamic_array<uint32_t> weights(kMemTempAlloc);
    dynamic_array<uint32_t> bones(kMemTempAlloc);
    weights.resize_uninitialized(record.m_Weights.m_NumItems);
    bones.resize_uninitialized(record.m_BoneIndices.m_NumItems);
    record.m_Weights.UnpackInts(weights.data());
    record.m_BoneIndices.UnpackInts(bones.data());
    skin.clear();
    skin.resize_initialized(n, BoneInfluence());
    size_t nextBone = 0;
    auto takeBone = [&]() { return nextBone < bones.size() ? int32_t(bones[nextBone++]) : 0; };
    uint32_t vertex = 0, total = 0;
    int l = 0;
    for (size_t i = 0; i < weights.size() && vertex < n; ++i)
    {
        BoneInfluence& influence = skin[vertex];
        influence.weight[l] = float(weights[i]) / float(kCompressedWeightSteps);
        influence.boneIndex[l] = takeBone();
        total += weights[i];
        if (total < kCompressedWeightSteps)
        {
            if (l < 2)
            {
                ++l;
                continue;
            }
            influence.weight[3] = float(kCompressedWeightSteps - total) / float(kCompressedWeightSteps);
            influence.boneIndex[3] = takeBone();
        }
        // The rest of a vertex whose weights are complete stays zero.
        ++vertex;
        l = 0;
        total = 0;
    }
}

// x, y and the sign of z (and w) back to a unit vector: components per vertex of the destination.
void RestoreUnitVectors(const PackedFloatVector& pairs, const PackedIntVector& signs, int signsPerVertex,
                        uint32_t n, uint8_t* destination, uint32_t stride, bool withW) noexcept
{
    dynamic_array<float> xy(kMemTempAlloc);
    dynamic_array<uint32_t> s(kMemTempAlloc);
    xy.resize_uninitialized(size_t(n) * 2);
    s.resize_uninitialized(signs.m_NumItems);
    pairs.UnpackFloats(xy.data(), 2, 8, 0, n);
    signs.UnpackInts(s.data());
    for (uint32_t v = 0; v < n; ++v, destination += stride)
    {
        float x = xy[2 * v], y = xy[2 * v + 1];
        const float zz = 1.0f - x * x - y * y;
        float z = 0.0f;
        if (zz >= 0.0f)
            z = std::sqrt(zz);
        else
        {
            const float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
        }
        const size_t signAt = size_t(v) * signsPerVertex;
        if ((signAt < s.size() ? s[signAt] : 0u) == 0)
            z = -z;
        const float value[4] = {x, y, z, (signAt + 1 < s.size() && s[signAt + 1] == 1) ? 1.0f : -1.0f};
        std::memcpy(destination, value, withW ? 16 : 12);
    }
}
} // namespace

void CopyTexCoordChannelToFloats(const VertexData& vertices, int texCoord, float* destination,
                                 int dimension) noexcept
{
    CopyChannelToFloats(vertices, kShaderChannelTexCoord0 + texCoord, destination, dimension);
}

void GetMeshColorsAsFloats(const VertexData& vertices, float* destination) noexcept
{
    const uint32_t n = vertices.GetVertexCount();
    uint32_t stride = 0;
    const uint8_t* bytes =
        vertices.GetChannelDataWithFormat(kShaderChannelColor, kChannelFormatColor, 4, stride);
    if (bytes == nullptr)
    {
        CopyChannelToFloats(vertices, kShaderChannelColor, destination, 4);
        return;
    }
    for (uint32_t v = 0; v < n; ++v, bytes += stride)
        for (int c = 0; c < 4; ++c)
            destination[4 * v + c] = float(bytes[c]) / 255.0f;
}

void CompressedMesh::Clear() noexcept
{
    for (PackedFloatVector* f : {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors})
        f->Clear();
    for (PackedIntVector* i : {&m_NormalSigns, &m_TangentSigns, &m_Weights, &m_BoneIndices, &m_Triangles})
        i->Clear();
    m_UVInfo = 0;
}

void CompressedMesh::Compress(CompressedMesh& record, const SharedMeshData& mesh,
                              const MeshCompressionSettings& settings) noexcept
{
    record.Clear();
    const VertexData& vertices = mesh.vertexData;
    const uint32_t n = vertices.GetData() != nullptr ? vertices.GetVertexCount() : 0u;
    dynamic_array<float> floats(kMemTempAlloc);

    if (n != 0 && vertices.HasChannel(kShaderChannelVertex))
    {
        floats.resize_uninitialized(size_t(n) * 3);
        CopyChannelToFloats(vertices, kShaderChannelVertex, floats.data(), 3);
        record.m_Vertices.PackFloats(floats.data(), 3, 12, n, settings.positions, false);
    }
    record.m_Triangles.PackInts(mesh.indices.data(), mesh.indices.size());

    size_t texCoordValues = 0;
    for (int k = 0; k < 4; ++k)
        if (n != 0 && vertices.HasChannel(kShaderChannelTexCoord0 + k))
        {
            const int dimension = vertices.GetChannel(kShaderChannelTexCoord0 + k).dimension;
            record.m_UVInfo |= (4u | uint32_t(dimension - 1)) << (4 * k);
            texCoordValues += size_t(n) * dimension;
        }
    if (texCoordValues != 0)
    {
        floats.resize_uninitialized(texCoordValues);
        size_t at = 0;
        for (int k = 0; k < 4; ++k)
            if (record.m_UVInfo & (4u << (4 * k)))
            {
                const int dimension = int((record.m_UVInfo >> (4 * k)) & 3u) + 1;
                CopyTexCoordChannelToFloats(vertices, k, floats.data() + at, dimension);
                at += size_t(n) * dimension;
            }
        record.m_UV.PackFloats(floats.data(), 1, 4, texCoordValues, settings.texCoords, true);
    }

    for (int channel : {int(kShaderChannelNormal), int(kShaderChannelTangent)})
    {
        if (n == 0 || !vertices.HasChannel(channel))
            continue;
        const int dimension = channel == kShaderChannelNormal ? 3 : 4;
        floats.resize_uninitialized(size_t(n) * dimension);
        CopyChannelToFloats(vertices, channel, floats.data(), dimension);
        PackedFloatVector& pairs = channel == kShaderChannelNormal ? record.m_Normals : record.m_Tangents;
        pairs.PackFloats(floats.data(), 2, size_t(4 * dimension), n, settings.normals, false);
        if (channel == kShaderChannelNormal)
            WriteSigns(record.m_NormalSigns, floats.data(), 3, n, {2});
        else
            WriteSigns(record.m_TangentSigns, floats.data(), 4, n, {2, 3});
    }

    if (n != 0 && vertices.HasChannel(kShaderChannelColor))
    {
        floats.resize_uninitialized(size_t(n) * 4);
        GetMeshColorsAsFloats(vertices, floats.data());
        record.m_FloatColors.PackFloats(floats.data(), 4, 16, n, settings.colors, false);
    }

    if (!mesh.skin.empty())
        CompressBoneWeights(record, mesh.skin);
}

bool CompressedMesh::IsValid(const CompressedMesh& record) noexcept
{
    const uint32_t a = record.m_Vertices.m_NumItems;
    if (a % 3 != 0)
        return false;
    const uint64_t n = a / 3;
    if (record.m_Normals.m_NumItems != 0 &&
        (record.m_Normals.m_NumItems != 2 * n || record.m_NormalSigns.m_NumItems != n))
        return false;
    if (record.m_Tangents.m_NumItems != 0 &&
        (record.m_Tangents.m_NumItems != 2 * n || record.m_TangentSigns.m_NumItems != 2 * n))
        return false;
    return record.m_FloatColors.m_NumItems == 0 || record.m_FloatColors.m_NumItems == 4 * n;
}

bool CompressedMesh::IsReadable(const CompressedMesh& record) noexcept
{
    if (!IsValid(record) || record.m_Vertices.m_NumItems / 3 > kMaxCompressedMeshVertices)
        return false;
    // Items of zero bits take no bytes, so the byte check cannot bound them: the packer never
    // writes more than these, and a record asking for more would only cost memory.
    const uint64_t n = record.m_Vertices.m_NumItems / 3;
    if (record.m_UV.m_NumItems > 16 * n || record.m_Weights.m_NumItems > 3 * n ||
        record.m_BoneIndices.m_NumItems > 4 * n || record.m_Triangles.m_NumItems > kMaxCompressedMeshIndices)
        return false;
    for (const PackedFloatVector* f :
         {&record.m_Vertices, &record.m_UV, &record.m_Normals, &record.m_Tangents, &record.m_FloatColors})
        if (!f->IsConsistent())
            return false;
    for (const PackedIntVector* i : {&record.m_NormalSigns, &record.m_TangentSigns, &record.m_Weights,
                                     &record.m_BoneIndices, &record.m_Triangles})
        if (!i->IsConsistent())
            return false;
    return true;
}

bool CompressedMesh::Decompress(const CompressedMesh& record, SharedMeshData& mesh,
                                const uint32_t streamLayout[kMaxVertexStreams]) noexcept
{
    // Bit sizes the packer never writes, bytes shorter than their items and vertex counts that
    // 16-bit indices cannot reach are refused along with the inconsistent counts.
    if (!IsReadable(record))
    {
        ErrorString(kCorruptCompressedMesh);
        return false;
    }
    const uint32_t n = record.m_Vertices.m_NumItems / 3;

    mesh.indices.clear();
    mesh.indices.resize_uninitialized(record.m_Triangles.m_NumItems);
    record.m_Triangles.UnpackInts(mesh.indices.data());

    VertexChannelFormats formats;
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    uint32_t channels = 0;
    if (record.m_Vertices.m_NumItems != 0)
        channels |= 1u << kShaderChannelVertex;
    if (record.m_Normals.m_NumItems != 0)
        channels |= 1u << kShaderChannelNormal;
    if (record.m_UVInfo != 0)
    {
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t group = (record.m_UVInfo >> (4 * k)) & 0xFu;
            if ((group & 4u) == 0)
                continue;
            channels |= 1u << (kShaderChannelTexCoord0 + k);
            formats[kShaderChannelTexCoord0 + k][0] = kChannelFormatFloat;
            formats[kShaderChannelTexCoord0 + k][1] = uint8_t((group & 3u) + 1);
        }
    }
    else
    {
        if (record.m_UV.m_NumItems != 0)
            channels |= 1u << kShaderChannelTexCoord0;
        if (n != 0 && record.m_UV.m_NumItems == 4 * uint64_t(n))
            channels |= 1u << kShaderChannelTexCoord1;
    }
    if (record.m_Tangents.m_NumItems != 0)
        channels |= 1u << kShaderChannelTangent;
    const PackedFloatVector& colors = record.m_FloatColors;
    const bool floatColors = colors.m_Start < 0.0f || colors.m_Start + colors.m_Range > 1.0f;
    if (colors.m_NumItems != 0)
    {
        channels |= 1u << kShaderChannelColor;
        formats[kShaderChannelColor][0] = floatColors ? kChannelFormatFloat : kChannelFormatColor;
        formats[kShaderChannelColor][1] = 4;
    }

    VertexData& vertices = mesh.vertexData;
    vertices.Resize(n, channels, ~channels, streamLayout, formats);
    uint32_t stride = 0;
    if (vertices.GetData() == nullptr && n != 0)
    {
        ErrorString(kCorruptCompressedMesh);
        return false;
    }

    if (uint8_t* positions = vertices.GetChannelDataAndStride(kShaderChannelVertex, 0, stride))
        record.m_Vertices.UnpackFloats(reinterpret_cast<float*>(positions), 3, stride, 0, n);

    size_t texCoordStart = 0;
    for (int k = 0; k < 4; ++k)
    {
        const int channel = kShaderChannelTexCoord0 + k;
        uint8_t* texCoords = vertices.GetChannelDataAndStride(channel, 0, stride);
        if (texCoords == nullptr)
            continue;
        const int dimension = vertices.GetChannel(channel).dimension;
        record.m_UV.UnpackFloats(reinterpret_cast<float*>(texCoords), dimension, stride, texCoordStart, n);
        texCoordStart += size_t(n) * dimension;
    }

    if (uint8_t* normals = vertices.GetChannelDataAndStride(kShaderChannelNormal, 0, stride))
        RestoreUnitVectors(record.m_Normals, record.m_NormalSigns, 1, n, normals, stride, false);
    if (uint8_t* tangents = vertices.GetChannelDataAndStride(kShaderChannelTangent, 0, stride))
        RestoreUnitVectors(record.m_Tangents, record.m_TangentSigns, 2, n, tangents, stride, true);

    if (uint8_t* colorData = vertices.GetChannelDataAndStride(kShaderChannelColor, 0, stride))
    {
        if (floatColors)
            colors.UnpackFloats(reinterpret_cast<float*>(colorData), 4, stride, 0, n);
        else
        {
            dynamic_array<float> rgba(kMemTempAlloc);
            rgba.resize_uninitialized(size_t(n) * 4);
            colors.UnpackFloats(rgba.data(), 4, 16, 0, n);
            for (uint32_t v = 0; v < n; ++v, colorData += stride)
            {
                const ColorRGBA32 c(
                    ColorRGBAf(rgba[4 * v], rgba[4 * v + 1], rgba[4 * v + 2], rgba[4 * v + 3]));
                std::memcpy(colorData, &c, 4);
            }
        }
    }

    if (record.m_Weights.m_NumItems != 0)
        DecompressBoneWeights(record, n, mesh.skin);
    return true;
}
