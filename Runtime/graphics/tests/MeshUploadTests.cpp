// Meshes reaching the device: the shared GPU records and their reuse rule, the upload with its
// triangle copies of strips and quads, static against dynamic buffers, abnormal bounds, and the
// render-node record that keeps what a node draws alive while the mesh changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshBuffers.h"
#include "Runtime/graphics/SharedMeshRenderingData.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
using vemro_test::RecordedCall;
using vemro_test::RecordingBuffer;

class MeshDeviceTest : public testing::Test
{
protected:
    MeshDeviceTest() { SetGfxDevice(&device); }
    ~MeshDeviceTest() override { SetGfxDevice(nullptr); }

    std::vector<std::string> BufferCalls() const
    {
        std::vector<std::string> names;
        for (const RecordedCall& call : device.calls)
            if (call.name == "CreateBuffer" || call.name == "UpdateBuffer" || call.name == "DeleteBuffer")
                names.push_back(call.name);
        return names;
    }

    vemro_test::RecordingGfxDevice device;
};

struct SubMeshSpec
{
    GfxPrimitiveType topology;
    std::vector<uint16_t> indices;
};

// Positions only; each sub-mesh's indices follow the previous one's.
void BuildMesh(Mesh& mesh, const std::vector<Vector3f>& positions, const std::vector<SubMeshSpec>& subMeshes)
{
    uint32_t layout[kMaxVertexStreams];
    mesh.GetStreamLayout(layout);
    mesh.ResizeVertices(uint32_t(positions.size()), 1u << kShaderChannelVertex, 0, layout,
                        kDefaultChannelFormats);
    SharedMeshData& data = mesh.GetSharedMeshData();
    uint32_t stride = 0;
    uint8_t* out = data.vertexData.GetChannelDataAndStride(kShaderChannelVertex, 0, stride);
    for (const Vector3f& p : positions)
    {
        std::memcpy(out, &p, sizeof(p));
        out += stride;
    }
    data.indices.clear();
    data.subMeshes.clear();
    for (const SubMeshSpec& spec : subMeshes)
    {
        SubMesh s;
        s.topology = spec.topology;
        s.nativeFirstByte = uint32_t(data.indices.size() * 2);
        s.nativeIndexCount = uint32_t(spec.indices.size());
        s.firstByte = s.nativeFirstByte;
        s.indexCount = s.nativeIndexCount;
        s.vertexCount = uint32_t(positions.size());
        data.indices.insert(data.indices.end(), spec.indices.begin(), spec.indices.end());
        data.subMeshes.push_back(s);
    }
    mesh.SetStateFlags(mesh.GetStateFlags() | Mesh::kVertexDataDirty | Mesh::kIndexDataDirty);
}

std::vector<uint16_t> IndicesOf(const GfxBuffer* buffer)
{
    const std::vector<uint8_t>& bytes = static_cast<const RecordingBuffer*>(buffer)->bytes;
    std::vector<uint16_t> indices(bytes.size() / 2);
    std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
    return indices;
}

const std::vector<Vector3f> kEightCorners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                             {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}};

TEST_F(MeshDeviceTest, IndexBufferIsRewrittenOnlyWhenDynamicAndUnchanged)
{
    struct Case
    {
        const char* rule;
        uint32_t usage;
        uint32_t secondSize;
        bool sameBuffer;
    };
    const Case cases[] = {
        {"static buffers are recreated on every change", 0, 12, false},
        {"dynamic buffers of the same descriptor are written in place", 1, 12, true},
        {"streaming buffers too", 2, 12, true},
        {"a new size always recreates", 1, 16, false},
        {"GPU-written buffers are never written from the CPU", 3, 12, false},
    };
    const uint16_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        SharedMeshRenderingData* record = NewSharedMeshRenderingData(kMemTest);
        record->SetIndexBuffer(GfxBufferDesc{12, kGfxBufferTargetIndex, c.usage, 0}, data);
        GfxBuffer* first = record->indexBuffer;
        device.ClearCalls();
        record->SetIndexBuffer(GfxBufferDesc{c.secondSize, kGfxBufferTargetIndex, c.usage, 0}, data);
        // A recreated buffer may land at the old address: the calls tell the two apart.
        if (c.sameBuffer)
        {
            EXPECT_EQ(record->indexBuffer, first);
        }
        const std::vector<std::string> expected =
            c.sameBuffer ? std::vector<std::string>{"UpdateBuffer"}
                         : std::vector<std::string>{"DeleteBuffer", "CreateBuffer"};
        EXPECT_EQ(BufferCalls(), expected);
        record->ReleaseBuffers();
        record->Release();
    }
}

TEST_F(MeshDeviceTest, ReleasingBuffersDeletesIndexThenStreamsAndForgetsTheFormat)
{
    SharedMeshRenderingData* record = NewSharedMeshRenderingData(kMemTest);
    record->vertexFormat = reinterpret_cast<VertexFormat*>(&device); // any non-null marker
    record->ReleaseBuffers();
    EXPECT_TRUE(BufferCalls().empty()) << "nothing to delete";
    EXPECT_EQ(record->vertexFormat, nullptr);

    const uint8_t bytes[16] = {};
    record->SetVertexStream(2, GfxBufferDesc{16, kGfxBufferTargetVertex, 0, 0}, 8, bytes);
    record->SetVertexStream(0, GfxBufferDesc{16, kGfxBufferTargetVertex, 0, 0}, 4, bytes);
    record->SetIndexBuffer(GfxBufferDesc{16, kGfxBufferTargetIndex, 0, 0}, bytes);
    const int64_t stream2 = device.SequenceOf(record->vertexStreams[2].buffer);
    const int64_t stream0 = device.SequenceOf(record->vertexStreams[0].buffer);
    const int64_t index = device.SequenceOf(record->indexBuffer);
    device.ClearCalls();
    record->ReleaseBuffers();
    std::vector<int64_t> deleted;
    for (const RecordedCall* call : device.CallsNamed("DeleteBuffer"))
        deleted.push_back(call->args[0]);
    EXPECT_EQ(deleted, (std::vector<int64_t>{index, stream0, stream2}));
    EXPECT_EQ(record->vertexStreams[2].stride, 0u);
    record->Release();
}

TEST_F(MeshDeviceTest, TheLastReferenceOfASharedBufferDeletesIt)
{
    SharedGfxBuffer* shared =
        NewSharedGfxBuffer(device.CreateBuffer(GfxBufferDesc{32, kGfxBufferTargetVertex, 3, 0}, nullptr));
    EXPECT_EQ(shared->GetMemoryLabel(), kMemGeometry);
    shared->AddRef();
    shared->Release();
    EXPECT_TRUE(device.CallsNamed("DeleteBuffer").empty()) << "a node still holds it";
    shared->Release();
    EXPECT_EQ(device.CallsNamed("DeleteBuffer").size(), 1u);
}

TEST_F(MeshDeviceTest, UploadPlacesTriangleCopiesOfStripsAndQuadsAfterTheMeshIndices)
{
    TestMesh mesh;
    BuildMesh(*mesh, kEightCorners,
              {{kPrimitiveTriangleStrip, {0, 1, 3, 2}},
               {kPrimitiveQuads, {0, 1, 2, 3, 4, 5, 6, 7}},
               {kPrimitiveTriangleStrip, {0, 0, 1, 2}},
               {kPrimitiveQuads, {4, 5, 6, 7, 0, 1}},
               {kPrimitiveTriangles, {0, 1, 2}}});
    mesh->UploadToGfxDevice();
    const SharedMeshRenderingData& rendering = mesh->GetRenderingData();
    ASSERT_NE(rendering.indexBuffer, nullptr);
    const std::vector<uint16_t> expected = {
        0, 1, 3, 2, 0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 1, 2, 4, 5, 6, 7, 0, 1, 0, 1, 2, // the mesh's own
        0, 1, 3, 3, 1, 2,                                                          // strip, odd one turned
        0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7,                                        // two quads
        1, 0, 2,                                                                   // degenerate first skipped
        4, 5, 6, 4, 6, 7,                                                          // a quad and two spare
    };
    EXPECT_EQ(IndicesOf(rendering.indexBuffer), expected);
    const RecordedCall* created = device.CallsNamed("CreateBuffer").back();
    EXPECT_EQ(created->args[1], int64_t(expected.size() * 2));
    EXPECT_EQ(created->args[2], kGfxBufferTargetIndex);

    struct Case
    {
        uint32_t subMesh;
        bool stripsAsTriangles;
        DrawBuffersRange range;
    };
    const Case cases[] = {
        {0, false, {kPrimitiveTriangleStrip, 0, 4, 0, 0, 8, 0, 0}},
        {0, true, {kPrimitiveTriangles, 50, 6, 0, 0, 8, 0, 0}},
        {1, false, {kPrimitiveTriangles, 62, 12, 0, 0, 8, 0, 0}},
        {1, true, {kPrimitiveQuads, 8, 8, 0, 0, 8, 0, 0}},
        {2, true, {kPrimitiveTriangles, 86, 3, 0, 0, 8, 0, 0}},
        {3, false, {kPrimitiveTriangles, 92, 6, 0, 0, 8, 0, 0}},
        {4, true, {kPrimitiveTriangles, 44, 3, 0, 0, 8, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "sub-mesh " << c.subMesh << " strips as triangles " << c.stripsAsTriangles);
        const DrawBuffersRange r = mesh->GetSubMeshDrawInfo(c.subMesh, c.stripsAsTriangles);
        EXPECT_EQ(r.topology, c.range.topology);
        EXPECT_EQ(r.firstIndexByte, c.range.firstIndexByte);
        EXPECT_EQ(r.indexCount, c.range.indexCount);
        EXPECT_EQ(r.vertexCount, c.range.vertexCount);
        EXPECT_EQ(r.instanceCount, 0u);
    }
    EXPECT_EQ(mesh->GetStateFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty), 0);
    const SubMesh& stored = mesh->GetSharedMeshData().subMeshes[1];
    EXPECT_EQ(stored.nativeFirstByte, 8u) << "the stored range stays";
    EXPECT_EQ(stored.topology, kPrimitiveQuads);
}

TEST_F(MeshDeviceTest, StaticMeshesGetNewBuffersAndDynamicOnesAreRewrittenInPlace)
{
    TestMesh mesh;
    BuildMesh(*mesh, kEightCorners, {{kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}}});
    mesh->UploadToGfxDevice();
    const RecordedCall* vertexCreate = device.CallsNamed("CreateBuffer").front();
    EXPECT_EQ(vertexCreate->args[1], 8 * 12);
    EXPECT_EQ(vertexCreate->args[3], 0) << "static usage";

    device.ClearCalls();
    mesh->SetStateFlags(mesh->GetStateFlags() | Mesh::kVertexDataDirty | Mesh::kIndexDataDirty);
    mesh->UploadToGfxDevice();
    EXPECT_EQ(BufferCalls(),
              (std::vector<std::string>{"DeleteBuffer", "CreateBuffer", "DeleteBuffer", "CreateBuffer"}));

    mesh->MarkDynamic();
    mesh->UploadToGfxDevice(); // the first dynamic upload makes buffers of usage 1
    EXPECT_EQ(device.CallsNamed("CreateBuffer").back()->args[3], 1);
    GfxBuffer* stream = mesh->GetRenderingData().vertexStreams[0].buffer;
    device.ClearCalls();
    mesh->GetSharedMeshData().indices[0] = 7;
    mesh->SetStateFlags(mesh->GetStateFlags() | Mesh::kVertexDataDirty | Mesh::kIndexDataDirty);
    mesh->UploadToGfxDevice();
    EXPECT_EQ(BufferCalls(), (std::vector<std::string>{"UpdateBuffer", "UpdateBuffer"}));
    EXPECT_EQ(mesh->GetRenderingData().vertexStreams[0].buffer, stream);
    EXPECT_EQ(IndicesOf(mesh->GetRenderingData().indexBuffer)[0], 7);
}

TEST_F(MeshDeviceTest, AbnormalBoundsAreReportedAndLeaveAnEmptyMeshWithItsLayout)
{
    TestMesh mesh;
    mesh->SetName("Broken");
    BuildMesh(*mesh, kEightCorners, {{kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveTriangles, {2, 3, 0}}});
    mesh->SetLocalAABB(AABB(Vector3f(NAN, 0.f, 0.f), Vector3f(1.f, 2.f, 3.f)));
    LogCapture log;
    mesh->UploadToGfxDevice();
    const std::string text = log.Take();
    EXPECT_NE(
        text.find("Mesh 'Broken': abnormal mesh bounds - most likely it has some invalid vertices "
                  "(+/-inifinity or NANs) due to errors exporting.\nMesh bounds min=(nan, -2.00, -3.00), "
                  "max=(nan, 2.00, 3.00). Please make sure the mesh is exported without any errors."),
        std::string::npos)
        << text;
    const SharedMeshData& data = mesh->GetSharedMeshData();
    EXPECT_EQ(data.vertexData.GetVertexCount(), 0u);
    EXPECT_TRUE(data.vertexData.HasChannel(kShaderChannelVertex)) << "the layout stays";
    EXPECT_TRUE(data.indices.empty());
    EXPECT_EQ(data.GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent.x, 0.f);
    EXPECT_TRUE(device.CallsNamed("CreateBuffer").empty()) << "nothing uploaded";
    MeshBuffers buffers;
    EXPECT_FALSE(mesh->GetMeshBuffers(buffers, 1u << kShaderChannelVertex)) << "nothing to draw";
}

TEST_F(MeshDeviceTest, ANodeKeepsDrawingItsSnapshotWhileTheMeshChanges)
{
    TestMesh mesh;
    BuildMesh(*mesh, kEightCorners, {{kPrimitiveQuads, {0, 1, 2, 3}}});
    mesh->UploadToGfxDevice();
    MeshRenderData node;
    node.Init(*mesh, nullptr, 42, nullptr, nullptr);
    const SharedMeshData* snapshot = node.sharedMeshData;
    const SharedMeshRenderingData* drawn = node.renderingData;
    GfxBuffer* drawnIndices = drawn->indexBuffer;

    mesh->UnshareMeshData();
    mesh->GetSharedMeshData().indices[0] = 5;
    mesh->SetStateFlags(mesh->GetStateFlags() | Mesh::kIndexDataDirty);
    mesh->UploadToGfxDevice();
    EXPECT_EQ(snapshot->indices[0], 0) << "the edit went to the mesh's own copy";
    EXPECT_NE(&mesh->GetRenderingData(), drawn) << "a held record is replaced, not written";
    EXPECT_EQ(drawn->indexBuffer, drawnIndices);

    MeshBuffers buffers;
    DrawBuffersRange range;
    ASSERT_TRUE(node.GetDrawInfo(1u << kShaderChannelVertex, 9, buffers, range)) << "clamped to the last";
    EXPECT_EQ(range.topology, kPrimitiveTriangles);
    EXPECT_EQ(range.indexCount, 6u);
    EXPECT_EQ(buffers.streamCount, 1);
    EXPECT_EQ(buffers.streams[0].stride, 12u);
    node.Release();
    EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), 1);
    EXPECT_EQ(mesh->GetRenderingData().GetRefCount(), 1);
}

TEST_F(MeshDeviceTest, StripsDrawFromTheirTriangleCopyOnlyWhileTessellating)
{
    TestMesh mesh;
    BuildMesh(*mesh, kEightCorners, {{kPrimitiveTriangleStrip, {0, 1, 3, 2}}});
    MeshBuffers buffers;
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, 1u << kShaderChannelVertex)) << "a dirty mesh uploads first";
    MeshRenderData node;
    node.Init(*mesh, nullptr, 0, nullptr, nullptr);
    DrawBuffersRange range;
    ASSERT_TRUE(node.GetDrawInfo(1u << kShaderChannelVertex, 0, buffers, range));
    EXPECT_EQ(range.topology, kPrimitiveTriangleStrip);
    device.SetShaderActive(kShaderDomain, true);
    ASSERT_TRUE(node.GetDrawInfo(1u << kShaderChannelVertex, 0, buffers, range));
    EXPECT_EQ(range.topology, kPrimitiveTriangles);
    EXPECT_EQ(range.firstIndexByte, 8u);
    node.Release();
}

TEST_F(MeshDeviceTest, ANonReadableMeshFreesItsCopiesAfterTheLoadUploadUnlessItIsSkinned)
{
    for (const bool skinned : {false, true})
    {
        SCOPED_TRACE(skinned ? "skinned" : "plain");
        TestMesh mesh;
        BuildMesh(*mesh, kEightCorners, {{kPrimitiveTriangles, {0, 1, 2}}});
        if (skinned)
            mesh->GetSharedMeshData().skin.resize_initialized(8);
        device.ClearCalls();
        mesh->UploadMeshData(true);
        EXPECT_FALSE(mesh->GetIsReadable());
        EXPECT_EQ(device.CallsNamed("CreateBuffer").size(), 2u) << "uploaded before anything is freed";
        const SharedMeshData& data = mesh->GetSharedMeshData();
        EXPECT_EQ(data.HasCPUVertexData(), skinned);
        EXPECT_EQ(data.indices.empty(), !skinned);
        EXPECT_EQ(data.vertexData.GetVertexCount(), 8u) << "the layout and count stay described";
        MeshBuffers buffers;
        EXPECT_TRUE(mesh->GetMeshBuffers(buffers, 1u << kShaderChannelVertex)) << "the uploaded buffers stay";
    }
}

TEST_F(MeshDeviceTest, LoadingUploadsAndDestroyingDeletesTheBuffersOnce)
{
    {
        TestMesh mesh;
        BuildMesh(*mesh, kEightCorners, {{kPrimitiveTriangles, {0, 1, 2}}});
        mesh->GetBoneBoundsCache().resize_initialized(1);
        device.ClearCalls();
        mesh->AfterLoad(0);
        EXPECT_EQ(BufferCalls(), (std::vector<std::string>{"CreateBuffer", "CreateBuffer"}));
        EXPECT_EQ(mesh->GetStateFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty), 0);
        EXPECT_TRUE(mesh->GetBoneBoundsCache().empty()) << "the load drops skin caches built from older data";
        EXPECT_TRUE(mesh->GetIsReadable());

        device.ClearCalls();
        mesh->PrepareDestroy();
        EXPECT_EQ(BufferCalls(), (std::vector<std::string>{"DeleteBuffer", "DeleteBuffer"}));
        EXPECT_NE(mesh->GetStateFlags() & Mesh::kVertexDataDirty, 0);
        device.ClearCalls();
    }
    EXPECT_TRUE(BufferCalls().empty()) << "deleting the object after its destroy path frees nothing twice";
}

TEST_F(MeshDeviceTest, MarkingDynamicRecreatesOnlyWhatTheMeshHolds)
{
    TestMesh mesh;
    mesh->UploadToGfxDevice();
    mesh->MarkDynamic();
    EXPECT_EQ(mesh->GetStateFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty), Mesh::kIndexDataDirty)
        << "a mesh without channels has no vertex stream to redo";
    BuildMesh(*mesh, kEightCorners, {{kPrimitiveTriangles, {0, 1, 2}}});
    mesh->UploadToGfxDevice();
    const uint8_t before = mesh->GetStateFlags();
    mesh->MarkDynamic();
    EXPECT_EQ(mesh->GetStateFlags(), before) << "marking twice changes nothing";
}

TEST_F(MeshDeviceTest, HalfChannelsBecomeFloatsWhenTheDeviceCannotReadThem)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    const bool saved = caps.hasHalfVertexAttributes;
    for (const bool usable : {true, false})
    {
        caps.hasHalfVertexAttributes = usable;
        TestMesh mesh;
        uint8_t formats[kShaderChannelCount][2];
        std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
        formats[kShaderChannelTexCoord0][0] = kChannelFormatFloat16;
        formats[kShaderChannelNormal][0] = kChannelFormatFloat16;
        formats[kShaderChannelNormal][1] = 4;
        uint32_t layout[kMaxVertexStreams];
        mesh->GetStreamLayout(layout);
        const uint32_t channels =
            (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
        mesh->ResizeVertices(4, channels, channels, layout, formats);
        mesh->ConvertUnsupportedVertexFormats();
        const VertexData& v = mesh->GetSharedMeshData().vertexData;
        EXPECT_EQ(v.GetChannel(kShaderChannelTexCoord0).format,
                  usable ? kChannelFormatFloat16 : kChannelFormatFloat);
        EXPECT_EQ(v.GetChannel(kShaderChannelNormal).dimension, usable ? 4 : 3) << "normals become float x 3";
        EXPECT_EQ(v.GetVertexCount(), 4u);
    }
    caps.hasHalfVertexAttributes = saved;
}

TEST(MeshPrimitives, CountsFollowEachTopologyAndShortStripsCountNothing)
{
    struct Case
    {
        GfxPrimitiveType topology;
        uint16_t indices;
        uint32_t primitives;
    };
    const Case cases[] = {
        {kPrimitiveTriangles, 7, 2}, {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveTriangleStrip, 2, 0},
        {kPrimitiveQuads, 9, 4},     {kPrimitiveLines, 5, 2},         {kPrimitiveLineStrip, 5, 4},
        {kPrimitiveLineStrip, 0, 0}, {kPrimitivePoints, 5, 5},
    };
    for (const Case& c : cases)
    {
        TestMesh mesh;
        BuildMesh(*mesh, kEightCorners, {{c.topology, std::vector<uint16_t>(c.indices, 0)}});
        EXPECT_EQ(mesh->GetPrimitiveCount(), c.primitives) << "topology " << c.topology << ", " << c.indices;
    }
    TestMesh both;
    BuildMesh(*both, kEightCorners,
              {{kPrimitivePoints, std::vector<uint16_t>(5, 0)},
               {kPrimitiveLineStrip, std::vector<uint16_t>(5, 0)}});
    EXPECT_EQ(both->GetPrimitiveCount(), 9u);
}
} // namespace
