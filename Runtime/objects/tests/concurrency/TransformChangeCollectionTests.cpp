#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/objects/TransformChangeDispatch.h"
#include "Runtime/objects/tests/transform/ChangeDispatchTestSupport.h"

// Batches are collected by real job workers while the queue is compacted behind them.
TEST(TransformChangeDispatch, CollectionOnWorkersKeepsTheQueueCompactAndIndexed)
{
    CreateJobQueues();
    {
        TransformChangeDispatch dispatch;
        const int32_t first = dispatch.RegisterSystem(kInterestPosition);
        const int32_t second = dispatch.RegisterSystem(kInterestPosition);
        std::vector<TransformHierarchy*> blocks;
        std::set<TransformHierarchy*> keptForSecond;
        for (int i = 0; i < 97; ++i)
        {
            TransformHierarchy* h = MakeFlatBlock(uint32_t(1 + i % 5), i % 2 == 0);
            WatchAll(dispatch, *h, first);
            // Every third block also has changes for the second system, so it stays queued.
            if (i % 3 == 0)
            {
                WatchAll(dispatch, *h, second);
                keptForSecond.insert(h);
            }
            MarkInterest(*h, 0, kInterestPosition);
            dispatch.QueueTransformChangeIfHasChanged(*h);
            blocks.push_back(h);
        }
        Collected collected;
        dispatch.GetChangedTransformsAsBatchedJobs(first, &Collected::Batch, &collected, &Collected::Finish);
        size_t nodes = 0;
        for (TransformHierarchy* h : blocks)
            nodes += GetUsedNodeCount(*h);
        EXPECT_EQ(collected.records.size(), nodes);
        for (unsigned size : collected.batchSizes)
            EXPECT_LE(size, 32u);
        EXPECT_EQ(collected.finishes, 1);

        ASSERT_EQ(dispatch.GetQueueLength(), keptForSecond.size());
        std::set<TransformHierarchy*> queued;
        for (size_t i = 0; i < dispatch.GetQueueLength(); ++i)
            queued.insert(dispatch.GetQueuedHierarchy(i));
        EXPECT_EQ(queued, keptForSecond);
        ExpectQueueIndicesMatchPositions(dispatch);
        for (TransformHierarchy* h : blocks)
        {
            if (keptForSecond.count(h) == 0)
            {
                EXPECT_EQ(h->changeDispatchIndex, -1);
            }
        }

        Collected rest;
        dispatch.GetChangedTransformsAsBatchedJobs(second, &Collected::Batch, &rest, nullptr);
        EXPECT_EQ(dispatch.GetQueueLength(), 0u);
        for (TransformHierarchy* h : blocks)
        {
            EXPECT_EQ(h->changeDispatchIndex, -1);
            DestroyTransformHierarchy(h);
        }
    }
    DestroyJobQueues();
}
