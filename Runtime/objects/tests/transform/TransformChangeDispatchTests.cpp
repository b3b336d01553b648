#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/objects/TransformChangeDispatch.h"
#include "Runtime/objects/tests/transform/ChangeDispatchTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
TEST(TransformChangeDispatch, SeventyChangedNodesArriveInBatchesOf32InDepthFirstOrder)
{
    TransformChangeDispatch dispatch;
    const int32_t system = dispatch.RegisterSystem(kInterestPosition);
    TransformHierarchy* h = MakeFlatBlock(70, true);
    WatchAll(dispatch, *h, system);
    MarkInterest(*h, 0, kInterestPosition);
    dispatch.QueueTransformChangeIfHasChanged(*h);
    ASSERT_EQ(dispatch.GetQueueLength(), 1u);

    Collected collected;
    dispatch.GetChangedTransformsAsBatchedJobs(system, &Collected::Batch, &collected, &Collected::Finish);
    EXPECT_EQ(collected.batchSizes, (std::vector<unsigned>{32, 32, 6}));
    std::vector<int32_t> nodes;
    for (const auto& record : collected.records)
    {
        EXPECT_EQ(record.first, h);
        nodes.push_back(record.second);
    }
    EXPECT_EQ(nodes, UsedOrder(*h));
    EXPECT_EQ(collected.finishes, 1);
    EXPECT_EQ(dispatch.GetQueueLength(), 0u);
    EXPECT_EQ(h->changeDispatchIndex, -1);
    EXPECT_EQ(h->combinedSystemChanged, 0u);
    for (int32_t n : nodes)
        EXPECT_EQ(h->systemChanged[n], 0u);
    DestroyTransformHierarchy(h);
}

TEST(TransformChangeDispatch, ThirtyThirdSystemIsRefusedWithItsMessage)
{
    TransformChangeDispatch dispatch;
    int32_t last = -1;
    for (int i = 0; i < 32; ++i)
        last = dispatch.RegisterSystem(kInterestPosition);
    EXPECT_EQ(last, 31);
    LogCapture log;
    EXPECT_EQ(dispatch.RegisterSystem(kInterestRotation), -1);
    EXPECT_NE(log.Take().find("Only up to 32 systems are supported in TransformChangeDispatch"),
              std::string::npos);
    EXPECT_EQ(dispatch.GetSystemsWithInterests(kInterestRotation), 0u);

    TransformHierarchyChangeDispatch hierarchyDispatch;
    for (int i = 0; i < 31; ++i)
        last = hierarchyDispatch.RegisterSystem(kHierarchyChildrenChanged, nullptr);
    EXPECT_EQ(last, 30);
    EXPECT_EQ(hierarchyDispatch.RegisterSystem(kHierarchyChildrenChanged, nullptr), -1);
    EXPECT_NE(log.Take().find("TransformHierarchyChangeDispatch only supports up to 31 systems"),
              std::string::npos);
}

TEST(TransformChangeDispatch, BlockStaysQueuedUntilEveryWatchingSystemCollected)
{
    TransformChangeDispatch dispatch;
    const int32_t first = dispatch.RegisterSystem(kInterestPosition);
    const int32_t second = dispatch.RegisterSystem(kInterestScale);
    TransformHierarchy* h = MakeFlatBlock(3, false);
    WatchAll(dispatch, *h, first);
    WatchAll(dispatch, *h, second);
    MarkInterest(*h, 1, kInterestPosition | kInterestRotation | kInterestScale);
    dispatch.QueueTransformChangeIfHasChanged(*h);

    Collected a;
    dispatch.GetChangedTransformsAsBatchedJobs(first, &Collected::Batch, &a, nullptr);
    EXPECT_EQ(a.records.size(), 1u);
    EXPECT_EQ(dispatch.GetQueueLength(), 1u);
    EXPECT_EQ(h->changeDispatchIndex, 0);
    Collected b;
    dispatch.GetChangedTransformsAsBatchedJobs(second, &Collected::Batch, &b, nullptr);
    EXPECT_EQ(b.records.size(), 1u);
    EXPECT_EQ(dispatch.GetQueueLength(), 0u);
    EXPECT_EQ(h->changeDispatchIndex, -1);
    DestroyTransformHierarchy(h);
}

TEST(TransformChangeDispatch, ChangesOnlyTheNotQueuedSystemWatchesDoNotQueue)
{
    TransformChangeDispatch dispatch;
    const int32_t hasChanged =
        dispatch.RegisterSystem(kInterestPosition | kInterestRotation | kInterestScale);
    dispatch.SetNotQueuedSystem(hasChanged);
    TransformHierarchy* h = MakeFlatBlock(2, false);
    WatchAll(dispatch, *h, hasChanged);
    MarkInterest(*h, 0, kInterestPosition);
    EXPECT_NE(h->systemChanged[1] & (1u << hasChanged), 0u);
    dispatch.QueueTransformChangeIfHasChanged(*h);
    EXPECT_EQ(dispatch.GetQueueLength(), 0u);
    EXPECT_EQ(h->changeDispatchIndex, -1);

    Collected collected;
    dispatch.GetChangedTransformsAsBatchedJobs(hasChanged, &Collected::Batch, &collected, &Collected::Finish);
    EXPECT_TRUE(collected.records.empty()) << "an empty queue calls only the finish callback";
    EXPECT_EQ(collected.finishes, 1);
    DestroyTransformHierarchy(h);
}

TEST(TransformChangeDispatch, TurningInterestOffDropsThePendingBit)
{
    TransformChangeDispatch dispatch;
    const int32_t system = dispatch.RegisterSystem(kInterestRotation);
    TransformHierarchy* h = MakeFlatBlock(2, false);
    WatchAll(dispatch, *h, system);
    MarkInterest(*h, 0, kInterestPosition);
    EXPECT_EQ(h->systemChanged[1], 0u) << "a position change is not a rotation change";
    MarkInterest(*h, 0, kInterestRotation);
    EXPECT_TRUE(dispatch.IsSystemInterested(*h, 1, system));
    dispatch.SetSystemInterested(*h, 1, system, false);
    EXPECT_FALSE(dispatch.IsSystemInterested(*h, 1, system));
    EXPECT_EQ(h->systemChanged[1], 0u);
    EXPECT_NE(h->systemChanged[0], 0u);
    DestroyTransformHierarchy(h);
}

TEST(TransformChangeDispatch, FreeingAQueuedBlockMovesTheLastQueuedBlockIntoItsPlace)
{
    TransformChangeDispatch::CreateSingleton();
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    const int32_t system = dispatch.RegisterSystem(kInterestPosition);
    ASSERT_GE(system, 0);
    const size_t before = dispatch.GetQueueLength();
    TransformHierarchy* blocks[3];
    for (TransformHierarchy*& h : blocks)
    {
        h = MakeFlatBlock(1, false);
        dispatch.SetSystemInterested(*h, 0, system, true);
        MarkInterest(*h, 0, kInterestPosition);
        dispatch.QueueTransformChangeIfHasChanged(*h);
    }
    const int32_t firstPosition = blocks[0]->changeDispatchIndex;
    DestroyTransformHierarchy(blocks[0]);
    EXPECT_EQ(dispatch.GetQueueLength(), before + 2);
    EXPECT_EQ(blocks[2]->changeDispatchIndex, firstPosition);
    EXPECT_EQ(dispatch.GetQueuedHierarchy(size_t(firstPosition)), blocks[2]);
    ExpectQueueIndicesMatchPositions(dispatch);
    DestroyTransformHierarchy(blocks[1]);
    DestroyTransformHierarchy(blocks[2]);
    EXPECT_EQ(dispatch.GetQueueLength(), before);
}

struct HierarchyNotes
{
    static std::vector<int32_t>& Nodes()
    {
        static std::vector<int32_t> nodes;
        return nodes;
    }
    static void Callback(const TransformChangeRecord* records, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            Nodes().push_back(records[i].index);
    }
};

TEST(TransformHierarchyChangeDispatch, NotificationsReachOnlyWatchedNodesOfTheWantedKind)
{
    TransformHierarchyChangeDispatch dispatch;
    const int32_t system = dispatch.RegisterSystem(kHierarchyChildrenChanged, &HierarchyNotes::Callback);
    // 0 -> 1 -> 2 chain plus 3 under 0.
    TransformHierarchy* h = CreateTransformHierarchy(4);
    TakeInitialNodes(*h, 4);
    const int32_t parents[] = {-1, 0, 1, 0};
    const uint32_t sizes[] = {4, 2, 1, 1};
    for (int n = 0; n < 4; ++n)
    {
        h->parentIndices[n] = parents[n];
        h->deepChildCount[n] = sizes[n];
    }
    dispatch.SetSystemInterested(*h, 0, system, true);
    dispatch.SetSystemInterested(*h, 2, system, true);
    dispatch.SetSystemInterested(*h, 3, system, true);

    HierarchyNotes::Nodes().clear();
    dispatch.DispatchSelfAndParents(*h, 2, kHierarchyChildrenChanged);
    EXPECT_EQ(HierarchyNotes::Nodes(), (std::vector<int32_t>{2, 0}));
    HierarchyNotes::Nodes().clear();
    dispatch.DispatchSelfAndAllChildren(*h, 1, kHierarchyChildrenChanged);
    EXPECT_EQ(HierarchyNotes::Nodes(), (std::vector<int32_t>{2}));
    HierarchyNotes::Nodes().clear();
    dispatch.DispatchSelfAndAllChildren(*h, 0, kHierarchyWillDestroy);
    EXPECT_TRUE(HierarchyNotes::Nodes().empty()) << "the system did not ask for this kind";
    dispatch.SetSystemInterested(*h, 2, system, false);
    dispatch.DispatchSelfAndAllChildren(*h, 0, kHierarchyChildrenChanged);
    EXPECT_EQ(HierarchyNotes::Nodes(), (std::vector<int32_t>{0, 3}));
    DestroyTransformHierarchy(h);
}
} // namespace
