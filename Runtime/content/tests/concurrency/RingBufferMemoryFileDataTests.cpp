#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/content/MemoryFileData.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
constexpr uint64_t kBlock = RingBufferMemoryFileData::kBlockSize;

RingBufferMemoryFileData* NewRing()
{
    return VEMRO_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
}

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + i / 251);
    return bytes;
}
} // namespace

TEST(RingBufferMemoryFileData, AReaderWaitsForMissingBytesUntilWaitingIsDisabled)
{
    RingBufferMemoryFileData* ring = NewRing();
    std::atomic<bool> returned{false};
    uint64_t got = 0;
    std::vector<uint8_t> buffer(100);
    std::thread reader(
        [&]()
        {
            got = ring->Read(0, 100, buffer.data());
            returned = true;
        });
    const std::vector<uint8_t> bytes = Pattern(50);
    EXPECT_EQ(ring->Write(0, 50, bytes.data()), 50u);
    EXPECT_EQ(ring->GetSize(), 0u); // a partly filled block is not readable yet
    ring->FinishWriting();
    EXPECT_EQ(ring->GetSize(), 50u);
    EXPECT_EQ(ring->Write(50, 10, bytes.data()), 0u); // finished: nothing more is stored
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(returned.load()); // still waiting for the other 50
    ring->SetWaitEnabled(false);
    reader.join();
    EXPECT_EQ(got, 50u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin()));
    ring->Release();
}

TEST(RingBufferMemoryFileData, ABoundedWriterWaitsUntilTheReaderGivesABlockBack)
{
    RingBufferMemoryFileData* ring = NewRing();
    ring->SetGrowUnlimited(false);
    const std::vector<uint8_t> bytes = Pattern(5 * kBlock);
    std::atomic<bool> writerDone{false};
    std::thread writer(
        [&]()
        {
            EXPECT_EQ(ring->Write(0, bytes.size(), bytes.data()), bytes.size());
            writerDone = true;
        });
    while (ring->GetSize() < 4 * kBlock)
        std::this_thread::yield();
    EXPECT_FALSE(writerDone.load());
    std::vector<uint8_t> first(kBlock);
    ASSERT_EQ(ring->Read(0, kBlock, first.data()), kBlock);
    ring->ReleaseConsumed(kBlock);
    writer.join();
    ring->FinishWriting();
    EXPECT_EQ(ring->GetSize(), 5 * kBlock);
    std::vector<uint8_t> rest(4 * kBlock);
    ASSERT_EQ(ring->Read(kBlock, rest.size(), rest.data()), rest.size());
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), bytes.begin() + kBlock));
    EXPECT_EQ(ring->Read(0, 10, first.data()), 0u); // released bytes are gone
    ring->Release();
}

TEST(RingBufferMemoryFileData, AStreamLongerThanThePoolArrivesIntact)
{
    RingBufferMemoryFileData* ring = NewRing();
    ring->SetGrowUnlimited(false);
    const std::vector<uint8_t> bytes = Pattern(40 * kBlock + 123);
    std::thread writer(
        [&]()
        {
            for (size_t done = 0; done < bytes.size(); done += 10000)
            {
                const size_t count = std::min<size_t>(10000, bytes.size() - done);
                ring->Write(done, count, bytes.data() + done);
            }
            ring->FinishWriting();
        });
    std::vector<uint8_t> received(bytes.size());
    uint64_t position = 0;
    while (position < bytes.size())
    {
        const uint64_t count = std::min<uint64_t>(7777, bytes.size() - position);
        ASSERT_EQ(ring->Read(position, count, received.data() + position), count);
        position += count;
        ring->ReleaseConsumed(position);
    }
    writer.join();
    EXPECT_EQ(received, bytes);
    ring->Release();
}
