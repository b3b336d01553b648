// Whole stored meshes: the builder's hand-written version-8 and version-5 layouts read through
// every reader, the engine's writer in plain and compressed form, and the checks after a read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/graphics/CompressedMesh.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/LogCapture.h"
#include "tools/sfbuild/MeshRecords.h"

namespace
{
enum MeshReaderKind
{
    kMeshPlain,
    kMeshSwapped,
    kMeshChecked,
    kMeshCheckedSwapped,
};
const char* const kMeshReaderNames[] = {"plain", "swapped", "checked", "checked swapped"};
bool IsBigEndianMesh(MeshReaderKind kind)
{
    return kind == kMeshSwapped || kind == kMeshCheckedSwapped;
}

void ReadMesh(Mesh& mesh, MeshReaderKind kind, const sfbuild::TreeNodes& nodes,
              const std::vector<uint8_t>& stored, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    MemoryCacheReader source(bytes);
    if (kind == kMeshPlain)
    {
        BinaryStreamReader reader(flags, source, 0, bytes.size());
        static_cast<Object&>(mesh).TransferVirtual(reader);
        EXPECT_EQ(reader.EndReading(), bytes.size());
    }
    else if (kind == kMeshSwapped)
    {
        SwappedBinaryStreamReader reader(flags | kOtherByteOrder, source, 0, bytes.size());
        static_cast<Object&>(mesh).TransferVirtual(reader);
        EXPECT_EQ(reader.EndReading(), bytes.size());
    }
    else
    {
        const std::vector<uint8_t> blob = sfbuild::WriteTypeTreeBlob(nodes, IsBigEndianMesh(kind));
        TypeTree tree;
        const uint8_t* cursor = blob.data();
        ASSERT_TRUE(tree.ReadBinary(cursor, blob.data() + blob.size(), 17, IsBigEndianMesh(kind)));
        TypeCheckedReader reader(source);
        reader.SetStoredType(tree.Root(), 0, bytes.size(),
                             flags | (IsBigEndianMesh(kind) ? kOtherByteOrder : 0u), kMemTempAlloc);
        static_cast<Object&>(mesh).TransferVirtual(reader);
    }
}

std::vector<uint8_t> WriteMesh(Mesh& mesh, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(flags, sink);
    static_cast<Object&>(mesh).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<float> Positions(const Mesh& mesh)
{
    std::vector<float> out;
    const VertexData& vertices = mesh.GetSharedMeshData().vertexData;
    for (uint32_t v = 0; v < vertices.GetVertexCount(); ++v)
    {
        uint32_t stride = 0;
        const uint8_t* p = vertices.GetChannelDataAndStride(kShaderChannelVertex, v, stride);
        float xyz[3] = {-1, -1, -1};
        if (p != nullptr)
            std::memcpy(xyz, p, 12);
        out.insert(out.end(), xyz, xyz + 3);
    }
    return out;
}

std::vector<uint16_t> Indices(const Mesh& mesh)
{
    const SharedMeshData& data = mesh.GetSharedMeshData();
    return std::vector<uint16_t>(data.indices.begin(), data.indices.end());
}

TEST(MeshTransfer, BuilderMeshesReadTheSameThroughEveryReader)
{
    const sfbuild::TreeNodes nodes = sfbuild::MeshTree();
    for (int compression : {0, 2})
        for (MeshReaderKind kind : {kMeshPlain, kMeshSwapped, kMeshChecked, kMeshCheckedSwapped})
        {
            SCOPED_TRACE(kMeshReaderNames[kind]);
            SCOPED_TRACE(compression);
            TestMesh mesh;
            LogCapture log;
            ReadMesh(*mesh, kind, nodes, sfbuild::SampleMeshBytes(IsBigEndianMesh(kind), compression));
            EXPECT_EQ(log.Take(), "");
            EXPECT_STREQ(mesh->GetName(), "quad");
            EXPECT_EQ(mesh->GetMeshCompression(), compression);
            EXPECT_EQ(Indices(*mesh), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
            const std::vector<float> positions = Positions(*mesh);
            ASSERT_EQ(positions.size(), 12u);
            for (size_t i = 0; i < 12; ++i)
                EXPECT_NEAR(positions[i], sfbuild::kSampleMeshPositions[i / 3][i % 3], 2.0 / 65535) << i;
            const SharedMeshData& data = mesh->GetSharedMeshData();
            ASSERT_EQ(data.subMeshes.size(), 1u);
            EXPECT_EQ(data.subMeshes[0].nativeIndexCount, 6u);
            EXPECT_EQ(data.subMeshes[0].localAABB.m_Extent.z, 1.0f);
            ASSERT_EQ(data.skin.size(), 4u);
            EXPECT_EQ(data.skin[3].boneIndex[0], 1);
            EXPECT_EQ(data.skin[3].weight[0], 1.0f);
            ASSERT_EQ(data.bindPose.size(), 1u);
            EXPECT_EQ(data.bindPose[0].m_Data[12], 7.0f);
            EXPECT_EQ(data.bindPose[0].m_Data[13], 8.0f);
            EXPECT_EQ(data.bindPose[0].m_Data[14], 9.0f);
            EXPECT_EQ(data.bindPose[0].m_Data[15], 1.0f);
            EXPECT_EQ(mesh->GetBoneNameHashes().size(), 2u);
            EXPECT_EQ(mesh->GetRootBoneNameHash(), 33u);
            EXPECT_EQ(mesh->GetLocalAABB().m_Center.x, 0.5f);
        }
}

TEST(MeshTransfer, VersionFiveArraysBecomeChannels)
{
    std::vector<sfbuild::Value> positions, normals, uv;
    auto v3 = [](double x, double y, double z)
    {
        return sfbuild::Value::Fields(
            {{"x", sfbuild::Value::Real(x)}, {"y", sfbuild::Value::Real(y)}, {"z", sfbuild::Value::Real(z)}});
    };
    for (int i = 0; i < 10; ++i)
    {
        positions.push_back(v3(i, 0, 0));
        normals.push_back(v3(0, 0, 1));
        if (i < 8)
            uv.push_back(
                sfbuild::Value::Fields({{"x", sfbuild::Value::Real(0.5)}, {"y", sfbuild::Value::Real(i)}}));
    }
    const sfbuild::TreeNodes nodes = sfbuild::MeshVersion5Tree();
    const sfbuild::Value value = sfbuild::Value::Fields({{"m_Vertices", sfbuild::Value::List(positions)},
                                                         {"m_Normals", sfbuild::Value::List(normals)},
                                                         {"m_UV", sfbuild::Value::List(uv)}});
    for (MeshReaderKind kind : {kMeshChecked, kMeshCheckedSwapped})
    {
        SCOPED_TRACE(kMeshReaderNames[kind]);
        TestMesh mesh;
        ReadMesh(*mesh, kind, nodes, sfbuild::WriteValue(nodes, value, IsBigEndianMesh(kind)));
        const VertexData& vertices = mesh->GetSharedMeshData().vertexData;
        ASSERT_EQ(vertices.GetVertexCount(), 10u);
        EXPECT_EQ(vertices.GetChannelMask(), 0x0Bu);
        uint32_t stride = 0;
        float uvAt[2];
        std::memcpy(uvAt, vertices.GetChannelDataAndStride(kShaderChannelTexCoord0, 7, stride), 8);
        EXPECT_EQ(uvAt[1], 7.0f);
        for (uint32_t v : {8u, 9u})
        {
            std::memcpy(uvAt, vertices.GetChannelDataAndStride(kShaderChannelTexCoord0, v, stride), 8);
            EXPECT_EQ(uvAt[0], 0.0f) << v;
            EXPECT_EQ(uvAt[1], 0.0f) << v;
        }
        EXPECT_EQ(Positions(*mesh)[27], 9.0f);
    }
}

TEST(MeshTransfer, CompressedMeshesWriteOnlyTheCompressedFormUnlessCopied)
{
    TestMesh source;
    ReadMesh(*source, kMeshPlain, sfbuild::MeshTree(), sfbuild::SampleMeshBytes(false, 0));
    source->SetMeshCompression(2);
    const std::vector<uint8_t> compressed = WriteMesh(*source);

    // Read normally: the compressed form, within its quantisation step.
    TestMesh read;
    ReadMesh(*read, kMeshPlain, {}, compressed);
    EXPECT_EQ(Indices(*read), Indices(*source));
    const std::vector<float> expected = Positions(*source);
    const std::vector<float> positions = Positions(*read);
    ASSERT_EQ(positions.size(), expected.size());
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_NEAR(positions[i], expected[i], 2.0 / 65535) << i;
    EXPECT_EQ(read->GetSharedMeshData().skin.size(), 4u);

    // Read as a copy, which takes the plain fields: they were written empty.
    TestMesh plainOnly;
    ReadMesh(*plainOnly, kMeshPlain, {}, compressed, kSkipOwnerLinks);
    EXPECT_TRUE(Indices(*plainOnly).empty());
    EXPECT_EQ(plainOnly->GetSharedMeshData().vertexData.GetVertexCount(), 0u);

    // Written as a copy: the plain data travels exactly and the compressed record is empty.
    const std::vector<uint8_t> copied = WriteMesh(*source, kSkipOwnerLinks);
    TestMesh copy;
    ReadMesh(*copy, kMeshPlain, {}, copied, kSkipOwnerLinks);
    EXPECT_EQ(Positions(*copy), expected);
    EXPECT_EQ(Indices(*copy), Indices(*source));
    TestMesh ignoringPlain;
    ReadMesh(*ignoringPlain, kMeshPlain, {}, copied);
    EXPECT_EQ(ignoringPlain->GetSharedMeshData().vertexData.GetVertexCount(), 0u)
        << "the empty compressed record rebuilds no vertices";

    // Levels above the highest write as the highest.
    source->SetMeshCompression(9);
    TestMesh level9;
    ReadMesh(*level9, kMeshPlain, {}, WriteMesh(*source));
    EXPECT_NEAR(Positions(*level9)[11], 2.0f, 2.0 / 1023);
}

TEST(MeshTransfer, RangesOutsideTheDataAreDroppedWithOneError)
{
    TestMesh source;
    ReadMesh(*source, kMeshPlain, sfbuild::MeshTree(), sfbuild::SampleMeshBytes(false, 0));
    struct Case
    {
        const char* name;
        void (*spoil)(SharedMeshData&);
        const char* message;
    };
    const Case cases[] = {
        {"indices past the data", [](SharedMeshData& d) { d.subMeshes[0].nativeIndexCount = 7; },
         "sub-meshes"},
        {"index reaching the vertex count", [](SharedMeshData& d) { d.indices[5] = 4; }, "sub-meshes"},
        {"bone weights not one per vertex", [](SharedMeshData& d) { d.skin.resize_initialized(3); },
         "bone weights"},
        {"channel its bytes cannot hold",
         [](SharedMeshData& d)
         {
             VertexChannelFormats formats;
             std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
             formats[kShaderChannelVertex][1] = 4;
             // A layout that needs more bytes than the block holds once written: patched below.
             d.vertexData.Resize(4, 1, 0, kDefaultStreamLayout, formats);
         },
         "vertex channels"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestMesh mesh;
        ReadMesh(*mesh, kMeshPlain, sfbuild::MeshTree(), sfbuild::SampleMeshBytes(false, 0));
        c.spoil(mesh->GetSharedMeshData());
        std::vector<uint8_t> bytes = WriteMesh(*mesh);
        if (std::string(c.message) == "vertex channels")
        {
            // Dimension 4 of the position becomes 5 in the stored channel table (count 8, then the
            // position's entry).
            const std::vector<uint8_t> entry = {8, 0, 0, 0, 0, 0, 0, 4};
            auto at = std::search(bytes.begin(), bytes.end(), entry.begin(), entry.end());
            ASSERT_NE(at, bytes.end());
            at[7] = 5;
        }
        TestMesh read;
        LogCapture log;
        ReadMesh(*read, kMeshPlain, {}, bytes);
        const std::string text = log.Take();
        EXPECT_NE(text.find("Mesh 'quad'"), std::string::npos) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        const SharedMeshData& data = read->GetSharedMeshData();
        if (std::string(c.message) == "sub-meshes")
        {
            EXPECT_EQ(data.subMeshes[0].nativeIndexCount, 0u);
        }
        else if (std::string(c.message) == "bone weights")
        {
            EXPECT_TRUE(data.skin.empty());
        }
        else
        {
            EXPECT_EQ(data.vertexData.GetChannelMask(), 0u);
        }
    }
}

TEST(MeshTransfer, GeneratedTreeMatchesTheBuilders)
{
    TestMesh mesh;
    TypeTree generated;
    GenerateTypeTree(*mesh, generated, 0);
    const sfbuild::TreeNodes nodes = sfbuild::MeshTree();
    const std::vector<uint8_t> blob = sfbuild::WriteTypeTreeBlob(nodes, false);
    TypeTree expected;
    const uint8_t* cursor = blob.data();
    ASSERT_TRUE(expected.ReadBinary(cursor, blob.data() + blob.size(), 17, false));
    std::vector<TypeTreeIterator> left{generated.Root()}, right{expected.Root()};
    size_t compared = 0;
    while (!left.empty() && !right.empty())
    {
        TypeTreeIterator x = left.back(), y = right.back();
        left.pop_back();
        right.pop_back();
        ++compared;
        ASSERT_STREQ(x.Name(), y.Name()) << compared;
        EXPECT_STREQ(x.Type(), y.Type()) << y.Name();
        EXPECT_EQ(x.IsArray(), y.IsArray()) << y.Name();
        EXPECT_EQ(x.MetaFlags() & kAlignAfterField, y.MetaFlags() & kAlignAfterField) << y.Name();
        EXPECT_EQ(x.Version(), y.Version()) << y.Name();
        std::vector<TypeTreeIterator> xs, ys;
        for (TypeTreeIterator child = x.FirstChild(); !child.IsNull(); child = child.NextSibling())
            xs.push_back(child);
        for (TypeTreeIterator child = y.FirstChild(); !child.IsNull(); child = child.NextSibling())
            ys.push_back(child);
        ASSERT_EQ(xs.size(), ys.size()) << y.Name();
        left.insert(left.end(), xs.rbegin(), xs.rend());
        right.insert(right.end(), ys.rbegin(), ys.rend());
    }
    EXPECT_EQ(compared, nodes.size());
}
} // namespace
