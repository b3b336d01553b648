// The allocators that sit straight on the platform heap or on virtual memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/core/memory/DebugAllocator.h"
#include "Runtime/core/memory/IphoneNewLabelAllocator.h"
#include "Runtime/core/memory/VemroDefaultAllocator.h"
#include "Runtime/core/tests/memory/ConsoleCapture.h"

namespace
{
uint64_t HeaderBefore(const void* p)
{
    uint64_t header;
    memcpy(&header, static_cast<const char*>(p) - 8, 8);
    return header;
}
} // namespace

TEST(VemroDefaultAllocator, AlignedBlocksCarryTheirSizeAndAFilledGapBeforeTheHeader)
{
    VemroDefaultAllocator alloc("TEST_DEFAULT");
    for (int align : {16, 64, 256})
    {
        SCOPED_TRACE(align);
        std::vector<unsigned char*> blocks;
        bool sawGap = false;
        // Several blocks, so that both a gap and no gap show up.
        for (int i = 0; i < 16; ++i)
        {
            auto* p = static_cast<unsigned char*>(alloc.Allocate(size_t(40 + i), align));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(align), 0u);
            const uint64_t header = HeaderBefore(p);
            EXPECT_EQ(header >> 1, uint64_t(40 + i));
            EXPECT_EQ(alloc.GetPtrSize(p), size_t(40 + i));
            if (header & 1)
            {
                sawGap = true;
                int32_t gap;
                memcpy(&gap, p - 12, 4);
                ASSERT_GE(gap, 8);
                ASSERT_LT(gap, align + 8);
                for (int b = 0; b < gap - 4; ++b)
                    ASSERT_EQ(p[-8 - gap + b], 0xAA) << "gap byte " << b;
            }
            blocks.push_back(p);
        }
        if (align == 64)
        {
            EXPECT_TRUE(sawGap);
        }
        for (unsigned char* p : blocks)
            alloc.Deallocate(p);
    }
}

TEST(VemroDefaultAllocator, OwnsExactlyTheBlockPointersItServed)
{
    VemroDefaultAllocator alloc("TEST_DEFAULT");
    char* p = static_cast<char*>(alloc.Allocate(100, 16));
    void* foreign = malloc(100);
    int onStack = 0;
    EXPECT_TRUE(alloc.Contains(p));
    EXPECT_FALSE(alloc.Contains(p + 16));
    EXPECT_FALSE(alloc.Contains(p + 1));
    EXPECT_FALSE(alloc.Contains(foreign));
    EXPECT_FALSE(alloc.Contains(&onStack));
    EXPECT_FALSE(alloc.Contains(nullptr));
    EXPECT_FALSE(alloc.TryDeallocate(foreign));
    free(foreign);
    alloc.Deallocate(p);
    EXPECT_FALSE(alloc.Contains(p));
}

TEST(VemroDefaultAllocator, CountersChargeEachBlockItsSizeAndTwentyThreeBytes)
{
    VemroDefaultAllocator alloc("TEST_DEFAULT");
    void* a = alloc.Allocate(100, 16);
    void* b = alloc.Allocate(300, 16);
    EXPECT_EQ(alloc.GetAllocatedMemorySize(), 400u);
    EXPECT_EQ(alloc.GetNumberOfAllocations(), 2);
    // The record's nodes are bookkeeping too: at least one path of four nodes exists.
    EXPECT_GE(alloc.GetBookKeepingMemorySize(), 2u * 23 + 1032 + 1032 + 264 + 136);
    EXPECT_EQ(alloc.GetReservedMemorySize(), 400u + 2 * 23);
    b = alloc.Reallocate(b, 5000, 16);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(alloc.Contains(b));
    EXPECT_EQ(alloc.GetAllocatedMemorySize(), 5100u);
    EXPECT_EQ(alloc.GetPeakAllocatedMemorySize(), 5100u);
    alloc.Deallocate(a);
    alloc.Deallocate(b);
    EXPECT_EQ(alloc.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(alloc.GetNumberOfAllocations(), 0);
    EXPECT_EQ(alloc.GetBookKeepingMemorySize(), 0u) << "empty nodes are freed";
}

TEST(VemroDefaultAllocator, ReallocationToANewAlignmentMovesTheDataWithTheBlock)
{
    VemroDefaultAllocator alloc("TEST_DEFAULT");
    auto* p = static_cast<unsigned char*>(alloc.Allocate(64, 16));
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<unsigned char>(i);
    for (int align : {256, 32, 4096, 16})
    {
        SCOPED_TRACE(align);
        p = static_cast<unsigned char*>(alloc.Reallocate(p, 64, align));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(align), 0u);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(p[i], i);
    }
    alloc.Deallocate(p);
}

TEST(VemroDefaultAllocator, ManyBlocksFromManyThreadsAreAllRecordedAndForgotten)
{
    // Threads' heap arenas lie far apart: the record must follow every one of them.
    VemroDefaultAllocator alloc("TEST_DEFAULT");
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [&alloc, t]
            {
                std::mt19937 random{unsigned(t)};
                std::vector<void*> blocks;
                for (int i = 0; i < 3000; ++i)
                {
                    // Big blocks come from their own mappings, spread over the address space.
                    const size_t size = i % 100 == 0 ? 300000 : 1 + random() % 500;
                    void* p = alloc.Allocate(size, 16);
                    ASSERT_NE(p, nullptr);
                    blocks.push_back(p);
                }
                for (void* p : blocks)
                    ASSERT_TRUE(alloc.Contains(p));
                for (void* p : blocks)
                    alloc.Deallocate(p);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(alloc.GetNumberOfAllocations(), 0);
    EXPECT_EQ(alloc.GetAllocatedMemorySize(), 0u);
}

TEST(IphoneNewLabelAllocator, OwnsOnlyItsOwnBlocksWithoutAskingThePlatformAboutOthers)
{
    IphoneNewLabelAllocator alloc("TEST_NEW_DELETE");
    void* plain = alloc.Allocate(24, 8);
    void* aligned = alloc.Allocate(24, 128);
    void* foreign = malloc(24);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 128, 0u);
    EXPECT_TRUE(alloc.Contains(plain));
    EXPECT_TRUE(alloc.Contains(aligned));
    EXPECT_FALSE(alloc.Contains(foreign));
    EXPECT_FALSE(alloc.Contains(static_cast<char*>(plain) + 16));
    EXPECT_GE(alloc.GetPtrSize(plain), 24u);
    EXPECT_EQ(alloc.GetNumberOfAllocations(), 0) << "it keeps no counters";
    free(foreign);

    memcpy(aligned, "aligned block", 14);
    void* moved = alloc.Reallocate(aligned, 4000, 64);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % 64, 0u);
    EXPECT_STREQ(static_cast<char*>(moved), "aligned block");
    EXPECT_TRUE(alloc.Contains(moved));
    memcpy(plain, "plain", 6);
    void* grown = alloc.Reallocate(plain, 100000, 8);
    EXPECT_STREQ(static_cast<char*>(grown), "plain");
    EXPECT_TRUE(alloc.Contains(grown));
    alloc.Deallocate(moved);
    alloc.Deallocate(grown);
    EXPECT_FALSE(alloc.Contains(moved));
    EXPECT_FALSE(alloc.Contains(grown));
}

TEST(DebugAllocator, BlocksEndRightBeforeTheGuardPageAndAreCounted)
{
    DebugAllocator alloc("TEST_DEBUG", 2);
    const size_t page = size_t(getpagesize());
    for (size_t size : {size_t(16), size_t(64), size_t(4096), size_t(10000)})
    {
        SCOPED_TRACE(size);
        char* p = static_cast<char*>(alloc.Allocate(size, 16));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p + size) % page, 0u)
            << "a multiple of the alignment ends at the guard";
        EXPECT_EQ(alloc.GetPtrSize(p), size);
        memset(p, 0x5C, size);
        const size_t total = (size + 16 + 2 * page + 15 + page - 1) / page * page;
        EXPECT_EQ(alloc.GetReservedMemorySize(), total);
        EXPECT_EQ(alloc.GetBookKeepingMemorySize(), total - size);
        EXPECT_TRUE(alloc.Contains(p));
        alloc.Deallocate(p);
        EXPECT_FALSE(alloc.Contains(p)) << "asking about an unmapped block is safe";
        alloc.Deallocate(p); // a second free of a gone block changes nothing
        EXPECT_EQ(alloc.GetReservedMemorySize(), 0u);
        EXPECT_EQ(alloc.GetNumberOfAllocations(), 0);
    }
    void* foreign = malloc(32);
    EXPECT_FALSE(alloc.Contains(foreign));
    free(foreign);
}

TEST(DebugAllocator, ReallocationCopiesIntoAFreshGuardedBlock)
{
    DebugAllocator alloc("TEST_DEBUG", 2);
    char* p = static_cast<char*>(alloc.Allocate(32, 16));
    memcpy(p, "guarded contents", 17);
    char* q = static_cast<char*>(alloc.Reallocate(p, 5000, 64));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 64, 0u);
    EXPECT_STREQ(q, "guarded contents");
    EXPECT_FALSE(alloc.Contains(p));
    EXPECT_EQ(alloc.GetNumberOfAllocations(), 1);
    alloc.Deallocate(q);
}

using DebugAllocatorDeathTest = ::testing::Test;

TEST_F(DebugAllocatorDeathTest, GuardPagesCatchWritesPastTheBlockAndInModeTwoReadsToo)
{
    struct Case
    {
        int mode;
        bool readFaults;
        bool writeFaults;
    };
    for (const Case& c : {Case{2, true, true}, Case{1, false, true}, Case{0, false, false}})
    {
        SCOPED_TRACE(c.mode);
        DebugAllocator alloc("TEST_DEBUG", c.mode);
        volatile char* p = static_cast<volatile char*>(alloc.Allocate(48, 16));
        ASSERT_NE(p, nullptr);
        if (c.writeFaults)
        {
            EXPECT_DEATH(p[48] = 1, "");
        }
        else
        {
            p[48] = 1;
        }
        if (c.readFaults)
        {
            EXPECT_DEATH(static_cast<void>(p[48]), "");
        }
        else
        {
            EXPECT_EQ(p[48], c.writeFaults ? 0 : 1);
        }
        p[47] = 2; // the block's own last byte is fine
        alloc.Deallocate(const_cast<char*>(p));
    }
}
