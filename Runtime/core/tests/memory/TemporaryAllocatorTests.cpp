// The thread stacks behind TempAlloc and the job allocator behind TempJobAlloc. The memory manager
// is set up by this executable's environment, with a stack allocator on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/memory/StackAllocator.h"
#include "Runtime/core/memory/TLSAllocator.h"
#include "Runtime/core/memory/ThreadsafeLinearAllocator.h"
#include "Runtime/core/tests/memory/ConsoleCapture.h"

namespace
{
const char kInvalidPointer[] =
    "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";
const char kTooOld[] = "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not "
                       "allowed and likely a leak";
const char kRemaining[] = "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, "
                          "and will impact performance";

BaseAllocator* Overflow()
{
    return GetMemoryManager().GetAllocatorForLabel(kMemTempOverflow);
}

uint32_t StackHeaderWord(const void* p)
{
    uint32_t word;
    memcpy(&word, static_cast<const char*>(p) - 4, 4);
    return word;
}

class StackAllocatorTest : public ::testing::Test
{
protected:
    StackAllocator stack{4096, kMemTempOverflow, "ALLOC_TEMP_THREAD"};
};
} // namespace

TEST_F(StackAllocatorTest, BlocksFreedOutOfOrderReturnTheirSpaceOnlyWhenEverythingAboveIsGone)
{
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(100, 16));
    ASSERT_TRUE(a && b);
    EXPECT_GT(b, a);
    EXPECT_EQ(StackHeaderWord(a), 100u << 1);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 200u);
    EXPECT_EQ(stack.GetBookKeepingMemorySize(), 32u);
    EXPECT_EQ(stack.GetReservedMemorySize(), 4096u);

    stack.Deallocate(a);
    EXPECT_EQ(StackHeaderWord(a), (100u << 1) | 1) << "only marked";
    EXPECT_FALSE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 100u);
    char* c = static_cast<char*>(stack.Allocate(10, 16));
    EXPECT_GT(c, b) << "a's space is not back yet";
    stack.Deallocate(c);

    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
    EXPECT_EQ(stack.Allocate(100, 16), a) << "the whole stack is free again";
    stack.Deallocate(a);
}

TEST_F(StackAllocatorTest, AlignedRequestsPadTheTopAndTheHeader)
{
    std::vector<void*> blocks;
    for (int align : {16, 32, 64, 256})
    {
        void* p = stack.Allocate(24, align);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(align), 0u) << align;
        EXPECT_TRUE(stack.Contains(p));
        blocks.push_back(p);
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        stack.Deallocate(*it);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, WhatTheBlockCannotHoldComesFromTheFallbackLabelAndGoesBackThere)
{
    const int before = Overflow()->GetNumberOfAllocations();
    char* small = static_cast<char*>(stack.Allocate(1000, 16));
    char* big = static_cast<char*>(stack.Allocate(5000, 16));
    ASSERT_TRUE(small && big);
    EXPECT_TRUE(Overflow()->Contains(big));
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), before + 1);
    EXPECT_TRUE(stack.Contains(big)) << "the fall-back label's allocator answers for it";
    EXPECT_EQ(stack.GetPtrSize(big), 5000u);
    memset(big, 1, 5000);
    big = static_cast<char*>(stack.Reallocate(big, 8000, 16));
    EXPECT_TRUE(Overflow()->Contains(big));
    EXPECT_TRUE(stack.TryDeallocate(big));
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), before);
    stack.Deallocate(small);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(StackAllocatorTest, TheLastBlockGrowsInPlaceOthersOnlyShrinkInPlace)
{
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(100, 16));
    memset(a, 'a', 100);
    memset(b, 'b', 100);
    EXPECT_EQ(stack.Reallocate(b, 1000, 16), b);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 1100u);
    EXPECT_EQ(stack.Reallocate(a, 50, 16), a);
    EXPECT_EQ(StackHeaderWord(a), 50u << 1);
    char* moved = static_cast<char*>(stack.Reallocate(a, 200, 16));
    EXPECT_GT(moved, b) << "a cannot grow under b";
    EXPECT_EQ(moved[49], 'a');
    // The last block cannot grow past the end of the block: it moves to the fall-back.
    char* away = static_cast<char*>(stack.Reallocate(moved, 4000, 16));
    EXPECT_TRUE(Overflow()->Contains(away));
    EXPECT_EQ(away[0], 'a');
    stack.Deallocate(away);
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
}

TEST_F(StackAllocatorTest, FrameMaintenanceResizesTheBlockOnlyWhenTheStackIsEmpty)
{
    stack.SetConfiguredBlockSize(8192);
    void* p = stack.Allocate(16, 16);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 4096u);
    stack.Deallocate(p);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 8192u);
    EXPECT_EQ(stack.GetReservedMemorySize(), 8192u);
    void* big = stack.Allocate(6000, 16);
    EXPECT_FALSE(Overflow()->Contains(big)) << "the larger block holds it now";
    stack.Deallocate(big);
}

TEST(TLSAllocator, RoutesTempAllocToTheCallingThreadsStack)
{
    MemoryManager& manager = GetMemoryManager();
    auto* tls = static_cast<TLSAllocator*>(manager.GetAllocatorForLabel(kMemTempAlloc));
    StackAllocator* mainStack = tls->GetCurrentAllocator();
    ASSERT_NE(mainStack, nullptr);
    EXPECT_EQ(mainStack->GetFallbackLabel(), kMemTempJobAlloc);
    EXPECT_EQ(mainStack->GetBlockSize(), size_t(MemoryManager::kMainThreadTempAllocatorSize));

    const size_t usedBefore = tls->GetAllocatedMemorySize();
    void* p = MallocWithLabel(300, kMemTempAlloc, 16, __FILE__, __LINE__);
    EXPECT_TRUE(mainStack->Contains(p));
    EXPECT_EQ(tls->GetAllocatedMemorySize(), usedBefore + 300);
    EXPECT_EQ(tls->GetPeakAllocatedMemorySize(), 0u);
    EXPECT_EQ(tls->GetNumberOfAllocations(), 0);
    FreeWithLabel(p, kMemTempAlloc);
    EXPECT_EQ(tls->GetAllocatedMemorySize(), usedBefore);

    // A request beyond the main thread's stack goes to TempJobAlloc, and beyond that to the heap.
    void* big = MallocWithLabel(2 * 1024 * 1024, kMemTempAlloc, 16, __FILE__, __LINE__);
    ASSERT_NE(big, nullptr);
    auto* jobs = static_cast<ThreadsafeLinearAllocator*>(manager.GetAllocatorForLabel(kMemTempJobAlloc));
    EXPECT_EQ(jobs->GetOverflowCount(), 1) << "the job allocator passed it on to the heap";
    memset(big, 3, 2 * 1024 * 1024);
    FreeWithLabel(big, kMemTempAlloc);
    EXPECT_EQ(jobs->GetOverflowCount(), 0);

    // A thread started by the engine gets its own stack, falling back to TempOverflow.
    std::thread worker(
        [&manager, tls, mainStack]
        {
            manager.ThreadInitialize(32 * 1024);
            StackAllocator* own = tls->GetCurrentAllocator();
            ASSERT_NE(own, nullptr);
            EXPECT_NE(own, mainStack);
            EXPECT_EQ(own->GetFallbackLabel(), kMemTempOverflow);
            void* q = MallocWithLabel(64, kMemTempAlloc, 16, __FILE__, __LINE__);
            EXPECT_TRUE(own->Contains(q));
            EXPECT_FALSE(mainStack->Contains(q));
            FreeWithLabel(q, kMemTempAlloc);
            manager.ThreadCleanup();
            EXPECT_EQ(tls->GetCurrentAllocator(), nullptr);
        });
    worker.join();
}

TEST(TLSAllocator, ASecondInstanceIsReported)
{
    ConsoleCapture capture;
    {
        TLSAllocator second("SECOND_TLS");
    }
    EXPECT_NE(capture.TextOfType(0).find(
                  "Only one instance of the TLS allocator is allowed because of TLS implementation"),
              std::string::npos);
}

namespace
{
class ThreadsafeLinearAllocatorTest : public ::testing::Test
{
protected:
    static constexpr size_t kBlockSize = 4096;
    ThreadsafeLinearAllocator jobs{kBlockSize, 4, "TEST_TEMP_JOB"};
};
} // namespace

TEST_F(ThreadsafeLinearAllocatorTest, BlocksFillUpThenTheHeapTakesOverUntilABlockEmpties)
{
    EXPECT_EQ(jobs.GetBlockCount(), 1);
    EXPECT_EQ(jobs.GetReservedMemorySize(), kBlockSize);
    std::vector<void*> blocks;
    // 900 + 16 + 15 bytes per request: four fit in a block.
    for (int i = 0; i < 16; ++i)
    {
        void* p = jobs.Allocate(900, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_TRUE(jobs.Contains(p));
        blocks.push_back(p);
    }
    EXPECT_EQ(jobs.GetBlockCount(), 4);
    EXPECT_EQ(jobs.GetOverflowCount(), 0);
    EXPECT_EQ(jobs.GetAllocatedMemorySize(), 4 * 4 * size_t(931));

    const int heapBefore = Overflow()->GetNumberOfAllocations();
    void* spill = jobs.Allocate(900, 16);
    ASSERT_NE(spill, nullptr);
    EXPECT_EQ(jobs.GetCurrentBlockIndex(), -1);
    EXPECT_EQ(jobs.GetOverflowCount(), 1);
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), heapBefore + 1);
    jobs.Deallocate(spill);
    EXPECT_EQ(jobs.GetOverflowCount(), 0);
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), heapBefore);

    // Emptying the second block makes it current again.
    for (int i = 4; i < 8; ++i)
        jobs.Deallocate(blocks[size_t(i)]);
    EXPECT_EQ(jobs.GetCurrentBlockIndex(), 1);
    void* reused = jobs.Allocate(900, 16);
    EXPECT_EQ(reused, blocks[4]);
    jobs.Deallocate(reused);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        if (i < 4 || i >= 8)
            jobs.Deallocate(blocks[i]);
    }
    EXPECT_EQ(jobs.GetAllocatedMemorySize(), 0u);
}

TEST_F(ThreadsafeLinearAllocatorTest, RequestsNoBlockCanHoldGoToTheHeap)
{
    void* p = jobs.Allocate(kBlockSize, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_EQ(jobs.GetOverflowCount(), 1);
    EXPECT_EQ(jobs.GetPtrSize(p), kBlockSize);
    jobs.Deallocate(p);
    EXPECT_EQ(jobs.GetOverflowCount(), 0);
}

TEST_F(ThreadsafeLinearAllocatorTest, ASecondFreeIsReportedAndChangesNothing)
{
    void* keep = jobs.Allocate(64, 16);
    void* p = jobs.Allocate(64, 16);
    jobs.Deallocate(p);
    const size_t used = jobs.GetAllocatedMemorySize();
    ConsoleCapture capture;
    jobs.Deallocate(p);
    EXPECT_EQ(CountOccurrences(capture.TextOfType(0), kInvalidPointer), 1u);
    EXPECT_EQ(jobs.GetAllocatedMemorySize(), used);
    jobs.Deallocate(keep);
    EXPECT_EQ(jobs.GetAllocatedMemorySize(), 0u);
}

TEST_F(ThreadsafeLinearAllocatorTest, ReallocationKeepsTheBlockWhenItIsBigEnoughAndMovesOtherwise)
{
    char* p = static_cast<char*>(jobs.Allocate(100, 16));
    memcpy(p, "job data", 9);
    EXPECT_EQ(jobs.Reallocate(p, 50, 16), p);
    EXPECT_EQ(jobs.GetPtrSize(p), 100u);
    char* q = static_cast<char*>(jobs.Reallocate(p, 500, 16));
    EXPECT_NE(q, p);
    EXPECT_STREQ(q, "job data");
    ConsoleCapture capture;
    jobs.Deallocate(p);
    EXPECT_NE(capture.TextOfType(0).find(kInvalidPointer), std::string::npos)
        << "the move freed the old block";
    jobs.Deallocate(q);
}

TEST_F(ThreadsafeLinearAllocatorTest, AllocationsAliveWhenTheirFrameComesRoundAgainAreReported)
{
    void* p = jobs.Allocate(64, 16);
    ConsoleCapture capture;
    for (int frame = 1; frame <= 3; ++frame)
        jobs.FrameMaintenance(false);
    EXPECT_EQ(capture.TextOfType(2).find(kTooOld), std::string::npos) << "three frames are allowed";
    jobs.FrameMaintenance(false);
    EXPECT_EQ(CountOccurrences(capture.TextOfType(2), kTooOld), 1u);

    // A late free drives its frame's count below zero, which is not reported later.
    jobs.Deallocate(p);
    for (int frame = 0; frame < 8; ++frame)
        jobs.FrameMaintenance(false);
    EXPECT_EQ(capture.TextOfType(2).find(kTooOld), std::string::npos);
}

TEST_F(ThreadsafeLinearAllocatorTest, ALeakAtCleanupIsReportedOnce)
{
    void* p = jobs.Allocate(64, 16);
    ConsoleCapture capture;
    jobs.FrameMaintenance(true);
    jobs.FrameMaintenance(true);
    EXPECT_EQ(CountOccurrences(capture.TextOfType(2), kRemaining), 1u);
    jobs.Deallocate(p);
}

TEST(ThreadsafeLinearAllocatorFull, SixtyFourBusyBlocksSendTheNextRequestToTempOverflow)
{
    ThreadsafeLinearAllocator jobs(256 * 1024, 64, "FULL_TEMP_JOB");
    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(jobs.Allocate(256 * 1024 - 100, 16));
    EXPECT_EQ(jobs.GetBlockCount(), 64);
    EXPECT_EQ(jobs.GetReservedMemorySize(), 64u * 256 * 1024);
    EXPECT_EQ(jobs.GetOverflowCount(), 0);
    void* spill = jobs.Allocate(100, 16);
    EXPECT_EQ(jobs.GetOverflowCount(), 1);
    jobs.Deallocate(spill);
    jobs.Deallocate(blocks[10]);
    EXPECT_EQ(jobs.GetCurrentBlockIndex(), 10);
    void* again = jobs.Allocate(100, 16);
    EXPECT_EQ(jobs.GetOverflowCount(), 0);
    EXPECT_TRUE(jobs.Contains(again));
    jobs.Deallocate(again);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        if (i != 10)
            jobs.Deallocate(blocks[i]);
    }
}

TEST(ThreadsafeLinearAllocatorThreads, ManyThreadsAllocateAndFreeWithoutLosingData)
{
    // Small blocks, so that advancing and reusing happen all the time.
    ThreadsafeLinearAllocator jobs(8192, 8, "THREADS_TEMP_JOB");
    std::vector<std::thread> threads;
    std::atomic<bool> failed{false};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [&jobs, &failed, t]
            {
                std::mt19937 random{unsigned(t)};
                std::vector<std::pair<unsigned char*, size_t>> live;
                for (int i = 0; i < 20000; ++i)
                {
                    const size_t size = 1 + random() % 700;
                    auto* p = static_cast<unsigned char*>(jobs.Allocate(size, 16 << (random() % 3)));
                    if (p == nullptr)
                    {
                        failed = true;
                        return;
                    }
                    memset(p, t, size);
                    live.emplace_back(p, size);
                    if (live.size() > 8 || random() % 2 == 0)
                    {
                        const size_t at = random() % live.size();
                        auto [q, n] = live[at];
                        for (size_t b = 0; b < n; ++b)
                            if (q[b] != t)
                                failed = true;
                        jobs.Deallocate(q);
                        live[at] = live.back();
                        live.pop_back();
                    }
                }
                for (auto [q, n] : live)
                    jobs.Deallocate(q);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(jobs.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(jobs.GetOverflowCount(), 0);
}

TEST(TempJobAlloc, ThroughTheManagerADoubleFreeAndAnOldAllocationAreReported)
{
    MemoryManager& manager = GetMemoryManager();
    void* p = MallocWithLabel(128, kMemTempJobAlloc, 16, __FILE__, __LINE__);
    ConsoleCapture capture;
    for (int frame = 0; frame < 4; ++frame)
        manager.FrameMaintenance(false);
    EXPECT_EQ(CountOccurrences(capture.TextOfType(2), kTooOld), 1u);
    FreeWithLabel(p, kMemTempJobAlloc);
    FreeWithLabel(p, kMemTempJobAlloc);
    EXPECT_EQ(CountOccurrences(capture.TextOfType(0), kInvalidPointer), 1u);
    for (int frame = 0; frame < 4; ++frame)
        manager.FrameMaintenance(false);
}
