// The forward loop's order and draw decisions on a recording device: opaque entries by sorting key,
// queue and (in sort mode 1 or without hidden-surface removal) coarse distance, else grouped by
// shader and material; transparent ones back to front with ties broken the same way every run;
// the passes each path draws; batching of consecutive equal draws; callback nodes between queues
// and the camera events around the forward pass; the lights a camera's cull finds reaching each
// object's base and additive passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/lighting/ForwardShaderRenderLoop.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/tests/ForwardLoopScene.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/ShaderPassContext.h"

namespace
{
using forward_test::GetRecorder;

// Perspective sort distances: minus the squared distance to the camera.
constexpr float kNear = -4.f, kMiddle = -400.f, kFar = -40000.f;

class ForwardRenderLoopTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        forward_test::AcceptBuilderPrograms();
        m_HadSkip = GetGraphicsCaps()->skipOpaqueDistanceSortByDefault;
        SetGfxDevice(&m_Device);
        ShaderPassContext::CreateDefault();
        GetRecorder().Clear();
        GetRecorder().device = &m_Device;
        m_Scene = new forward_test::Scene();
    }
    void TearDown() override
    {
        delete m_Scene;
        GetRecorder().device = nullptr;
        ShaderPassContext::DestroyDefault();
        SetGfxDevice(nullptr);
        GetGraphicsCaps()->skipOpaqueDistanceSortByDefault = m_HadSkip;
        CameraFixture::TearDown();
    }

    shader_test::ShaderTestDevice m_Device;
    forward_test::Scene* m_Scene = nullptr;
    bool m_HadSkip = false;
};

TEST_F(ForwardRenderLoopTest, OpaqueDrawsBySortingKeyThenQueueThenFrontToBackInSortMode1)
{
    Camera& camera = MakeCamera("Cam");
    camera.SetOpaqueSortMode(1);
    Material* material = m_Scene->AddMaterial(m_Scene->AddShader("Test/Unlit", {""}));
    std::vector<RenderObjectRecord> objects;
    struct Placed
    {
        int16_t queue;
        float distance;
        uint32_t sortingKey;
    };
    const Placed placed[] = {
        {2000, kFar, 0x80008000u}, {2000, kNear, 0x80008000u}, {2000, kMiddle, 0x80008000u},
        {1000, kFar, 0x80008000u}, {1000, kNear, 0x80008001u}, // a later sorting key goes last
        {2450, kFar, 0x00000001u},                             // an earlier one first, whatever its queue
    };
    for (const Placed& p : placed)
        objects.push_back(m_Scene->Object(m_Scene->AddNode({material}), p.queue, p.distance, p.sortingKey));
    m_Scene->Render(camera, objects, true);
    EXPECT_EQ(GetRecorder().Nodes(), (std::vector<uint32_t>{5, 3, 1, 2, 0, 4}));
}

TEST_F(ForwardRenderLoopTest, OpaqueDistanceOrderFollowsTheSortModeAndTheHiddenSurfaceFlag)
{
    Camera& camera = MakeCamera("Cam");
    Material* first = m_Scene->AddMaterial(m_Scene->AddShader("Test/A", {""}));
    Material* second = m_Scene->AddMaterial(m_Scene->AddShader("Test/B", {""}));
    if (first->GetShader()->GetInstanceID() > second->GetShader()->GetInstanceID())
        std::swap(first, second); // objects made at run time count their identifiers down
    std::vector<RenderObjectRecord> objects;
    objects.push_back(m_Scene->Object(m_Scene->AddNode({first}), 2000, kFar));
    objects.push_back(m_Scene->Object(m_Scene->AddNode({second}), 2000, kNear));
    objects.push_back(m_Scene->Object(m_Scene->AddNode({first}), 2000, kNear));
    objects.push_back(m_Scene->Object(m_Scene->AddNode({second}), 2000, kFar));

    const std::vector<uint32_t> byState{2, 0, 1, 3};    // shader A's, nearer first; then B's
    const std::vector<uint32_t> byDistance{2, 1, 0, 3}; // near ones, then far ones
    struct Case
    {
        int32_t mode;
        bool hiddenSurfaceRemoval;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {0, true, byState},
        {0, false, byDistance},
        {1, true, byDistance},
        {2, false, byState},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("sort mode " + std::to_string(c.mode) + (c.hiddenSurfaceRemoval ? " with" : " without") +
                     " hidden-surface removal");
        camera.SetOpaqueSortMode(c.mode);
        GetGraphicsCaps()->skipOpaqueDistanceSortByDefault = c.hiddenSurfaceRemoval;
        GetRecorder().Clear();
        m_Scene->Render(camera, objects, true);
        EXPECT_EQ(GetRecorder().Nodes(), c.expected);
    }
}

TEST_F(ForwardRenderLoopTest, TransparentDrawsBackToFrontWithTiesBrokenAlikeInEveryRun)
{
    Camera& camera = MakeCamera("Cam");
    Material* material = m_Scene->AddMaterial(m_Scene->AddShader("Test/Alpha", {""}, "Transparent"));
    Material* other = m_Scene->AddMaterial(m_Scene->AddShader("Test/Alpha2", {""}, "Transparent"));
    std::vector<RenderObjectRecord> objects;
    objects.push_back(m_Scene->Object(m_Scene->AddNode({material}), 3000, -25.f)); // 0
    // Ungrouped objects differ in the low bits of their group word, which must not order them.
    objects.push_back(
        m_Scene->Object(m_Scene->AddNode({material}), 3000, -2500.f, 0x80008000u, 0xFFFFF005u)); // 1
    objects.push_back(m_Scene->Object(m_Scene->AddNode({material}), 3000, -100.f));              // 2
    // In sorting group 1: before the ungrouped ones at its distance.
    objects.push_back(m_Scene->Object(m_Scene->AddNode({material}), 3000, -2500.f, 0x80008000u, 0x00001000u));
    objects.push_back(
        m_Scene->Object(m_Scene->AddNode({material}), 3000, -2500.f, 0x80008000u, 0xFFFFF001u)); // 4
    objects.push_back(m_Scene->Object(m_Scene->AddNode({material}), 2501, -1.f)); // 5: lowest queue
    // Node 6 draws two materials at one distance: slot order, not shader order.
    const uint32_t twoSlots = m_Scene->AddNode({other, material});
    objects.push_back(m_Scene->Object(twoSlots, 3000, -9000.f, 0x80008000u, 0xFFFFFFFFu, 1));
    objects.push_back(m_Scene->Object(twoSlots, 3000, -9000.f, 0x80008000u, 0xFFFFFFFFu, 0));

    std::vector<std::vector<forward_test::Draw>> runs;
    for (int run = 0; run < 3; ++run)
    {
        GetRecorder().Clear();
        m_Scene->Render(camera, objects, false);
        runs.push_back(GetRecorder().draws);
        EXPECT_EQ(GetRecorder().Nodes(), (std::vector<uint32_t>{5, 6, 6, 3, 1, 4, 2, 0})) << "run " << run;
    }
    ASSERT_EQ(runs[0].size(), 8u);
    EXPECT_EQ(runs[0][1].subMesh, 0) << "slot 0 of the two-material node first";
    EXPECT_EQ(runs[0][2].subMesh, 1);
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(runs[2], runs[0]);
}

TEST_F(ForwardRenderLoopTest, EachPathDrawsOnlyItsApplicablePasses)
{
    Camera& camera = MakeCamera("Cam");
    Material* forward =
        m_Scene->AddMaterial(m_Scene->AddShader("Test/Lit", {"ForwardBase", "ForwardAdd", "Vertex"}));
    Material* vertexLit =
        m_Scene->AddMaterial(m_Scene->AddShader("Test/VLit", {"Vertex", "VertexLM", "VertexLMRGBM"}));
    Material* neither = m_Scene->AddMaterial(m_Scene->AddShader("Test/Deferred", {"Deferred"}));
    const uint32_t lit = m_Scene->AddNode({forward});
    const uint32_t plain = m_Scene->AddNode({vertexLit});
    const uint32_t lightmapped = m_Scene->AddNode({vertexLit});
    m_Scene->Node(lightmapped).data.lightmapIndex = 0;
    const uint32_t skipped = m_Scene->AddNode({neither});
    std::vector<RenderObjectRecord> objects;
    for (uint32_t node : {lit, plain, lightmapped, skipped})
        objects.push_back(m_Scene->Object(node, 2000, float(-int(node) - 1)));

    struct Case
    {
        int32_t path;
        std::vector<std::string> programs; // light mode of each draw, in draw order
    };
    const Case cases[] = {
        // No additive lights: no ForwardAdd draw. The vertex-lit shader has no forward subshader
        // and falls back to its vertex-lit passes.
        {kRenderingPathForward, {"Test/Lit ForwardBase", "Test/VLit Vertex", "Test/VLit VertexLM"}},
        // RGBM lightmaps are not in use: a lightmapped object draws VertexLM, never Vertex.
        {kRenderingPathVertexLit, {"Test/Lit Vertex", "Test/VLit Vertex", "Test/VLit VertexLM"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("path " + std::to_string(c.path));
        camera.SetOpaqueSortMode(2);
        GetRecorder().Clear();
        m_Scene->Render(camera, objects, true, c.path);
        std::vector<std::string> programs;
        for (const forward_test::Draw& draw : GetRecorder().draws)
        {
            const size_t start = draw.program.find("// ") + 3;
            programs.push_back(draw.program.substr(start, draw.program.find('\n', start) - start));
        }
        std::sort(programs.begin(), programs.end());
        std::vector<std::string> expected = c.programs;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(programs, expected);
    }
}

TEST_F(ForwardRenderLoopTest, ConsecutiveEqualDrawsOfBatchableNodesGoToTheirBatchEntryPointTogether)
{
    Camera& camera = MakeCamera("Cam");
    camera.SetOpaqueSortMode(2);
    Material* material = m_Scene->AddMaterial(m_Scene->AddShader("Test/Unlit", {""}));
    Material* other = m_Scene->AddMaterial(m_Scene->AddShader("Test/Other", {""}));
    if (material->GetShader()->GetInstanceID() > other->GetShader()->GetInstanceID())
        std::swap(material, other); // the other shader's draw sorts last
    std::vector<RenderObjectRecord> objects;
    for (int i = 0; i < 3; ++i)
        objects.push_back(m_Scene->Object(m_Scene->AddNode({material}, 1), 2000, kNear));
    objects.push_back(m_Scene->Object(m_Scene->AddNode({material}, 0), 2000, kNear)); // kind 0: alone
    objects.push_back(m_Scene->Object(m_Scene->AddNode({other}, 1), 2000, kNear));    // another pass
    m_Scene->Render(camera, objects, true);
    EXPECT_EQ(GetRecorder().batches, (std::vector<std::vector<uint32_t>>{{0, 1, 2}}));
    EXPECT_EQ(GetRecorder().Nodes(), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

void CountEvent(Camera*, void* userData)
{
    static_cast<std::vector<int>*>(userData)->push_back(1);
}

TEST_F(ForwardRenderLoopTest, CallbackNodesRunBetweenQueuesOfTheirCallAndEventsFireEvenWithNothingToDraw)
{
    Camera& camera = MakeCamera("Cam");
    Material* material = m_Scene->AddMaterial(m_Scene->AddShader("Test/Unlit", {""}));
    const uint32_t node = m_Scene->AddNode({material});
    for (uint32_t queue : {1000u, 2000u, 2600u, 3000u, 5000u})
        m_Scene->AddCallbackNode(queue);
    std::vector<int> before, after, opaqueBefore;
    camera.AddCameraCallback(&CountEvent, &before, 0);
    camera.AddCameraCallback(&CountEvent, &after, 2);
    camera.AddCameraCallback(&CountEvent, &opaqueBefore, 1);

    // The opaque call: the callback at 1000 runs before the object at 1500, 2000 after it.
    m_Scene->Render(camera, {m_Scene->Object(node, 1500, kNear)}, true);
    EXPECT_EQ(GetRecorder().callbacks, (std::vector<uint32_t>{1000, 2000}));
    EXPECT_EQ(GetRecorder().Nodes(), (std::vector<uint32_t>{node + 1, node, node + 2}));
    EXPECT_EQ(opaqueBefore.size(), 1u);
    EXPECT_TRUE(before.empty() && after.empty());

    // A transparent call with no entries still runs 2600 and 3000, not 5000, and fires its events.
    GetRecorder().Clear();
    m_Scene->Render(camera, {}, false);
    EXPECT_EQ(GetRecorder().callbacks, (std::vector<uint32_t>{2600, 3000}));
    EXPECT_EQ(GetRecorder().draws.size(), 2u) << "the two callback nodes only";
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(after.size(), 1u);
}

TEST(ForwardPassApplicability, PassesByPathLightmapsAdditiveLightsAndOptions)
{
    struct Case
    {
        const char* rule;
        bool softVegetationOn;
        int32_t passFlags;
        ShaderPassType type;
        bool lightmapped, rgbm, vertexLit, additive;
        bool expected;
    };
    const Case cases[] = {
        {"soft-vegetation pass without the option", false, kPassFlagSoftVegetation, kPassAlways, false, false,
         false, false, false},
        {"soft-vegetation pass with the option", true, kPassFlagSoftVegetation, kPassAlways, false, false,
         false, false, true},
        {"forward base in forward", false, 0, kPassForwardBase, false, false, false, false, true},
        {"forward add without additive lights", false, 0, kPassForwardAdd, false, false, false, false, false},
        {"forward add with additive lights", false, 0, kPassForwardAdd, false, false, false, true, true},
        {"vertex pass in forward", false, 0, kPassVertex, false, false, false, false, false},
        {"deferred pass in forward", false, 0, kPassDeferred, false, false, false, false, false},
        {"vertex for a lightmapped object", false, 0, kPassVertex, true, false, true, false, false},
        {"vertex for an unlightmapped object", false, 0, kPassVertex, false, false, true, false, true},
        {"vertexlm for an unlightmapped object", false, 0, kPassVertexLM, false, false, true, false, false},
        {"vertexlm with rgbm lightmaps", false, 0, kPassVertexLM, true, true, true, false, false},
        {"vertexlmrgbm with rgbm lightmaps", false, 0, kPassVertexLMRGBM, true, true, true, false, true},
        {"vertexlmrgbm without rgbm", false, 0, kPassVertexLMRGBM, true, false, true, false, false},
        {"forward base in vertex lit", false, 0, kPassForwardBase, false, false, true, false, false},
        {"always in vertex lit", false, 0, kPassAlways, false, false, true, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsForwardPassApplicable(c.softVegetationOn, c.passFlags, c.type, c.lightmapped, c.rgbm,
                                          c.vertexLit, c.additive, nullptr),
                  c.expected)
            << c.rule;
}
// Lights reach the loop through the camera's cull: the camera at the origin looks along +z at a
// directional light's objects and a point light 10 units ahead.
class ForwardLoopLightsTest : public ForwardRenderLoopTest
{
protected:
    void SetUp() override
    {
        if (!JobQueueExists())
            CreateJobQueue("Vemro Job System", "Worker Thread", 2);
        ForwardRenderLoopTest::SetUp();
    }

    Light& PlaceLight(const char* name, int32_t type, const Vector3f& position, float range,
                      uint32_t cullingMask)
    {
        GameObject& gameObject = MakeGameObject(name);
        Light& light = *static_cast<Light*>(AddComponentByType(gameObject, Light::GetTypeStatic()));
        gameObject.QueryTransform()->SetPosition(position);
        SharedLightData& data = light.GetLightData();
        data.m_Type = type;
        data.m_Range = range;
        data.m_Intensity = 1.f;
        data.m_CullingMask = cullingMask;
        // Important: an additive pass even where no quality level grants pixel lights.
        data.m_RenderMode = type == kLightPoint ? 1 : 0;
        light.RefreshLightData();
        return light;
    }

    std::string LightMode(const forward_test::Draw& draw)
    {
        const size_t start = draw.program.find(' ', draw.program.find("// ") + 3) + 1;
        return draw.program.substr(start, draw.program.find('\n', start) - start);
    }
};

TEST_F(ForwardLoopLightsTest, ObjectsGetTheMainLightInTheBasePassAndAnAddPassPerPointLightThatReachesThem)
{
    Camera& camera = MakeCamera("Cam");
    camera.SetOpaqueSortMode(2);
    PlaceLight("Sun", kLightDirectional, Vector3f(0, 0, 0), 10.f, 0xFFFFFFFFu);
    PlaceLight("Lamp", kLightPoint, Vector3f(0, 0, 10), 3.f, 1u << 0);
    Material* lit = m_Scene->AddMaterial(m_Scene->AddShader("Test/Lit", {"ForwardBase", "ForwardAdd"}));

    struct Case
    {
        const char* what;
        Vector3f center;
        uint32_t layer;
        bool lamp; // expected to get the point light's additive pass
    };
    const Case cases[] = {
        {"inside the point light's range", Vector3f(0, 0, 10), 0, true},
        {"beyond the point light's range", Vector3f(0, 0, 30), 0, false},
        {"on a layer the point light's culling mask leaves out", Vector3f(0, 0, 10), 1, false},
    };
    std::vector<RenderObjectRecord> objects;
    for (const Case& c : cases)
    {
        const uint32_t node = m_Scene->AddNode({lit});
        m_Scene->PlaceNode(node, c.center, 0.5f, c.layer);
        objects.push_back(m_Scene->Object(node, 2000, -float(node)));
    }

    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isCulled);
    m_Scene->Render(camera, objects, true, kRenderingPathForward, &results);

    std::vector<std::vector<const forward_test::Draw*>> byNode(std::size(cases));
    for (const forward_test::Draw& draw : GetRecorder().draws)
        if (draw.node < byNode.size())
            byNode[draw.node].push_back(&draw);
    for (uint32_t node = 0; node < std::size(cases); ++node)
    {
        const Case& c = cases[node];
        SCOPED_TRACE(c.what);
        const auto& draws = byNode[node];
        ASSERT_EQ(draws.size(), c.lamp ? 2u : 1u);
        EXPECT_EQ(LightMode(*draws[0]), "ForwardBase");
        // The sun looks along +z: its direction towards the light is -z, w 0.
        EXPECT_EQ(draws[0]->lightPosition, Vector4f(0, 0, -1, 0));
        EXPECT_GT(draws[0]->lightColor.x, 0.f);
        if (c.lamp)
        {
            EXPECT_EQ(LightMode(*draws[1]), "ForwardAdd");
            EXPECT_EQ(draws[1]->lightPosition, Vector4f(0, 0, 10, 1));
            EXPECT_GT(draws[1]->lightColor.x, 0.f);
        }
    }
}

TEST_F(ForwardLoopLightsTest, TheScenesCopiedLightsOutliveTheCullResultsAndTheLightWhileAJobHoldsTheScene)
{
    Camera& camera = MakeCamera("Cam");
    Light& lamp = PlaceLight("Lamp", kLightPoint, Vector3f(0, 0, 10), 3.f, 0xFFFFFFFFu);
    SharedLightData* data = &lamp.GetLightData();
    const int32_t byLight = data->GetRefCount();

    SharedRendererScene* scene = nullptr;
    {
        CullResults results;
        camera.Cull(results);
        scene = results.GetOrCreateSharedRendererScene();
        ASSERT_EQ(scene->activeLights.lights.size(), 1u);
        EXPECT_EQ(scene->activeLights.lights[0].lightData, data);
        EXPECT_EQ(scene->activeLights.visiblePointCount, 1);
        EXPECT_EQ(data->GetRefCount(), byLight + 2) << "the results' record and the scene's copy";
        scene->AddRef(); // a render job's reference
    }
    EXPECT_EQ(data->GetRefCount(), byLight + 1);
    DestroyGameObjectHierarchy(lamp.GetGameObject());
    EXPECT_EQ(data->GetRefCount(), 1) << "the scene's copy keeps the light's data";
    EXPECT_EQ(scene->activeLights.lights[0].lightData->m_Range, 3.f);
    scene->Release();
}
} // namespace
