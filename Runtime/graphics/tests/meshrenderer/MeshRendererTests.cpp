// Mesh filters and mesh renderers on game objects: the mesh handed from filter to renderer in
// either order of adding, the mesh's changes and deletion reaching only its current renderer,
// bounds of statically batched sub-meshes, the render node's snapshot of the mesh, the per-filter
// mesh instance and the transform update's previous-frame matrix. The object model is
// process-wide, so these cases run in a process of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/IntermediateRenderer.h"
#include "Runtime/graphics/LODGroupManager.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshBuffers.h"
#include "Runtime/graphics/MeshFilter.h"
#include "Runtime/graphics/MeshRenderer.h"
#include "Runtime/graphics/RendererUpdateRegistry.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/RecordingGfxDevice.h"
#include "TestSupport/StoredForms.h"
#include "tools/sfbuild/MeshComponentTrees.h"
#include "tools/sfbuild/ValueWriter.h"

namespace
{
class MeshRendererEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        RegisterAllClasses();
        RegisterMeshClass();
        RegisterRendererClass();
        RegisterMeshFilterClass();
        RegisterMeshRendererClass();
        RegisterMaterialClass();
        GetTypeManager().BuildRuntimeTypeIndices();
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        GetTypeManager().CallInitializeTypes();
        GetTypeManager().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
    }
    void TearDown() override
    {
        MessageHandler::Get().Cleanup();
        GetTypeManager().CallCleanupTypes();
        ObjectModelRuntimeCleanup();
        ExecuteRuntimeCleanups();
    }
};
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new MeshRendererEnvironment);

// Four triangle sub-meshes, sub-mesh k over (10k, 0, 0), (10k + 1, 0, 0), (10k, 2, 0).
void FillFourSubMeshes(Mesh& mesh)
{
    std::vector<Vector3f> positions;
    for (int k = 0; k < 4; ++k)
    {
        positions.emplace_back(10.f * float(k), 0.f, 0.f);
        positions.emplace_back(10.f * float(k) + 1.f, 0.f, 0.f);
        positions.emplace_back(10.f * float(k), 2.f, 0.f);
    }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetSubMeshCount(4, false);
    for (uint32_t k = 0; k < 4; ++k)
    {
        const uint32_t indices[] = {3 * k, 3 * k + 1, 3 * k + 2};
        ASSERT_TRUE(mesh.SetTriangles(indices, 3, k, kPrimitiveTriangles, 0));
    }
    mesh.RecalculateBounds();
}

class MeshRendererTest : public testing::Test
{
protected:
    void TearDown() override
    {
        if (m_Owner != nullptr)
            DestroyGameObjectHierarchy(*m_Owner);
    }
    GameObject& MakeOwner(const char* name = "Drawn")
    {
        m_Owner = static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        m_Owner->Reset();
        m_Owner->SetName(name);
        AddComponentByType(*m_Owner, Transform::GetTypeStatic());
        m_Owner->Activate();
        return *m_Owner;
    }
    // Filter and renderer added through the component rules, filter first.
    MeshRenderer& MakeRendered(Mesh* mesh)
    {
        GameObject& owner = MakeOwner();
        auto* filter = static_cast<MeshFilter*>(AddComponent(owner, MeshFilter::GetTypeStatic()));
        filter->SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
        return *static_cast<MeshRenderer*>(AddComponent(owner, MeshRenderer::GetTypeStatic()));
    }
    MeshFilter& Filter() const { return *m_Owner->QueryComponent<MeshFilter>(); }

    GameObject* m_Owner = nullptr;
};

bool SameBox(const AABB& a, const AABB& b)
{
    return a.m_Center == b.m_Center && a.m_Extent == b.m_Extent;
}

TEST_F(MeshRendererTest, TheRendererTakesTheFiltersMeshInEitherOrderOfAdding)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    for (const bool filterFirst : {true, false})
    {
        SCOPED_TRACE(filterFirst ? "filter first" : "renderer first");
        GameObject& owner = MakeOwner();
        MeshRenderer* renderer = nullptr;
        if (!filterFirst)
            renderer = static_cast<MeshRenderer*>(AddComponent(owner, MeshRenderer::GetTypeStatic()));
        auto* filter = static_cast<MeshFilter*>(AddComponent(owner, MeshFilter::GetTypeStatic()));
        ASSERT_NE(filter, nullptr);
        filter->SetSharedMesh(mesh->GetInstanceID());
        if (filterFirst)
            renderer = static_cast<MeshRenderer*>(AddComponent(owner, MeshRenderer::GetTypeStatic()));
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetSharedMeshID(), mesh->GetInstanceID());
        EXPECT_EQ(renderer->GetCachedMesh(), mesh.operator->());
        EXPECT_TRUE(SameBox(renderer->GetRendererData().localAABB, mesh->GetLocalAABB()));
        DestroyGameObjectHierarchy(owner);
        m_Owner = nullptr;
    }
}

TEST_F(MeshRendererTest, MeshChangesReachOnlyTheRendererThatStillUsesTheMesh)
{
    TestMesh first;
    TestMesh second;
    FillFourSubMeshes(*first);
    FillFourSubMeshes(*second);
    MeshRenderer& renderer = MakeRendered(first.operator->());
    Filter().SetSharedMesh(second->GetInstanceID());
    const AABB moved(Vector3f(100.f, 0.f, 0.f), Vector3f(1.f, 1.f, 1.f));
    first->SetBounds(moved);
    EXPECT_TRUE(SameBox(renderer.GetRendererData().localAABB, second->GetLocalAABB()))
        << "the first mesh's user list no longer holds the renderer";
    second->SetBounds(moved);
    EXPECT_TRUE(SameBox(renderer.GetRendererData().localAABB, moved));

    Filter().SetSharedMesh(0);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_TRUE(SameBox(renderer.GetRendererData().localAABB, AABB::zero));
    renderer.SetStaticBatchInfo(0, 1);
    second.Destroy();
    EXPECT_EQ(renderer.GetStaticBatchInfo().subMeshCount, 1) << "a mesh no longer used sends nothing";
}

TEST_F(MeshRendererTest, ADestroyedMeshZeroesTheBoundsAndStopsNodesWhileFilledNodesKeepTheirSnapshot)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    MeshRenderer& renderer = MakeRendered(mesh.operator->());
    RenderNodeQueue queue;
    RenderNodeBuildContext context;
    context.renderer = &renderer;
    context.index = queue.AddEmpty(1);
    ASSERT_EQ(renderer.AddAsRenderNode(queue, context), 0);
    const auto* record = static_cast<const MeshRenderData*>(queue.GetNode(0).rendererData);
    ASSERT_NE(record, nullptr);

    mesh.Destroy();
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_TRUE(SameBox(renderer.GetRendererData().localAABB, AABB::zero));
    context.index = queue.AddEmpty(1);
    EXPECT_EQ(renderer.AddAsRenderNode(queue, context), -1);
    ASSERT_NE(record->sharedMeshData, nullptr);
    EXPECT_EQ(record->sharedMeshData->GetSubMeshCount(), 4u) << "the node still reads the mesh it took";
    EXPECT_EQ(record->sharedMeshData->vertexData.GetVertexCount(), 12u);
    queue.Clear();

    TestMesh replacement;
    FillFourSubMeshes(*replacement);
    Filter().SetSharedMesh(replacement->GetInstanceID());
    context.index = queue.AddEmpty(1);
    EXPECT_EQ(renderer.AddAsRenderNode(queue, context), 0) << "a new mesh brings the nodes back";
}

TEST_F(MeshRendererTest, LocalBoundsFollowTheStaticBatchRange)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    MeshRenderer& renderer = MakeRendered(mesh.operator->());
    struct Case
    {
        uint16_t first, count;
        AABB expected;
        bool batched;
    } const cases[] = {
        {0, 0, mesh->GetLocalAABB(), false},
        {1, 1, AABB(Vector3f(10.5f, 1.f, 0.f), Vector3f(0.5f, 1.f, 0.f)), true},
        {2, 2, AABB(Vector3f(25.5f, 1.f, 0.f), Vector3f(5.5f, 1.f, 0.f)), true},
        // A range past the sub-meshes (the mesh changed after batching) reads what is there.
        {3, 5, AABB(Vector3f(30.5f, 1.f, 0.f), Vector3f(0.5f, 1.f, 0.f)), true},
        {7, 1, AABB::zero, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " count " << c.count);
        renderer.SetStaticBatchInfo(c.first, c.count);
        renderer.UpdateLocalAABB();
        const AABB& local = renderer.GetRendererData().localAABB;
        EXPECT_EQ(local.m_Center, c.expected.m_Center);
        EXPECT_EQ(local.m_Extent, c.expected.m_Extent);
        EXPECT_EQ(renderer.GetStaticBatchIndex(), c.batched ? mesh->GetInstanceID() : 0);
    }
    // Another mesh clears the range: it named the previous mesh's sub-meshes.
    TestMesh other;
    FillFourSubMeshes(*other);
    renderer.SetStaticBatchInfo(2, 2);
    Filter().SetSharedMesh(other->GetInstanceID());
    EXPECT_EQ(renderer.GetStaticBatchInfo().subMeshCount, 0);
}

TEST_F(MeshRendererTest, ANodeCarriesTheMeshSnapshotItsIdentityAndTheDefaultMaterialForAMissingOne)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    MeshRenderer& renderer = MakeRendered(mesh.operator->());
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(0, 0);
    renderer.SetMaterial(987654, 1); // nothing by that identifier
    SharedMeshData* const before = &mesh->GetSharedMeshData();
    const int32_t references = before->GetRefCount();

    RenderNodeQueue queue;
    RenderNodeBuildContext context;
    context.renderer = &renderer;
    context.index = queue.AddEmpty(1);
    ASSERT_EQ(renderer.AddAsRenderNode(queue, context), 0);
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(node.kindValue, mesh->GetUniqueID());
    EXPECT_EQ(node.instanceID, renderer.GetInstanceID());
    ASSERT_EQ(node.materialCount, 2);
    Material* fallback = GetDefaultMaterial();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(node.materials[i].customRenderQueue, -1);
        EXPECT_EQ(node.materials[i].sharedMaterialData,
                  fallback != nullptr ? fallback->GetSharedMaterialData() : nullptr);
    }
    const auto* record = static_cast<const MeshRenderData*>(node.rendererData);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->rendererInstanceID, renderer.GetInstanceID());
    EXPECT_EQ(record->sharedMeshData, before);
    EXPECT_EQ(before->GetRefCount(), references + 1);

    // An edit writes into a copy of its own; the node keeps drawing what it took.
    const Vector3f three[] = {Vector3f(0.f, 0.f, 0.f), Vector3f(1.f, 0.f, 0.f), Vector3f(0.f, 1.f, 0.f)};
    mesh->Clear(false);
    mesh->SetVertices(three, 3);
    EXPECT_NE(&mesh->GetSharedMeshData(), before);
    EXPECT_EQ(record->sharedMeshData->vertexData.GetVertexCount(), 12u);
    EXPECT_EQ(record->sharedMeshData->GetSubMeshCount(), 4u);
    before->AddRef();
    queue.Clear();
    EXPECT_EQ(before->GetRefCount(), 1) << "the node's clean-up gives its references back";
    before->Release();

    Filter().SetSharedMesh(0);
    context.index = queue.AddEmpty(1);
    EXPECT_EQ(renderer.AddAsRenderNode(queue, context), -1) << "no mesh, no node";
}

TEST_F(MeshRendererTest, TheFiltersMeshIsInstantiatedOnceAndKeepsTheBatchRange)
{
    TestMesh shared;
    FillFourSubMeshes(*shared);
    shared->SetName("Ball");
    MeshRenderer& renderer = MakeRendered(shared.operator->());
    renderer.SetStaticBatchInfo(1, 2);

    Mesh* instance = Filter().GetInstantiatedMesh();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, shared.operator->());
    EXPECT_EQ(std::string(instance->GetName()), "Ball Instance");
    EXPECT_EQ(instance->GetOwnerInstanceID(), Filter().GetInstanceID());
    EXPECT_EQ(instance->GetVertexCount(), 12u);
    EXPECT_EQ(instance->GetSubMeshCount(), 4u);
    EXPECT_EQ(Filter().GetSharedMeshID(), instance->GetInstanceID());
    EXPECT_EQ(renderer.GetCachedMesh(), instance);
    EXPECT_EQ(renderer.GetStaticBatchInfo().firstSubMesh, 1);
    EXPECT_EQ(renderer.GetStaticBatchInfo().subMeshCount, 2);

    EXPECT_EQ(Filter().GetInstantiatedMesh(), instance) << "the second call finds its own instance";
    EXPECT_EQ(std::string(instance->GetName()), "Ball Instance");
    DeleteObjectInternal(instance);
}

TEST_F(MeshRendererTest, AFilterWithoutAMeshGetsAnEmptyOneNamedAfterItsGameObject)
{
    MakeRendered(nullptr);
    m_Owner->SetName("Empty holder");
    Mesh* made = Filter().GetInstantiatedMesh();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->GetName()), "Empty holder");
    EXPECT_EQ(made->GetOwnerInstanceID(), Filter().GetInstanceID());
    EXPECT_EQ(made->GetSubMeshCount(), 1u);
    EXPECT_EQ(Filter().GetSharedMeshID(), made->GetInstanceID());
    EXPECT_EQ(Filter().GetInstantiatedMesh(), made);
    DeleteObjectInternal(made);
}

TEST_F(MeshRendererTest, TheTransformUpdateKeepsThePreviousFramesMatrix)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    MeshRenderer& renderer = MakeRendered(mesh.operator->());
    Transform& transform = *m_Owner->QueryTransform();
    const RendererData& data = renderer.GetRendererData();

    transform.SetPosition(Vector3f(1.f, 0.f, 0.f));
    renderer.UpdateTransformInfo(5, nullptr);
    EXPECT_EQ(data.previousWorldMatrix.GetPosition(), Vector3f(1.f, 0.f, 0.f)) << "first update: no motion";
    transform.SetPosition(Vector3f(2.f, 0.f, 0.f));
    renderer.UpdateTransformInfo(5, nullptr);
    EXPECT_EQ(data.previousWorldMatrix.GetPosition(), Vector3f(1.f, 0.f, 0.f)) << "same frame: kept";
    EXPECT_EQ(data.worldMatrix.GetPosition(), Vector3f(2.f, 0.f, 0.f));
    transform.SetPosition(Vector3f(3.f, 0.f, 0.f));
    renderer.UpdateTransformInfo(6, nullptr);
    EXPECT_EQ(data.previousWorldMatrix.GetPosition(), Vector3f(2.f, 0.f, 0.f));
    const AABB& local = mesh->GetLocalAABB();
    EXPECT_EQ(data.worldAABB.m_Center, local.m_Center + Vector3f(3.f, 0.f, 0.f));
    EXPECT_EQ(data.worldAABB.m_Extent, local.m_Extent);
}

TEST_F(MeshRendererTest, TheTransformUpdateWritesTheWorldBoxIntoTheScenesBounds)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    MeshRenderer& renderer = MakeRendered(mesh.operator->());
    ASSERT_TRUE(renderer.IsInScene());
    const SceneHandle handle = renderer.GetSceneHandle();
    m_Owner->QueryTransform()->SetPosition(Vector3f(0.f, 4.f, 0.f));
    RendererUpdateRegistry::UpdateOne(renderer);
    const AABB& world = renderer.GetRendererData().worldAABB;
    EXPECT_EQ(world.m_Center, mesh->GetLocalAABB().m_Center + Vector3f(0.f, 4.f, 0.f));
    EXPECT_TRUE(SameBox(GetRendererScene().GetBounds()[handle], world)) << "culling reads the scene's copy";

    // A renderer outside the scene has no slot there to write.
    AABB untouched[1] = {AABB(Vector3f(9.f, 9.f, 9.f), Vector3f(1.f, 1.f, 1.f))};
    MeshRenderer& loose = *static_cast<MeshRenderer*>(
        Object::Produce(MeshRenderer::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    loose.UpdateTransformInfo(3, untouched);
    EXPECT_EQ(untouched[0].m_Center, Vector3f(9.f, 9.f, 9.f));
    DestroyObjectHighLevel(&loose, false);
}

// The render-node preparation of a cull's visible mesh renderers, run without job workers (the
// job pass and then the main-thread pass over what it left), with a device to upload to.
class MeshRendererPreparationTest : public MeshRendererTest
{
protected:
    void SetUp() override { SetGfxDevice(&m_Device); }
    void TearDown() override
    {
        for (GameObject* extra : m_Extras)
            DestroyGameObjectHierarchy(*extra);
        MeshRendererTest::TearDown();
        SetGfxDevice(nullptr);
    }
    MeshRenderer& MakeExtraRendered(Mesh* mesh)
    {
        GameObject* owner = m_Owner;
        MeshRenderer& renderer = MakeRendered(mesh);
        m_Extras.push_back(m_Owner);
        m_Owner = owner;
        return renderer;
    }
    // Prepares the queue from one visible list over `entries`, in order.
    void Prepare(RenderNodeQueue& queue, const std::vector<SceneNode>& entries)
    {
        std::vector<int32_t> indices;
        for (size_t i = 0; i < entries.size(); ++i)
            indices.push_back(int32_t(i));
        RenderNodeVisibleList lists[kVisibleListCount] = {};
        lists[0] = RenderNodeVisibleList{indices.data(), uint32_t(indices.size()), 0};
        FinishRenderNodeQueue(PrepareRenderNodeQueue(queue, entries.data(), lists, 0, nullptr));
    }
    static SceneNode Entry(MeshRenderer& renderer, uint32_t flags = 0)
    {
        SceneNode entry;
        entry.renderer = &renderer;
        entry.flags = flags;
        return entry;
    }

    vemro_test::RecordingGfxDevice m_Device;
    std::vector<GameObject*> m_Extras;
};

TEST_F(MeshRendererPreparationTest, VisibleMeshRenderersBecomeNodesWithTheirRecordKindWordAndEntryPoints)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    MeshRenderer& plain = MakeExtraRendered(mesh.operator->());
    MeshRenderer& batched = MakeExtraRendered(mesh.operator->());
    MeshRenderer& removed = MakeExtraRendered(mesh.operator->());
    MeshRenderer& meshless = MakeExtraRendered(nullptr);
    // No material slots: nothing for the job pass to leave to the main thread.
    for (MeshRenderer* r : {&plain, &batched, &removed, &meshless})
        r->SetMaterialCount(0);
    batched.SetStaticBatchInfo(1, 1);

    const uint8_t kDirty = Mesh::kVertexDataDirty | Mesh::kIndexDataDirty;
    ASSERT_NE(mesh->GetStateFlags() & kDirty, 0);

    RenderNodeQueue queue;
    Prepare(queue, {Entry(plain), Entry(removed, kSceneNodeRemovalPending), Entry(meshless), Entry(batched)});
    EXPECT_EQ(mesh->GetStateFlags() & kDirty, 0) << "the jobs leave a dirty mesh to the main thread's upload";
    ASSERT_EQ(queue.GetCount(), 2u) << "no node for a renderer leaving the scene or one without a mesh";
    struct Expected
    {
        MeshRenderer* renderer;
        uint64_t kindWord; // bit 0 the inverted flag byte, 2 when not statically batched
    } const expected[] = {{&plain, 3}, {&batched, 1}};
    for (uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(testing::Message() << "node " << i);
        const RenderNode& node = queue.GetNode(i);
        EXPECT_EQ(node.renderer, expected[i].renderer);
        EXPECT_EQ(node.kindWord, expected[i].kindWord);
        EXPECT_EQ(node.kindValue, mesh->GetUniqueID());
        const auto* record = static_cast<const MeshRenderData*>(node.rendererData);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->rendererInstanceID, expected[i].renderer->GetInstanceID());
        EXPECT_EQ(record->sharedMeshData, &mesh->GetSharedMeshData());
        EXPECT_EQ(record->extraBuffer, nullptr);
        EXPECT_EQ(node.drawCallback, &DrawMeshRenderNode);
        EXPECT_EQ(node.drawBatch, &DrawMeshRenderNodes);
        EXPECT_NE(node.cleanup, nullptr);
    }
    SharedMeshData& shared = mesh->GetSharedMeshData();
    shared.AddRef();
    const int32_t held = shared.GetRefCount();
    queue.Clear();
    EXPECT_EQ(shared.GetRefCount(), held - 2) << "each node's clean-up gives its mesh reference back";
    shared.Release();
}

TEST_F(MeshRendererPreparationTest, NodesOfACrossFadingGroupCarryTheirLevelsWeight)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    MeshRenderer& fine = MakeExtraRendered(mesh.operator->());
    MeshRenderer& coarse = MakeExtraRendered(mesh.operator->());
    MeshRenderer& loose = MakeExtraRendered(mesh.operator->());
    for (MeshRenderer* r : {&fine, &coarse, &loose})
        r->SetMaterialCount(0);
    // Group record 1 of provider 0 shows levels 0 and 1 with the finer level weighing 0.4.
    const uint8_t masks[] = {0, 3};
    const float fades[] = {0.f, 0.4f};
    LODDataArray lod;
    lod.masks = masks;
    lod.fades = fades;
    lod.count = 2;
    auto inGroup = [](MeshRenderer& renderer, uint8_t levels)
    {
        SceneNode entry = Entry(renderer, 1);
        entry.lodIndexAndMask = uint32_t(levels) << 16;
        return entry;
    };
    const std::vector<SceneNode> entries = {inGroup(fine, 1), inGroup(coarse, 2), Entry(loose)};
    std::vector<int32_t> indices = {0, 1, 2};
    RenderNodeVisibleList lists[kVisibleListCount] = {};
    lists[0] = RenderNodeVisibleList{indices.data(), 3, 0};
    RenderNodeQueue queue;
    FinishRenderNodeQueue(PrepareRenderNodeQueue(queue, entries.data(), lists, 0, nullptr, &lod, 1));
    ASSERT_EQ(queue.GetCount(), 3u);
    EXPECT_NEAR(queue.GetNode(0).lodFade, 0.4f, 1e-6f);
    EXPECT_NEAR(queue.GetNode(1).lodFade, 0.6f, 1e-6f);
    EXPECT_EQ(queue.GetNode(2).lodFade, 0.f) << "a renderer outside any group does not fade";
}

TEST_F(MeshRendererPreparationTest, AMeshIntermediateRendererDrawsItsSubMeshUntilTheMeshGoes)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    MeshIntermediateRenderer clamped;
    clamped.Initialize(matrix, mesh.operator->(), mesh->GetLocalAABB(), 0, 0, 0, false, 7);
    EXPECT_EQ(clamped.GetSubMeshIndex(), 0) << "a sub-mesh past the last is 0";
    MeshIntermediateRenderer renderer;
    renderer.Initialize(matrix, mesh.operator->(), mesh->GetLocalAABB(), 0, 0, 0, false, 2);
    MeshIntermediateRenderer meshless;
    meshless.Initialize(matrix, nullptr, AABB::zero, 0, 0, 0, false, 0);

    RenderNodeQueue queue;
    RenderNodeBuildContext build;
    build.index = queue.AddEmpty(1);
    EXPECT_EQ(meshless.AddAsRenderNode(queue, build), -1) << "no mesh, no node";
    ASSERT_EQ(renderer.AddAsRenderNode(queue, build), 0);
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(node.kindValue, mesh->GetUniqueID());
    EXPECT_EQ(node.data.staticBatch.firstSubMesh, 2);
    EXPECT_EQ(node.kindWord, 3u);
    EXPECT_EQ(node.drawCallback, &DrawMeshRenderNode);
    ASSERT_NE(node.rendererData, nullptr);
    queue.Clear();

    mesh->PrepareDestroy();
    EXPECT_EQ(renderer.GetMesh(), nullptr) << "the mesh told its users it is going";
    build.index = queue.AddEmpty(1);
    EXPECT_EQ(renderer.AddAsRenderNode(queue, build), -1);
}

TEST_F(MeshRendererPreparationTest, ARendererWhoseMaterialsNeedTheMainThreadIsFilledThereAfterTheJobNodes)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    MeshRenderer& unready = MakeExtraRendered(mesh.operator->());
    unready.SetMaterialCount(1);
    unready.SetMaterial(987653, 0); // not in memory: only the main thread may look further
    MeshRenderer& ready = MakeExtraRendered(mesh.operator->());
    ready.SetMaterialCount(0);
    mesh->UploadToGfxDevice(); // nothing else keeps the jobs from filling

    RenderNodeQueue queue;
    Prepare(queue, {Entry(unready), Entry(ready)});
    ASSERT_EQ(queue.GetCount(), 2u);
    EXPECT_EQ(queue.GetNode(0).renderer, &ready);
    EXPECT_EQ(queue.GetNode(1).renderer, &unready) << "handed to the main thread, filled after the jobs";
    ASSERT_EQ(queue.GetNode(1).materialCount, 1);
    Material* fallback = GetDefaultMaterial();
    EXPECT_EQ(queue.GetNode(1).materials[0].customRenderQueue, -1) << "the main thread's default material";
    EXPECT_EQ(queue.GetNode(1).materials[0].sharedMaterialData,
              fallback != nullptr ? fallback->GetSharedMaterialData() : nullptr);
    EXPECT_NE(queue.GetNode(1).rendererData, nullptr);
}

// Every way of filling a node takes one reference per material slot, so the node keeps drawing
// what it took while the material is edited (the edit copies), and the queue's clear gives them
// all back: afterwards an edit writes in place instead of copying again.
TEST_F(MeshRendererPreparationTest, NodesHoldTheirMaterialsSnapshotUntilTheQueueIsCleared)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    mesh->UploadToGfxDevice();
    const int32_t tint = ShaderPropertyName::GetID("_Tint");
    enum class Fill
    {
        Single,     // the renderer's own single-node fill
        MainThread, // a material not ready for the jobs is left to the main thread
        Job,        // a ready material is taken in the jobs
    };
    for (Fill fill : {Fill::Single, Fill::MainThread, Fill::Job})
    {
        SCOPED_TRACE(int(fill));
        MeshRenderer& renderer = MakeExtraRendered(mesh.operator->());
        Material* material = Material::CreateObject(kAfterLoadCreated, kMemBaseObject);
        material->SetFloat(tint, 1.f);
        if (fill == Fill::Job)
        {
            material->CopyPropertiesFromMaterial(*material);
            material->GetSharedMaterialData()->Release();
            ASSERT_NE(material->AcquireSharedMaterialDataIfReady(), nullptr);
            material->GetSharedMaterialDataIfAny()->Release();
        }
        renderer.SetMaterialCount(2);
        renderer.SetMaterial(material->GetInstanceID(), 0);
        renderer.SetMaterial(material->GetInstanceID(), 1);

        RenderNodeQueue queue;
        for (int frame = 0; frame < 2; ++frame)
        {
            SCOPED_TRACE(frame);
            if (fill == Fill::Single)
            {
                RenderNodeBuildContext context;
                context.renderer = &renderer;
                context.index = queue.AddEmpty(1);
                ASSERT_EQ(renderer.AddAsRenderNode(queue, context), 0);
            }
            else
                Prepare(queue, {Entry(renderer)});
            ASSERT_EQ(queue.GetCount(), 1u);
            const RenderNode& node = queue.GetNode(0);
            ASSERT_EQ(node.materialCount, 2);
            SharedMaterialData* taken = node.materials[0].sharedMaterialData;
            ASSERT_EQ(taken, material->GetSharedMaterialDataIfAny());
            EXPECT_EQ(node.materials[1].sharedMaterialData, taken);
            EXPECT_EQ(taken->GetRefCount(), 3) << "the material's own and one per slot";

            // The edit goes to a copy; the node's snapshot keeps its value.
            material->SetFloat(tint, 2.f + float(frame));
            ASSERT_NE(material->GetSharedMaterialDataIfAny(), taken);
            EXPECT_EQ(taken->GetRefCount(), 2);
            const int index = taken->properties->FindPropertyIndex(tint, kShaderPropFloat);
            ASSERT_GE(index, 0);
            EXPECT_FLOAT_EQ(taken->properties->GetFloat(index), 1.f + float(frame));
            taken->AddRef();
            queue.Clear();
            EXPECT_EQ(taken->GetRefCount(), 1) << "the clear gives back every slot's reference";
            taken->Release();

            SharedMaterialData* current =
                const_cast<SharedMaterialData*>(material->GetSharedMaterialDataIfAny());
            EXPECT_EQ(current->GetRefCount(), 1);
            material->SetFloat(tint, 1.f + float(frame + 1));
            EXPECT_EQ(material->GetSharedMaterialDataIfAny(), current) << "nothing else holds it: no copy";
            if (fill == Fill::Job)
            {
                material->GetSharedMaterialData()->Release();
                ASSERT_NE(material->AcquireSharedMaterialDataIfReady(), nullptr)
                    << "ready for the next frame";
                material->GetSharedMaterialDataIfAny()->Release();
            }
        }
        renderer.SetMaterialCount(0);
        DeleteObjectInternal(material);
    }
}

TEST_F(MeshRendererTest, AStaticallyBatchedRendererTakesItsRootsMatrixOrTheIdentity)
{
    TestMesh mesh;
    FillFourSubMeshes(*mesh);
    GameObject* root = static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    root->Reset();
    AddComponentByType(*root, Transform::GetTypeStatic());
    root->QueryTransform()->SetPosition(Vector3f(5.f, 0.f, 0.f));
    MeshRenderer& renderer = MakeRendered(mesh.operator->());
    m_Owner->QueryTransform()->SetPosition(Vector3f(0.f, 7.f, 0.f));
    struct Case
    {
        const char* what;
        uint16_t count;
        int32_t root;
        Vector3f position;
    } const cases[] = {
        {"not batched: its own", 0, root->QueryTransform()->GetInstanceID(), Vector3f(0.f, 7.f, 0.f)},
        {"batched: the root's", 1, root->QueryTransform()->GetInstanceID(), Vector3f(5.f, 0.f, 0.f)},
        {"root not in memory: the identity", 1, 987655, Vector3f(0.f, 0.f, 0.f)},
    };
    int32_t frame = 10;
    for (const Case& c : cases)
    {
        renderer.SetStaticBatchInfo(0, c.count);
        renderer.SetStaticBatchRoot(c.root);
        renderer.UpdateTransformInfo(frame++, nullptr);
        EXPECT_EQ(renderer.GetRendererData().worldMatrix.GetPosition(), c.position) << c.what;
    }
    DestroyGameObjectHierarchy(*root);
}

dynamic_array<uint8_t> Write(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    object.TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

void Read(Object& object, dynamic_array<uint8_t> bytes)
{
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    object.TransferVirtual(reader);
    EXPECT_EQ(reader.EndReading(), bytes.size());
}

TEST(MeshComponentTransfer, TheMeshAndTheAdditionalStreamsTravelAsPointers)
{
    MeshFilter filter(kMemBaseObject);
    filter.SetSharedMesh(4101);
    MeshFilter filterRead(kMemBaseObject);
    Read(filterRead, Write(filter));
    EXPECT_EQ(filterRead.GetSharedMeshID(), 4101);

    MeshRenderer renderer(kMemRenderer);
    renderer.SetAdditionalVertexStreams(4202);
    renderer.SetSharedMesh(4303);
    MeshRenderer rendererRead(kMemRenderer);
    dynamic_array<uint8_t> bytes = Write(renderer);
    Read(rendererRead, bytes);
    EXPECT_EQ(rendererRead.GetAdditionalVertexStreamsID(), 4202);
    EXPECT_EQ(rendererRead.GetSharedMeshID(), 0) << "the mesh comes from the filter, not the file";
}
// Reads object bytes laid out along `tree` through the serialized file reader, as a load does.
TEST(MeshComponentTransfer, TheBuildersTreesMatchTheClassLayouts)
{
    MeshFilter filter(kMemBaseObject);
    MeshRenderer renderer(kMemRenderer);
    EXPECT_EQ(DescribeTree(sfbuild::MeshFilterTree()), DescribeTree(GeneratedTree(filter)));
    EXPECT_EQ(DescribeTree(sfbuild::MeshRendererTree()), DescribeTree(GeneratedTree(renderer)));
}

// Without a persistent manager a stored pointer reads as none: a field that was read replaces the
// identifier set before the load, a field the reader skipped would leave it.
TEST(MeshComponentTransfer, StoredFiltersAndRenderersLoadInBothByteOrdersAndTheOlderMeshName)
{
    using sfbuild::Value;
    const Value none = Value::Fields({{"m_FileID", Value::Int(0)}, {"m_PathID", Value::Int(0)}});
    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        for (const bool older : {false, true})
        {
            MeshFilter filter(kMemBaseObject);
            filter.SetSharedMesh(555);
            ReadStoredObject(filter, MeshFilter::kClassID, sfbuild::MeshFilterTree(older),
                       Value::Fields({{older ? "m_LodMesh" : "m_Mesh", none}}), bigEndian);
            EXPECT_EQ(filter.GetSharedMeshID(), 0) << (older ? "older name" : "current name");
        }
        MeshRenderer renderer(kMemRenderer);
        renderer.SetAdditionalVertexStreams(555);
        ReadStoredObject(renderer, MeshRenderer::kClassID, sfbuild::MeshRendererTree(),
                   Value::Fields({{"m_SortingOrder", Value::Int(-4)},
                                  {"m_Materials", Value::List({none, none})},
                                  {"m_AdditionalVertexStreams", none}}),
                   bigEndian);
        EXPECT_EQ(renderer.GetAdditionalVertexStreamsID(), 0);
        EXPECT_EQ(renderer.GetSortingOrder(), -4);
        EXPECT_EQ(renderer.GetMaterialCount(), 2);
    }
}
} // namespace
