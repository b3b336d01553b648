#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/CompressedMesh.h"
#include "Runtime/graphics/SharedMeshData.h"
#include "TestSupport/LogCapture.h"

namespace
{
struct MeshHolder
{
    SharedMeshData* data =
        new (VEMRO_MALLOC(kMemVertexData, sizeof(SharedMeshData))) SharedMeshData(kMemVertexData);
    ~MeshHolder() { data->Release(); }
    SharedMeshData* operator->() const { return data; }
};

float* Channel(SharedMeshData& mesh, int channel, uint32_t vertex)
{
    uint32_t stride = 0;
    return reinterpret_cast<float*>(mesh.vertexData.GetChannelDataAndStride(channel, vertex, stride));
}

// Positions on a spiral, unit normals and tangents with both signs, colours, two texture sets of
// dimension 2 and 3, indices and four-bone weights.
void FillSampleMesh(SharedMeshData& mesh, uint32_t n, uint32_t colorFormat)
{
    VertexChannelFormats formats;
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    formats[kShaderChannelTexCoord1][1] = 3;
    formats[kShaderChannelColor][0] = uint8_t(colorFormat);
    mesh.vertexData.Resize(n, 0x9Fu, 0, kSkinnedStreamLayout, formats);
    for (uint32_t v = 0; v < n; ++v)
    {
        const float t = float(v) / float(n);
        float* p = Channel(mesh, kShaderChannelVertex, v);
        p[0] = std::cos(t * 6.0f) * 2.0f;
        p[1] = t * 5.0f - 1.0f;
        p[2] = std::sin(t * 6.0f);
        float* normal = Channel(mesh, kShaderChannelNormal, v);
        normal[0] = 0.6f * std::cos(t * 9.0f);
        normal[1] = 0.6f * std::sin(t * 9.0f);
        normal[2] = (v & 1) ? 0.8f : -0.8f;
        float* tangent = Channel(mesh, kShaderChannelTangent, v);
        tangent[0] = 0.8f;
        tangent[1] = 0.0f;
        tangent[2] = (v & 2) ? 0.6f : -0.6f;
        tangent[3] = (v & 4) ? 1.0f : -1.0f;
        float* uv = Channel(mesh, kShaderChannelTexCoord0, v);
        uv[0] = t;
        uv[1] = 1.0f - t;
        float* uv2 = Channel(mesh, kShaderChannelTexCoord1, v);
        uv2[0] = t * 4.0f;
        uv2[1] = -t;
        uv2[2] = 0.5f;
        uint32_t stride = 0;
        uint8_t* colour = mesh.vertexData.GetChannelDataAndStride(kShaderChannelColor, v, stride);
        if (colorFormat == kChannelFormatColor)
        {
            const uint8_t bytes[4] = {uint8_t(v * 3), 255, 0, uint8_t(v)};
            std::memcpy(colour, bytes, 4);
        }
        else
        {
            const float rgba[4] = {t - 0.5f, 1.0f, 0.0f, t};
            std::memcpy(colour, rgba, 16);
        }
    }
    for (uint32_t i = 0; i + 2 < n; ++i)
        for (uint32_t k = 0; k < 3; ++k)
            mesh.indices.push_back(uint16_t(i + k));
    mesh.skin.resize_initialized(n, BoneInfluence());
    for (uint32_t v = 0; v < n; ++v)
    {
        BoneInfluence& b = mesh.skin[v];
        const float w = (v % 3 == 0) ? 1.0f : (v % 3 == 1 ? 0.5f : 0.25f);
        for (int l = 0; l < 4; ++l)
        {
            b.weight[l] = (l == 0 || (w == 0.5f && l == 1) || w == 0.25f) ? w : 0.0f;
            b.boneIndex[l] = int32_t(v % 7 + uint32_t(l));
        }
    }
}

TEST(CompressedMesh, EveryLevelRestoresTheMeshWithinItsQuantisationStep)
{
    const uint32_t n = 40;
    for (int level = 1; level <= 4; ++level)
        for (uint32_t colorFormat : {uint32_t(kChannelFormatColor), uint32_t(kChannelFormatFloat)})
        {
            SCOPED_TRACE(level);
            SCOPED_TRACE(colorFormat);
            MeshHolder source;
            FillSampleMesh(*source.data, n, colorFormat);
            const MeshCompressionSettings& settings = GetMeshCompressionSettings(level);
            CompressedMesh record;
            CompressedMesh::Compress(record, *source.data, settings);
            EXPECT_EQ(record.m_UVInfo, 0x65u);
            EXPECT_EQ(record.m_Vertices.m_BitSize, settings.positions);
            EXPECT_EQ(record.m_Vertices.m_Data.size(), (3u * n * uint32_t(settings.positions) + 7) / 8);

            MeshHolder read;
            ASSERT_TRUE(CompressedMesh::Decompress(record, *read.data, kSkinnedStreamLayout));
            ASSERT_EQ(read->vertexData.GetVertexCount(), n);
            EXPECT_EQ(read->vertexData.GetChannelMask(), 0x9Fu);
            EXPECT_EQ(read->vertexData.GetStream(1).channelMask, 0x1Cu);
            EXPECT_EQ(std::vector<uint16_t>(read->indices.begin(), read->indices.end()),
                      std::vector<uint16_t>(source->indices.begin(), source->indices.end()));
            const float positionStep = 5.0f / float((1 << settings.positions) - 1);
            const float normalStep = 1.2f / float((1 << settings.normals) - 1) * 2.0f + 1e-3f;
            for (uint32_t v = 0; v < n; ++v)
            {
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(Channel(*read.data, kShaderChannelVertex, v)[k],
                                Channel(*source.data, kShaderChannelVertex, v)[k], positionStep)
                        << v;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(Channel(*read.data, kShaderChannelNormal, v)[k],
                                Channel(*source.data, kShaderChannelNormal, v)[k], normalStep * 4)
                        << v;
                EXPECT_EQ(Channel(*read.data, kShaderChannelTangent, v)[3],
                          Channel(*source.data, kShaderChannelTangent, v)[3]);
                EXPECT_EQ(Channel(*read.data, kShaderChannelTangent, v)[2] > 0,
                          Channel(*source.data, kShaderChannelTangent, v)[2] > 0);
                EXPECT_NEAR(Channel(*read.data, kShaderChannelTexCoord1, v)[0],
                            Channel(*source.data, kShaderChannelTexCoord1, v)[0], 0.01f);
                EXPECT_NEAR(Channel(*read.data, kShaderChannelTexCoord0, v)[1],
                            Channel(*source.data, kShaderChannelTexCoord0, v)[1], 0.01f);
                const BoneInfluence& a = read->skin[v];
                const BoneInfluence& b = source->skin[v];
                EXPECT_EQ(a.boneIndex[0], b.boneIndex[0]);
                EXPECT_NEAR(a.weight[0] + a.weight[1] + a.weight[2] + a.weight[3], 1.0f, 1e-6f);
            }
            // Colours out of 0..1 come back as floats, the others as bytes.
            EXPECT_EQ(read->vertexData.GetChannel(kShaderChannelColor).format, colorFormat);
            if (colorFormat == kChannelFormatColor)
            {
                uint32_t stride = 0;
                const uint8_t* c = read->vertexData.GetChannelDataAndStride(kShaderChannelColor, 20, stride);
                EXPECT_NEAR(c[0], 60, 255.0 / ((1 << settings.colors) - 1));
                EXPECT_EQ(c[1], 255);
            }
            else
                EXPECT_NEAR(Channel(*read.data, kShaderChannelColor, 0)[0], -0.5f, 1e-6f);
        }
}

TEST(CompressedMesh, BoneWeightsAreStoredInThirtyFirsts)
{
    struct Case
    {
        const char* name;
        BoneInfluence in;
        std::vector<uint32_t> items;
        std::vector<uint32_t> bones;
        BoneInfluence out;
    };
    const float f = 1.0f / 31.0f;
    const std::vector<Case> cases = {
        {"two halves",
         {{0.5f, 0.5f, 0, 0}, {3, 4, 0, 0}},
         {15, 16},
         {3, 4},
         {{15 * f, 16 * f, 0, 0}, {3, 4, 0, 0}}},
        {"four quarters",
         {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}},
         {7, 7, 7},
         {1, 2, 3, 4},
         {{7 * f, 7 * f, 7 * f, 10 * f}, {1, 2, 3, 4}}},
        {"no weight at all", {{0, 0, 0, 0}, {9, 8, 7, 6}}, {31}, {9}, {{1.0f, 0, 0, 0}, {9, 0, 0, 0}}},
        {"one bone", {{1.0f, 0, 0, 0}, {5, 0, 0, 0}}, {31}, {5}, {{1.0f, 0, 0, 0}, {5, 0, 0, 0}}},
        {"weight above one", {{3e30f, 0, 0, 0}, {5, 0, 0, 0}}, {31}, {5}, {{1.0f, 0, 0, 0}, {5, 0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshHolder mesh;
        mesh->vertexData.Resize(1, 1, 0, kDefaultStreamLayout, kDefaultChannelFormats);
        mesh->skin.push_back(c.in);
        CompressedMesh record;
        CompressedMesh::Compress(record, *mesh.data, GetMeshCompressionSettings(1));
        std::vector<uint32_t> items(record.m_Weights.m_NumItems), bones(record.m_BoneIndices.m_NumItems);
        record.m_Weights.UnpackInts(items.data());
        record.m_BoneIndices.UnpackInts(bones.data());
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(bones, c.bones);
        MeshHolder read;
        ASSERT_TRUE(CompressedMesh::Decompress(record, *read.data, kDefaultStreamLayout));
        ASSERT_EQ(read->skin.size(), 1u);
        for (int l = 0; l < 4; ++l)
        {
            EXPECT_FLOAT_EQ(read->skin[0].weight[l], c.out.weight[l]) << l;
            EXPECT_EQ(read->skin[0].boneIndex[l], c.out.boneIndex[l]) << l;
        }
    }
}

TEST(CompressedMesh, NormalsOnTheEquatorAndOlderTextureLayouts)
{
    MeshHolder mesh;
    mesh->vertexData.Resize(2, 0x03u, 0, kDefaultStreamLayout, kDefaultChannelFormats);
    const float normals[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.6f, 0.8f}};
    for (uint32_t v = 0; v < 2; ++v)
        std::memcpy(Channel(*mesh.data, kShaderChannelNormal, v), normals[v], 12);
    CompressedMesh record;
    CompressedMesh::Compress(record, *mesh.data, GetMeshCompressionSettings(1));
    uint32_t signs[2];
    record.m_NormalSigns.UnpackInts(signs);
    EXPECT_EQ(signs[0], 0u) << "z of 0 is not above 0";

    // m_UVInfo 0: the first set, and the second when there are exactly 4n values.
    const float uv[8] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.25f, 0.0f};
    record.m_UV.PackFloats(uv, 1, 4, 8, 16, false);
    record.m_UVInfo = 0;
    MeshHolder read;
    ASSERT_TRUE(CompressedMesh::Decompress(record, *read.data, kDefaultStreamLayout));
    EXPECT_TRUE(std::signbit(Channel(*read.data, kShaderChannelNormal, 0)[2]));
    EXPECT_NEAR(Channel(*read.data, kShaderChannelNormal, 1)[2], 0.8f, 0.02f);
    EXPECT_EQ(read->vertexData.GetChannelMask(), 0x1Bu);
    EXPECT_NEAR(Channel(*read.data, kShaderChannelTexCoord1, 1)[1], 0.0f, 1e-4f);
    EXPECT_NEAR(Channel(*read.data, kShaderChannelTexCoord1, 0)[0], 1.0f, 1e-4f);

    // With 3n values only the first set exists; with fewer than it needs the rest is zero.
    record.m_UV.PackFloats(uv, 1, 4, 3, 16, false);
    ASSERT_TRUE(CompressedMesh::Decompress(record, *read.data, kDefaultStreamLayout));
    EXPECT_EQ(read->vertexData.GetChannelMask(), 0x0Bu);
    EXPECT_NEAR(Channel(*read.data, kShaderChannelTexCoord0, 1)[0], 0.5f, 1e-4f);
    EXPECT_EQ(Channel(*read.data, kShaderChannelTexCoord0, 1)[1], 0.0f);
}

TEST(CompressedMesh, RecordsTheDecoderCannotTrustLeaveTheMeshAlone)
{
    MeshHolder source;
    FillSampleMesh(*source.data, 12, kChannelFormatColor);
    CompressedMesh good;
    CompressedMesh::Compress(good, *source.data, GetMeshCompressionSettings(2));
    struct Case
    {
        const char* name;
        void (*spoil)(CompressedMesh&);
    };
    const Case cases[] = {
        {"7 position items", [](CompressedMesh& r) { r.m_Vertices.m_NumItems = 7; }},
        {"normal count", [](CompressedMesh& r) { r.m_Normals.m_NumItems -= 2; }},
        {"tangent signs", [](CompressedMesh& r) { r.m_TangentSigns.m_NumItems = 1; }},
        {"colour count", [](CompressedMesh& r) { r.m_FloatColors.m_NumItems = 4; }},
        {"float bit size 25", [](CompressedMesh& r) { r.m_UV.m_BitSize = 25; }},
        {"integer bit size 33", [](CompressedMesh& r) { r.m_Weights.m_BitSize = 33; }},
        {"short triangle bytes", [](CompressedMesh& r) { r.m_Triangles.m_Data.resize_uninitialized(1); }},
        {"short weight bytes", [](CompressedMesh& r) { r.m_BoneIndices.m_NumItems += 100; }},
        {"more weights than vertices can use",
         [](CompressedMesh& r)
         {
             r.m_Weights.m_BitSize = 0;
             r.m_Weights.m_NumItems = 3 * 12 + 1;
         }},
        {"zero-bit indices beyond any mesh",
         [](CompressedMesh& r)
         {
             r.m_Triangles.m_BitSize = 0;
             r.m_Triangles.m_NumItems = 0xFFFFFFFFu;
         }},
        {"65,536 vertices",
         [](CompressedMesh& r)
         {
             r.m_Vertices.m_NumItems = 3 * 65536;
             r.m_Vertices.m_BitSize = 0;
             r.m_Normals.Clear();
             r.m_NormalSigns.Clear();
             r.m_Tangents.Clear();
             r.m_TangentSigns.Clear();
             r.m_FloatColors.Clear();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedMesh record;
        CompressedMesh::Compress(record, *source.data, GetMeshCompressionSettings(2));
        c.spoil(record);
        MeshHolder mesh;
        mesh->vertexData.Resize(3, 0x01u, 0, kDefaultStreamLayout, kDefaultChannelFormats);
        Channel(*mesh.data, kShaderChannelVertex, 2)[1] = 42.0f;
        mesh->indices.push_back(7);
        LogCapture log;
        EXPECT_FALSE(CompressedMesh::Decompress(record, *mesh.data, kDefaultStreamLayout));
        EXPECT_NE(log.Take().find("Corrupt compressed mesh"), std::string::npos);
        EXPECT_EQ(mesh->vertexData.GetVertexCount(), 3u);
        EXPECT_EQ(Channel(*mesh.data, kShaderChannelVertex, 2)[1], 42.0f);
        ASSERT_EQ(mesh->indices.size(), 1u);
        EXPECT_TRUE(mesh->skin.empty());
    }
    // 65,535 vertices are still a mesh.
    CompressedMesh largest;
    largest.m_Vertices.m_NumItems = 3 * 65535;
    MeshHolder mesh;
    EXPECT_TRUE(CompressedMesh::Decompress(largest, *mesh.data, kDefaultStreamLayout));
    EXPECT_EQ(mesh->vertexData.GetVertexCount(), 65535u);
}
} // namespace

namespace
{
// Positions and normals held as halves are packed as the floats they convert to.
TEST(CompressedMesh, NonFloatChannelsArePackedAsFloats)
{
    MeshHolder mesh;
    VertexChannelFormats formats;
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    formats[kShaderChannelVertex][0] = kChannelFormatFloat16;
    formats[kShaderChannelVertex][1] = 4;
    mesh->vertexData.Resize(2, 0x01u, 0, kDefaultStreamLayout, formats);
    uint32_t stride = 0;
    const uint16_t halves[2][4] = {{0x3C00, 0x4000, 0xBC00, 0x3C00}, {0x0000, 0x4400, 0x3800, 0x3C00}};
    for (uint32_t v = 0; v < 2; ++v)
        std::memcpy(mesh->vertexData.GetChannelDataAndStride(kShaderChannelVertex, v, stride), halves[v], 8);
    CompressedMesh record;
    CompressedMesh::Compress(record, *mesh.data, GetMeshCompressionSettings(1));
    MeshHolder read;
    ASSERT_TRUE(CompressedMesh::Decompress(record, *read.data, kDefaultStreamLayout));
    EXPECT_EQ(read->vertexData.GetChannel(kShaderChannelVertex).format, kChannelFormatFloat);
    const float expected[2][3] = {{1.0f, 2.0f, -1.0f}, {0.0f, 4.0f, 0.5f}};
    for (uint32_t v = 0; v < 2; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Channel(*read.data, kShaderChannelVertex, v)[k], expected[v][k], 5.0f / 1048575.0f);
}
} // namespace
