#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/shaders/Material.h"

namespace
{
// One camera at the origin looking along +z, a shared scene of hand-made nodes, and recorders for
// the path loops. The recorders see the lists the loop built and the fog switch while they run.
class CameraRenderLoopTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        s_Test = this;
        m_Camera = &MakeCamera("Cam");
        m_Scene = VEMRO_NEW(SharedRendererScene, kMemRenderer)(kMemRenderer);
        RenderLoopOperations operations;
        operations.forwardLoop =
            [](RenderLoopContext& context, RenderObjectList& list, CullResults&, bool opaque)
        {
            s_Test->m_Calls += std::string(opaque ? "opaque" : "transparent") + " " +
                               std::to_string(list.size()) + (s_Test->m_Fog ? " fog;" : " nofog;");
            if (!opaque)
                s_Test->m_Transparent.assign(list.begin(), list.end());
            else if (&list == &context.opaqueList)
                s_Test->m_Opaque.assign(list.begin(), list.end());
        };
        operations.deferredShadingLoop =
            [](RenderLoopContext& context, RenderObjectList& opaque, CullResults&, DeferredLoopResult& out)
        {
            s_Test->m_Calls += "deferred " + std::to_string(opaque.size()) + ";";
            out.leftovers->assign(opaque.begin(), opaque.end());
        };
        operations.legacyDeferredLoop = operations.deferredShadingLoop;
        operations.replacementSubShader =
            [](const ReplacementShaderRequest&, const SharedMaterialData& material)
        { return material.materialInstanceID == 2 ? int32_t(-1) : int32_t(1); };
        operations.executeCommandBuffers = [](Camera&, int32_t event)
        { s_Test->m_Calls += "event " + std::to_string(event) + ";"; };
        operations.renderSkybox = [](Camera&) { s_Test->m_Calls += "sky;"; };
        operations.renderImageEffects = [](Camera&, bool opaque)
        {
            s_Test->m_Calls += opaque ? "opaque effects;" : "final effects;";
        };
        operations.getFog = [] { return s_Test->m_Fog; };
        operations.setFog = [](bool fog) { s_Test->m_Fog = fog; };
        m_Previous = SetRenderLoopOperations(operations);
        for (int32_t id : {1, 2})
        {
            m_Materials.push_back(VEMRO_NEW(SharedMaterialData, kMemMaterial)(kMemMaterial));
            m_Materials.back()->materialInstanceID = id;
        }
    }
    void TearDown() override
    {
        SetRenderLoopOperations(m_Previous);
        m_Scene->Release();
        for (SharedMaterialData* material : m_Materials)
            material->Release();
        s_Test = nullptr;
        CameraFixture::TearDown();
    }

    // A node at the position whose slots use the custom queues (materials alternate 1, 2).
    RenderNode& AddNode(const Vector3f& position, std::vector<int32_t> queues)
    {
        RenderNode& node = m_Scene->queue.GetNode(m_Scene->queue.AddEmpty(1));
        node.data.worldAABB = AABB(position, Vector3f(1.f, 1.f, 1.f));
        node.materialCount = int32_t(queues.size());
        node.materials = static_cast<RenderNodeMaterial*>(
            m_Scene->queue.GetScratch().Reserve(sizeof(RenderNodeMaterial) * queues.size()));
        // Each slot holds a reference of its own, as the fill takes one; the queue gives it back.
        for (size_t i = 0; i < queues.size(); ++i)
        {
            m_Materials[i % 2]->AddRef();
            node.materials[i] = RenderNodeMaterial{m_Materials[i % 2], queues[i]};
        }
        return node;
    }
    void Render(int32_t path, Shader* replacement = nullptr)
    {
        CullResults results;
        results.replacement.shader = replacement;
        RenderLoopContext::Create(m_Camera, m_Scene, *m_Camera->GetRenderLoop());
        DoRenderLoop(*m_Camera->GetRenderLoop(), path, results, nullptr, 0);
        CameraRenderLoop::EndRender(*m_Camera->GetRenderLoop());
    }

    Camera* m_Camera = nullptr;
    SharedRendererScene* m_Scene = nullptr;
    std::vector<SharedMaterialData*> m_Materials;
    std::string m_Calls;
    std::vector<RenderObjectRecord> m_Opaque;
    std::vector<RenderObjectRecord> m_Transparent;
    bool m_Fog = true;
    RenderLoopOperations m_Previous;
    static CameraRenderLoopTest* s_Test;
};
CameraRenderLoopTest* CameraRenderLoopTest::s_Test = nullptr;

TEST_F(CameraRenderLoopTest, QueuesSplitAtTwentyFiveHundredAndShadowOnlyNodesAreSkipped)
{
    AddNode(Vector3f(0.f, 0.f, 5.f), {2500, 2501, 1000});
    RenderNode& shadowsOnly = AddNode(Vector3f(0.f, 0.f, 6.f), {2000});
    shadowsOnly.data.flags |= 3u << kRendererFlagShadowCastingShift;
    Render(1);
    ASSERT_EQ(m_Opaque.size(), 2u);
    EXPECT_EQ(m_Opaque[0].renderQueue, 2500);
    EXPECT_EQ(m_Opaque[1].materialIndex, 2);
    ASSERT_EQ(m_Transparent.size(), 1u);
    EXPECT_EQ(m_Transparent[0].renderQueue, 2501);
    EXPECT_EQ(m_Transparent[0].subShader, -1);
    EXPECT_EQ(m_Transparent[0].batchKey >> 20, 2u) << "the material's identifier in the top bits";
}

TEST_F(CameraRenderLoopTest, ReplacementWithoutMatchingSubShaderIsInNeitherList)
{
    AddNode(Vector3f(0.f, 0.f, 5.f), {2000, 3000, 3000});
    Shader* replacement = reinterpret_cast<Shader*>(&m_Fog); // never read: every queue is the slot's own
    Render(1, replacement);
    // Material 2 (slot 1) has no sub-shader in the replacement.
    ASSERT_EQ(m_Opaque.size(), 1u);
    ASSERT_EQ(m_Transparent.size(), 1u);
    EXPECT_EQ(m_Transparent[0].materialIndex, 2);
    EXPECT_EQ(m_Transparent[0].subShader, 1);
    EXPECT_EQ(m_Transparent[0].shader, replacement);
}

// Sort distances for a node 10 in front of the camera, with the node's bias.
TEST_F(CameraRenderLoopTest, SortDistancesByModeAndBias)
{
    struct Case
    {
        int32_t mode; // the camera's own, stored
        bool orthographic;
        float bias;
        float distance;
    };
    const Case cases[] = {
        {1, false, 0.f, -100.f}, {1, false, 2.f, -144.f},
        {1, false, -12.f, 4.f}, // the biased distance is negative: its square counts as negative
        {2, false, 3.f, -13.f}, // view z is -10
        {0, true, 3.f, -13.f},  // the default for an orthographic camera
        {0, false, 0.f, -100.f}, {7, true, 3.f, -13.f}, // a stored mode outside 0..3 sorts as the default
        {3, false, 1.f, -11.f},
    };
    RenderNode& node = AddNode(Vector3f(0.f, 0.f, 10.f), {3000});
    for (const Case& c : cases)
    {
        m_Camera->SetTransparencySortMode(c.mode);
        m_Camera->SetOrthographic(c.orthographic);
        node.sortingOffset = c.bias;
        Render(1);
        ASSERT_EQ(m_Transparent.size(), 1u);
        EXPECT_FLOAT_EQ(m_Transparent[0].sortDistance, c.distance) << c.mode << " " << c.bias;
        EXPECT_FLOAT_EQ(m_Transparent[0].viewDepth, 10.f);
    }
}

TEST_F(CameraRenderLoopTest, SortingGroupsGivePositionAndKey)
{
    m_Scene->sortingGroups.push_back(SortingGroupEntry{Vector3f(0.f, 0.f, 3.f), 0x1234u});
    RenderNode& grouped = AddNode(Vector3f(0.f, 0.f, 10.f), {3000});
    grouped.data.sortingGroupKey = 0u << 12;
    RenderNode& outside = AddNode(Vector3f(0.f, 0.f, 10.f), {3000});
    outside.data.sortingGroupKey = 5u << 12; // past the table: its own values
    outside.data.sortingKey = 0x42u;
    m_Camera->SetTransparencySortMode(1);
    Render(1);
    ASSERT_EQ(m_Transparent.size(), 2u);
    EXPECT_FLOAT_EQ(m_Transparent[0].sortDistance, -9.f);
    EXPECT_EQ(m_Transparent[0].sortingKey, 0x1234u);
    EXPECT_EQ(m_Transparent[0].groupWord, 0u);
    EXPECT_FLOAT_EQ(m_Transparent[1].sortDistance, -100.f);
    EXPECT_EQ(m_Transparent[1].sortingKey, 0x42u);
}

// Deferred shading applied fog already; only its leftovers draw without it.
TEST_F(CameraRenderLoopTest, FogIsOffOnlyWhileDeferredLeftoversDraw)
{
    AddNode(Vector3f(0.f, 0.f, 5.f), {2000, 3000});
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    const struct
    {
        int32_t path;
        const char* calls;
    } cases[] = {
        {3, "deferred 1;opaque 1 nofog;"},
        {2, "deferred 1;opaque 1 fog;"},
        {1, "opaque 1 fog;"},
        {0, "opaque 1 fog;"},
    };
    for (const auto& c : cases)
    {
        m_Calls.clear();
        Render(c.path);
        EXPECT_EQ(m_Calls, std::string(c.calls) + "event 12;opaque effects;event 13;transparent 1 fog;")
            << c.path;
        EXPECT_TRUE(m_Fog);
    }
}

// Without fog operations of its own the loop switches the scene's render settings.
TEST_F(CameraRenderLoopTest, DeferredLeftoversSwitchTheRenderSettingsFog)
{
    RenderLoopOperations operations = SetRenderLoopOperations(RenderLoopOperations());
    operations.getFog = nullptr;
    operations.setFog = nullptr;
    static std::string* calls;
    calls = &m_Calls;
    operations.forwardLoop = [](RenderLoopContext&, RenderObjectList&, CullResults&, bool opaque)
    {
        *calls += std::string(opaque ? "opaque" : "transparent") +
                  (GetRenderSettingsPtr()->GetUseFog() ? " fog;" : " nofog;");
    };
    SetRenderLoopOperations(operations);
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::Produce(RenderSettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    settings->Reset();
    SetManagerInTable(ManagerContext::kRenderSettings, settings);
    AddNode(Vector3f(0.f, 0.f, 5.f), {2000, 3000});
    m_Camera->SetClearFlags(kCameraClearSolidColor);

    for (const bool fog : {true, false})
    {
        settings->SetUseFog(fog);
        m_Calls.clear();
        Render(3);
        const std::string after = fog ? " fog;" : " nofog;";
        EXPECT_EQ(m_Calls, "deferred 1;opaque nofog;event 12;opaque effects;event 13;transparent" + after);
        EXPECT_EQ(settings->GetUseFog(), fog) << "restored after the leftovers";
    }

    SetManagerInTable(ManagerContext::kRenderSettings, nullptr);
    DeleteObjectInternal(settings);
}

// The sky comes after the opaque objects, between its own camera events, and only for cameras that
// clear with it; the opaque image effects follow, then the transparent objects.
TEST_F(CameraRenderLoopTest, StagesRunInOrderAndOnlySkyboxCamerasDrawTheSky)
{
    AddNode(Vector3f(0.f, 0.f, 5.f), {2000, 3000});
    const struct
    {
        uint32_t clearFlags;
        const char* calls;
    } cases[] = {
        {kCameraClearSkybox,
         "opaque 1 fog;event 14;sky;event 15;event 12;opaque effects;event 13;transparent 1 fog;"},
        {kCameraClearSolidColor, "opaque 1 fog;event 12;opaque effects;event 13;transparent 1 fog;"},
    };
    for (const auto& c : cases)
    {
        m_Calls.clear();
        m_Camera->SetClearFlags(c.clearFlags);
        Render(1);
        EXPECT_EQ(m_Calls, c.calls) << c.clearFlags;
    }
}

TEST_F(CameraRenderLoopTest, TheContextHoldsTheSceneUntilTheRenderEnds)
{
    CameraRenderLoop& loop = *m_Camera->GetRenderLoop();
    RenderLoopContext* context = RenderLoopContext::Create(m_Camera, m_Scene, loop);
    EXPECT_EQ(loop.GetContext(), context);
    EXPECT_EQ(m_Scene->GetRefCount(), 2);
    context->AddRef(); // a path loop's job
    CameraRenderLoop::EndRender(loop);
    EXPECT_EQ(loop.GetContext(), nullptr);
    EXPECT_EQ(m_Scene->GetRefCount(), 2);
    context->Release();
    EXPECT_EQ(m_Scene->GetRefCount(), 1);
}
} // namespace
