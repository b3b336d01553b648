#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "Runtime/core/tests/concurrency/ConsoleCapture.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/threads/ThreadedStreamBuffer.h"

namespace
{
uint32_t WordAt(const ThreadedStreamBuffer& buffer, uint32_t offset)
{
    uint32_t word;
    memcpy(&word, static_cast<const char*>(buffer.GetReadDataPointer()) + offset, 4);
    return word;
}

std::vector<unsigned char> Pattern(size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 131 + seed);
    return bytes;
}
} // namespace

TEST(ThreadedStreamBufferLayout, StreamedPayloadIsSizeWordThenChunksEachFollowedByTheMarker)
{
    struct Chunk
    {
        uint32_t offset;
        uint32_t length;
        uint32_t markerOffset;
    };
    struct Case
    {
        uint32_t size;
        uint32_t alignment;
        uint32_t chunkSize;
        std::vector<Chunk> chunks;
        uint32_t totalBytes;
    };
    const Case cases[] = {
        {10000, 4, 4096, {{4, 4096, 4100}, {4104, 4096, 8200}, {8204, 1808, 10012}}, 10016},
        // Above 4 the chunk starts aligned and takes its length rounded up to the alignment.
        {100, 16, 64, {{16, 64, 80}, {96, 36, 144}}, 148},
        {0, 4, 4096, {}, 4},
    };
    for (const Case& c : cases)
    {
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault);
        const std::vector<unsigned char> payload = Pattern(c.size, 7);
        ASSERT_TRUE(buffer.WriteStreamingData(payload.data(), c.size, c.alignment, c.chunkSize));
        EXPECT_EQ(buffer.GetDebugSize(), c.totalBytes) << c.size;
        EXPECT_EQ(WordAt(buffer, 0), c.size);
        uint32_t copied = 0;
        for (const Chunk& chunk : c.chunks)
        {
            EXPECT_EQ(memcmp(static_cast<const char*>(buffer.GetReadDataPointer()) + chunk.offset,
                             payload.data() + copied, chunk.length),
                      0)
                << c.size << " at " << chunk.offset;
            EXPECT_EQ(WordAt(buffer, chunk.markerOffset), 1234u) << c.size << " at " << chunk.markerOffset;
            copied += chunk.length;
        }

        // The recording replays through a read-only view, with and without a destination.
        for (bool copy : {true, false})
        {
            ThreadedStreamBuffer view;
            view.CreateReadOnly(buffer.GetReadDataPointer(), buffer.GetDebugSize());
            std::vector<unsigned char> back(c.size, 0);
            ASSERT_TRUE(
                view.ReadStreamingData(copy ? back.data() : nullptr, c.size, c.alignment, c.chunkSize));
            EXPECT_EQ(view.GetReadPosition(), c.totalBytes);
            if (copy)
            {
                EXPECT_EQ(back, payload);
            }
        }
    }
}

TEST(ThreadedStreamBufferGrowable, GrowsByTheGrowStepOrByWhatTheItemNeeds)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault);
    const std::vector<unsigned char> small = Pattern(10, 1);
    ASSERT_TRUE(buffer.WriteData(small.data(), 10));
    EXPECT_EQ(buffer.GetBufferSize(), 8192u);
    EXPECT_EQ(buffer.GetDebugSize(), 12u);
    const std::vector<unsigned char> large = Pattern(9000, 2);
    ASSERT_TRUE(buffer.WriteData(large.data(), 9000));
    EXPECT_EQ(buffer.GetBufferSize(), 17192u);
    EXPECT_EQ(buffer.GetDebugSize(), 9012u);
    EXPECT_EQ(memcmp(buffer.GetReadDataPointer(), small.data(), 10), 0);
    EXPECT_EQ(memcmp(static_cast<const char*>(buffer.GetReadDataPointer()) + 12, large.data(), 9000), 0);

    buffer.ResetGrowable();
    EXPECT_EQ(buffer.GetDebugSize(), 0u);
    EXPECT_EQ(buffer.GetBufferSize(), 17192u);
}

TEST(ThreadedStreamBufferReadOnly, AViewReportsTheWholeBlockAtOnceAndRefusesReadsPastIt)
{
    std::vector<unsigned char> block = Pattern(200, 3);
    ThreadedStreamBuffer view;
    view.CreateReadOnly(block.data(), 200);
    EXPECT_EQ(view.GetReadAvailableEnd(), 200u);
    unsigned char out[200];
    ASSERT_TRUE(view.ReadData(out, 200));
    EXPECT_EQ(memcmp(out, block.data(), 200), 0);
    ConsoleCapture capture;
    EXPECT_FALSE(view.ReadData(out, 4));
    EXPECT_NE(capture.Get().find("read-only view"), std::string::npos);
    view.Destroy();
    EXPECT_EQ(block[0], Pattern(1, 3)[0]); // the borrowed block is not freed
}

TEST(ThreadedStreamBufferRing, AnItemThatWouldCrossTheEndMovesToTheStartOnBothSides)
{
    const uint32_t kRing = 1048576;
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, kRing, kMemDefault);
    // Single-threaded, the writer never waits as long as the reader releases first.
    std::vector<unsigned char> filler(kRing - 8, 0x5a);
    ASSERT_TRUE(buffer.WriteData(filler.data(), kRing - 8));
    buffer.WriteSubmitData();
    ASSERT_TRUE(buffer.ReadData(nullptr, kRing - 8));
    buffer.ReadReleaseData();
    EXPECT_EQ(buffer.GetWritePosition(), kRing - 8);

    const std::vector<unsigned char> item = Pattern(16, 9);
    ASSERT_TRUE(buffer.WriteData(item.data(), 16));
    EXPECT_EQ(buffer.GetWritePosition(), 16u);
    EXPECT_EQ(buffer.GetWriteBase(), kRing);
    EXPECT_EQ(memcmp(buffer.GetReadDataPointer(), item.data(), 16), 0);
    buffer.WriteSubmitData();

    unsigned char out[16];
    ASSERT_TRUE(buffer.ReadData(out, 16));
    EXPECT_EQ(buffer.GetReadPosition(), 16u);
    EXPECT_EQ(buffer.GetReadBase(), kRing);
    EXPECT_EQ(memcmp(out, item.data(), 16), 0);
}

TEST(ThreadedStreamBufferRing, AnItemLargerThanTheRingIsRefusedWithAMessage)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 1024, kMemDefault);
    const std::vector<unsigned char> big = Pattern(2000, 4);
    ConsoleCapture capture;
    EXPECT_FALSE(buffer.WriteData(big.data(), 2000));
    EXPECT_NE(capture.Get().find("larger than the ring"), std::string::npos);
    // The stream goes on: the refused item left no trace, and payloads that size stream in chunks.
    ASSERT_TRUE(buffer.WriteValueType<uint32_t>(77));
    buffer.WriteSubmitData();
    EXPECT_EQ(buffer.ReadValueType<uint32_t>(), 77u);
    buffer.ReadReleaseData();
}

namespace
{
std::atomic<uint64_t> g_FakeNow{0};

// Every reading moves a second on, so one timed wait measures exactly one second.
uint64_t FakeClock()
{
    return g_FakeNow.fetch_add(1000000000ull) + 1000000000ull;
}

std::atomic<int> g_WriterBlocked{0};

void OnWriterBlocks(bool blocked)
{
    if (blocked)
        g_WriterBlocked.fetch_add(1);
}

struct FullRingWriter
{
    ThreadedStreamBuffer* buffer;
    std::vector<unsigned char> item;
};

intptr_t WriteOneMoreItem(void* userData)
{
    FullRingWriter* writer = static_cast<FullRingWriter*>(userData);
    writer->buffer->WriteData(writer->item.data(), static_cast<uint32_t>(writer->item.size()));
    writer->buffer->WriteSubmitData();
    return 0;
}
} // namespace

TEST(ThreadedStreamBufferRing, AWriterAWholeRingAheadSleepsUntilTheReaderReleases)
{
    const uint32_t kRing = 1048576;
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, kRing, kMemDefault);
    buffer.SetClock(FakeClock);
    buffer.SetWriterBlocksCallback(OnWriterBlocks);
    g_WriterBlocked.store(0);
    // Fill the ring exactly: the writer is 1 MB ahead of the reader.
    std::vector<unsigned char> half(kRing / 2, 1);
    ASSERT_TRUE(buffer.WriteData(half.data(), kRing / 2));
    ASSERT_TRUE(buffer.WriteData(half.data(), kRing / 2));
    buffer.WriteSubmitData();

    FullRingWriter writer = {&buffer, Pattern(64, 5)};
    Thread thread;
    thread.Run(WriteOneMoreItem, &writer);
    while (g_WriterBlocked.load() == 0)
        Thread::Sleep(0);
    EXPECT_EQ(buffer.GetWriterWaitTotal(), 0.0);

    ASSERT_TRUE(buffer.ReadData(nullptr, kRing / 2));
    buffer.ReadReleaseData();
    thread.WaitForExit();
    EXPECT_EQ(g_WriterBlocked.load(), 1);
    EXPECT_EQ(buffer.GetWriterWaitTotal(), 1.0);

    ASSERT_TRUE(buffer.ReadData(nullptr, kRing / 2));
    unsigned char out[64];
    ASSERT_TRUE(buffer.ReadData(out, 64));
    EXPECT_EQ(memcmp(out, writer.item.data(), 64), 0);
}

namespace
{
// The item sequence both sides derive from one seed: sizes from empty to a few kilobytes, some of
// them 8-byte aligned, and now and then a payload several times the ring streamed in chunks.
struct StreamItem
{
    uint32_t size;
    uint32_t alignment;
    bool streamed;
};

StreamItem NextItem(std::mt19937& random)
{
    const unsigned kind = random() % 16;
    if (kind == 0)
        return {static_cast<uint32_t>(40000 + random() % 100000), 4, true};
    return {static_cast<uint32_t>(random() % 3000), kind % 3 == 0 ? 8u : 4u, false};
}

const uint64_t kStreamTotal = 64ull * 1024 * 1024;
const uint32_t kSmallRing = 16384;

uint64_t Checksum(uint64_t sum, const unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        sum = sum * 1099511628211ull + bytes[i];
    return sum;
}

struct StreamSide
{
    ThreadedStreamBuffer* buffer;
    uint64_t checksum = 1469598103934665603ull;
    uint64_t bytes = 0;
    bool ok = true;
};

intptr_t StreamWriter(void* userData)
{
    StreamSide* side = static_cast<StreamSide*>(userData);
    std::mt19937 random(4242);
    std::vector<unsigned char> data;
    uint32_t counter = 0;
    while (side->bytes < kStreamTotal)
    {
        const StreamItem item = NextItem(random);
        data.resize(item.size);
        for (unsigned char& byte : data)
            byte = static_cast<unsigned char>(counter++ * 2654435761u >> 24);
        if (item.streamed)
            side->ok =
                side->buffer->WriteStreamingData(data.data(), item.size, item.alignment, 4096) && side->ok;
        else
            side->ok = side->buffer->WriteData(data.data(), item.size, item.alignment) && side->ok;
        side->buffer->WriteSubmitData();
        side->checksum = Checksum(side->checksum, data.data(), data.size());
        side->bytes += item.size;
    }
    return 0;
}
} // namespace

TEST(ThreadedStreamBufferRing, SixtyFourMegabytesOfMixedItemsPassThroughASmallRingIntact)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, kSmallRing, kMemDefault);
    StreamSide writer;
    writer.buffer = &buffer;
    Thread thread;
    thread.Run(StreamWriter, &writer);

    StreamSide reader;
    reader.buffer = &buffer;
    std::mt19937 random(4242);
    std::vector<unsigned char> data;
    while (reader.bytes < kStreamTotal)
    {
        const StreamItem item = NextItem(random);
        data.resize(item.size);
        if (item.streamed)
            reader.ok = buffer.ReadStreamingData(data.data(), item.size, item.alignment, 4096) && reader.ok;
        else
            reader.ok = buffer.ReadData(data.data(), item.size, item.alignment) && reader.ok;
        buffer.ReadReleaseData();
        reader.checksum = Checksum(reader.checksum, data.data(), data.size());
        reader.bytes += item.size;
    }
    thread.WaitForExit();
    EXPECT_TRUE(writer.ok);
    EXPECT_TRUE(reader.ok);
    EXPECT_EQ(reader.bytes, writer.bytes);
    EXPECT_EQ(reader.checksum, writer.checksum);
    EXPECT_GE(buffer.GetReadBase(), kSmallRing); // it wrapped, many times
}
