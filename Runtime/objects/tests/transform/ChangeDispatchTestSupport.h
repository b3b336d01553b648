#pragma once
// Hand-built hierarchy blocks and a collector of change batches for the change-dispatch tests.
#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

#include "Runtime/objects/TransformChangeDispatch.h"

// A root with count - 1 children. With reversed set, the used list runs 0, count-1, ..., 1, so
// depth-first order and slot order differ.
inline TransformHierarchy* MakeFlatBlock(uint32_t count, bool reversed)
{
    TransformHierarchy* h = CreateTransformHierarchy(count);
    TakeInitialNodes(*h, count);
    h->parentIndices[0] = -1;
    h->deepChildCount[0] = count;
    for (uint32_t n = 1; n < count; ++n)
    {
        h->parentIndices[n] = 0;
        h->deepChildCount[n] = 1;
    }
    if (reversed && count > 1)
    {
        std::vector<int32_t> order = {0};
        for (int32_t n = int32_t(count) - 1; n >= 1; --n)
            order.push_back(n);
        for (size_t i = 0; i < order.size(); ++i)
        {
            h->prevIndices[order[i]] = i == 0 ? -1 : order[i - 1];
            h->nextIndices[order[i]] = i + 1 == order.size() ? -1 : order[i + 1];
        }
    }
    return h;
}

inline std::vector<int32_t> UsedOrder(const TransformHierarchy& h)
{
    std::vector<int32_t> order;
    for (int32_t n = 0; n >= 0; n = h.nextIndices[n])
        order.push_back(n);
    return order;
}

inline void WatchAll(TransformChangeDispatch& dispatch, TransformHierarchy& h, int32_t system)
{
    for (int32_t n : UsedOrder(h))
        dispatch.SetSystemInterested(h, n, system, true);
}

struct Collected
{
    std::mutex mutex;
    std::vector<unsigned> batchSizes;
    std::vector<std::pair<TransformHierarchy*, int32_t>> records;
    int finishes = 0;

    static void Batch(void* userData, unsigned, const TransformChangeRecord* records, unsigned count)
    {
        Collected& self = *static_cast<Collected*>(userData);
        std::lock_guard<std::mutex> lock(self.mutex);
        self.batchSizes.push_back(count);
        for (unsigned i = 0; i < count; ++i)
            self.records.emplace_back(records[i].hierarchy, records[i].index);
    }
    static void Finish(void* userData) { ++static_cast<Collected*>(userData)->finishes; }
};

inline void ExpectQueueIndicesMatchPositions(const TransformChangeDispatch& dispatch)
{
    for (size_t i = 0; i < dispatch.GetQueueLength(); ++i)
        EXPECT_EQ(dispatch.GetQueuedHierarchy(i)->changeDispatchIndex, int32_t(i));
}
