// Editing a mesh: the checks on every write, index splicing across sub-meshes, triangles read back
// from every topology, bounds and normals, copy-on-write against held snapshots, and the users the
// mesh tells of changes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/objects/TypeManager.h"
#include "TestSupport/LogCapture.h"

class MeshUserRecorder : public Object
{
public:
    explicit MeshUserRecorder(MemLabelIdentifier label) noexcept : Object(label), link(this) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }

    static std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }
    ObjectUserLink link;
    bool unlinkOnMessage = false;

    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(MeshUserRecorder, label)(label);
    }
    static void Initialize()
    {
        for (const MessageIdentifier* message :
             {&kDidModifyMesh, &kDidModifyMeshBounds, &kDidModifyMeshDelete})
            MessageHandler::Get().RegisterMessageCallback(&ms_Type, *message, &Hear, message->parameterType);
    }
    static void Hear(void* receiver, int messageIndex, MessageData* data)
    {
        MeshUserRecorder* self = static_cast<MeshUserRecorder*>(receiver);
        const Mesh* mesh = reinterpret_cast<const Mesh*>(data->data);
        Heard().push_back(
            std::string(MessageHandler::Get().MessageIDToMessageIdentifier(messageIndex).messageName) + " " +
            mesh->GetName() + (self->link.IsLinked() ? "" : " unlinked"));
        if (self->unlinkOnMessage)
            self->link.Unlink();
    }

    static TypeRTTI ms_Type;
};
TypeRTTI MeshUserRecorder::ms_Type = TYPE_RTTI_UNREGISTERED;

void RegisterMeshUserRecorderClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Object::GetTypeStorage(), &MeshUserRecorder::Factory, "MeshUserRecorder", "", 9401,
         int32_t(sizeof(MeshUserRecorder)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<MeshUserRecorder>(&MeshUserRecorder::ms_Type),
        {&MeshUserRecorder::Initialize, nullptr, nullptr}});
}

namespace
{
std::vector<Vector3f> GridPositions(uint32_t count)
{
    std::vector<Vector3f> positions;
    for (uint32_t i = 0; i < count; ++i)
        positions.emplace_back(float(i % 4), float(i / 4), 0.0f);
    return positions;
}

void SetPositions(Mesh& mesh, const std::vector<Vector3f>& positions)
{
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
}

bool SetIndices(Mesh& mesh, const std::vector<uint32_t>& indices, uint32_t subMesh,
                GfxPrimitiveType topology = kPrimitiveTriangles, uint32_t options = 0)
{
    return mesh.SetTriangles(indices.data(), uint32_t(indices.size()), subMesh, topology, options);
}

std::vector<int32_t> Triangles(const Mesh& mesh, uint32_t subMesh)
{
    std::vector<int32_t> out;
    mesh.GetTriangles(out, subMesh);
    return out;
}

std::vector<Vector3f> Normals(const Mesh& mesh)
{
    const VertexData& vertices = mesh.GetSharedMeshData().vertexData;
    uint32_t stride = 0;
    const uint8_t* data =
        vertices.GetChannelDataWithFormat(kShaderChannelNormal, kChannelFormatFloat, 3, stride);
    std::vector<Vector3f> out;
    for (uint32_t i = 0; data != nullptr && i < vertices.GetVertexCount(); ++i)
    {
        Vector3f n;
        std::memcpy(&n, data + size_t(i) * stride, sizeof(n));
        out.push_back(n);
    }
    return out;
}

void ExpectVector(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

TEST(MeshEditing, VertexCountLimitAndShrinkBelowUsedIndices)
{
    struct Case
    {
        uint32_t count;
        const char* message; // null: accepted
    } const cases[] = {
        {65536, "Mesh.vertices is too large. A mesh may not have more than 65000 vertices."},
        {65535, nullptr},
        {1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        TestMesh mesh;
        SetPositions(*mesh, GridPositions(3));
        LogCapture log;
        SetPositions(*mesh, GridPositions(c.count));
        if (c.message != nullptr)
        {
            EXPECT_NE(log.Take().find(c.message), std::string::npos);
            EXPECT_EQ(mesh->GetVertexCount(), 3u);
        }
        else
        {
            EXPECT_EQ(log.Take(), "");
            EXPECT_EQ(mesh->GetVertexCount(), c.count);
        }
    }

    // Shrinking is refused while any sub-mesh still reaches past the new count.
    TestMesh mesh;
    SetPositions(*mesh, GridPositions(8));
    ASSERT_TRUE(SetIndices(*mesh, {0, 1, 5}, 0));
    LogCapture log;
    SetPositions(*mesh, GridPositions(5));
    EXPECT_NE(log.Take().find("Mesh.vertices is too small."), std::string::npos);
    EXPECT_EQ(mesh->GetVertexCount(), 8u);
    SetPositions(*mesh, GridPositions(6));
    EXPECT_EQ(log.Take(), "");
    EXPECT_EQ(mesh->GetVertexCount(), 6u);
}

TEST(MeshEditing, BoundsFollowCountChangesOnly)
{
    TestMesh mesh;
    mesh->RecalculateBounds();
    ExpectVector(mesh->GetLocalAABB().m_Extent, Vector3f(0, 0, 0));

    SetPositions(*mesh, {{-1, 0, 0}, {3, 2, 0}, {1, 0, 4}});
    ExpectVector(mesh->GetLocalAABB().m_Center, Vector3f(1, 1, 2));
    ExpectVector(mesh->GetLocalAABB().m_Extent, Vector3f(2, 1, 2));
    // Same count: a box the caller set stays.
    mesh->SetBounds(AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1)));
    SetPositions(*mesh, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    ExpectVector(mesh->GetLocalAABB().m_Center, Vector3f(9, 9, 9));
}

TEST(MeshEditing, PerVertexChannelChecks)
{
    TestMesh mesh;
    SetPositions(*mesh, GridPositions(99));
    const std::vector<Vector3f> normals(99, Vector3f(0, 0, 1));
    mesh->SetNormals(normals.data(), 99);
    ASSERT_TRUE(mesh->GetSharedMeshData().vertexData.HasChannel(kShaderChannelNormal));

    LogCapture log;
    const std::vector<Vector3f> tooMany(100, Vector3f(1, 0, 0));
    mesh->SetNormals(tooMany.data(), 100);
    EXPECT_NE(
        log.Take().find("Mesh.normals is out of bounds. The supplied array needs to be the same size as the "
                        "Mesh.vertices array."),
        std::string::npos);
    ExpectVector(Normals(*mesh)[98], Vector3f(0, 0, 1));

    // Five components are not a texture coordinate: silently ignored.
    const std::vector<float> uvs(99 * 5, 0.5f);
    mesh->SetUVs(0, uvs.data(), 5, 99);
    EXPECT_EQ(log.Take(), "");
    EXPECT_FALSE(mesh->GetSharedMeshData().vertexData.HasChannel(kShaderChannelTexCoord0));
    mesh->SetUVs(1, uvs.data(), 3, 99);
    EXPECT_EQ(mesh->GetSharedMeshData().vertexData.GetChannel(kShaderChannelTexCoord1).dimension, 3);

    mesh->SetNormals(nullptr, 0);
    EXPECT_FALSE(mesh->GetSharedMeshData().vertexData.HasChannel(kShaderChannelNormal));
    EXPECT_EQ(mesh->GetVertexCount(), 99u);
}

TEST(MeshEditing, ColoursAndTheirOrderFlag)
{
    TestMesh mesh;
    SetPositions(*mesh, GridPositions(2));
    const ColorRGBAf floats[] = {{1, 0, 0.5f, 1}, {0, 1, 0, 0}};
    mesh->SetColors(floats, 2);
    EXPECT_EQ(mesh->GetStateFlags() & Mesh::kColorsInDeviceOrder, 0);
    ColorRGBA32 read[2];
    mesh->GetColors32(read);
    EXPECT_EQ(read[0].r, 255);
    EXPECT_EQ(read[0].b, 128);
    EXPECT_EQ(read[1].g, 255);

    const ColorRGBA32 bytes[] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    mesh->SetColors32(bytes, 2);
    EXPECT_NE(mesh->GetStateFlags() & Mesh::kColorsInDeviceOrder, 0);
    mesh->GetColors32(read);
    EXPECT_EQ(read[1].a, 8);
    mesh->SetColors32(nullptr, 0);
    EXPECT_EQ(mesh->GetStateFlags() & Mesh::kColorsInDeviceOrder, 0);
    EXPECT_FALSE(mesh->GetSharedMeshData().vertexData.HasChannel(kShaderChannelColor));
}

TEST(MeshEditing, SetTrianglesChecks)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        bool nullIndices;
        uint32_t subMesh;
        GfxPrimitiveType topology;
        const char* message; // null: accepted
    } const cases[] = {
        {"four as triangles",
         {0, 1, 2, 3},
         false,
         0,
         kPrimitiveTriangles,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"four as quads", {0, 1, 2, 3}, false, 0, kPrimitiveQuads, nullptr},
        {"two as a strip", {0, 1}, false, 0, kPrimitiveTriangleStrip, nullptr},
        {"null", {0, 1, 2}, true, 0, kPrimitiveTriangles, "failed setting triangles. triangles is NULL"},
        {"sub-mesh past the end",
         {0, 1, 2},
         false,
         1,
         kPrimitiveTriangles,
         "Failed setting triangles. Submesh index is out of bounds."},
        {"vertex past the end",
         {0, 1, 4},
         false,
         0,
         kPrimitiveTriangles,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, "
         "VertexCount: 4"},
        // Its low 16 bits would name vertex 0.
        {"index above 16 bits",
         {0, 1, 65536},
         false,
         0,
         kPrimitiveTriangles,
         "Some indices are referencing out of bounds vertices."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestMesh mesh;
        SetPositions(*mesh, GridPositions(4));
        LogCapture log;
        const bool ok = mesh->SetTriangles(c.nullIndices ? nullptr : c.indices.data(),
                                           uint32_t(c.indices.size()), c.subMesh, c.topology, 0);
        EXPECT_EQ(ok, c.message == nullptr);
        std::vector<int32_t> stored;
        mesh->GetIndices(stored, 0);
        if (c.message == nullptr)
        {
            EXPECT_EQ(log.Take(), "");
            EXPECT_EQ(stored, std::vector<int32_t>(c.indices.begin(), c.indices.end()));
            EXPECT_EQ(mesh->GetSharedMeshData().subMeshes[0].topology, c.topology);
        }
        else
        {
            EXPECT_NE(log.Take().find(c.message), std::string::npos);
            EXPECT_TRUE(stored.empty());
        }
    }
}

TEST(MeshEditing, ReplacingIndicesPacksLaterSubMeshes)
{
    TestMesh mesh;
    SetPositions(*mesh, GridPositions(8));
    mesh->SetSubMeshCount(2, true);
    ASSERT_TRUE(SetIndices(*mesh, {0, 1, 2, 2, 1, 3}, 0));
    ASSERT_TRUE(SetIndices(*mesh, {4, 5, 6, 6, 5, 7}, 1));
    ASSERT_EQ(mesh->GetSharedMeshData().subMeshes[1].nativeFirstByte, 12u);

    ASSERT_TRUE(SetIndices(*mesh, {1, 2, 3}, 0));
    const SubMesh& second = mesh->GetSharedMeshData().subMeshes[1];
    EXPECT_EQ(second.nativeFirstByte, 6u);
    EXPECT_EQ(Triangles(*mesh, 1), (std::vector<int32_t>{4, 5, 6, 6, 5, 7}));
    EXPECT_EQ(Triangles(*mesh, 0), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(mesh->GetSharedMeshData().indices.size(), 9u);

    // Growing inserts at the end of the range and moves the later sub-mesh up again.
    ASSERT_TRUE(SetIndices(*mesh, {0, 1, 2, 3, 4, 5}, 0));
    EXPECT_EQ(second.nativeFirstByte, 12u);
    EXPECT_EQ(Triangles(*mesh, 1), (std::vector<int32_t>{4, 5, 6, 6, 5, 7}));
    EXPECT_EQ(second.firstVertex, 4u);
    EXPECT_EQ(second.vertexCount, 4u);
}

TEST(MeshEditing, TrianglesFromEveryTopology)
{
    struct Case
    {
        const char* name;
        GfxPrimitiveType topology;
        std::vector<uint32_t> indices;
        std::vector<int32_t> triangles;
        const char* message;
    } const cases[] = {
        {"quads with a partial group",
         kPrimitiveQuads,
         {0, 1, 2, 3, 4, 5, 6, 7, 0, 1},
         {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7},
         nullptr},
        {"strip, odd flipped, degenerate skipped",
         kPrimitiveTriangleStrip,
         {0, 1, 2, 3, 3, 4, 5},
         {0, 1, 2, 2, 1, 3, 3, 4, 5},
         nullptr},
        {"strip of two", kPrimitiveTriangleStrip, {0, 1}, {}, nullptr},
        {"points",
         kPrimitivePoints,
         {0, 1, 2},
         {},
         "Failed getting triangles. Submesh topology is lines or points."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestMesh mesh;
        SetPositions(*mesh, GridPositions(8));
        ASSERT_TRUE(SetIndices(*mesh, c.indices, 0, c.topology));
        LogCapture log;
        EXPECT_EQ(Triangles(*mesh, 0), c.triangles);
        const std::string text = log.Take();
        EXPECT_EQ(text.find(c.message != nullptr ? c.message : "Failed") != std::string::npos,
                  c.message != nullptr)
            << text;
    }

    TestMesh mesh;
    LogCapture log;
    EXPECT_TRUE(Triangles(*mesh, 1).empty());
    EXPECT_NE(log.Take().find("Failed getting triangles. Submesh index is out of bounds."),
              std::string::npos);
    std::vector<int32_t> indices{7};
    mesh->GetIndices(indices, 3);
    EXPECT_TRUE(indices.empty());
    EXPECT_NE(log.Take().find("Failed getting indices. Submesh index is out of bounds."), std::string::npos);
}

TEST(MeshEditing, SubMeshCountAgainstClear)
{
    TestMesh mesh;
    SetPositions(*mesh, GridPositions(6));
    mesh->SetSubMeshCount(3, true);
    ASSERT_TRUE(SetIndices(*mesh, {0, 1, 2}, 0));
    ASSERT_TRUE(SetIndices(*mesh, {3, 4, 5}, 1));
    mesh->SetSubMeshCount(1, false);
    EXPECT_EQ(mesh->GetSharedMeshData().indices.size(), 3u);
    mesh->SetSubMeshCount(2, false);
    EXPECT_EQ(mesh->GetSharedMeshData().subMeshes[1].nativeFirstByte, 6u);

    mesh->SetSubMeshCount(0, false);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
    EXPECT_TRUE(mesh->GetSharedMeshData().indices.empty());

    mesh->SetSubMeshCount(2, false);
    mesh->Clear(true);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSharedMeshData().subMeshes[0].nativeIndexCount, 0u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_TRUE(mesh->GetSharedMeshData().vertexData.HasChannel(kShaderChannelVertex));
    SetPositions(*mesh, GridPositions(2));
    mesh->Clear(false);
    EXPECT_EQ(mesh->GetSharedMeshData().vertexData.GetChannelMask(), 0u);
}

TEST(MeshEditing, NormalsWeightedByAreaAndNeverNaN)
{
    TestMesh mesh;
    // 0-1-2 faces +z, 0-3-4 faces +x with twice the area; 5 is used only by a degenerate triangle.
    SetPositions(*mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 0, 2}, {5, 5, 5}});
    ASSERT_TRUE(SetIndices(*mesh, {0, 1, 2, 0, 3, 4, 5, 5, 5}, 0));
    mesh->RecalculateNormals();
    const std::vector<Vector3f> normals = Normals(*mesh);
    ASSERT_EQ(normals.size(), 6u);
    ExpectVector(normals[1], Vector3f(0, 0, 1));
    ExpectVector(normals[3], Vector3f(1, 0, 0));
    const float length = std::sqrt(1.0f + 16.0f);
    ExpectVector(normals[0], Vector3f(4.0f / length, 0, 1.0f / length));
    ExpectVector(normals[5], Vector3f(0, 0, 0));
}

TEST(MeshEditing, BoundsSkipIndicesPastTheVertices)
{
    TestMesh mesh;
    SetPositions(*mesh, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    // Reserved indices are written in place by the caller, unchecked.
    ASSERT_TRUE(mesh->SetTriangles(nullptr, 3, 0, kPrimitiveTriangles, Mesh::kReserveOnly));
    uint16_t* written = mesh->GetSubMeshIndexPointer(0);
    ASSERT_NE(written, nullptr);
    written[0] = 0;
    written[1] = 1;
    written[2] = 900;
    mesh->RecalculateSubMeshBounds(0);
    const AABB& box = mesh->GetSharedMeshData().subMeshes[0].localAABB;
    ExpectVector(box.m_Center, Vector3f(1, 0, 0));
    ExpectVector(box.m_Extent, Vector3f(1, 0, 0));
    mesh->RecalculateNormals();
    for (const Vector3f& n : Normals(*mesh))
        EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
}

TEST(MeshEditing, AbnormalBoundsEmptyTheMesh)
{
    TestMesh mesh;
    mesh->SetName("broken");
    SetPositions(*mesh, GridPositions(3));
    ASSERT_TRUE(SetIndices(*mesh, {0, 1, 2}, 0));
    EXPECT_FALSE(mesh->ClearIfBoundsAbnormal());
    mesh->SetBounds(AABB(Vector3f(NAN, 0, 0), Vector3f(1, 1, 1)));
    LogCapture log;
    EXPECT_TRUE(mesh->ClearIfBoundsAbnormal());
    EXPECT_NE(log.Take().find(
                  "Mesh 'broken': abnormal mesh bounds - most likely it has some invalid vertices "
                  "(+/-inifinity or NANs) due to errors exporting.\nMesh bounds min=(nan, -1.00, -1.00), "
                  "max=(nan, 1.00, 1.00). Please make sure the mesh is exported without any errors."),
              std::string::npos);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_TRUE(mesh->GetSharedMeshData().indices.empty());
    EXPECT_TRUE(mesh->GetSharedMeshData().vertexData.HasChannel(kShaderChannelVertex));
    ExpectVector(mesh->GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
    EXPECT_FALSE(mesh->ClearIfBoundsAbnormal());
}

TEST(MeshEditing, CopyTransformedMovesPointsAndTurnsDirections)
{
    TestMesh source;
    SetPositions(*source, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const std::vector<Vector3f> normals{{1, 1, 0}, {0, 0, 0}, {0, 0, 1}};
    source->SetNormals(normals.data(), 3);
    const std::vector<Vector4f> tangents(3, Vector4f(0, 1, 0, -1));
    source->SetTangents(tangents.data(), 3);
    ASSERT_TRUE(SetIndices(*source, {0, 1, 2}, 0));
    source->SetBounds(AABB(Vector3f(7, 7, 7), Vector3f(1, 1, 1)));

    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.Get(0, 0) = 2;  // x stretched by 2
    matrix.Get(1, 3) = 10; // moved up by 10
    for (bool ontoItself : {false, true})
    {
        SCOPED_TRACE(ontoItself);
        TestMesh other;
        Mesh& destination = ontoItself ? *source : *other;
        destination.CopyTransformed(*source, matrix);
        std::vector<Vector3f> positions(3);
        destination.ExtractVertices(positions.data());
        ExpectVector(positions[0], Vector3f(2, 10, 0));
        ExpectVector(positions[2], Vector3f(0, 10, 1));
        const std::vector<Vector3f> turned = Normals(destination);
        // Normals follow the inverse transpose: stretching x flattens them towards y.
        const float length = std::sqrt(0.25f + 1.0f);
        ExpectVector(turned[0], Vector3f(0.5f / length, 1.0f / length, 0));
        ExpectVector(turned[1], Vector3f(0, 0, 0));
        Vector4f tangent;
        uint32_t stride = 0;
        std::memcpy(&tangent,
                    destination.GetSharedMeshData().vertexData.GetChannelDataWithFormat(
                        kShaderChannelTangent, kChannelFormatFloat, 4, stride),
                    sizeof(tangent));
        EXPECT_FLOAT_EQ(tangent.y, 1);
        EXPECT_FLOAT_EQ(tangent.w, -1);
        EXPECT_EQ(Triangles(destination, 0), (std::vector<int32_t>{0, 1, 2}));
        ExpectVector(destination.GetLocalAABB().m_Center, Vector3f(7, 7, 7));
        if (ontoItself)
            break;
        // The source is left as it was.
        source->ExtractVertices(positions.data());
        ExpectVector(positions[0], Vector3f(1, 0, 0));
    }
}

TEST(MeshAsset, EditsLeaveHeldSnapshotsAlone)
{
    TestMesh mesh;
    SetPositions(*mesh, GridPositions(4));
    ASSERT_TRUE(SetIndices(*mesh, {0, 1, 2}, 0));
    SharedMeshData* snapshot = mesh->AcquireSharedMeshData();
    ASSERT_TRUE(SetIndices(*mesh, {1, 2, 3}, 0));
    SharedMeshData* copy = &mesh->GetSharedMeshData();
    EXPECT_NE(copy, snapshot);
    EXPECT_EQ(snapshot->indices[0], 0);
    EXPECT_EQ(copy->indices[0], 1);
    EXPECT_EQ(snapshot->GetRefCount(), 1);
    // The copy is the mesh's own now: no further copies.
    SetPositions(*mesh, GridPositions(5));
    EXPECT_EQ(&mesh->GetSharedMeshData(), copy);
    EXPECT_EQ(snapshot->vertexData.GetVertexCount(), 4u);
    snapshot->Release();
}

TEST(MeshAsset, ConstructionAndCacheInvalidation)
{
    TestMesh mesh;
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSharedMeshData().subMeshes[0].nativeIndexCount, 0u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetStateFlags(), Mesh::kVertexDataDirty | Mesh::kIndexDataDirty);
    EXPECT_EQ(mesh->GetUniqueID(), 0u);

    SetPositions(*mesh, GridPositions(3));
    mesh->GetBoneBoundsCache().push_back(MinMaxAABB());
    const std::vector<Vector3f> normals(3, Vector3f(0, 1, 0));
    mesh->SetNormals(normals.data(), 3);
    EXPECT_EQ(mesh->GetBoneBoundsCache().size(), 1u);
    ASSERT_TRUE(SetIndices(*mesh, {0, 1, 2}, 0));
    EXPECT_TRUE(mesh->GetBoneBoundsCache().empty());
    EXPECT_TRUE(mesh->IsCollisionDataDirty());
}

TEST(MeshAsset, SkinnedMeshPutsColoursInTheSecondStream)
{
    TestMesh mesh;
    SetPositions(*mesh, GridPositions(3));
    mesh->UnshareMeshData();
    mesh->GetSharedMeshData().skin.resize_initialized(3, BoneInfluence());
    const ColorRGBA32 colours[3] = {};
    mesh->SetColors32(colours, 3);
    const VertexData& vertices = mesh->GetSharedMeshData().vertexData;
    EXPECT_EQ(vertices.GetChannel(kShaderChannelColor).stream, 1);
    EXPECT_EQ(vertices.GetChannel(kShaderChannelVertex).stream, 0);
}

TEST(MeshAsset, ObjectUsersHearEveryChangeAndDeletionOnce)
{
    auto makeRecorder = []
    {
        return static_cast<MeshUserRecorder*>(
            Object::Produce(MeshUserRecorder::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    };
    MeshUserRecorder* first = makeRecorder();
    MeshUserRecorder* second = makeRecorder();
    MeshUserRecorder::Heard().clear();
    {
        TestMesh mesh;
        mesh->SetName("m");
        mesh->AddObjectUser(first->link);
        mesh->AddObjectUser(second->link);
        SetPositions(*mesh, GridPositions(3));
        EXPECT_EQ(MeshUserRecorder::Heard(),
                  (std::vector<std::string>{"OnDidModifyMesh m", "OnDidModifyMesh m",
                                            "OnDidModifyMeshBounds m", "OnDidModifyMeshBounds m"}));

        // The first user leaves the list inside its handler; the second still hears the deletion.
        MeshUserRecorder::Heard().clear();
        first->unlinkOnMessage = true;
        mesh.Destroy();
    }
    EXPECT_EQ(MeshUserRecorder::Heard(),
              (std::vector<std::string>{"OnDidModifyMeshDelete m", "OnDidModifyMeshDelete m"}));
    EXPECT_FALSE(first->link.IsLinked());
    EXPECT_FALSE(second->link.IsLinked());
    DeleteObjectInternal(first);
    DeleteObjectInternal(second);
}

class RecordingUser : public AssetUser
{
public:
    explicit RecordingUser(std::vector<std::string>& log, const char* name, bool unlinkSelf = false)
        : m_Log(log), m_Name(name), m_UnlinkSelf(unlinkSelf)
    {
    }
    void OnAssetDeleted() noexcept override
    {
        m_Log.push_back(m_Name + (IsLinked() ? " deleted while linked" : " deleted after unlink"));
        if (m_UnlinkSelf)
            Unlink();
    }
    void OnAssetChanged() noexcept override { m_Log.push_back(m_Name + " changed"); }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
    bool m_UnlinkSelf;
};

TEST(MeshAsset, AssetUsersHearOfBoundsAndDeletion)
{
    std::vector<std::string> log;
    RecordingUser first(log, "a", true), second(log, "b");
    TestMesh mesh;
    mesh->AddAssetUser(first);
    mesh->AddAssetUser(second);
    mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(log, (std::vector<std::string>{"a changed", "b changed"}));

    log.clear();
    mesh->AfterLoad(0);
    const uint32_t id = mesh->GetUniqueID();
    EXPECT_NE(id, 0u);
    mesh.Destroy();
    EXPECT_EQ(log, (std::vector<std::string>{"a deleted while linked", "b deleted while linked"}));
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());

    // The destroyed mesh's identifier is handed out again.
    TestMesh next;
    next->AfterLoad(0);
    EXPECT_EQ(next->GetUniqueID(), id);
}
} // namespace
