#pragma once
// Splitting a parallel loop into jobs: how many jobs, which index range each one takes, and the
// batches of item ranges that jobs of one group take from and steal between.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

struct BlockRange
{
    uint64_t startIndex;  // 8 bytes
    uint64_t rangeSize;   // 8 bytes
    uint64_t rangesTotal; // 8 bytes: number of ranges the loop was split into
};
static_assert(sizeof(BlockRange) == 24, "three 64-bit fields");

// 1 when the main queue has no workers; otherwise min(16, 2 * workers + 2, ceil(iterations /
// minimum)), where a minimum of 0 (or no iterations) gives 0.
int ComputeJobCount(int iterations, int minimumIterationsPerJob) noexcept;
int ComputeJobCountForWorkers(int iterations, int minimumIterationsPerJob, unsigned workerCount) noexcept;

// Fills ranges (room for jobCount entries) with equal blocks, the last one taking what remains;
// returns how many ranges were made.
int SplitIntoBlockRanges(BlockRange* ranges, int iterations, int jobCount) noexcept;
int SplitIntoBlockRangesMinPerJob(BlockRange* ranges, int iterations, int minimumIterationsPerJob) noexcept;

struct RangeBatch
{
    int32_t firstRangeIndex; // 4 bytes (+4 padding)
    uint64_t rangeCount;     // 8 bytes
};

struct ItemRange
{
    int32_t firstItem; // first item index within the call that added it
    int32_t itemCount;
};

// Start with currentBatchIndex and itemsInCurrentBatch at -1 (so the first range opens batch 0),
// nextGroupId 0 and batchCapacity ceil(total items / job count). batches needs room for every
// batch that will be opened.
struct RangeBatchBuilder
{
    size_t currentBatchIndex;
    size_t itemsInCurrentBatch;
    int nextGroupId;
    RangeBatch* batches;
    size_t batchCapacity; // items per batch
};

struct RangeBatchAddResult
{
    size_t firstRange; // ranges in the array before the call
    size_t rangeCount; // ranges the call added
};

RangeBatchAddResult AddItemsToRangeBatches(RangeBatchBuilder& builder, size_t itemCount,
                                           dynamic_array<ItemRange>& ranges,
                                           dynamic_array<int>& groupIds) noexcept;
// One past the last range still held by any batch; 0 when all are empty.
size_t GetBatchRangeEnd(const RangeBatch* batches, size_t batchCount) noexcept;
// Takes the last range of the highest non-empty batch above lowestBatch; -1 when none is left.
int TakeRangeFromBatches(RangeBatch* batches, size_t batchCount, size_t lowestBatch) noexcept;
