// The records of stored meshes as the serialized-file builder writes them from its own trees and
// bit packer, read through every reader the engine has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/CompressedMesh.h"
#include "Runtime/graphics/SharedMeshData.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "tools/sfbuild/MeshRecords.h"

namespace
{
enum ReaderKind
{
    kPlain,
    kSwapped,
    kChecked,
    kCheckedSwapped,
};
const char* const kReaderNames[] = {"plain", "swapped", "checked", "checked swapped"};

bool IsBigEndian(ReaderKind kind)
{
    return kind == kSwapped || kind == kCheckedSwapped;
}

TypeTree TreeFromNodes(const sfbuild::TreeNodes& nodes, bool bigEndian)
{
    // The tree goes through the file form: the serialized-file header's tree reader parses it.
    const std::vector<uint8_t> blob = sfbuild::WriteTypeTreeBlob(nodes, bigEndian);
    TypeTree tree;
    const uint8_t* cursor = blob.data();
    EXPECT_TRUE(tree.ReadBinary(cursor, blob.data() + blob.size(), 17, bigEndian));
    return tree;
}

// Reads one record with one reader; the swapped kinds hand back data in the other byte order,
// which the mesh reader turns around afterwards (SwapEndianness for vertex data).
template <class Record, class Read>
void ReadWith(ReaderKind kind, const sfbuild::TreeNodes& nodes, const std::vector<uint8_t>& stored,
              Record& record, Read&& read)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    MemoryCacheReader source(bytes);
    if (kind == kPlain)
    {
        BinaryStreamReader reader(0, source, 0, bytes.size());
        read(reader, record);
        EXPECT_EQ(reader.EndReading(), bytes.size());
    }
    else if (kind == kSwapped)
    {
        SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, bytes.size());
        read(reader, record);
        EXPECT_EQ(reader.EndReading(), bytes.size());
    }
    else
    {
        const TypeTree tree = TreeFromNodes(nodes, IsBigEndian(kind));
        TypeCheckedReader reader(source);
        reader.SetStoredType(tree.Root(), 0, bytes.size(), IsBigEndian(kind) ? kOtherByteOrder : 0u,
                             kMemTempAlloc);
        ASSERT_NE(reader.BeginTransfer("Base", Record::GetTypeString(), nullptr, 0),
                  TypeCheckedReader::kNotStored);
        read(reader, record);
        reader.EndTransfer();
    }
}

TEST(MeshRecordRead, BuilderVertexDataReadsTheSameThroughEveryReader)
{
    const sfbuild::TreeNodes nodes = sfbuild::RecordTree(&sfbuild::AddVertexDataTree);
    for (ReaderKind kind : {kPlain, kSwapped, kChecked, kCheckedSwapped})
    {
        SCOPED_TRACE(kReaderNames[kind]);
        VertexData data;
        ReadWith(kind, nodes, sfbuild::SampleVertexDataBytes(IsBigEndian(kind)), data,
                 [](auto& reader, VertexData& record)
                 { EXPECT_TRUE(TransferVertexDataRecord(record, reader)); });
        if (IsBigEndian(kind))
            data.SwapEndianness();
        ASSERT_EQ(data.GetChannelMask(), 0x0Du);
        ASSERT_EQ(data.GetVertexCount(), 3u);
        EXPECT_EQ(data.GetStream(0).stride, 20);
        EXPECT_EQ(data.GetStream(1).offset, 64u);
        EXPECT_EQ(data.GetDataSize(), 76u);
        for (uint32_t v = 0; v < 3; ++v)
        {
            uint32_t stride = 0;
            float position[3], uv[2];
            std::memcpy(position, data.GetChannelDataAndStride(kShaderChannelVertex, v, stride), 12);
            std::memcpy(uv, data.GetChannelDataAndStride(kShaderChannelTexCoord0, v, stride), 8);
            EXPECT_EQ(position[2], sfbuild::kSampleVertexFloats[v][2]) << v;
            EXPECT_EQ(uv[0], sfbuild::kSampleVertexFloats[v][3]) << v;
            EXPECT_EQ(std::memcmp(data.GetChannelDataAndStride(kShaderChannelColor, v, stride),
                                  sfbuild::kSampleVertexColors[v], 4),
                      0)
                << v;
        }
    }
}

TEST(MeshRecordRead, BuilderCompressedMeshDecodesTheSameThroughEveryReader)
{
    const sfbuild::TreeNodes nodes = sfbuild::RecordTree(&sfbuild::AddCompressedMeshTree);
    for (ReaderKind kind : {kPlain, kSwapped, kChecked, kCheckedSwapped})
    {
        SCOPED_TRACE(kReaderNames[kind]);
        CompressedMesh record;
        ReadWith(kind, nodes, sfbuild::SampleCompressedMeshBytes(IsBigEndian(kind)), record,
                 [](auto& reader, CompressedMesh& r) { r.Transfer(reader); });
        SharedMeshData* mesh =
            new (VEMRO_MALLOC(kMemVertexData, sizeof(SharedMeshData))) SharedMeshData(kMemVertexData);
        ASSERT_TRUE(CompressedMesh::Decompress(record, *mesh, kDefaultStreamLayout));
        const VertexData& vertices = mesh->vertexData;
        EXPECT_EQ(vertices.GetChannelMask(), 0x0Fu);
        EXPECT_EQ(vertices.GetChannel(kShaderChannelColor).format, kChannelFormatColor);
        EXPECT_EQ(std::vector<uint16_t>(mesh->indices.begin(), mesh->indices.end()),
                  (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        uint32_t stride = 0;
        for (uint32_t v = 0; v < 4; ++v)
        {
            float p[3], n[3];
            std::memcpy(p, vertices.GetChannelDataAndStride(kShaderChannelVertex, v, stride), 12);
            std::memcpy(n, vertices.GetChannelDataAndStride(kShaderChannelNormal, v, stride), 12);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], sfbuild::kSampleQuadPositions[v][k], 2.0f / 65535.0f) << v;
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-5f);
        }
        float n1[3];
        std::memcpy(n1, vertices.GetChannelDataAndStride(kShaderChannelNormal, 1, stride), 12);
        EXPECT_NEAR(n1[2], -0.8f, 0.01f) << "sign 0 turns z down";
        EXPECT_EQ(vertices.GetChannelDataAndStride(kShaderChannelColor, 3, stride)[0], 128);
        ASSERT_EQ(mesh->skin.size(), 4u);
        EXPECT_FLOAT_EQ(mesh->skin[1].weight[1], 16.0f / 31.0f);
        EXPECT_EQ(mesh->skin[1].boneIndex[1], 2);
        EXPECT_FLOAT_EQ(mesh->skin[2].weight[3], 10.0f / 31.0f);
        EXPECT_EQ(mesh->skin[2].boneIndex[3], 6);
        EXPECT_EQ(mesh->skin[3].boneIndex[0], 7);
        EXPECT_EQ(mesh->skin[3].weight[1], 0.0f);
        mesh->Release();
    }
}

// The engine's own type trees of the records name, size and flag every node as the hand-written
// ones do, so files written by either read with the other.
TEST(MeshRecordRead, GeneratedTreesMatchTheHandWrittenOnes)
{
    struct Case
    {
        const char* name;
        sfbuild::TreeNodes expected;
        void (*generate)(TypeTree&);
    };
    const Case cases[] = {
        {"VertexData", sfbuild::RecordTree(&sfbuild::AddVertexDataTree),
         [](TypeTree& tree)
         {
             VertexData data;
             TypeTreeGenerator generator(0, tree, &data, sizeof(data));
             generator.BeginTransfer("Base", "VertexData", nullptr, 0);
             TransferVertexDataRecord(data, generator);
             generator.EndTransfer();
         }},
        {"CompressedMesh", sfbuild::RecordTree(&sfbuild::AddCompressedMeshTree),
         [](TypeTree& tree)
         {
             CompressedMesh record;
             TypeTreeGenerator generator(0, tree, &record, sizeof(record));
             generator.BeginTransfer("Base", "CompressedMesh", nullptr, 0);
             record.Transfer(generator);
             generator.EndTransfer();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TypeTree generated;
        c.generate(generated);
        const TypeTree expected = TreeFromNodes(c.expected, false);
        TypeTreeIterator a = generated.Root();
        TypeTreeIterator b = expected.Root();
        // Pre-order walk of both.
        std::vector<TypeTreeIterator> left{a}, right{b};
        size_t compared = 0;
        while (!left.empty() && !right.empty())
        {
            TypeTreeIterator x = left.back(), y = right.back();
            left.pop_back();
            right.pop_back();
            ++compared;
            EXPECT_STREQ(x.Name(), y.Name());
            EXPECT_STREQ(x.Type(), y.Type()) << y.Name();
            EXPECT_EQ(x.ByteSize(), y.ByteSize()) << y.Name();
            EXPECT_EQ(x.GetNode().m_IsArray, y.GetNode().m_IsArray) << y.Name();
            EXPECT_EQ(x.GetNode().m_MetaFlag & 0x4001u, y.GetNode().m_MetaFlag & 0x4001u) << y.Name();
            std::vector<TypeTreeIterator> xs, ys;
            for (TypeTreeIterator child = x.FirstChild(); !child.IsNull(); child = child.NextSibling())
                xs.push_back(child);
            for (TypeTreeIterator child = y.FirstChild(); !child.IsNull(); child = child.NextSibling())
                ys.push_back(child);
            ASSERT_EQ(xs.size(), ys.size()) << y.Name();
            left.insert(left.end(), xs.rbegin(), xs.rend());
            right.insert(right.end(), ys.rbegin(), ys.rend());
        }
        EXPECT_EQ(compared, c.expected.size());
    }
}
} // namespace

namespace
{
template <class Record>
std::vector<uint8_t> WriteWithEngine(Record& record)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    record.Transfer(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

sfbuild::Value SubMeshValue(int version, int64_t topologyOrStrip)
{
    auto v3 = [](double x, double y, double z)
    {
        return sfbuild::Value::Fields(
            {{"x", sfbuild::Value::Real(x)}, {"y", sfbuild::Value::Real(y)}, {"z", sfbuild::Value::Real(z)}});
    };
    return sfbuild::Value::Fields(
        {{"firstByte", sfbuild::Value::Int(12)},
         {"indexCount", sfbuild::Value::Int(36)},
         {version >= 2 ? "topology" : "isTriStrip", sfbuild::Value::Int(topologyOrStrip)},
         {"firstVertex", sfbuild::Value::Int(2)},
         {"vertexCount", sfbuild::Value::Int(24)},
         {"localAABB",
          sfbuild::Value::Fields({{"m_Center", v3(0, 1, 0)}, {"m_Extent", v3(0.5, 0.5, 0.5)}})}});
}

TEST(MeshRecordRead, SubMeshesAndBindPosesKeepTheirByteLayout)
{
    // The engine writes the 44 bytes the builder lays out from its own tree.
    sfbuild::TreeNodes v2;
    sfbuild::AddSubMeshTree(v2, "Base", 0, 2);
    sfbuild::FinishTree(v2);
    SubMesh subMesh;
    subMesh.nativeFirstByte = 12;
    subMesh.nativeIndexCount = 36;
    subMesh.firstVertex = 2;
    subMesh.vertexCount = 24;
    subMesh.localAABB = AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 0.5f, 0.5f));
    const std::vector<uint8_t> built = sfbuild::WriteValue(v2, SubMeshValue(2, 0), false);
    EXPECT_EQ(built.size(), 44u);
    EXPECT_EQ(WriteWithEngine(subMesh), built);

    struct Case
    {
        const char* name;
        int version;
        int64_t stored;
        ReaderKind reader;
        GfxPrimitiveType expected;
    };
    const Case cases[] = {
        {"plain", 2, 2, kPlain, kPrimitiveQuads},
        {"swapped", 2, 2, kSwapped, kPrimitiveQuads},
        {"checked", 2, 3, kChecked, kPrimitiveLines},
        {"version 1 strip", 1, 5, kChecked, kPrimitiveTriangleStrip},
        {"version 1 list", 1, 0, kCheckedSwapped, kPrimitiveTriangles},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sfbuild::TreeNodes nodes;
        sfbuild::AddSubMeshTree(nodes, "Base", 0, c.version);
        sfbuild::FinishTree(nodes);
        SubMesh read;
        read.topology = kPrimitivePoints;
        ReadWith(c.reader, nodes,
                 sfbuild::WriteValue(nodes, SubMeshValue(c.version, c.stored), IsBigEndian(c.reader)), read,
                 [](auto& reader, SubMesh& r) { r.Transfer(reader); });
        EXPECT_EQ(read.topology, c.expected);
        EXPECT_EQ(read.nativeFirstByte, 12u);
        EXPECT_EQ(read.vertexCount, 24u);
        EXPECT_EQ(read.localAABB.m_Center.y, 1.0f);
        EXPECT_EQ(read.localAABB.m_Extent.z, 0.5f);
    }

    // A translation (elements 12, 13, 14 in memory) is stored as e03, e13, e23.
    Matrix4x4fRecord pose{Matrix4x4f()};
    for (int i = 0; i < 16; ++i)
        pose.value.m_Data[i] = i % 5 == 0 ? 1.0f : 0.0f;
    pose.value.m_Data[12] = 7.0f;
    pose.value.m_Data[13] = 8.0f;
    pose.value.m_Data[14] = 9.0f;
    const std::vector<uint8_t> bytes = WriteWithEngine(pose);
    sfbuild::TreeNodes matrix;
    sfbuild::AddMatrixTree(matrix, "Base", 0);
    sfbuild::FinishTree(matrix);
    const std::vector<uint8_t> expected =
        sfbuild::WriteValue(matrix,
                            sfbuild::Value::Fields({{"e00", sfbuild::Value::Real(1)},
                                                    {"e11", sfbuild::Value::Real(1)},
                                                    {"e22", sfbuild::Value::Real(1)},
                                                    {"e33", sfbuild::Value::Real(1)},
                                                    {"e03", sfbuild::Value::Real(7)},
                                                    {"e13", sfbuild::Value::Real(8)},
                                                    {"e23", sfbuild::Value::Real(9)}}),
                            false);
    EXPECT_EQ(bytes, expected);
}
} // namespace
