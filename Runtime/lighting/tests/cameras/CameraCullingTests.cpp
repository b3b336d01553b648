// A camera's cull over the renderer scene: frustum, culling mask, per-layer far culling and LOD
// selection decide which nodes come out visible.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderOperations.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/IntermediateRenderers.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/graphics/IntermediateRenderer.h"
#include "Runtime/graphics/LODGroup.h"
#include "Runtime/graphics/LODGroupManager.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/LogCapture.h"

namespace
{
// A renderer the scene can hold: it only answers what the scene and the cull ask.
class BoxRenderer : public BaseRenderer
{
public:
    explicit BoxRenderer(RendererType type = kRendererUnknown) noexcept : BaseRenderer(type) {}
    int32_t GetSceneHandle() const noexcept override { return handle; }
    void SetSceneHandle(int32_t value) noexcept override { handle = value; }
    uint32_t GetLayer() const noexcept override { return layer; }
    int32_t GetMaterialCount() const noexcept override { return 0; }
    int32_t GetMaterial(int32_t) const noexcept override { return 0; }
    int32_t GetRendererInstanceID() const noexcept override { return ownerComponent; }
    int32_t handle = -1;
    uint32_t layer = 0;
    int32_t ownerComponent = 0; // a component of the game object that hears the renderer's messages
};

class CameraCullingTest : public CameraFixture
{
protected:
    void TearDown() override
    {
        for (BoxRenderer* renderer : m_Renderers)
        {
            GetRendererScene().RemoveRenderer(renderer->handle);
            delete renderer;
        }
        CameraFixture::TearDown();
    }
    // A unit box at the position on the layer; returns its node's handle.
    SceneHandle AddBox(const Vector3f& position, uint32_t layer = 0, RendererType type = kRendererUnknown)
    {
        BoxRenderer* renderer = new BoxRenderer(type);
        renderer->layer = layer;
        m_Renderers.push_back(renderer);
        RendererScene& scene = GetRendererScene();
        renderer->handle = scene.AddRendererInternal(renderer, layer);
        scene.GetBounds()[renderer->handle] = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        return renderer->handle;
    }
    // The handles of the visible nodes of the scene's lists, sorted.
    static std::vector<SceneHandle> Visible(const CullResults& results)
    {
        std::vector<SceneHandle> handles;
        const int staticCount = GetRendererScene().GetStaticNodeCount();
        for (int32_t index : results.visible[kCullListStatic])
            handles.push_back(index);
        for (int32_t index : results.visible[kCullListDynamic])
            handles.push_back(staticCount + index);
        std::sort(handles.begin(), handles.end());
        return handles;
    }
    std::vector<BoxRenderer*> m_Renderers;
};

struct LayerCullCase
{
    const char* rule;
    bool spherical;
    float distance;
    Vector3f position;
    bool visible;
};

TEST_F(CameraCullingTest, LayerCullDistancesCutAheadOrAroundTheCamera)
{
    const LayerCullCase cases[] = {
        {"planar: in front of 50", false, 50.f, Vector3f(0.f, 0.f, 49.f), true},
        {"planar: past 50", false, 50.f, Vector3f(0.f, 0.f, 51.f), false},
        {"planar: 51 away but 40 ahead", false, 50.f, Vector3f(30.f, 10.f, 40.f), true},
        {"spherical: 51 around", true, 50.f, Vector3f(30.f, 10.f, 40.f), false},
        {"spherical: 49 around", true, 50.f, Vector3f(0.f, 0.f, 49.f), true},
        {"planar 0 is the far clip plane: inside", false, 0.f, Vector3f(0.f, 0.f, 990.f), true},
        {"planar 0 is the far clip plane: beyond", false, 0.f, Vector3f(0.f, 0.f, 1010.f), false},
        {"spherical 0 never culls beyond the layer", true, 0.f, Vector3f(0.f, 0.f, 990.f), true},
    };
    Camera& camera = MakeCamera("Cam");
    camera.SetFar(1000.f);
    for (const LayerCullCase& c : cases)
    {
        float distances[32] = {};
        distances[3] = c.distance;
        camera.SetLayerCullDistances(distances);
        camera.SetLayerCullSpherical(c.spherical);
        const SceneHandle onLayer = AddBox(c.position, 3);
        const SceneHandle otherLayer = AddBox(c.position, 4);
        CullResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.isCulled) << c.rule;
        const std::vector<SceneHandle> visible = Visible(results);
        EXPECT_EQ(std::count(visible.begin(), visible.end(), onLayer), c.visible ? 1 : 0) << c.rule;
        const bool otherVisible = c.position.z < 1000.f;
        EXPECT_EQ(std::count(visible.begin(), visible.end(), otherLayer), otherVisible ? 1 : 0)
            << c.rule << ": a layer without a distance culls at the far clip plane";
        for (BoxRenderer* renderer : m_Renderers)
        {
            GetRendererScene().RemoveRenderer(renderer->handle);
            delete renderer;
        }
        m_Renderers.clear();
    }
}

TEST_F(CameraCullingTest, TheFrustumAndTheCullingMaskDecide)
{
    Camera& camera = MakeCamera("Cam");
    const SceneHandle ahead = AddBox(Vector3f(0.f, 0.f, 10.f));
    AddBox(Vector3f(0.f, 0.f, -10.f)); // behind
    AddBox(Vector3f(50.f, 0.f, 10.f)); // beside, outside the field of view
    const SceneHandle masked = AddBox(Vector3f(0.f, 0.f, 12.f), 8);
    camera.SetCullingMask(~(1u << 8));
    CullResults results;
    camera.Cull(results);
    EXPECT_EQ(Visible(results), std::vector<SceneHandle>{ahead});
    camera.SetCullingMask(~0u);
    CullResults all;
    camera.Cull(all);
    EXPECT_EQ(Visible(all), (std::vector<SceneHandle>{ahead, masked}));
}

TEST_F(CameraCullingTest, ADisabledCameraCullsOnlyWhenForced)
{
    Camera& camera = MakeCamera("Cam");
    AddBox(Vector3f(0.f, 0.f, 10.f));
    camera.SetEnabled(false);
    CullResults skipped;
    camera.Cull(skipped);
    EXPECT_FALSE(skipped.isCulled);
    CullResults forced;
    camera.Cull(forced, Camera::kCullFlagForceEvenIfCameraIsNotActive);
    EXPECT_TRUE(forced.isCulled);
    EXPECT_EQ(Visible(forced).size(), 1u);
}

struct LODCullCase
{
    const char* rule;
    float groupDistance;
    uint8_t visibleLevels;
};

TEST_F(CameraCullingTest, OnlyTheLevelsTheGroupShowsAreVisible)
{
    // Heights 0.6, 0.3, 0.1 and size 1 switch at 1.667, 3.333 and 10 relative to a 60-degree
    // camera's k = 1.1547: level 1 alone at 2 m, nothing beyond 8.66 m.
    const LODCullCase cases[] = {
        {"at 1 m level 0", 1.f, 1},
        {"at 2 m level 1 only", 2.f, 2},
        {"at 8.6 m the last level", 8.6f, 4},
        {"beyond 8.66 m nothing", 8.7f, 0},
    };
    Camera& camera = MakeCamera("Cam");
    camera.SetFov(60.f);
    camera.SetNear(0.01f);
    for (const LODCullCase& c : cases)
    {
        LODGroup group;
        group.SetLODCount(3);
        const float heights[] = {0.6f, 0.3f, 0.1f};
        for (int i = 0; i < 3; ++i)
            group.GetLOD(i).screenRelativeHeight = heights[i];
        group.Register(Vector3f(0.f, 0.f, c.groupDistance), 1.f);
        ASSERT_GT(group.GetManagerIndex(), 0);
        SceneHandle levels[3];
        for (int i = 0; i < 3; ++i)
        {
            levels[i] = AddBox(Vector3f(0.f, 0.f, c.groupDistance));
            SceneNode* node = GetRendererScene().GetNode(levels[i]);
            node->lodIndexAndMask = (1u << i) << 16;
            node->flags |= uint32_t(group.GetManagerIndex());
        }
        const SceneHandle loose = AddBox(Vector3f(0.f, 0.f, c.groupDistance));
        CullResults results;
        camera.Cull(results);
        const std::vector<SceneHandle> visible = Visible(results);
        ASSERT_EQ(results.lodData.size(), size_t(GetLODProviderCount()));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::count(visible.begin(), visible.end(), levels[i]), (c.visibleLevels >> i) & 1)
                << c.rule << ", level " << i;
        EXPECT_EQ(std::count(visible.begin(), visible.end(), loose), 1)
            << c.rule << ": no group, no LOD cull";
        for (BoxRenderer* renderer : m_Renderers)
        {
            GetRendererScene().RemoveRenderer(renderer->handle);
            delete renderer;
        }
        m_Renderers.clear();
        GetLODGroupManagerPtr()->RemoveCamera(camera);
    }
}
} // namespace

namespace
{
TEST_F(CameraCullingTest, TheSharedSceneHoldsANodePerVisibleRendererAndIsMadeOnce)
{
    Camera& camera = MakeCamera("Cam");
    AddBox(Vector3f(0.f, 0.f, 10.f));
    AddBox(Vector3f(0.f, 0.f, -10.f));
    AddBox(Vector3f(1.f, 0.f, 10.f));
    SharedRendererScene* scene = nullptr;
    {
        CullResults results;
        camera.Cull(results);
        scene = results.GetOrCreateSharedRendererScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->queue.GetCount(), 2u);
        for (uint32_t i = 0; i < 2; ++i)
            EXPECT_NE(scene->queue.GetNode(i).renderer, nullptr);
        scene->AddRef(); // a job that outlives the results
        EXPECT_EQ(results.GetOrCreateSharedRendererScene(), scene)
            << "the second render reuses the first scene";
        EXPECT_EQ(scene->queue.GetCount(), 2u) << "its nodes are not rebuilt";
        EXPECT_EQ(scene->GetRefCount(), 2);
    }
    EXPECT_EQ(scene->GetRefCount(), 1) << "the results gave theirs back";
    scene->Release();
}
} // namespace

namespace
{
IntermediateRenderer* MakeIntermediate(float z, uint32_t layer = 0)
{
    auto* renderer = new IntermediateRenderer();
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(0.f, 0.f, z));
    renderer->Initialize(matrix, AABB(Vector3f(0.f, 0.f, 0.f), Vector3f(0.5f, 0.5f, 0.5f)), 0, layer, 1,
                         true);
    return renderer;
}

TEST_F(CameraCullingTest, IntermediateRenderersAreCulledByEveryCameraOrByTheirOwnOnly)
{
    Camera& first = MakeCamera("A");
    Camera& second = MakeCamera("B");
    IntermediateRenderers& global = GetGlobalIntermediateRenderers();
    global.Add(MakeIntermediate(10.f));
    first.GetIntermediateRenderers().Add(MakeIntermediate(12.f));
    first.GetIntermediateRenderers().Add(MakeIntermediate(-12.f)); // behind the camera
    {
        CullResults results;
        first.Cull(results);
        EXPECT_EQ(results.visible[kCullListGlobalIntermediate].size(), 1u);
        EXPECT_EQ(results.visible[kCullListCameraIntermediate].size(), 1u);
        EXPECT_EQ(results.GetOrCreateSharedRendererScene()->queue.GetCount(), 2u)
            << "one node per visible renderer";
    }
    {
        CullResults results;
        second.Cull(results);
        EXPECT_EQ(results.visible[kCullListGlobalIntermediate].size(), 1u)
            << "the global list is every camera's";
        EXPECT_TRUE(results.visible[kCullListCameraIntermediate].empty()) << "another camera's list is not";
    }
    ClearCameraIntermediateRenderers(first, 1);
    EXPECT_EQ(first.GetIntermediateRenderers().GetCount(), 1u) << "clearing from 1 keeps the first";
    EXPECT_EQ(first.GetIntermediateRenderers().GetBounds()[0].m_Center.z, 12.f);
    ClearCameraIntermediateRenderers(first, 0);
    EXPECT_EQ(first.GetIntermediateRenderers().GetCount(), 0u);
    global.Clear(0);
}

TEST(IntermediateRenderer, InitializeStoresTheLayerShadowsAndWorldBounds)
{
    std::unique_ptr<IntermediateRenderer> renderer(MakeIntermediate(5.f, 40));
    EXPECT_EQ(renderer->GetLayer(), 0u) << "a layer above 31 is 0";
    EXPECT_EQ(renderer->GetShadowCastingMode(), 1);
    EXPECT_TRUE(renderer->IsVisibleFlagSet());
    EXPECT_EQ(renderer->GetRendererData().worldAABB.m_Center.z, 5.f);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetRendererType(), kRendererIntermediate);
}
} // namespace

extern MessageIdentifier kPreCull;
extern MessageIdentifier kWillRenderObject;

namespace
{
// What the camera's game object heard while the recursion case runs.
std::vector<std::string>* gHeard = nullptr;

void HearCameraMessage(void* receiver, int messageIndex, MessageData*)
{
    if (gHeard == nullptr)
        return;
    const char* name = MessageHandler::Get().MessageIDToMessageIdentifier(messageIndex).messageName;
    gHeard->push_back(name);
    if (std::string(name) == "OnWillRenderObject")
    {
        CullResults inner;
        static_cast<Camera*>(static_cast<Object*>(receiver))->Cull(inner);
        gHeard->push_back(inner.isCulled ? "inner culled" : "inner refused");
    }
}

TEST_F(CameraCullingTest, CullingTheSameCameraFromOnWillRenderObjectIsRefusedAndTheOuterCullCompletes)
{
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterMessageCallback(Camera::GetTypeStatic(), kPreCull, &HearCameraMessage, nullptr);
    handler.RegisterMessageCallback(Camera::GetTypeStatic(), kWillRenderObject, &HearCameraMessage, nullptr);
    handler.ResolveCallbacks();
    std::vector<std::string> heard;
    gHeard = &heard;

    Camera& camera = MakeCamera("Cam");
    const SceneHandle wanting = AddBox(Vector3f(0.f, 0.f, 10.f));
    m_Renderers.back()->ownerComponent = camera.GetInstanceID();
    GetRendererScene().GetNode(wanting)->flags |= kSceneNodeWillRenderObject;
    AddBox(Vector3f(0.f, 0.f, -10.f)); // not visible: told nothing
    LogCapture log;
    CullResults results;
    camera.Cull(results);
    gHeard = nullptr;
    EXPECT_TRUE(results.isCulled);
    EXPECT_EQ(results.willRenderObject.size(), 1u);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnPreCull", "OnWillRenderObject", "inner refused"}));
    EXPECT_NE(log.Take().find("Recursive culling with the same camera is not possible."), std::string::npos);
    EXPECT_FALSE(camera.IsCulling());
}
} // namespace

namespace
{
struct TypeCallbackCall
{
    size_t count = 0;
    const Camera* camera = nullptr;
    int calls = 0;
};
TypeCallbackCall gLineCalls;

void HearLineRenderers(BaseRenderer* const*, size_t count, Camera& camera, const Matrix4x4f&)
{
    gLineCalls.count = count;
    gLineCalls.camera = &camera;
    ++gLineCalls.calls;
}

TEST_F(CameraCullingTest, RendererTypeCallbacksGetTheVisibleRenderersOfTheirTypeOnce)
{
    RendererTypeCallbackArray& lines = GetGlobalCallbacks().rendererTypeCallbacks[kRendererLine];
    lines.Register(&HearLineRenderers);
    gLineCalls = TypeCallbackCall();
    Camera& camera = MakeCamera("Cam");
    AddBox(Vector3f(0.f, 0.f, 10.f), 0, kRendererLine);
    AddBox(Vector3f(0.f, 0.f, 11.f), 0, kRendererLine);
    AddBox(Vector3f(0.f, 0.f, -10.f), 0, kRendererLine); // behind
    AddBox(Vector3f(0.f, 0.f, 12.f), 0, kRendererTrail); // no callbacks for its type
    CullResults results;
    camera.Cull(results);
    lines.Unregister(&HearLineRenderers);
    EXPECT_EQ(gLineCalls.calls, 1);
    EXPECT_EQ(gLineCalls.count, 2u);
    EXPECT_EQ(gLineCalls.camera, &camera);
    EXPECT_TRUE(results.byRendererType[kRendererTrail].empty());
}
} // namespace

namespace
{
TEST(IntermediateRenderer, APropertyBlockWithTheSameValuesIsCopiedOnce)
{
    std::unique_ptr<IntermediateRenderer> renderer(MakeIntermediate(5.f));
    ShaderPropertySheet* block = ShaderPropertySheet::Create(kMemTempJobAlloc);
    block->SetFloat(7, 1.f);
    renderer->SetPropertyBlock(*block);
    ShaderPropertySheet* first = renderer->GetPropertySheet();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, block) << "the renderer keeps a copy of its own";
    renderer->SetPropertyBlock(*block);
    EXPECT_EQ(renderer->GetPropertySheet(), first) << "equal values: no second copy";
    block->SetFloat(7, 2.f);
    renderer->SetPropertyBlock(*block);
    ShaderPropertySheet* second = renderer->GetPropertySheet();
    EXPECT_NE(second, first) << "new values go into a fresh sheet while a node may hold the old one";
    EXPECT_EQ(second->GetFloat(second->FindPropertyIndex(7, kShaderPropFloat)), 2.f);
    block->Release();
}
} // namespace
