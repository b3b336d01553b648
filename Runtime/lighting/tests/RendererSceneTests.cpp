#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/lighting/tests/TestRenderer.h"
#include "TestSupport/LogCapture.h"

namespace
{
class RendererSceneTest : public testing::Test
{
protected:
    TestRenderer& Make()
    {
        m_Renderers.push_back(std::make_unique<TestRenderer>(&m_Scene));
        return *m_Renderers.back();
    }
    TestRenderer& Join()
    {
        TestRenderer& renderer = Make();
        renderer.Join();
        return renderer;
    }
    // The scene and its renderers agree on every handle.
    void ExpectConsistent()
    {
        for (int i = 0; i < m_Scene.GetNodeCount(); ++i)
        {
            const BaseRenderer* renderer = m_Scene.GetNodes()[i].renderer;
            EXPECT_TRUE(renderer == nullptr || renderer->GetSceneHandle() == i) << i;
        }
    }

    RendererScene m_Scene;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

TEST_F(RendererSceneTest, RemovingAnInvalidHandleLogsAndChangesNothing)
{
    Join();
    for (SceneHandle handle : {-1, 1})
    {
        LogCapture log;
        EXPECT_EQ(m_Scene.RemoveRenderer(handle), nullptr);
        EXPECT_NE(log.Take().find("Invalid SceneHandle"), std::string::npos) << handle;
        EXPECT_EQ(m_Scene.GetNodeCount(), 1);
    }
}

TEST_F(RendererSceneTest, RemovingADynamicNodeMovesTheLastIntoItsSlot)
{
    TestRenderer& a = Join();
    TestRenderer& b = Join();
    TestRenderer& c = Join();
    c.layer = 7;
    m_Scene.GetBounds()[2] = AABB(Vector3f(1.f, 2.f, 3.f), Vector3f(1.f, 1.f, 1.f));
    EXPECT_EQ(m_Scene.RemoveRenderer(b.handle), &b);
    ASSERT_EQ(m_Scene.GetNodeCount(), 2);
    EXPECT_EQ(m_Scene.GetNodes()[1].renderer, &c);
    EXPECT_EQ(c.handle, 1);
    EXPECT_EQ(m_Scene.GetBounds()[1].m_Center.y, 2.f);
    EXPECT_EQ(a.handle, 0);
    // Removing the last node moves nothing.
    m_Scene.RemoveRenderer(c.handle);
    EXPECT_EQ(m_Scene.GetNodeCount(), 1);
    ExpectConsistent();
}

// The scene's memory goes back at shut-down only when nothing is left in it.
TEST_F(RendererSceneTest, ReleasingMemoryKeepsAnOccupiedSceneAndAnEmptiedOneTakesRenderersAgain)
{
    TestRenderer& a = Join();
    TestRenderer& b = Join();
    m_Scene.GetBounds()[1] = AABB(Vector3f(4.f, 5.f, 6.f), Vector3f(1.f, 1.f, 1.f));
    m_Scene.ReleaseMemoryIfEmpty();
    ASSERT_EQ(m_Scene.GetNodeCount(), 2);
    EXPECT_EQ(m_Scene.GetNodes()[1].renderer, &b);
    EXPECT_EQ(m_Scene.GetBounds()[1].m_Center.z, 6.f);
    m_Scene.RemoveRenderer(b.handle);
    m_Scene.RemoveRenderer(a.handle);
    m_Scene.ReleaseMemoryIfEmpty();
    EXPECT_EQ(m_Scene.GetNodeCount(), 0);
    TestRenderer& c = Join();
    EXPECT_EQ(c.handle, 0);
    EXPECT_EQ(m_Scene.GetNodes()[0].renderer, &c);
    ExpectConsistent();
}

TEST_F(RendererSceneTest, RemovalDuringCullingWaitsUntilPendingChangesApply)
{
    Join();
    TestRenderer& b = Join();
    Join();
    m_Scene.SetCullingInProgress(true);
    m_Scene.RemoveRenderer(b.handle);
    m_Scene.RemoveRenderer(b.handle); // queued once
    EXPECT_EQ(m_Scene.GetNodeCount(), 3);
    EXPECT_NE(m_Scene.GetNodes()[1].flags & kSceneNodeRemovalPending, 0u);
    EXPECT_EQ(m_Scene.GetNodes()[1].renderer, &b);
    m_Scene.SetCullingInProgress(false);
    m_Scene.ApplyPendingChanges();
    EXPECT_EQ(m_Scene.GetNodeCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(m_Scene.GetNodes()[i].renderer, &b);
    ExpectConsistent();
}

TEST_F(RendererSceneTest, PendingAdditionsDuringCulling)
{
    TestRenderer& kept = Join();
    m_Scene.SetCullingInProgress(true);
    // Added, then gone again before it got a handle: nothing remains.
    TestRenderer& transient = Make();
    transient.Join();
    EXPECT_EQ(transient.handle, -1);
    transient.Leave();
    // Removed and added again in the same pass: a fresh node after the removal.
    const SceneHandle old = kept.handle;
    m_Scene.RemoveRenderer(old);
    kept.handle = -1;
    kept.Join();
    TestRenderer& added = Make();
    added.Join();
    added.Join(); // its entry is reused
    EXPECT_EQ(m_Scene.GetNodeCount(), 1);
    m_Scene.SetCullingInProgress(false);
    m_Scene.ApplyPendingChanges();

    EXPECT_EQ(transient.reinserts, 0);
    EXPECT_EQ(transient.handle, -1);
    EXPECT_EQ(added.reinserts, 1);
    EXPECT_EQ(kept.reinserts, 1);
    EXPECT_EQ(m_Scene.GetNodeCount(), 2);
    EXPECT_GE(kept.handle, 0);
    EXPECT_GE(added.handle, 0);
    ExpectConsistent();
}

TEST_F(RendererSceneTest, VisibilityNotificationsFollowTheStateBytes)
{
    TestRenderer& a = Join();
    TestRenderer& b = Join();
    const int32_t both[] = {0, 1};
    const int32_t onlyB[] = {1};
    struct Frame
    {
        const int32_t* visible;
        int count;
        int aVisible, aInvisible, bVisible, bInvisible;
    };
    // Visible in two frames in a row: one notification; then gone: one became-invisible.
    const Frame frames[] = {
        {both, 2, 1, 0, 1, 0},  {both, 2, 1, 0, 1, 0}, {onlyB, 1, 1, 1, 1, 0},
        {onlyB, 1, 1, 1, 1, 0}, {both, 2, 2, 1, 1, 0},
    };
    for (const Frame& frame : frames)
    {
        m_Scene.NotifyVisible(nullptr, 0, frame.visible, frame.count);
        m_Scene.NotifyInvisibleAndApplyPending();
        EXPECT_EQ(a.becameVisible, frame.aVisible);
        EXPECT_EQ(a.becameInvisible, frame.aInvisible);
        EXPECT_EQ(b.becameVisible, frame.bVisible);
        EXPECT_EQ(b.becameInvisible, frame.bInvisible);
    }
}

// A node waiting for its removal may belong to a renderer that is already gone: no notifications.
TEST_F(RendererSceneTest, NodesWaitingForRemovalHearNothing)
{
    TestRenderer& a = Join();
    const int32_t visible[] = {0};
    m_Scene.NotifyVisible(nullptr, 0, visible, 1);
    m_Scene.NotifyInvisibleAndApplyPending();
    m_Scene.SetCullingInProgress(true);
    m_Scene.RemoveRenderer(a.handle);
    m_Scene.NotifyInvisibleAndApplyPending(); // was visible, not now
    m_Scene.SetCullingInProgress(false);
    EXPECT_EQ(a.becameInvisible, 0);
    m_Scene.SetCullingInProgress(true);
    m_Scene.NotifyVisible(nullptr, 0, visible, 1);
    m_Scene.SetCullingInProgress(false);
    EXPECT_EQ(a.becameVisible, 1);
    m_Scene.ApplyPendingChanges();
    EXPECT_EQ(m_Scene.GetNodeCount(), 0);
}

TEST_F(RendererSceneTest, BroadcastReachesOnlyTheType)
{
    TestRenderer& mesh = Join();
    m_Renderers.push_back(std::make_unique<TestRenderer>(&m_Scene, kRendererSprite));
    TestRenderer& sprite = *m_Renderers.back();
    sprite.Join();
    m_Scene.BroadcastToRendererType(kRendererSprite, 5);
    EXPECT_TRUE(mesh.notifications.empty());
    EXPECT_EQ(sprite.notifications, std::vector<int>{5});
}

TEST_F(RendererSceneTest, StaticNodesFollowTheObjectOrder)
{
    TestRenderer& a = Join();
    TestRenderer& b = Join();
    TestRenderer& c = Join();
    TestRenderer& d = Join();
    TestRenderer gone(&m_Scene); // never in the scene
    // b twice: the second object keeps an empty node instead of swapping past the table.
    BaseRenderer* objects[] = {&c, &b, &gone, &b, &a};
    m_Scene.BuildStaticNodes(objects, 5);

    ASSERT_EQ(m_Scene.GetStaticNodeCount(), 5);
    ASSERT_EQ(m_Scene.GetNodeCount(), 6);
    const BaseRenderer* expected[] = {&c, &b, nullptr, nullptr, &a};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m_Scene.GetNodes()[i].renderer, expected[i]) << i;
        EXPECT_EQ(m_Scene.GetNodes()[i].occlusionObjectIndex, i);
    }
    EXPECT_EQ(m_Scene.GetDynamicNodes()[0].renderer, &d);
    ExpectConsistent();

    // A static renderer that leaves keeps its slot empty; clearing drops the empty slots.
    m_Scene.RemoveRenderer(b.handle);
    EXPECT_EQ(m_Scene.GetNodeCount(), 6);
    EXPECT_EQ(m_Scene.GetNodes()[1].renderer, nullptr);
    m_Scene.ClearStaticNodesAndMarkDirty();
    EXPECT_TRUE(m_Scene.NeedsStaticRebuild());
    EXPECT_EQ(m_Scene.GetStaticNodeCount(), 0);
    EXPECT_EQ(m_Scene.GetNodeCount(), 3);
    ExpectConsistent();
    m_Scene.BeginCameraRender();
    EXPECT_FALSE(m_Scene.NeedsStaticRebuild());
}
} // namespace
