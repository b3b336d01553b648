#include "Runtime/core/jobs/BlockRange.h"

#include "Runtime/core/jobs/JobQueue.h"

int ComputeJobCountForWorkers(int iterations, int minimumIterationsPerJob, unsigned workerCount) noexcept
{
    if (workerCount == 0)
        return 1;
    int byIterations = 0;
    if (minimumIterationsPerJob > 0)
    {
        const int64_t rounded =
            (static_cast<int64_t>(iterations) + minimumIterationsPerJob - 1) / minimumIterationsPerJob;
        byIterations = rounded < 0 ? 0 : static_cast<int>(rounded < 16 ? rounded : 16);
    }
    int count = 16;
    const int64_t byWorkers = 2 * static_cast<int64_t>(workerCount) + 2;
    if (byWorkers < count)
        count = static_cast<int>(byWorkers);
    return byIterations < count ? byIterations : count;
}

int ComputeJobCount(int iterations, int minimumIterationsPerJob) noexcept
{
    const unsigned workers = JobQueueExists() ? GetJobQueue().GetWorkerThreadCount() : 0;
    return ComputeJobCountForWorkers(iterations, minimumIterationsPerJob, workers);
}

int SplitIntoBlockRanges(BlockRange* ranges, int iterations, int jobCount) noexcept
{
    if (jobCount <= 0 || iterations <= 0)
        return 0;
    const int perJob = (iterations + jobCount - 1) / jobCount;
    const int count = (iterations + perJob - 1) / perJob;
    for (int i = 0; i < count; ++i)
    {
        ranges[i].startIndex = static_cast<uint64_t>(i) * perJob;
        ranges[i].rangeSize = i == count - 1 ? iterations - static_cast<uint64_t>(i) * perJob : perJob;
        ranges[i].rangesTotal = count;
    }
    return count;
}

int SplitIntoBlockRangesMinPerJob(BlockRange* ranges, int iterations, int minimumIterationsPerJob) noexcept
{
    return SplitIntoBlockRanges(ranges, iterations, ComputeJobCount(iterations, minimumIterationsPerJob));
}

RangeBatchAddResult AddItemsToRangeBatches(RangeBatchBuilder& builder, size_t itemCount,
                                           dynamic_array<ItemRange>& ranges,
                                           dynamic_array<int>& groupIds) noexcept
{
    RangeBatchAddResult result = {ranges.size(), 0};
    // A capacity of 0 would open a new batch for ever without placing an item.
    const size_t capacity = builder.batchCapacity == 0 ? 1 : builder.batchCapacity;
    size_t position = 0;
    while (position < itemCount)
    {
        if (builder.itemsInCurrentBatch >= capacity)
        {
            ++builder.currentBatchIndex;
            builder.batches[builder.currentBatchIndex].firstRangeIndex = static_cast<int32_t>(ranges.size());
            builder.batches[builder.currentBatchIndex].rangeCount = 0;
            builder.itemsInCurrentBatch = 0;
        }
        const size_t room = capacity - builder.itemsInCurrentBatch;
        const size_t take = itemCount - position < room ? itemCount - position : room;
        ranges.push_back(ItemRange{static_cast<int32_t>(position), static_cast<int32_t>(take)});
        groupIds.push_back(builder.nextGroupId);
        ++builder.batches[builder.currentBatchIndex].rangeCount;
        builder.itemsInCurrentBatch += take;
        position += take;
        ++result.rangeCount;
    }
    ++builder.nextGroupId;
    return result;
}

size_t GetBatchRangeEnd(const RangeBatch* batches, size_t batchCount) noexcept
{
    for (size_t i = batchCount; i-- > 0;)
    {
        if (batches[i].rangeCount != 0)
            return static_cast<size_t>(batches[i].firstRangeIndex) + batches[i].rangeCount;
    }
    return 0;
}

int TakeRangeFromBatches(RangeBatch* batches, size_t batchCount, size_t lowestBatch) noexcept
{
    for (size_t i = batchCount; i-- > 0 && i > lowestBatch;)
    {
        if (batches[i].rangeCount != 0)
        {
            --batches[i].rangeCount;
            return batches[i].firstRangeIndex + static_cast<int>(batches[i].rangeCount);
        }
    }
    return -1;
}
