// Allocator counters are kept as per-thread shares and added up when read: these tests check that the
// sums are exact once threads have allocated, handed blocks to each other, freed and ended.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/memory/VemroDefaultAllocator.h"

namespace
{
struct Block
{
    void* p;
    size_t size; // as the allocator counts it
};

// What the counters must say for a set of live blocks.
void ExpectCounts(BaseAllocator& alloc, const std::vector<Block>& live)
{
    size_t used = 0;
    for (const Block& block : live)
        used += block.size;
    EXPECT_EQ(alloc.GetNumberOfAllocations(), int(live.size()));
    EXPECT_EQ(alloc.GetAllocatedMemorySize(), used);
    EXPECT_GE(alloc.GetPeakAllocatedMemorySize(), used);
}

struct AllocatorKind
{
    const char* name;
    std::function<std::unique_ptr<BaseAllocator>()> make;
};

const AllocatorKind kKinds[] = {
    {"default", [] { return std::make_unique<VemroDefaultAllocator>("COUNTED_DEFAULT"); }},
    {"heap", [] { return std::make_unique<DynamicHeapAllocator>(64 * 1024, 0, true, "COUNTED_HEAP"); }},
};

// Lets a thread wait for a turn given by another.
class Turns
{
public:
    void Give(int turn)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Turn = turn;
        m_Changed.notify_all();
    }
    void Await(int turn)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Turn == turn; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Turn = 0;
};
} // namespace

TEST(AllocatorCounters, SumsAreExactAfterThreadsAllocateHandOverFreeAndEnd)
{
    for (const AllocatorKind& kind : kKinds)
    {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<BaseAllocator> alloc = kind.make();
        constexpr int kThreads = 8;
        constexpr int kBlocks = 400;
        // Each thread frees half of what its neighbour made and leaves a quarter of its own for the
        // main thread, then ends: its share goes back to the allocator when it does.
        std::vector<std::vector<Block>> made(kThreads);
        std::vector<std::vector<Block>> leftOver(kThreads);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    for (int i = 0; i < kBlocks; ++i)
                    {
                        const size_t size = size_t(1 + (i * 37 + t * 11) % 900);
                        void* p = alloc->Allocate(size, 16);
                        ASSERT_NE(p, nullptr);
                        made[size_t(t)].push_back({p, alloc->GetPtrSize(p)});
                    }
                    ready.fetch_add(1);
                    while (ready.load() < kThreads)
                        std::this_thread::yield();
                    std::vector<Block>& neighbours = made[size_t((t + 1) % kThreads)];
                    for (int i = 0; i < kBlocks; i += 2)
                        alloc->Deallocate(neighbours[size_t(i)].p);
                    for (int i = 1; i < kBlocks; i += 2)
                        if (i % 4 == 1)
                            alloc->Deallocate(neighbours[size_t(i)].p);
                        else
                            leftOver[size_t(t)].push_back(neighbours[size_t(i)]);
                });
        for (std::thread& thread : threads)
            thread.join();

        std::vector<Block> live;
        for (const std::vector<Block>& blocks : leftOver)
            live.insert(live.end(), blocks.begin(), blocks.end());
        ASSERT_EQ(live.size(), size_t(kThreads * kBlocks / 4));
        ExpectCounts(*alloc, live);
        EXPECT_TRUE(alloc->CheckIntegrity());

        for (const Block& block : live)
            alloc->Deallocate(block.p);
        ExpectCounts(*alloc, {});
        EXPECT_EQ(alloc->GetReservedMemorySize(), 0u);
        EXPECT_TRUE(alloc->CheckIntegrity());
    }
}

TEST(AllocatorCounters, PeakIsExactWhileOneThreadAtATimeRaisesTheUse)
{
    VemroDefaultAllocator alloc("PEAK_DEFAULT");
    Turns turns;
    std::vector<void*> kept;
    auto step = [&](size_t size, bool keep)
    {
        void* p = alloc.Allocate(size, 16);
        if (keep)
            kept.push_back(p);
        else
            alloc.Deallocate(p);
    };
    // Growing without a fall is covered by "never below the current use".
    step(700, true);
    EXPECT_EQ(alloc.GetPeakAllocatedMemorySize(), 700u);
    std::thread first(
        [&]
        {
            step(1000, false); // 1700 at most
            turns.Give(1);
            turns.Await(2);
            step(200, false); // 900 with the other's 0: below the peak
        });
    turns.Await(1);
    EXPECT_EQ(alloc.GetPeakAllocatedMemorySize(), 1700u);
    alloc.Deallocate(kept.back());
    kept.clear();
    turns.Give(2);
    first.join();
    EXPECT_EQ(alloc.GetPeakAllocatedMemorySize(), 1700u);

    std::thread second(
        [&]
        {
            step(1500, true);
            step(400, false); // 1900 at most, from a thread that never freed before
        });
    second.join();
    EXPECT_EQ(alloc.GetPeakAllocatedMemorySize(), 1900u);
    EXPECT_EQ(alloc.GetAllocatedMemorySize(), 1500u);
    for (void* p : kept)
        alloc.Deallocate(p);
    EXPECT_EQ(alloc.GetPeakAllocatedMemorySize(), 1900u);
}

TEST(AllocatorCounters, ASlotsNextOwnerStartsFromNothingWhileOldSharesLiveOn)
{
    // A thread keeps a share and a private arena in an allocator that is then destroyed; the next
    // allocator to take the slot must see neither.
    Turns turns;
    std::unique_ptr<DynamicHeapAllocator> heap =
        std::make_unique<DynamicHeapAllocator>(64 * 1024, 0, true, "FIRST_OWNER");
    std::thread worker(
        [&]
        {
            void* p = heap->Allocate(100, 16);
            ASSERT_NE(p, nullptr);
            turns.Give(1);
            turns.Await(2);
            // A new allocator now: the thread's old arena must not be taken for it.
            void* q = heap->Allocate(100, 16);
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(heap->GetNumberOfAllocations(), 1);
            heap->Deallocate(q);
            turns.Give(3);
        });
    turns.Await(1);
    heap.reset(); // the block goes with its pool
    std::vector<std::unique_ptr<DynamicHeapAllocator>> next;
    for (int i = 0; i < 4; ++i)
    {
        next.push_back(std::make_unique<DynamicHeapAllocator>(64 * 1024, 0, true, "NEXT_OWNER"));
        EXPECT_EQ(next.back()->GetNumberOfAllocations(), 0);
        EXPECT_EQ(next.back()->GetReservedMemorySize(), 0u);
    }
    heap = std::move(next.front());
    turns.Give(2);
    turns.Await(3);
    worker.join();
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap->GetPoolCount(), 0);
}

TEST(AllocatorCounters, AllocatorsBeyondTheSlotTableCountExactlyToo)
{
    // More allocators than there are slots: the last ones keep their counters in their own words.
    for (const AllocatorKind& kind : kKinds)
    {
        SCOPED_TRACE(kind.name);
        std::vector<std::unique_ptr<BaseAllocator>> allocs;
        for (int i = 0; i < kAllocatorCounterSlots + 8; ++i)
            allocs.push_back(kind.make());
        std::vector<std::vector<Block>> blocks(allocs.size());
        auto work = [&](size_t size)
        {
            for (size_t i = 0; i < allocs.size(); ++i)
            {
                void* p = allocs[i]->Allocate(size, 16);
                ASSERT_NE(p, nullptr);
                static std::mutex mutex;
                std::lock_guard<std::mutex> lock(mutex);
                blocks[i].push_back({p, allocs[i]->GetPtrSize(p)});
            }
        };
        std::thread a(work, 48);
        std::thread b(work, 300);
        a.join();
        b.join();
        for (size_t i = 0; i < allocs.size(); ++i)
        {
            ExpectCounts(*allocs[i], blocks[i]);
            for (const Block& block : blocks[i])
                allocs[i]->Deallocate(block.p);
            ExpectCounts(*allocs[i], {});
        }
    }
}
