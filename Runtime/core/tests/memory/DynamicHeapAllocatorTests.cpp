#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/tests/memory/ConsoleCapture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Some tests ask the platform heap for more than it has on purpose; under the sanitizer that must
// come back as null, as it does from glibc, instead of ending the run.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
#endif

namespace
{
constexpr uint32_t kPoolSize = 1024 * 1024;

class DynamicHeapAllocatorTest : public ::testing::Test
{
protected:
    DynamicHeapAllocator heap{kPoolSize, 0, true, "TEST_HEAP"};
};

std::vector<unsigned> s_Sleeps;
void RecordSleep(unsigned milliseconds)
{
    s_Sleeps.push_back(milliseconds);
}
} // namespace

TEST_F(DynamicHeapAllocatorTest, ASmallRequestTakesAPoolAndItsFreeGivesThePoolBack)
{
    void* p = heap.Allocate(1024, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_EQ(heap.GetReservedMemorySize(), kPoolSize);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 1024u);
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
}

TEST_F(DynamicHeapAllocatorTest, PoolBlocksAreRoundedToTheirBucketAndCountedAtThatSize)
{
    struct Case
    {
        size_t size;
        int align;
        size_t blockSize;
    };
    const Case cases[] = {
        {1, 16, 16},      {17, 16, 32},     {100, 16, 112},   {200, 64, 256},
        {1000, 16, 1008}, {1025, 16, 1056}, {5000, 16, 5120}, {100, 128, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " aligned " << c.align);
        void* p = heap.Allocate(c.size, c.align);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(c.align), 0u);
        EXPECT_EQ(heap.GetPtrSize(p), c.blockSize);
        EXPECT_EQ(heap.GetAllocatedMemorySize(), c.blockSize);
        heap.Deallocate(p);
    }
}

TEST_F(DynamicHeapAllocatorTest, RequestsOfAQuarterPoolOrMoreGetABlockOfTheirOwn)
{
    const size_t size = kPoolSize / 4;
    char* p = static_cast<char*>(heap.Allocate(size, 64));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_EQ(heap.GetPtrSize(p), size);
    uint64_t header;
    memcpy(&header, p - 8, 8);
    EXPECT_EQ(header >> 1, size);
    EXPECT_EQ(heap.GetReservedMemorySize(), size);
    EXPECT_EQ(heap.GetBookKeepingMemorySize(), 64u + 7u);
    // Only the block's own pointer is the heap's, not addresses inside it.
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_FALSE(heap.Contains(p + 16));
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetBookKeepingMemorySize(), 0u);
    EXPECT_FALSE(heap.Contains(p));
}

TEST_F(DynamicHeapAllocatorTest, OwnsItsPoolsAndBlocksAndNothingElse)
{
    char* p = static_cast<char*>(heap.Allocate(64, 16));
    ASSERT_NE(p, nullptr);
    int onStack = 0;
    void* foreign = malloc(64);
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_TRUE(heap.Contains(p + 16)) << "a pool owns every address it covers";
    EXPECT_FALSE(heap.Contains(&onStack));
    EXPECT_FALSE(heap.Contains(foreign));
    EXPECT_FALSE(heap.Contains(nullptr));
    EXPECT_FALSE(heap.TryDeallocate(foreign));
    EXPECT_EQ(heap.GetPtrSize(foreign), 0u);
    EXPECT_EQ(heap.Reallocate(foreign, 128, 16), nullptr);
    free(foreign);
    EXPECT_TRUE(heap.TryDeallocate(p));
    EXPECT_TRUE(heap.TryDeallocate(nullptr));
}

TEST_F(DynamicHeapAllocatorTest, ReallocationGrowsInPlaceWhenTheNeighbourIsFreeAndMovesOtherwise)
{
    char* a = static_cast<char*>(heap.Allocate(64, 16));
    char* b = static_cast<char*>(heap.Allocate(64, 16));
    memset(a, 0x11, 64);
    char* moved = static_cast<char*>(heap.Reallocate(a, 500, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a) << "b sits right after a";
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(moved[i], 0x11);
    heap.Deallocate(b);
    // A pool survives while moved lives; a fresh block after it can grow in place now.
    char* c = static_cast<char*>(heap.Allocate(32, 16));
    char* grown = static_cast<char*>(heap.Reallocate(c, 4000, 16));
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_EQ(heap.GetAllocatedMemorySize(), heap.GetPtrSize(moved) + heap.GetPtrSize(grown));
    EXPECT_EQ(heap.Reallocate(moved, 0, 16), nullptr);
    heap.Deallocate(grown);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}

TEST_F(DynamicHeapAllocatorTest, SeededRandomTrafficKeepsIntegrityAndCountersConsistent)
{
    struct Live
    {
        unsigned char* p;
        size_t size;
        unsigned char fill;
    };
    std::mt19937 random(2026);
    std::vector<Live> live;
    for (int op = 0; op < 100000; ++op)
    {
        const unsigned choice = random() % 100;
        if (choice < 45 || live.empty())
        {
            // Mostly small blocks; some beyond a quarter pool, which become blocks of their own.
            const size_t size = choice % 15 == 0 ? 200000 + random() % 200000 : 1 + random() % 2000;
            const int align = 16 << (random() % 4);
            auto* p = static_cast<unsigned char*>(heap.Allocate(size, align));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(align), 0u);
            const unsigned char fill = static_cast<unsigned char>(op);
            memset(p, fill, size);
            live.push_back({p, size, fill});
        }
        else
        {
            const size_t at = random() % live.size();
            Live& block = live[at];
            ASSERT_EQ(block.p[0], block.fill);
            ASSERT_EQ(block.p[block.size - 1], block.fill);
            if (choice < 70)
            {
                const size_t size = 1 + random() % (random() % 20 == 0 ? 300000 : 3000);
                auto* q = static_cast<unsigned char*>(heap.Reallocate(block.p, size, 16));
                ASSERT_NE(q, nullptr);
                const size_t kept = std::min(size, block.size);
                ASSERT_EQ(q[0], block.fill);
                ASSERT_EQ(q[kept - 1], block.fill);
                memset(q, block.fill, size);
                block = {q, size, block.fill};
            }
            else
            {
                heap.Deallocate(block.p);
                live[at] = live.back();
                live.pop_back();
            }
        }
        if (op % 2000 == 0)
        {
            ASSERT_TRUE(heap.CheckIntegrity()) << "after operation " << op;
            ASSERT_EQ(heap.GetNumberOfAllocations(), int(live.size()));
            size_t used = 0;
            for (const Live& block : live)
                used += heap.GetPtrSize(block.p);
            ASSERT_EQ(heap.GetAllocatedMemorySize(), used);
            ASSERT_GE(heap.GetReservedMemorySize(), used);
            ASSERT_GE(heap.GetPeakAllocatedMemorySize(), used);
        }
    }
    for (const Live& block : live)
        heap.Deallocate(block.p);
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}

TEST_F(DynamicHeapAllocatorTest, SizesThatCannotBeRoundedAreRefusedWithTheOverflowError)
{
    ConsoleCapture capture;
    EXPECT_EQ(heap.Allocate(SIZE_MAX - 8, 16), nullptr);
    EXPECT_NE(capture.TextOfType(0).find("Size overflow in allocator."), std::string::npos);
}

TEST_F(DynamicHeapAllocatorTest, ALargeBlockThePlatformCannotGiveIsProbedFiveTimesThenRefused)
{
    s_Sleeps.clear();
    DynamicHeapAllocator::SetRetrySleep(&RecordSleep);
    ConsoleCapture capture;
    const size_t huge = size_t(1) << 60;
    EXPECT_EQ(heap.Allocate(huge, 16), nullptr);
    DynamicHeapAllocator::SetRetrySleep(nullptr);

    const std::string printed = capture.TextOfType(5);
    for (int attempt = 1; attempt <= 4; ++attempt)
        EXPECT_NE(printed.find("DynamicHeapAllocator allocation probe " + std::to_string(attempt) +
                               " failed - Could not get memory for large allocation " + std::to_string(huge) +
                               ".\n"),
                  std::string::npos)
            << printed;
    EXPECT_NE(printed.find("DynamicHeapAllocator out of memory - Could not get memory for large allocation " +
                           std::to_string(huge) + "!\n"),
              std::string::npos);
    EXPECT_EQ(s_Sleeps, (std::vector<unsigned>{50, 100, 150, 200}));
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
}

TEST_F(DynamicHeapAllocatorTest, SmallAndLargePoolsAreKeptApartBelowTheSplitLimit)
{
    DynamicHeapAllocator split(64 * 1024, 256, true, "SPLIT");
    void* small = split.Allocate(100, 16);
    void* large = split.Allocate(1000, 16);
    EXPECT_EQ(split.GetPoolCount(), 2);
    split.Deallocate(small);
    EXPECT_EQ(split.GetPoolCount(), 1);
    split.Deallocate(large);
    EXPECT_EQ(split.GetPoolCount(), 0);
}

TEST(BaseAllocatorIdentity, EachAllocatorTakesTheNextIdentifier)
{
    DynamicHeapAllocator first(1024, 0, true, "FIRST");
    DynamicHeapAllocator second(1024, 0, true, "SECOND");
    EXPECT_GT(first.GetAllocatorIdentifier(), 16);
    EXPECT_EQ(second.GetAllocatorIdentifier(), first.GetAllocatorIdentifier() + 1);
    EXPECT_STREQ(second.GetName(), "SECOND");
}
