#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/serialize/BlockMemoryCacheWriter.h"
#include "Runtime/serialize/CachedBlockReader.h"
#include "Runtime/serialize/CachedBlockWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/MemoryCacherReadBlocks.h"
#include "TestSupport/LogCapture.h"

namespace
{
const char* const kCorrupt = "' is corrupted! Remove it and launch vemro again!\n[Position out of bounds!]";

dynamic_array<uint8_t> Pattern(size_t size)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    for (size_t i = 0; i < size; ++i)
        data.push_back(uint8_t(i * 7 + 1));
    return data;
}

// A memory source that records which blocks are locked and which direct reads happen.
class SpyReader : public MemoryCacheReader
{
public:
    using MemoryCacheReader::MemoryCacheReader;
    void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept override
    {
        locks.push_back(block);
        MemoryCacheReader::LockCacheBlock(block, start, end);
    }
    bool DirectRead(void* destination, size_t position, size_t size) noexcept override
    {
        directReads.emplace_back(position, size);
        return MemoryCacheReader::DirectRead(destination, position, size);
    }
    std::vector<size_t> locks;
    std::vector<std::pair<size_t, size_t>> directReads;
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(CachedBlockReader, ValueAcrossABlockEndTakesBytesFromBothBlocks)
{
    dynamic_array<uint8_t> data = Pattern(512);
    SpyReader source(data);
    CachedBlockReader reader;
    reader.InitRead(source, 0, 512);
    reader.Skip(254);
    uint8_t value[4];
    reader.ReadPrimitive(value, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(value[i], data[254 + i]);
    EXPECT_EQ(reader.GetPosition(), 258u);
    EXPECT_EQ(source.locks, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(reader.EndReading(), 258u);
}

TEST(CachedBlockReader, ValueEndingExactlyAtTheBlockEndStaysInTheBlock)
{
    dynamic_array<uint8_t> data = Pattern(512);
    SpyReader source(data);
    CachedBlockReader reader;
    reader.InitRead(source, 0, 512);
    reader.Skip(254);
    uint16_t value = 0;
    reader.Read(value);
    EXPECT_EQ(source.locks.size(), 1u);
    EXPECT_EQ(reader.GetPosition(), 256u);
    reader.EndReading();
}

TEST(CachedBlockReader, ReadingPastTheEndLogsTheCorruptionOncePerTestAndYieldsZeros)
{
    struct Case
    {
        const char* name;
        bool blockList;
    };
    for (const Case& c : {Case{"MemoryStream", false}, Case{"none", true}})
    {
        dynamic_array<uint8_t> data = Pattern(300);
        uint8_t* blocks[2] = {data.data(), data.data() + 256};
        MemoryCacheReader memory(data);
        MemoryCacherReadBlocks list(blocks, 300, 256);
        CacheReaderBase& source = c.blockList ? static_cast<CacheReaderBase&>(list) : memory;

        CachedBlockReader reader;
        reader.InitRead(source, 0, 300);
        reader.Skip(296);
        LogCapture log;
        uint64_t value = ~0ull;
        reader.Read(value);
        const std::string text = log.Take();
        EXPECT_EQ(Count(text, std::string("The file '") + c.name + kCorrupt), 2u) << c.name;
        EXPECT_EQ(value, 0u);
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_EQ(reader.GetPosition(), 296u);

        uint32_t inBlock = 0;
        reader.Read(inBlock); // still fits in the locked block
        EXPECT_EQ(inBlock, uint32_t(data[296]) | uint32_t(data[297]) << 8 | uint32_t(data[298]) << 16 |
                               uint32_t(data[299]) << 24);
        uint8_t later = 0xff;
        reader.Read(later);
        EXPECT_EQ(later, 0);
        EXPECT_EQ(log.Take(), "");
        reader.EndReading();
    }
}

TEST(CachedBlockReader, PositionBeforeTheRangeIsRefusedAndTheCursorStays)
{
    dynamic_array<uint8_t> data = Pattern(600);
    MemoryCacheReader source(data);
    CachedBlockReader reader;
    reader.InitRead(source, 100, 300);
    LogCapture log;
    reader.SetPosition(50);
    EXPECT_EQ(Count(log.Take(), std::string("The file 'MemoryStream") + kCorrupt), 1u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(reader.GetPosition(), 100u);
    reader.EndReading();
}

TEST(CachedBlockReader, RangeStartingOutsideTheSourceIsRefusedBeforeAnyLock)
{
    dynamic_array<uint8_t> data = Pattern(100);
    SpyReader source(data);
    CachedBlockReader reader;
    LogCapture log;
    reader.InitRead(source, 4000, 16);
    EXPECT_TRUE(source.locks.empty());
    EXPECT_NE(log.Take().find(kCorrupt), std::string::npos);
    uint32_t value = 7;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    reader.EndReading();
}

TEST(CachedBlockReader, AlignMovesToTheNextMultipleOfFour)
{
    dynamic_array<uint8_t> data = Pattern(512);
    MemoryCacheReader source(data);
    const std::pair<size_t, size_t> cases[] = {{0, 0}, {1, 4}, {2, 4}, {3, 4}, {256, 256}, {257, 260}};
    for (const auto& [from, to] : cases)
    {
        CachedBlockReader reader;
        reader.InitRead(source, 0, 512);
        reader.SetPosition(from);
        reader.Align();
        EXPECT_EQ(reader.GetPosition(), to) << from;
        reader.EndReading();
    }
}

TEST(CachedBlockReader, BulkReadGoesDirectForWholeBlocksOnly)
{
    dynamic_array<uint8_t> data = Pattern(2048);
    SpyReader source(data);
    CachedBlockReader reader;
    reader.InitRead(source, 0, 2048);
    reader.SetPosition(100);
    std::vector<uint8_t> out(1000);
    reader.ReadDirect(out.data(), out.size());
    // 156 bytes through block 0, blocks 1 to 3 direct, 76 bytes through block 4.
    EXPECT_EQ(source.directReads, (std::vector<std::pair<size_t, size_t>>{{256, 768}}));
    EXPECT_EQ(source.locks.back(), 4u);
    EXPECT_EQ(reader.GetPosition(), 1100u);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], data[100 + i]) << i;
    reader.EndReading();
}

TEST(CachedBlockWriter, ValueThatWouldFillTheBlockMovesTheWriterToTheNextBlock)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    CachedBlockWriter writer;
    writer.InitWrite(sink);
    std::vector<uint8_t> head(254, 0xab);
    writer.WriteLarge(head.data(), head.size());
    const uint16_t value = 0x1234;
    writer.Write(value);
    EXPECT_EQ(writer.GetPosition(), 256u);
    EXPECT_EQ(bytes.size(), 512u); // block 1 is locked already
    const uint8_t tail = 9;
    writer.Write(tail);
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 260u);
    EXPECT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(bytes.size(), 260u);
    EXPECT_EQ(bytes[254], 0x34);
    EXPECT_EQ(bytes[255], 0x12);
    EXPECT_EQ(bytes[256], 9);
    EXPECT_EQ(bytes[257], 0);
    EXPECT_EQ(bytes[259], 0);
}

TEST(BlockMemoryCacheWriter, CompletingKeepsOneBlockMoreThanTheWholeBlocksWritten)
{
    const std::pair<size_t, size_t> cases[] = {{512, 3}, {511, 2}, {0, 1}};
    for (const auto& [size, blocks] : cases)
    {
        BlockMemoryCacheWriter sink(kMemTempAlloc);
        CachedBlockWriter writer;
        writer.InitWrite(sink);
        std::vector<uint8_t> bytes(size, 1);
        writer.WriteLarge(bytes.data(), bytes.size());
        EXPECT_TRUE(writer.CompleteWriting());
        EXPECT_EQ(sink.GetFileLength(), size);
        EXPECT_EQ(sink.GetBlockCount(), blocks) << size;
    }
}

TEST(BlockMemoryCacheWriter, WrittenBlocksReadBackThroughTheBlockList)
{
    BlockMemoryCacheWriter sink(kMemTempAlloc);
    CachedBlockWriter writer;
    writer.InitWrite(sink);
    dynamic_array<uint8_t> payload = Pattern(1000);
    const int32_t header = -42;
    writer.Write(header);
    writer.WriteLarge(payload.data(), payload.size());
    const float last = 2.5f;
    writer.Write(last);
    ASSERT_TRUE(writer.CompleteWriting());

    MemoryCacherReadBlocks source(sink.GetBlocks(), int32_t(sink.GetFileLength()), 256);
    CachedBlockReader reader;
    reader.InitRead(source, 0, sink.GetFileLength());
    int32_t readHeader = 0;
    reader.Read(readHeader);
    std::vector<uint8_t> readPayload(1000);
    reader.ReadDirect(readPayload.data(), readPayload.size());
    float readLast = 0;
    reader.Read(readLast);
    EXPECT_EQ(reader.EndReading(), 1008u);
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_EQ(readHeader, -42);
    EXPECT_EQ(readLast, 2.5f);
    for (size_t i = 0; i < readPayload.size(); ++i)
        ASSERT_EQ(readPayload[i], payload[i]) << i;
}
