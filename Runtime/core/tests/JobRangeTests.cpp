#include <gtest/gtest.h>

#include "Runtime/core/jobs/BlockRange.h"

TEST(ComputeJobCount, IsBoundedBySixteenByTheWorkersAndByTheIterations)
{
    struct Case
    {
        int iterations;
        int minimum;
        unsigned workers;
        int expected;
    };
    const Case cases[] = {
        {1000, 100, 3, 8}, {1000, 100, 20, 10}, {1000, 100, 0, 1}, {1000, 10, 20, 16},
        {0, 100, 4, 0},    {1000, 0, 4, 0},     {1, 100, 4, 1},    {-50, 10, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeJobCountForWorkers(c.iterations, c.minimum, c.workers), c.expected)
            << c.iterations << "/" << c.minimum << " on " << c.workers;
}

TEST(SplitIntoBlockRanges, GivesEqualBlocksWithTheRestInTheLast)
{
    struct Case
    {
        int iterations;
        int jobs;
        int expectedCount;
        BlockRange expected[4];
    };
    const Case cases[] = {
        {10, 3, 3, {{0, 4, 3}, {4, 4, 3}, {8, 2, 3}}},
        {10, 4, 4, {{0, 3, 4}, {3, 3, 4}, {6, 3, 4}, {9, 1, 4}}},
        {4, 4, 4, {{0, 1, 4}, {1, 1, 4}, {2, 1, 4}, {3, 1, 4}}},
        {0, 4, 0, {}},
        {5, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        BlockRange ranges[4] = {};
        ASSERT_EQ(SplitIntoBlockRanges(ranges, c.iterations, c.jobs), c.expectedCount)
            << c.iterations << "/" << c.jobs;
        for (int i = 0; i < c.expectedCount; ++i)
        {
            EXPECT_EQ(ranges[i].startIndex, c.expected[i].startIndex);
            EXPECT_EQ(ranges[i].rangeSize, c.expected[i].rangeSize);
            EXPECT_EQ(ranges[i].rangesTotal, c.expected[i].rangesTotal);
        }
    }
}

TEST(RangeBatches, FillBatchesToCapacityAndGiveRangesBackFromTheTop)
{
    RangeBatch batches[8] = {};
    RangeBatchBuilder builder = {size_t(-1), size_t(-1), 0, batches, 4};
    dynamic_array<ItemRange> ranges;
    dynamic_array<int> groupIds;

    // 6 items: batch 0 takes 4, batch 1 the other 2; then 5 items: 2 more into batch 1, 3 into batch 2.
    const RangeBatchAddResult first = AddItemsToRangeBatches(builder, 6, ranges, groupIds);
    EXPECT_EQ(first.firstRange, 0u);
    EXPECT_EQ(first.rangeCount, 2u);
    const RangeBatchAddResult second = AddItemsToRangeBatches(builder, 5, ranges, groupIds);
    EXPECT_EQ(second.firstRange, 2u);
    EXPECT_EQ(second.rangeCount, 2u);
    EXPECT_EQ(builder.currentBatchIndex, 2u);
    EXPECT_EQ(builder.nextGroupId, 2);

    const ItemRange expectedRanges[] = {{0, 4}, {4, 2}, {0, 2}, {2, 3}};
    const int expectedGroups[] = {0, 0, 1, 1};
    ASSERT_EQ(ranges.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(ranges[i].firstItem, expectedRanges[i].firstItem) << i;
        EXPECT_EQ(ranges[i].itemCount, expectedRanges[i].itemCount) << i;
        EXPECT_EQ(groupIds[i], expectedGroups[i]) << i;
    }
    EXPECT_EQ(batches[0].firstRangeIndex, 0);
    EXPECT_EQ(batches[0].rangeCount, 1u);
    EXPECT_EQ(batches[1].firstRangeIndex, 1);
    EXPECT_EQ(batches[1].rangeCount, 2u);
    EXPECT_EQ(batches[2].firstRangeIndex, 3);
    EXPECT_EQ(batches[2].rangeCount, 1u);

    EXPECT_EQ(GetBatchRangeEnd(batches, 3), 4u);
    EXPECT_EQ(TakeRangeFromBatches(batches, 3, 0), 3);
    EXPECT_EQ(GetBatchRangeEnd(batches, 3), 3u);
    EXPECT_EQ(TakeRangeFromBatches(batches, 3, 0), 2);
    EXPECT_EQ(TakeRangeFromBatches(batches, 3, 0), 1);
    // Batch 0 is the lowest: it is never taken from.
    EXPECT_EQ(TakeRangeFromBatches(batches, 3, 0), -1);
    EXPECT_EQ(GetBatchRangeEnd(batches, 3), 1u);
    batches[0].rangeCount = 0;
    EXPECT_EQ(GetBatchRangeEnd(batches, 3), 0u);
}
