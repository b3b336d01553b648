// The address record never reads the memory a pointer points at, so these tests record made-up
// addresses: that reaches every region and the address set on purpose.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/core/memory/AddressRecord.h"
#include "Runtime/core/tests/concurrency/ConsoleCapture.h"

namespace
{
const void* At(uint64_t address)
{
    return reinterpret_cast<const void*>(uintptr_t(address));
}

// An address with the given high word (the region key) and low word.
const void* At(uint32_t high, uint32_t low)
{
    return At((uint64_t(high) << 32) | low);
}

const char kSixthRegion[] = "Using memoryadresses from more that 16GB of memory";

size_t CountOf(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(AddressRecord, AnswersForExactlyTheRecordedPointers)
{
    AddressRecord record(true);
    const uint64_t p = 0x5555'1234'5670;
    ASSERT_TRUE(record.Record(At(p)));
    struct Case
    {
        uint64_t address;
        bool contained;
    };
    const Case cases[] = {
        {p, true},
        {p + 16, false},           // inside the block, next granule
        {p - 16, false},           // the granule before
        {p + 1, false},            // not a granule start
        {p + 8192, false},         // same granule of the next leaf
        {p ^ (1ull << 40), false}, // same low word, another region key
        {0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(record.Contains(At(c.address)), c.contained) << std::hex << c.address;

    EXPECT_FALSE(record.Forget(At(p + 16))) << "forgetting what was never recorded changes nothing";
    EXPECT_TRUE(record.Contains(At(p)));
    EXPECT_TRUE(record.Forget(At(p)));
    EXPECT_FALSE(record.Contains(At(p)));
    EXPECT_FALSE(record.Forget(At(p))) << "a second forget finds nothing";
    EXPECT_FALSE(record.Record(At(p + 8))) << "only 16-byte aligned pointers are recorded";
    EXPECT_FALSE(record.Record(nullptr));
}

TEST(AddressRecord, ASixthRegionKeyGoesToTheAddressSetAndIsReportedOnce)
{
    for (bool report : {true, false})
    {
        SCOPED_TRACE(report);
        ConsoleCapture capture;
        AddressRecord record(report);
        // Five keys take the five regions; two pointers of a sixth key go to the address set.
        for (uint32_t key = 1; key <= 5; ++key)
            ASSERT_TRUE(record.Record(At(key, 0x1000)));
        ASSERT_TRUE(record.Record(At(6, 0x1000)));
        ASSERT_TRUE(record.Record(At(6, 0x2000)));
        EXPECT_EQ(CountOf(capture.Get(), kSixthRegion), report ? 1u : 0u);
        for (uint32_t key = 1; key <= 6; ++key)
        {
            EXPECT_TRUE(record.Contains(At(key, 0x1000))) << key;
            EXPECT_FALSE(record.Contains(At(key, 0x1010))) << key;
        }

        // Once key 1's region is empty and given back, key 6 takes it: a new pointer goes to the
        // region, the two older ones stay in the set, and all three are still found and forgotten.
        ASSERT_TRUE(record.Forget(At(1, 0x1000)));
        record.SweepAll();
        ASSERT_TRUE(record.Record(At(6, 0x3000)));
        EXPECT_EQ(CountOf(capture.Get(), kSixthRegion), report ? 1u : 0u);
        for (uint32_t low : {0x1000u, 0x2000u, 0x3000u})
        {
            EXPECT_TRUE(record.Contains(At(6, low))) << low;
            EXPECT_TRUE(record.Forget(At(6, low))) << low;
            EXPECT_FALSE(record.Contains(At(6, low))) << low;
        }
    }
}

TEST(AddressRecord, SweepsGiveBackEmptyNodesAndKeepTheOnesStillInUse)
{
    AddressRecord record(true);
    // Pointers in different leaves, level-3 and level-2 nodes of one region.
    const uint64_t base = 0x7f00'0000'0000;
    const uint64_t offsets[] = {0x10, 0x2000, 0x40000, 0x40010, 0x2000000, 0x7ff0000};
    for (uint64_t offset : offsets)
        ASSERT_TRUE(record.Record(At(base + offset)));
    const size_t full = record.TableBytes();
    EXPECT_GT(full, 0u);

    // Forgetting alone gives nothing back; a sweep does, except where something is still recorded.
    for (uint64_t offset : {0x2000ull, 0x40000ull, 0x7ff0000ull})
        ASSERT_TRUE(record.Forget(At(base + offset)));
    EXPECT_EQ(record.TableBytes(), full);
    record.SweepAll();
    EXPECT_LT(record.TableBytes(), full);
    for (uint64_t offset : {0x10ull, 0x40010ull, 0x2000000ull})
        EXPECT_TRUE(record.Contains(At(base + offset))) << std::hex << offset;
    for (uint64_t offset : {0x2000ull, 0x40000ull, 0x7ff0000ull})
        EXPECT_FALSE(record.Contains(At(base + offset))) << std::hex << offset;

    for (uint64_t offset : {0x10ull, 0x40010ull, 0x2000000ull})
        ASSERT_TRUE(record.Forget(At(base + offset)));
    record.SweepAll();
    EXPECT_EQ(record.TableBytes(), 0u);
    // The record works on after everything was given back.
    ASSERT_TRUE(record.Record(At(base + 0x10)));
    EXPECT_TRUE(record.Contains(At(base + 0x10)));
}

TEST(AddressRecordThreads, RecordingForgettingAndSweepingTogetherNeverGiveAWrongAnswer)
{
    AddressRecord record(true);
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    constexpr uint64_t kBase = 0x6000'0000'0000;
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};

    // Neighbouring granules belong to different threads, so threads mark the same leaves at once;
    // each round fills and then empties a few leaves, which the sweeper keeps taking away.
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back(
            [&, t]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    const uint64_t start = kBase + uint64_t(round % 8) * 0x40000;
                    std::vector<const void*> mine;
                    for (uint64_t g = uint64_t(t); g < 1024; g += kThreads)
                        mine.push_back(At(start + g * 16));
                    for (const void* p : mine)
                        if (!record.Record(p))
                            wrong.fetch_add(1);
                    for (const void* p : mine)
                        if (!record.Contains(p))
                            wrong.fetch_add(1);
                    for (const void* p : mine)
                        if (!record.Forget(p))
                            wrong.fetch_add(1);
                    for (const void* p : mine)
                        if (record.Contains(p))
                            wrong.fetch_add(1);
                }
            });
    std::thread sweeper(
        [&]
        {
            while (!stop.load())
                record.SweepAll();
        });
    for (std::thread& worker : workers)
        worker.join();
    stop.store(true);
    sweeper.join();

    EXPECT_EQ(wrong.load(), 0);
    record.SweepAll();
    EXPECT_EQ(record.TableBytes(), 0u);
}
