#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "Runtime/core/jobs/BlockRange.h"
#include "Runtime/core/jobs/JobBatchDispatcher.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/lighting/RenderNodeQueue.h"
#include "Runtime/lighting/RendererScene.h"
#include "Runtime/lighting/tests/TestRenderer.h"

namespace
{
// Job preparation of the sprite type in these tests: even layers make a node, odd ones none.
void EvenLayersJobPrepare(RenderNodePrepareContext& context, void* typeData)
{
    static_cast<std::atomic<int>*>(typeData)->fetch_add(1); // several jobs count at once
    const uint32_t type = GetSceneNodeRendererType(context.GetSceneNode(context.list, context.position));
    while (context.position < context.end &&
           GetSceneNodeRendererType(context.GetSceneNode(context.list, context.position)) == type)
    {
        const SceneNode& node = context.GetSceneNode(context.list, context.position);
        if (node.layer % 2 == 0)
        {
            RenderNode& out = context.nodes[context.firstNodeIndex + context.nodesProduced++];
            out.renderer = node.renderer;
            out.layer = node.layer;
        }
        ++context.position;
    }
}
void UnexpectedMainThreadPrepare(RenderNodePrepareContext& context, void*)
{
    ADD_FAILURE() << "a type with a job callback prepares in the jobs";
    context.itemPosition = context.itemEnd;
}
// A main-thread-only type: the items reach it after the jobs deferred them.
void MainThreadOnlyPrepare(RenderNodePrepareContext& context, void*)
{
    const DeferredRenderNodeItem& item = context.items[context.itemPosition++];
    const SceneNode& node = context.GetSceneNode(item.list, item.position);
    RenderNode& out = context.queue->GetNode(context.nextNodeIndex++);
    out.renderer = node.renderer;
    out.layer = node.layer;
}
int gCreated = 0;
int gDestroyed = 0;
std::atomic<int> gJobCalls{0};

class RenderNodeQueueTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobQueues(); }
    static void TearDownTestSuite() { DestroyJobQueues(); }
    void TearDown() override
    {
        for (uint32_t type = 0; type < kRenderNodeTableSize; ++type)
            RegisterRenderNodeCallbacks(type, nullptr, nullptr, nullptr, nullptr);
    }

    // count renderers of the type with layers 0..count-1, all visible in list `list`.
    void AddRenderers(RendererType type, int count, uint32_t list = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Renderers.push_back(std::make_unique<TestRenderer>(&m_Scene, type));
            m_Renderers.back()->layer = uint32_t(i);
            m_Renderers.back()->Join();
            m_Visible[list].push_back(m_Renderers.back()->handle);
        }
    }
    RenderNodeQueuePreparation* Prepare(JobBatchDispatcher* dispatcher = nullptr)
    {
        RenderNodeVisibleList lists[kVisibleListCount];
        for (uint32_t list = 0; list < kVisibleListCount; ++list)
            lists[list] = RenderNodeVisibleList{m_Visible[list].data(), uint32_t(m_Visible[list].size()), 0};
        return PrepareRenderNodeQueue(m_Queue, m_Scene.GetNodes(), lists, 0, dispatcher);
    }

    RendererScene m_Scene;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    std::vector<int32_t> m_Visible[kVisibleListCount];
    RenderNodeQueue m_Queue;
};

TEST_F(RenderNodeQueueTest, NothingVisibleMakesNoPreparation)
{
    EXPECT_EQ(Prepare(), nullptr);
    EXPECT_FALSE(FinishRenderNodeQueue(nullptr));
    EXPECT_FALSE(RegisterRenderNodeCallbacks(16, nullptr, &EvenLayersJobPrepare, nullptr, nullptr));
}

// Types without callbacks are filled on the main thread in the order of the visible lists;
// renderers whose scene node says so, or that add nothing, leave no hole.
TEST_F(RenderNodeQueueTest, TypesWithoutCallbacksPrepareOnTheMainThreadInListOrder)
{
    AddRenderers(kRendererMeshType, 300, 3);
    AddRenderers(kRendererMeshType, 200, 0);
    m_Scene.GetNodes()[m_Visible[0][5]].renderNodeFlags |= kSceneNodeNoRenderNode;
    m_Renderers[7]->givesNode = false; // list 3, position 7
    ASSERT_TRUE(FinishRenderNodeQueue(Prepare()));

    std::vector<const BaseRenderer*> expected;
    for (uint32_t list : {0u, 3u})
        for (int32_t handle : m_Visible[list])
            if (handle != m_Visible[0][5] && m_Scene.GetNodes()[handle].renderer != m_Renderers[7].get())
                expected.push_back(m_Scene.GetNodes()[handle].renderer);
    ASSERT_EQ(m_Queue.GetCount(), expected.size());
    EXPECT_EQ(m_Queue.GetRendererNodeCount(), expected.size());
    for (uint32_t i = 0; i < m_Queue.GetCount(); ++i)
        ASSERT_EQ(m_Queue.GetNode(i).renderer, expected[i]) << i;
}

// The flags word's low 28 bits are a LOD group index: any index, bit 5 included, leaves the
// renderer its node; only the render-node word suppresses it.
TEST_F(RenderNodeQueueTest, OnlyTheRenderNodeWordSuppressesANodeNotTheLODGroupIndex)
{
    struct Case
    {
        uint32_t flags;
        uint32_t renderNodeFlags;
        bool makesNode;
    } const cases[] = {
        {0x20u, 0u, true},
        {0x25u | (2u << kSceneNodeShadowShift), 0u, true},
        {kSceneNodeLODGroupMask | kSceneNodeWillRenderObject | (3u << kSceneNodeShadowShift), 0u, true},
        {0u, kSceneNodeNoRenderNode, false},
        {0x25u, kSceneNodeNoRenderNode, false},
    };
    AddRenderers(kRendererMeshType, int(std::size(cases)), 0);
    std::vector<const BaseRenderer*> expected;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SceneNode& node = m_Scene.GetNodes()[m_Visible[0][i]];
        node.flags = cases[i].flags;
        node.renderNodeFlags = cases[i].renderNodeFlags;
        if (cases[i].makesNode)
            expected.push_back(node.renderer);
    }
    FinishRenderNodeQueue(Prepare());
    ASSERT_EQ(m_Queue.GetCount(), expected.size());
    for (uint32_t i = 0; i < m_Queue.GetCount(); ++i)
        EXPECT_EQ(m_Queue.GetNode(i).renderer, expected[i]) << i;
}

// A job type whose odd renderers make no node beside a main-thread type: the nodes end up
// contiguous, job nodes from the ends of later blocks moved into the gaps. The main-thread type
// registered no job callback, so its items are deferred rather than called in the jobs.
TEST_F(RenderNodeQueueTest, BlocksWithFewerNodesLeaveNoHoles)
{
    ASSERT_TRUE(RegisterRenderNodeCallbacks(
        kRendererSprite, &UnexpectedMainThreadPrepare, &EvenLayersJobPrepare,
        [] { return static_cast<void*>(&gJobCalls); }, [](void*) { ++gDestroyed; }));
    ASSERT_TRUE(RegisterRenderNodeCallbacks(
        kRendererLine, &MainThreadOnlyPrepare, nullptr,
        []
        {
            ++gCreated;
            return static_cast<void*>(nullptr);
        },
        nullptr));
    AddRenderers(kRendererSprite, 1000);
    AddRenderers(kRendererLine, 10);
    gCreated = gDestroyed = 0;
    gJobCalls = 0;

    JobBatchDispatcher dispatcher;
    for (JobBatchDispatcher* through : {static_cast<JobBatchDispatcher*>(nullptr), &dispatcher})
    {
        m_Queue.Clear();
        RenderNodeQueuePreparation* prep = Prepare(through);
        ASSERT_NE(prep, nullptr);
        if (through != nullptr)
            through->KickJobs();
        EXPECT_TRUE(FinishRenderNodeQueue(prep));

        ASSERT_EQ(m_Queue.GetCount(), 510u);
        EXPECT_EQ(m_Queue.GetRendererNodeCount(), 510u);
        std::set<const BaseRenderer*> seen;
        for (uint32_t i = 0; i < m_Queue.GetCount(); ++i)
        {
            const RenderNode& node = m_Queue.GetNode(i);
            ASSERT_NE(node.renderer, nullptr) << i;
            EXPECT_TRUE(seen.insert(node.renderer).second) << i;
            const bool jobType =
                static_cast<const TestRenderer*>(node.renderer)->GetRendererType() == kRendererSprite;
            EXPECT_TRUE(!jobType || node.layer % 2 == 0) << i;
            EXPECT_EQ(!jobType, i >= 500) << "main-thread nodes follow the job nodes " << i;
        }
    }
    EXPECT_EQ(gCreated, 2);
    EXPECT_EQ(gDestroyed, 2);
    const bool severalJobs = ComputeJobCount(1010, int(kMinRenderNodesPerJob)) > 1;
    EXPECT_TRUE(!severalJobs || gJobCalls > 2) << "the sprites span several jobs";
}
} // namespace
