// CompressedMesh::Decompress beside a plain loop that unpacks the same bit vectors (same item
// counts and bit sizes) into flat arrays: what decompression costs beyond reading the bits
// (channel set-up, the vertex layout, normal reconstruction, colour bytes, the bone-weight walk).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/CompressedMesh.h"
#include "Runtime/graphics/SharedMeshData.h"

namespace
{
constexpr uint32_t kBenchVertices = 16384;

SharedMeshData* NewMesh()
{
    return new (VEMRO_MALLOC(kMemVertexData, sizeof(SharedMeshData))) SharedMeshData(kMemVertexData);
}

// Positions, normals, tangents, colours, one texture set, triangles and two-bone weights.
const CompressedMesh& BenchRecord()
{
    static CompressedMesh record;
    static bool made = false;
    if (made)
        return record;
    made = true;
    ExecuteRuntimeInitializers();
    SharedMeshData* mesh = NewMesh();
    mesh->vertexData.Resize(kBenchVertices, 0x8Fu, 0, kSkinnedStreamLayout, kDefaultChannelFormats);
    for (uint32_t v = 0; v < kBenchVertices; ++v)
    {
        const float t = float(v) * 0.001f;
        uint32_t stride = 0;
        const float position[3] = {std::cos(t) * 10.0f, t, std::sin(t) * 10.0f};
        const float normal[3] = {0.6f * std::cos(t), 0.6f * std::sin(t), 0.8f};
        const float tangent[4] = {0.0f, 0.6f, -0.8f, 1.0f};
        const float uv[2] = {std::fmod(t, 1.0f), 0.5f};
        const uint8_t colour[4] = {uint8_t(v), 128, 255, 255};
        std::memcpy(mesh->vertexData.GetChannelDataAndStride(kShaderChannelVertex, v, stride), position, 12);
        std::memcpy(mesh->vertexData.GetChannelDataAndStride(kShaderChannelNormal, v, stride), normal, 12);
        std::memcpy(mesh->vertexData.GetChannelDataAndStride(kShaderChannelTangent, v, stride), tangent, 16);
        std::memcpy(mesh->vertexData.GetChannelDataAndStride(kShaderChannelTexCoord0, v, stride), uv, 8);
        std::memcpy(mesh->vertexData.GetChannelDataAndStride(kShaderChannelColor, v, stride), colour, 4);
    }
    for (uint32_t i = 0; i + 2 < kBenchVertices; ++i)
        for (uint32_t k = 0; k < 3; ++k)
            mesh->indices.push_back(uint16_t(i + k));
    mesh->skin.resize_initialized(kBenchVertices, BoneInfluence());
    for (uint32_t v = 0; v < kBenchVertices; ++v)
    {
        mesh->skin[v].weight[0] = 0.75f;
        mesh->skin[v].weight[1] = 0.25f;
        mesh->skin[v].boneIndex[0] = int32_t(v % 40);
        mesh->skin[v].boneIndex[1] = int32_t(v % 13);
    }
    CompressedMesh::Compress(record, *mesh, GetMeshCompressionSettings(1));
    mesh->Release();
    return record;
}

// Item i of a bit stream, assembled byte by byte.
inline uint32_t PlainItem(const uint8_t* data, size_t i, uint32_t bits)
{
    uint64_t bit = uint64_t(i) * bits;
    uint64_t value = 0;
    for (uint32_t got = 0; got < bits + (bit & 7); got += 8)
        value |= uint64_t(data[(bit >> 3) + got / 8]) << got;
    return uint32_t((value >> (bit & 7)) & ((uint64_t(1) << bits) - 1));
}

void PlainFloats(const PackedFloatVector& vector, std::vector<float>& out)
{
    out.resize(vector.m_NumItems);
    const double scale =
        vector.m_BitSize == 0 ? vector.m_Range : vector.m_Range / ((1u << vector.m_BitSize) - 1.0);
    for (size_t i = 0; i < vector.m_NumItems; ++i)
        out[i] = float(
            scale * (vector.m_BitSize == 0 ? 0u : PlainItem(vector.m_Data.data(), i, vector.m_BitSize)) +
            double(vector.m_Start));
}

void PlainInts(const PackedIntVector& vector, std::vector<uint32_t>& out)
{
    out.resize(vector.m_NumItems);
    for (size_t i = 0; i < vector.m_NumItems; ++i)
        out[i] = vector.m_BitSize == 0 ? 0u : PlainItem(vector.m_Data.data(), i, vector.m_BitSize);
}

void BM_CompressedMeshDecompress(benchmark::State& state)
{
    const CompressedMesh& record = BenchRecord();
    SharedMeshData* mesh = NewMesh();
    for (auto _ : state)
    {
        CompressedMesh::Decompress(record, *mesh, kSkinnedStreamLayout);
        benchmark::DoNotOptimize(mesh->vertexData.GetData());
    }
    mesh->Release();
    state.SetItemsProcessed(state.iterations() * kBenchVertices);
}
BENCHMARK(BM_CompressedMeshDecompress);

void BM_PlainUnpackOfTheSameBits(benchmark::State& state)
{
    const CompressedMesh& record = BenchRecord();
    std::vector<float> floats[5];
    std::vector<uint32_t> ints[5];
    for (auto _ : state)
    {
        PlainFloats(record.m_Vertices, floats[0]);
        PlainFloats(record.m_UV, floats[1]);
        PlainFloats(record.m_Normals, floats[2]);
        PlainFloats(record.m_Tangents, floats[3]);
        PlainFloats(record.m_FloatColors, floats[4]);
        PlainInts(record.m_NormalSigns, ints[0]);
        PlainInts(record.m_TangentSigns, ints[1]);
        PlainInts(record.m_Weights, ints[2]);
        PlainInts(record.m_BoneIndices, ints[3]);
        PlainInts(record.m_Triangles, ints[4]);
        benchmark::DoNotOptimize(floats[0].data());
        benchmark::DoNotOptimize(ints[4].data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchVertices);
}
BENCHMARK(BM_PlainUnpackOfTheSameBits);
} // namespace

BENCHMARK_MAIN();
