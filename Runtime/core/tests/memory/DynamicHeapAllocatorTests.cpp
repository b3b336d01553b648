#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/core/memory/DynamicHeapAllocator.h"

namespace
{
class DynamicHeapAllocatorTest : public ::testing::Test
{
protected:
    DynamicHeapAllocator heap{1024 * 1024, 0, true, "TEST_HEAP"};
};
} // namespace

TEST_F(DynamicHeapAllocatorTest, OwnsExactlyThePointersItServed)
{
    char* p = static_cast<char*>(heap.Allocate(64, 16));
    ASSERT_NE(p, nullptr);
    int onStack = 0;
    void* foreign = malloc(64);
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_FALSE(heap.Contains(p + 16));
    EXPECT_FALSE(heap.Contains(p + 1));
    EXPECT_FALSE(heap.Contains(&onStack));
    EXPECT_FALSE(heap.Contains(foreign));
    EXPECT_FALSE(heap.Contains(nullptr));
    EXPECT_FALSE(heap.TryDeallocate(foreign));
    EXPECT_EQ(heap.GetPtrSize(foreign), 0u);
    EXPECT_EQ(heap.Reallocate(foreign, 128, 16), nullptr);
    free(foreign);

    EXPECT_TRUE(heap.TryDeallocate(p));
    EXPECT_FALSE(heap.Contains(p));
    EXPECT_TRUE(heap.TryDeallocate(nullptr));
}

TEST_F(DynamicHeapAllocatorTest, CountersFollowAllocationsReallocationsAndFrees)
{
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(200, 64);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 300u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 2);
    EXPECT_EQ(heap.GetPtrSize(b), 200u);
    EXPECT_GE(heap.GetReservedMemorySize(), heap.GetAllocatedMemorySize());

    heap.Deallocate(a);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 200u);
    EXPECT_EQ(heap.GetPeakAllocatedMemorySize(), 300u);

    b = heap.Reallocate(b, 50, 64);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    EXPECT_EQ(heap.GetPtrSize(b), 50u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 50u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1);

    EXPECT_EQ(heap.Reallocate(b, 0, 16), nullptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

TEST_F(DynamicHeapAllocatorTest, ManyBlocksFreedInAnyOrderKeepTheAddressSetWhole)
{
    std::mt19937 random(7);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 20000; ++i)
    {
        const int align = 16 << (i % 4);
        auto* p = static_cast<unsigned char*>(heap.Allocate(size_t(1 + i % 300), align));
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(align), 0u);
        p[0] = static_cast<unsigned char>(i);
        blocks.push_back(p);
        // Churn, so that removed entries pile up in the probe chains.
        if (i % 5 == 4)
        {
            const size_t victim = random() % blocks.size();
            ASSERT_TRUE(heap.TryDeallocate(blocks[victim]));
            blocks[victim] = blocks.back();
            blocks.pop_back();
        }
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_EQ(heap.GetNumberOfAllocations(), int(blocks.size()));
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (unsigned char* p : blocks)
    {
        ASSERT_TRUE(heap.Contains(p));
        heap.Deallocate(p);
    }
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

TEST(BaseAllocatorIdentity, EachAllocatorTakesTheNextIdentifier)
{
    DynamicHeapAllocator first(1024, 0, true, "FIRST");
    DynamicHeapAllocator second(1024, 0, true, "SECOND");
    EXPECT_GT(first.GetAllocatorIdentifier(), 16);
    EXPECT_EQ(second.GetAllocatorIdentifier(), first.GetAllocatorIdentifier() + 1);
    EXPECT_STREQ(second.GetName(), "SECOND");
}
