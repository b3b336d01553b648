// The renderer component on game objects: scene membership with the enabled switch, the
// visibility messages, sort keys, subsets and the copy-on-write property block. The object model
// and the renderer scene are process-wide, so these cases have a process of their own.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/LODGroup.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/graphics/RendererUpdateRegistry.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TransformChangeDispatch.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/LogCapture.h"

extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kBecameInvisible;

namespace
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

class TestRenderer : public Renderer
{
public:
    explicit TestRenderer(MemLabelIdentifier label) noexcept : Renderer(label, kRendererMeshType) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(TestRenderer, label)(label);
    }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    void Share(ShaderPropertySheet* sheet) noexcept { SharePropertyBlock(sheet); }
    // Stands for a sorting group that once held the renderer.
    void SetSortingGroupWord(uint32_t word) noexcept { m_RendererData.sortingGroupKey = word; }
    uint32_t GetSupportedMessages() noexcept override { return supported; }
    uint32_t supported = 0;
    static TypeRTTI ms_Type;
};
TypeRTTI TestRenderer::ms_Type = TYPE_RTTI_UNREGISTERED;

void HearMessage(void*, int messageIndex, MessageData*)
{
    Heard().push_back(MessageHandler::Get().MessageIDToMessageIdentifier(messageIndex).messageName);
}

class RendererEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        ObjectModelRuntimeInitialize();
        RegisterAllClasses();
        RegisterRendererClass();
        // The stored material slots name the Material class.
        RegisterMaterialClass();
        GetTypeManager().RegisterType(TypeRegistrationDesc{
            {Renderer::GetTypeStorage(), &TestRenderer::Factory, "TestRenderer", "", 9301,
             int32_t(sizeof(TestRenderer)), kRuntimeTypeIndexUnassigned, 0, false, false},
            ClassTypeStorage<TestRenderer>(&TestRenderer::ms_Type),
            {}});
        GetTypeManager().BuildRuntimeTypeIndices();
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        GetTypeManager().CallInitializeTypes();
        for (const MessageIdentifier* message : {&kBecameVisible, &kBecameInvisible})
            MessageHandler::Get().RegisterMessageCallback(TestRenderer::GetTypeStatic(), *message,
                                                          &HearMessage, nullptr);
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
const testing::Environment* const gRendererEnvironment =
    testing::AddGlobalTestEnvironment(new RendererEnvironment);

class RendererTest : public testing::Test
{
protected:
    void SetUp() override { Heard().clear(); }
    void TearDown() override
    {
        if (m_Owner != nullptr)
            DestroyGameObjectHierarchy(*m_Owner);
    }
    TestRenderer& MakeRenderer()
    {
        m_Owner = static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        m_Owner->Reset();
        m_Owner->SetName("Rendered");
        AddComponentByType(*m_Owner, Transform::GetTypeStatic());
        auto* renderer =
            static_cast<TestRenderer*>(AddComponentByType(*m_Owner, TestRenderer::GetTypeStatic()));
        m_Owner->Activate();
        renderer->UpdateSceneMembership();
        return *renderer;
    }
    GameObject* m_Owner = nullptr;
};

TEST_F(RendererTest, DisablingAVisibleRendererLeavesTheSceneAndSaysInvisibleOnce)
{
    TestRenderer& renderer = MakeRenderer();
    ASSERT_TRUE(renderer.IsInScene());
    const int before = GetRendererScene().GetNodeCount();
    renderer.RendererBecameVisible();
    EXPECT_TRUE(renderer.IsVisibleInScene());
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(GetRendererScene().GetNodeCount(), before - 1);
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    EXPECT_TRUE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsVisibleFlagSet()) << "visibility comes back from culling, not from enabling";
    EXPECT_EQ(Heard(), (std::vector<std::string>{"OnBecameVisible", "OnBecameInvisible"}));
}

// While a camera culls the scene keeps its size: a renderer that joins then waits, and one that
// is disabled or destroyed before the wait is over must not be asked to join afterwards.
TEST_F(RendererTest, JoiningDuringCullingWaitsAndLeavingCancelsTheWait)
{
    RendererScene& scene = GetRendererScene();
    const int before = scene.GetNodeCount();
    enum Leave
    {
        kStays,
        kDisabled,
        kDestroyed
    };
    for (Leave leave : {kStays, kDisabled, kDestroyed})
    {
        scene.SetCullingInProgress(true);
        TestRenderer& renderer = MakeRenderer();
        EXPECT_FALSE(renderer.IsInScene());
        if (leave == kDisabled)
            renderer.SetEnabled(false);
        if (leave == kDestroyed)
        {
            DestroyGameObjectHierarchy(*m_Owner);
            m_Owner = nullptr;
        }
        scene.SetCullingInProgress(false);
        scene.ApplyPendingChanges();
        EXPECT_EQ(scene.GetNodeCount(), before + (leave == kStays ? 1 : 0)) << leave;
        EXPECT_TRUE(leave != kStays || renderer.IsInScene());
        if (m_Owner != nullptr)
            DestroyGameObjectHierarchy(*m_Owner);
        m_Owner = nullptr;
        EXPECT_EQ(scene.GetNodeCount(), before);
    }
}

TEST_F(RendererTest, SortKeysSubsetsAndLayerIdentifiers)
{
    TestRenderer& renderer = MakeRenderer();
    EXPECT_EQ(renderer.GetSortingKey(), 0x80008000u);
    renderer.SetSortingOrder(-1);
    EXPECT_EQ(renderer.GetSortingKey(), 0x80007FFFu);
    EXPECT_EQ(MakeRendererSortingKey(-1, -1), 0x7FFF7FFFu);
    EXPECT_EQ(MakeRendererSortingKey(32767, 32767), 0xFFFFFFFFu);

    {
        LogCapture log;
        renderer.SetSortingLayerID(0);
        EXPECT_EQ(log.Take(), "");
        renderer.SetSortingLayerID(123456);
        EXPECT_NE(log.Take().find("Invalid layer id. Please use the unique id of the layer"),
                  std::string::npos);
        EXPECT_EQ(renderer.GetSortingLayer(), 0);
    }

    struct Case
    {
        uint16_t first, count;
        int expected[4];
    };
    const Case cases[] = {{4, 2, {4, 5, 5, 5}}, {4, 0, {4, 5, 6, 7}}};
    for (const Case& c : cases)
    {
        renderer.SetStaticBatchInfo(c.first, c.count);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(renderer.GetSubsetIndex(slot), c.expected[slot]) << c.count << " slot " << slot;
    }
    renderer.SetMaterialCount(3);
    renderer.SetStaticBatchInfo(0, 3);
    renderer.SetMaterialCount(1);
    EXPECT_EQ(renderer.GetStaticBatchInfo().subMeshCount, 1) << "shrinking the list clamps the batch range";
}

TEST_F(RendererTest, ASharedPropertyBlockIsCopiedOnTheFirstWrite)
{
    TestRenderer& renderer = MakeRenderer();
    ShaderPropertySheet* shared = ShaderPropertySheet::Create(kMemRenderer);
    shared->SetFloat(5, 1.f);
    renderer.Share(shared);
    ShaderPropertySheet* writable = renderer.GetWritablePropertyBlock();
    EXPECT_NE(writable, shared);
    EXPECT_EQ(writable->FindPropertyIndex(5, kShaderPropFloat), 0) << "the copy keeps the values";
    EXPECT_EQ(renderer.GetWritablePropertyBlock(), writable) << "the second write uses the same copy";
    writable->SetFloat(5, 2.f);
    EXPECT_EQ(shared->GetFloat(0), 1.f) << "the other holder's block is untouched";
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release();
}

TEST_F(RendererTest, ARendererInALodGroupLeavesItWhenDestroyed)
{
    TestRenderer& renderer = MakeRenderer();
    LODGroup group;
    group.SetLODCount(2);
    TestRenderer other(kMemBaseObject);
    group.AddRenderer(0, &renderer);
    group.AddRenderer(0, &other);
    group.AddRenderer(1, &renderer);
    renderer.SetLODGroup(&group);
    renderer.PrepareDestroy();
    ASSERT_EQ(group.GetRenderers(0).size(), 1u);
    EXPECT_EQ(group.GetRenderers(0)[0], &other);
    EXPECT_TRUE(group.GetRenderers(1).empty());
}
// The group index sits in the flags word's low 28 bits beside the scene's own bits, the LOD mask
// in the high half of the LOD word: neither reaches into the other, and no index stops the node.
TEST_F(RendererTest, TheLodGroupIndexAndMaskKeepToTheirOwnBits)
{
    TestRenderer& renderer = MakeRenderer();
    renderer.SetShadowCastingMode(2);
    LODGroup group;
    group.SetLODCount(3);
    group.AddRenderer(0, &renderer);
    group.AddRenderer(2, &renderer);
    renderer.SetLODGroup(&group);
    struct Case
    {
        int32_t managerIndex;
        uint32_t groupIndex;
    } const cases[] = {{0x25, 0x25}, {0x10025, 0x10025}, {0x0fffffff, 0x0fffffff}, {0, 0}, {-1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.managerIndex);
        group.SetManagerIndex(c.managerIndex);
        renderer.SetEnabled(false);
        renderer.SetEnabled(true);
        SceneNode* node = GetRendererScene().GetNode(renderer.GetSceneHandle());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->flags & kSceneNodeLODGroupMask, c.groupIndex);
        EXPECT_EQ(node->flags >> kSceneNodeShadowShift, 2u) << "the scene's bits stay as they were";
        EXPECT_EQ(node->lodIndexAndMask, 5u << 16) << "levels 0 and 2, provider 0";
        EXPECT_EQ(node->renderNodeFlags, 0u);

        const int32_t visible[] = {renderer.GetSceneHandle()};
        RenderNodeVisibleList lists[kVisibleListCount] = {};
        lists[0] = RenderNodeVisibleList{visible, 1, 0};
        RenderNodeQueue queue;
        FinishRenderNodeQueue(
            PrepareRenderNodeQueue(queue, GetRendererScene().GetNodes(), lists, 0, nullptr));
        ASSERT_EQ(queue.GetCount(), 1u) << "a group index is no reason to skip the renderer";
        EXPECT_EQ(queue.GetNode(0).renderer, &renderer);
    }
    // Leaving the group clears both.
    renderer.SetLODGroup(nullptr);
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    SceneNode* node = GetRendererScene().GetNode(renderer.GetSceneHandle());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->flags & kSceneNodeLODGroupMask, 0u);
    EXPECT_EQ(node->lodIndexAndMask, 0u);
}

TEST_F(RendererTest, ALodGroupClaimsItsRenderersOnceAndWritesTheirLevelsIntoTheirNodes)
{
    LogCapture log;
    TestRenderer& renderer = MakeRenderer();
    LODGroup group;
    group.SetName("Near");
    group.SetLODCount(2);
    group.AddRenderer(0, &renderer);
    group.AddRenderer(1, &renderer);
    group.Register(Vector3f(0.f, 0.f, 0.f), 1.f);
    const SceneNode* node = GetRendererScene().GetNode(renderer.GetSceneHandle());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(renderer.GetLODGroup(), &group);
    EXPECT_EQ(node->lodIndexAndMask, 3u << 16) << "levels 0 and 1, provider 0";
    EXPECT_EQ(node->flags & kSceneNodeLODGroupMask, uint32_t(group.GetManagerIndex()));
    EXPECT_GT(group.GetManagerIndex(), 0);

    LODGroup other;
    other.SetName("Far");
    other.SetLODCount(1);
    other.AddRenderer(0, &renderer);
    other.Register(Vector3f(0.f, 0.f, 0.f), 1.f);
    EXPECT_NE(
        log.Take().find("Renderer 'Rendered' is registered with more than one LODGroup ('Far' and 'Near')."),
        std::string::npos);
    EXPECT_EQ(renderer.GetLODGroup(), &group) << "the first group keeps it";
    EXPECT_TRUE(other.GetRegisteredRenderers().empty());

    group.SetEnabled(false);
    EXPECT_EQ(group.GetManagerIndex(), 0) << "a disabled group stays registered without a record";
    EXPECT_EQ(node->flags & kSceneNodeLODGroupMask, 0u);
    EXPECT_EQ(node->lodIndexAndMask, 3u << 16) << "its renderers keep their levels";
    group.Unregister();
    EXPECT_EQ(renderer.GetLODGroup(), nullptr);
    EXPECT_EQ(node->lodIndexAndMask, 0u);
}

struct LightmapIndexCase
{
    int32_t index;
    uint16_t stored;
    bool logged;
};

TEST_F(RendererTest, LightmapIndicesPastTheLastStoreNoneAndOnlyTooLargeOnesComplain)
{
    const LightmapIndexCase cases[] = {
        {12, 12, false},       {65534, 65534, false}, {65535, 0xFFFF, false},
        {70000, 0xFFFF, true}, {-1, 0xFFFF, false},   {-7, 0xFFFF, false},
    };
    TestRenderer& renderer = MakeRenderer();
    for (const LightmapIndexCase& c : cases)
    {
        SCOPED_TRACE(c.index);
        LogCapture log;
        for (int slot : {0, 1})
            renderer.SetLightmapIndex(slot, c.index);
        EXPECT_EQ(renderer.GetLightmapIndex(), c.stored);
        EXPECT_EQ(renderer.GetLightmapIndexDynamic(), c.stored);
        EXPECT_EQ(log.Take().find("Lightmap index must be less than 65535") != std::string::npos, c.logged);
    }
}

TEST_F(RendererTest, TheCommonFillCopiesTheDataBlockAndHoldsTheSheetUntilTheQueueClears)
{
    TestRenderer& renderer = MakeRenderer();
    renderer.GetRendererData().worldMatrix.SetIdentity();
    renderer.GetRendererData().worldMatrix.Get(0, 3) = 4.f;
    renderer.GetRendererData().worldAABB = AABB(Vector3f(4.f, 0.f, 0.f), Vector3f(1.f, 1.f, 1.f));
    renderer.SetSortingOrder(-1);
    renderer.SetMaterialCount(0);
    ShaderPropertySheet* sheet = renderer.GetWritablePropertyBlock();
    sheet->SetFloat(5, 1.f);
    sheet->ComputeHash();

    RenderNodeQueue queue;
    RenderNodeBuildContext context;
    context.renderer = &renderer;
    context.lodFade = -0.25f;
    context.index = queue.AddEmpty(1);
    context.scratch = &queue.GetScratch();
    ASSERT_EQ(renderer.AddAsRenderNode(queue, context), 0);
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(node.data.worldMatrix.Get(0, 3), 4.f);
    EXPECT_EQ(node.data.sortingKey, 0x80007FFFu);
    EXPECT_EQ(node.data.flags, renderer.GetRendererFlags());
    EXPECT_EQ(node.lodFade, -0.25f) << "the sign of the fade is kept";
    EXPECT_EQ(node.instanceID, renderer.GetInstanceID());
    EXPECT_EQ(node.renderer, &renderer);
    EXPECT_EQ(node.propertySheetHash, sheet->GetHash());
    EXPECT_NE(node.propertySheetHash, 0u);
    EXPECT_EQ(node.materialCount, 0);
    EXPECT_EQ(node.materials, nullptr) << "no materials: no array";
    EXPECT_EQ(node.probeBounds.m_Center.x, 4.f) << "without an anchor the probe bounds are the world bounds";
    EXPECT_EQ(sheet->GetRefCount(), 2) << "the node holds its own reference";
    queue.Clear();
    EXPECT_EQ(sheet->GetRefCount(), 1);

    // A slot whose material is missing draws with the default material at the shader's queue.
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(0, 0);
    renderer.SetMaterial(1, 123456);
    context.index = queue.AddEmpty(1);
    ASSERT_EQ(renderer.AddAsRenderNode(queue, context), 0);
    const RenderNode& missing = queue.GetNode(0);
    ASSERT_EQ(missing.materialCount, 2);
    ASSERT_NE(missing.materials, nullptr);
    Material* fallback = GetDefaultMaterial();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(missing.materials[i].customRenderQueue, -1);
        EXPECT_EQ(missing.materials[i].sharedMaterialData,
                  fallback != nullptr ? fallback->GetSharedMaterialData() : nullptr);
    }

    // A node index past the queue's nodes adds nothing.
    context.index = 3;
    EXPECT_EQ(renderer.AddAsRenderNode(queue, context), -1);
}

TEST_F(RendererTest, ProbeUsageAndAnchorsShapeTheNodesLighting)
{
    TestRenderer& renderer = MakeRenderer();
    RendererData& data = renderer.GetRendererData();
    data.worldAABB = AABB(Vector3f(1.f, 2.f, 3.f), Vector3f(1.f, 1.f, 1.f));
    // Proxy volume usage without a proxy volume: the node blends probes, the renderer keeps its usage.
    data.flags = (data.flags & ~(3u << kRendererFlagLightProbeShift)) | (2u << kRendererFlagLightProbeShift);
    data.lightProbeHint = 17;
    data.flags |= kRendererFlagNoLightProbeInterpolation;
    renderer.SetProbeAnchor(987654); // not in memory: as if there were none

    RenderNodeQueue queue;
    RenderNodeBuildContext context;
    context.renderer = &renderer;
    context.index = queue.AddEmpty(1);
    ASSERT_EQ(renderer.AddAsRenderNode(queue, context), 0);
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(node.data.GetLightProbeUsage(), 1);
    EXPECT_EQ(data.GetLightProbeUsage(), 2);
    EXPECT_EQ(node.proxyVolumeIndex, -1);
    EXPECT_EQ(node.lightProbes.tetrahedronIndex, 17) << "suppressed interpolation keeps the hint";
    EXPECT_EQ(node.probeBounds.m_Center.y, 2.f);

    // An anchor in memory moves the probe bounds' centre to its position; the extents stay.
    Transform* anchor = m_Owner->QueryComponent<Transform>();
    anchor->SetPosition(Vector3f(7.f, 8.f, 9.f));
    renderer.SetProbeAnchor(anchor->GetInstanceID());
    data.flags &= ~kRendererFlagNoLightProbeInterpolation;
    context.index = queue.AddEmpty(1);
    ASSERT_EQ(renderer.AddAsRenderNode(queue, context), 1);
    const RenderNode& anchored = queue.GetNode(1);
    EXPECT_EQ(anchored.probeBounds.m_Center.x, 7.f);
    EXPECT_EQ(anchored.probeBounds.m_Extent.x, 1.f);
    EXPECT_EQ(anchored.lightProbes.tetrahedronIndex, -1) << "no light probes are loaded";
    EXPECT_EQ(data.lightProbeHint, -1);

    RenderNode disabled = anchored;
    RenderNode::DisableProbes(disabled);
    EXPECT_EQ(disabled.data.GetLightProbeUsage(), 0);
    EXPECT_EQ((disabled.data.flags >> kRendererFlagReflectionProbeShift) & 3u, 0u);
}

TEST(RenderNodeScratchBlock, GrowingKeepsWhatEarlierNodesWereGiven)
{
    RenderNodeScratchBlock scratch;
    auto* first = static_cast<uint32_t*>(scratch.Reserve(16));
    ASSERT_NE(first, nullptr);
    first[0] = 0xC0FFEEu;
    void* big = scratch.Reserve(40 * 1024);
    ASSERT_NE(big, nullptr);
    EXPECT_GE(scratch.capacity, size_t(40 * 1024)) << "a request above 32 KB grows by the request";
    std::memset(big, 0, 40 * 1024);
    EXPECT_EQ(first[0], 0xC0FFEEu) << "an earlier reservation does not move when the block grows";
}

// The mesh type's update job as a subclass would write it: each changed transform's renderer takes
// the transform's world matrix around a unit box. The test tells the job which renderer a
// transform carries.
struct UpdateRecord
{
    std::mutex lock;
    std::map<const Transform*, Renderer*> renderers;
    std::vector<const Transform*> visited;
    int finished = 0;
};
UpdateRecord& Updates()
{
    static UpdateRecord record;
    return record;
}

void UnitBoxUpdate(RendererUpdateJobData*, const TransformChangeRecord* records, unsigned count)
{
    UpdateRecord& record = Updates();
    for (unsigned i = 0; i < count; ++i)
    {
        const Transform* transform = records[i].hierarchy->transforms[records[i].index];
        std::lock_guard<std::mutex> guard(record.lock);
        record.visited.push_back(transform);
        auto it = record.renderers.find(transform);
        if (it != record.renderers.end())
            it->second->SetTransformInfo(transform->GetLocalToWorldMatrix(),
                                         AABB(Vector3f(0.f, 0.f, 0.f), Vector3f(1.f, 1.f, 1.f)), 0);
    }
}
RendererUpdateJobData* UnitBoxSingle(Renderer& renderer)
{
    return RendererUpdateRegistry::CreateSingleJobData(renderer);
}
void UnitBoxFinish(RendererUpdateJobData* data)
{
    ++Updates().finished;
    RendererUpdateRegistry::DestroyJobData(data);
}
void OtherFinish(RendererUpdateJobData* data)
{
    RendererUpdateRegistry::DestroyJobData(data);
}

class RendererUpdates : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        static const bool registered = []
        {
            RendererUpdateRegistry::RegisterType(kRendererMeshType, &UnitBoxUpdate,
                                                 &RendererUpdateRegistry::CreateJobData, &UnitBoxSingle,
                                                 &UnitBoxFinish);
            return true;
        }();
        (void)registered;
        Updates().visited.clear();
        Updates().renderers.clear();
    }
    Transform& Place(TestRenderer& renderer)
    {
        Transform* transform = m_Owner->QueryTransform();
        Updates().renderers[transform] = &renderer;
        return *transform;
    }
};

TEST_F(RendererUpdates, BoundsFollowTheTransformThroughOneRendererOrAllChanged)
{
    TestRenderer& renderer = MakeRenderer();
    Transform& transform = Place(renderer);
    transform.SetPosition(Vector3f(3.f, 0.f, 0.f));
    EXPECT_EQ(renderer.GetWorldAABB().m_Center, Vector3f(3.f, 0.f, 0.f)) << "a read brings it up to date";
    EXPECT_EQ(Updates().visited.size(), 1u);
    renderer.GetTransformInfo();
    EXPECT_EQ(Updates().visited.size(), 1u) << "nothing changed since: no second run";

    transform.SetPosition(Vector3f(0.f, 5.f, 0.f));
    RendererUpdateRegistry::UpdateAll();
    ASSERT_EQ(Updates().visited.size(), 2u);
    EXPECT_EQ(Updates().visited.back(), &transform);
    AABB local;
    Matrix4x4f world;
    renderer.GetLocalAABBAndMatrix(local, world);
    EXPECT_EQ(Updates().visited.size(), 2u) << "the batch run left nothing pending";
    EXPECT_EQ(world.GetPosition(), Vector3f(0.f, 5.f, 0.f));
    EXPECT_EQ(renderer.GetTransformInfo().worldAABB.m_Center, Vector3f(0.f, 5.f, 0.f));

    // A change of the renderer's own bounds runs the job without the transform moving.
    renderer.SetMaterialCount(2);
    renderer.GetWorldAABB();
    EXPECT_EQ(Updates().visited.size(), 3u);
    // Out of the scene the transform is no longer watched, and a read recomputes every time.
    renderer.SetEnabled(false);
    RendererUpdateRegistry::UpdateAll();
    renderer.GetWorldAABB();
    renderer.GetWorldAABB();
    EXPECT_EQ(Updates().visited.size(), 5u);
}

TEST_F(RendererUpdates, TypesWithTheSameFunctionsShareOneChangeSystem)
{
    const int32_t mesh = RendererUpdateRegistry::GetSystem(kRendererMeshType);
    ASSERT_GE(mesh, 0);
    RendererUpdateRegistry::RegisterType(kRendererSkinnedMesh, &UnitBoxUpdate,
                                         &RendererUpdateRegistry::CreateJobData, nullptr, &UnitBoxFinish);
    RendererUpdateRegistry::RegisterType(kRendererSprite, &UnitBoxUpdate,
                                         &RendererUpdateRegistry::CreateJobData, nullptr, &OtherFinish);
    EXPECT_EQ(RendererUpdateRegistry::GetSystem(kRendererSkinnedMesh), mesh);
    const int32_t sprite = RendererUpdateRegistry::GetSystem(kRendererSprite);
    EXPECT_GE(sprite, 0);
    EXPECT_NE(sprite, mesh);
    EXPECT_EQ(RendererUpdateRegistry::GetCombinedSystemMask(), (1u << mesh) | (1u << sprite));

    const int finishedBefore = Updates().finished;
    RendererUpdateRegistry::UpdateAll();
    EXPECT_EQ(Updates().finished, finishedBefore + 1) << "only the owner of a shared system finishes";
}

TEST_F(RendererTest, StaticBatchesRenderWithTheirRootOrTheIdentityTransform)
{
    TestRenderer& renderer = MakeRenderer();
    Transform* own = m_Owner->QueryTransform();
    EXPECT_EQ(renderer.GetTransformForRendering(), own);

    GameObject* root = static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    root->Reset();
    Transform* rootTransform = static_cast<Transform*>(AddComponentByType(*root, Transform::GetTypeStatic()));
    renderer.SetMaterialCount(1);
    renderer.SetStaticBatchInfo(0, 1);
    renderer.SetStaticBatchRoot(rootTransform->GetInstanceID());
    EXPECT_EQ(renderer.GetTransformForRendering(), rootTransform);
    DestroyGameObjectHierarchy(*root);

    Transform* identity = renderer.GetTransformForRendering();
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity, Renderer::GetIdentityTransform());
    EXPECT_STREQ(identity->GetGameObjectPtr()->GetName(), "InternalIdentityTransform");
    EXPECT_EQ(identity->GetGameObjectPtr()->GetHideFlags(), 125);
}

TEST_F(RendererTest, TheIdentityObjectIsTakenDownQuietlyBeforeEveryObjectIsDestroyed)
{
    Transform* identity = Renderer::GetIdentityTransform();
    ASSERT_NE(identity, nullptr);
    const int32_t owner = identity->GetGameObjectPtr()->GetInstanceID();
    {
        LogCapture log;
        GetGlobalCallbacks().beforeDestroyAllObjects.Invoke();
        EXPECT_EQ(log.Take(), "") << "its owner destroys it: no refusal is reported";
    }
    EXPECT_EQ(Renderer::GetIdentityTransform(), nullptr);
    EXPECT_TRUE(Object::GetInstanceIDMap()->find(owner) == Object::GetInstanceIDMap()->end()) << "gone";

    // Scripts are still refused it while it lives.
    Renderer::PostInitializeClass();
    identity = Renderer::GetIdentityTransform();
    ASSERT_NE(identity, nullptr);
    LogCapture log;
    EXPECT_FALSE(IsDestroyAllowed(*identity->GetGameObjectPtr()));
    EXPECT_NE(log.Take().find("Destroying object \"InternalIdentityTransform\" is not allowed at this time."),
              std::string::npos);
}

bool WatchesHierarchyChanges(GameObject& owner)
{
    const TransformAccess access = owner.QueryTransform()->GetTransformAccess();
    const int32_t system = Renderer::GetHierarchyChangeSystem();
    return system >= 0 && (access.hierarchy->hierarchySystemInterested[access.index] >> system & 1u) != 0;
}

TEST_F(RendererTest, AGameObjectWatchesHierarchyChangesWhileARendererOfItIsInTheScene)
{
    TestRenderer& first = MakeRenderer();
    auto& second = static_cast<TestRenderer&>(*AddComponentByType(*m_Owner, TestRenderer::GetTypeStatic()));
    second.UpdateSceneMembership();
    const int32_t id = m_Owner->GetInstanceID();
    ASSERT_GE(Renderer::GetHierarchyChangeSystem(), 0);
    struct Step
    {
        TestRenderer* renderer;
        bool enabled;
        int32_t count;
        bool watching;
    };
    const Step steps[] = {
        {nullptr, true, 2, true},   {&first, false, 1, true},
        {&first, false, 1, true}, // leaving twice counts once
        {&second, false, 0, false}, {&second, true, 1, true},
    };
    for (const Step& step : steps)
    {
        if (step.renderer != nullptr)
            step.renderer->SetEnabled(step.enabled);
        EXPECT_EQ(Renderer::GetRendererCountInScene(id), step.count);
        EXPECT_EQ(WatchesHierarchyChanges(*m_Owner), step.watching) << step.count;
    }
    m_Owner->Deactivate(0);
    EXPECT_EQ(Renderer::GetRendererCountInScene(id), 0) << "deactivation takes the renderers out";
    EXPECT_FALSE(WatchesHierarchyChanges(*m_Owner));
}

TEST_F(RendererTest, MovingARenderedTransformRefreshesItsRenderersSortingGroups)
{
    TestRenderer& renderer = MakeRenderer();
    GameObject* parent = static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    parent->Reset();
    Transform* parentTransform =
        static_cast<Transform*>(AddComponentByType(*parent, Transform::GetTypeStatic()));
    parent->Activate();
    struct Case
    {
        bool enabled;
        uint32_t after;
    };
    // Only renderers in the scene watch; out of it the stale word stays until it comes back.
    const Case cases[] = {{true, kNoSortingGroupKey}, {false, 0x00005000u}};
    for (const Case& c : cases)
    {
        renderer.SetEnabled(c.enabled);
        renderer.SetSortingGroupWord(0x00005000u);
        Transform* own = m_Owner->QueryTransform();
        ASSERT_TRUE(
            own->SetParent(own->GetParent() == nullptr ? parentTransform : nullptr, kWorldPositionStays));
        EXPECT_EQ(renderer.GetSortingGroupWord(), c.after) << c.enabled;
    }
    renderer.SetEnabled(true);
    m_Owner->QueryTransform()->SetParent(nullptr, kWorldPositionStays);
    DestroyGameObjectHierarchy(*parent);
}

TEST_F(RendererTest, SceneCleanUpsPutTheIdentityObjectsFlagsBack)
{
    MakeRenderer();
    GameObject* identity = Renderer::GetIdentityTransform()->GetGameObjectPtr();
    identity->Object::SetHideFlags(0);
    GetGlobalCallbacks().beforeLevelLoadCleanup.Invoke();
    EXPECT_EQ(identity->GetHideFlags(), 61);
    EXPECT_EQ(Renderer::GetIdentityTransform()->GetHideFlags(), 125) << "only the game object's flags change";
}

TEST_F(RendererTest, TheNodeFollowsTheLayerAndTheWishForOnWillRenderObject)
{
    TestRenderer& renderer = MakeRenderer();
    SceneNode* node = GetRendererScene().GetNode(renderer.GetSceneHandle());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->flags & kSceneNodeWillRenderObject, 0u);
    m_Owner->SetLayer(9);
    EXPECT_EQ(node->layer, 9u);

    ASSERT_GE(kWillRenderObject.messageID, 0);
    renderer.supported = 1u << kWillRenderObject.messageID;
    m_Owner->SetSupportedMessagesDirty();
    EXPECT_NE(node->flags & kSceneNodeWillRenderObject, 0u);
    renderer.supported = 0;
    m_Owner->SetSupportedMessagesDirty();
    EXPECT_EQ(node->flags & kSceneNodeWillRenderObject, 0u);
    // A new node takes the bit from the start.
    renderer.supported = 1u << kWillRenderObject.messageID;
    m_Owner->SetSupportedMessagesDirty();
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    node = GetRendererScene().GetNode(renderer.GetSceneHandle());
    EXPECT_NE(node->flags & kSceneNodeWillRenderObject, 0u);
    EXPECT_EQ(node->layer, 9u);
}

TEST_F(RendererTest, MaterialInstancesAreMadeOncePerSlot)
{
    TestRenderer& renderer = MakeRenderer();
    Material* shared = Material::CreateObject(kAfterLoadCreated, kMemBaseObject);
    shared->SetName("Painted");
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(shared->GetInstanceID(), 0);

    Material* instance = renderer.GetMaterialInstance(0, true);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, shared);
    EXPECT_STREQ(instance->GetName(), "Painted (Instance)");
    EXPECT_EQ(renderer.GetMaterial(0), instance->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialInstance(0, true), instance) << "the slot already holds the copy";

    Material* beyond = renderer.GetMaterialInstance(2, true);
    EXPECT_EQ(renderer.GetMaterialCount(), 3);
    EXPECT_EQ(renderer.GetMaterial(1), 0);
    if (beyond != nullptr)
    {
        EXPECT_EQ(renderer.GetMaterial(2), beyond->GetInstanceID());
    }
    for (Material* m : {shared, instance, beyond})
        if (m != nullptr)
            DeleteObjectInternal(m);
}
} // namespace
