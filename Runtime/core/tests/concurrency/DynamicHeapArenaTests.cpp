// With locking on, the pooled heap keeps each thread's pools to that thread: blocks freed by other
// threads, threads that end with blocks still live, and looking into a busy thread's pools.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/core/memory/DynamicHeapAllocator.h"

namespace
{
constexpr uint32_t kPoolSize = 64 * 1024;

class Latch
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = true;
        m_Changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Open; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Open = false;
};

std::vector<void*> AllocateMany(DynamicHeapAllocator& heap, int count, unsigned char fill)
{
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i)
    {
        void* p = heap.Allocate(size_t(16 + i % 200), 16);
        if (p == nullptr)
            break;
        memset(p, fill, 16);
        blocks.push_back(p);
    }
    return blocks;
}
} // namespace

TEST(DynamicHeapArenas, BlocksFreedByAnotherThreadGoBackToTheirPoolWhileTheOwnerIdles)
{
    DynamicHeapAllocator heap(kPoolSize, 0, true, "REMOTE_FREES");
    std::vector<void*> blocks;
    Latch made;
    Latch done;
    std::thread owner(
        [&]
        {
            blocks = AllocateMany(heap, 200, 0x11);
            made.Open();
            done.Wait(); // idle while its blocks are freed elsewhere
            // The owner's own traffic goes on in the same pools.
            std::vector<void*> again = AllocateMany(heap, 50, 0x22);
            for (void* p : again)
                heap.Deallocate(p);
        });
    made.Wait();
    ASSERT_EQ(blocks.size(), 200u);
    EXPECT_GE(heap.GetPoolCount(), 1);
    for (void* p : blocks)
    {
        EXPECT_TRUE(heap.Contains(p));
        EXPECT_TRUE(heap.TryDeallocate(p));
    }
    // Counted at once; the pool goes once its blocks are back, which the pool count sees to.
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedMemorySize(), 0u);
    done.Open();
    owner.join();
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_TRUE(heap.CheckIntegrity());
}

TEST(DynamicHeapArenas, PoolsOfAThreadThatEndedAreFreedIntoAndTakenOverByTheNextThread)
{
    DynamicHeapAllocator heap(kPoolSize, 0, true, "ORPHANS");
    std::vector<void*> blocks;
    std::thread first([&] { blocks = AllocateMany(heap, 300, 0x33); });
    first.join();
    const int pools = heap.GetPoolCount();
    ASSERT_GE(pools, 1);

    // The first half goes while no thread owns the pools.
    for (size_t i = 0; i < blocks.size() / 2; ++i)
        heap.Deallocate(blocks[i]);
    EXPECT_EQ(heap.GetNumberOfAllocations(), int(blocks.size() - blocks.size() / 2));

    // A new thread takes the pools over instead of making new ones, and frees the rest.
    std::thread second(
        [&]
        {
            void* p = heap.Allocate(64, 16);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(heap.GetPoolCount(), pools);
            heap.Deallocate(p);
            for (size_t i = blocks.size() / 2; i < blocks.size(); ++i)
                heap.Deallocate(blocks[i]);
        });
    second.join();
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_TRUE(heap.CheckIntegrity());
}

TEST(DynamicHeapArenas, LookingIntoBusyThreadsPoolsNeitherBlocksNorCorruptsThem)
{
    DynamicHeapAllocator heap(kPoolSize, 0, true, "BUSY");
    constexpr int kThreads = 4;
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    // Each worker churns its own working set and publishes one live block for the main thread to ask
    // about; blocks also move between workers through a shared slot.
    std::atomic<void*> published[kThreads] = {};
    std::atomic<void*> exchange{nullptr};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back(
            [&, t]
            {
                std::mt19937 random{unsigned(t)};
                std::vector<std::pair<unsigned char*, unsigned char>> live;
                while (!stop.load())
                {
                    if (live.size() < 64 || random() % 2 == 0)
                    {
                        auto* p = static_cast<unsigned char*>(heap.Allocate(size_t(1 + random() % 3000), 16));
                        if (p == nullptr)
                        {
                            wrong.fetch_add(1);
                            continue;
                        }
                        const auto fill = static_cast<unsigned char>(random());
                        p[0] = fill;
                        live.emplace_back(p, fill);
                    }
                    else
                    {
                        const size_t at = random() % live.size();
                        if (live[at].first[0] != live[at].second)
                            wrong.fetch_add(1);
                        // Now and then the block goes to another thread to free.
                        void* p = live[at].first;
                        if (random() % 8 == 0)
                            p = exchange.exchange(p);
                        if (p != nullptr)
                            heap.Deallocate(p);
                        live[at] = live.back();
                        live.pop_back();
                    }
                    if (!live.empty())
                        published[t].store(live.front().first);
                }
                published[t].store(nullptr);
                for (auto& [p, fill] : live)
                    heap.Deallocate(p);
            });

    for (int round = 0; round < 200; ++round)
    {
        EXPECT_GE(heap.GetPoolCount(), 0);
        for (std::atomic<void*>& slot : published)
        {
            const void* p = slot.load();
            // A published block may be freed meanwhile; asking about it must still be safe.
            if (p != nullptr)
                heap.Contains(p);
        }
    }
    stop.store(true);
    for (std::thread& worker : workers)
        worker.join();
    heap.Deallocate(exchange.exchange(nullptr));

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
    EXPECT_EQ(heap.GetPoolCount(), 0);
}
