#include <gtest/gtest.h>

#include "Runtime/content/tests/ArchiveTestSupport.h"
#include "TestSupport/LogCapture.h"

using archbuild::Layout;
using archive_test::MemoryArchive;

namespace
{
struct LayoutCase
{
    const char* name;
    Layout layout;
};

Layout MakeLayout(archbuild::Format format, archbuild::Kind blocks, bool streamed, archbuild::Kind info,
                  bool atEnd, bool lengthFlag = false)
{
    Layout layout;
    layout.format = format;
    layout.blockKind = blocks;
    layout.streamed = streamed;
    layout.blocksInfoKind = info;
    layout.blocksInfoAtEnd = atEnd;
    layout.headerLengthFlag = lengthFlag;
    layout.chunkSize = 0x10000;
    return layout;
}

std::vector<LayoutCase> EveryLayout()
{
    using namespace archbuild;
    std::vector<LayoutCase> cases = {
        {"stored chunks", MakeLayout(kFormatFS, kNone, false, kNone, false)},
        {"LZMA chunks", MakeLayout(kFormatFS, kLzma, false, kNone, false)},
        {"LZ4 chunks", MakeLayout(kFormatFS, kLz4, false, kNone, false)},
        {"LZ4HC chunks", MakeLayout(kFormatFS, kLz4HC, false, kNone, false)},
        {"stored stream", MakeLayout(kFormatFS, kNone, true, kNone, false)},
        {"LZMA stream", MakeLayout(kFormatFS, kLzma, true, kNone, false)},
        {"LZMA info, LZ4 chunks", MakeLayout(kFormatFS, kLz4, false, kLzma, false)},
        {"LZ4 info at end", MakeLayout(kFormatFS, kLz4, false, kLz4, true)},
        {"LZ4HC info at end", MakeLayout(kFormatFS, kLzma, false, kLz4HC, true)},
        {"stored info at end", MakeLayout(kFormatFS, kLz4, false, kNone, true)},
        {"header length flag", MakeLayout(kFormatFS, kLz4, false, kNone, false, true)},
        {"web signature version 6", MakeLayout(kFormatWebV6, kLz4, false, kLzma, false)},
        {"old web", MakeLayout(kFormatWebOld, kLzma, true, kNone, false)},
        {"old raw", MakeLayout(kFormatRaw, kNone, true, kNone, false)},
        {"old archive", MakeLayout(kFormatArchive, kLz4, false, kNone, false)},
    };
    return cases;
}

std::vector<uint8_t> HandAssembledArchive()
{
    // "VemroFS", version 6, "5.x.x", "1.0.0f1", then size, both blocks-info sizes and flags 0x40;
    // the blocks info holds a zero hash, one stored block of 5 bytes and one serialized node "a".
    const uint8_t header[] = {'V', 'e', 'm', 'r', 'o', 'F', 'S', 0,   0,   0,  0, 6, '5', '.', 'x', '.',
                              'x', 0,   '1', '.', '0', '.', '0', 'f', '1', 0,  0, 0, 0,   0,   0,   0,
                              0,   107, 0,   0,   0,   56,  0,   0,   0,   56, 0, 0, 0,   0x40};
    std::vector<uint8_t> bytes(header, header + sizeof(header));
    bytes.insert(bytes.end(), 16, 0);                                    // hash
    const uint8_t blocks[] = {0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0}; // count 1: 5, 5, flags 0
    bytes.insert(bytes.end(), blocks, blocks + sizeof(blocks));
    const uint8_t nodes[] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 4, 'a', 0};
    bytes.insert(bytes.end(), nodes, nodes + sizeof(nodes));
    const char data[] = "hello";
    bytes.insert(bytes.end(), data, data + 5);
    return bytes;
}
} // namespace

TEST(ArchiveStorageReader, EveryBuilderLayoutReadsBackTheSameNodesAndBytes)
{
    // Enough bytes for three chunks of every chunked layout.
    const std::vector<archbuild::Node> nodes = archive_test::SampleNodes(100000);
    for (const LayoutCase& c : EveryLayout())
    {
        SCOPED_TRACE(c.name);
        const archbuild::Archive built = archbuild::BuildArchive(nodes, c.layout);
        MemoryArchive archive(built.bytes);
        ASSERT_EQ(archive.Result(), 0);
        ArchiveStorageReader& reader = archive.Reader();
        EXPECT_EQ(archive_test::ReadStream(reader), built.stream);
        ASSERT_TRUE(reader.IsDirectoryRead());
        const std::vector<ArchiveNode>& read = reader.GetNodes();
        ASSERT_EQ(read.size(), nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            EXPECT_EQ(read[i].path, nodes[i].path.c_str());
            EXPECT_EQ(archive_test::ReadNode(reader, read[i]), nodes[i].data);
            const bool oldDirectory =
                c.layout.format == archbuild::kFormatWebOld || c.layout.format == archbuild::kFormatRaw;
            // The old directory knows no flags but the serialized-file extensions.
            if (!oldDirectory)
            {
                EXPECT_EQ(read[i].flags, nodes[i].flags);
            }
        }
    }
}

TEST(ArchiveStorageReader, HandAssembledBytesMatchTheBuilderAndRead)
{
    const std::vector<uint8_t> hand = HandAssembledArchive();
    archbuild::Layout layout;
    layout.blockKind = archbuild::kNone;
    const archbuild::Archive built = archbuild::BuildArchive({{"a", {'h', 'e', 'l', 'l', 'o'}, 4}}, layout);
    EXPECT_EQ(built.bytes, hand);

    MemoryArchive archive(hand);
    ASSERT_EQ(archive.Result(), 0);
    EXPECT_EQ(archive.Reader().GetHeader().size, 107u);
    ASSERT_EQ(archive.Reader().GetNodes().size(), 1u);
    EXPECT_EQ(archive_test::ReadNode(archive.Reader(), archive.Reader().GetNodes()[0]),
              std::vector<uint8_t>({'h', 'e', 'l', 'l', 'o'}));
}

TEST(ArchiveStorageReader, HeaderFaultsAreInvalidAndShortDataIsIncomplete)
{
    const std::vector<uint8_t> good = HandAssembledArchive();
    struct Case
    {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes; // written at offset
        size_t cut;                 // 0: keep all
        int expected;
    };
    const std::vector<Case> cases = {
        {"version 7", 8, {0, 0, 0, 7}, 0, -1},
        {"version 0 reads like 6", 8, {0, 0, 0, 0}, 0, 0},
        {"uncompressed blocks info smaller than stored", 37, {60}, 0, -1},
        {"unknown signature", 0, {'X'}, 0, -1},
        {"blocks-info kind without decoder", 45, {0x45}, 0, -1},
        {"string without NUL before the end", 0, {}, 15, 1},
        {"short header", 0, {}, 30, 1},
        {"blocks info cut", 0, {}, 60, 1},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
        if (c.cut != 0)
            bytes.resize(c.cut);
        // Cut data is a download still arriving: its size bounds nothing yet.
        MemoryArchive archive(bytes, c.cut == 0);
        EXPECT_EQ(archive.Result(), c.expected);
    }
    EXPECT_NE(log.Take().find("Unable to read header from archive file: "), std::string::npos);
}

TEST(ArchiveStorageReader, BlocksInfoAtTheEndOfAFileOfUnknownSizeCannotBeRead)
{
    archbuild::Layout layout;
    layout.blocksInfoAtEnd = true;
    layout.writeSize = false;
    const archbuild::Archive built = archbuild::BuildArchive(archive_test::SampleNodes(1000), layout);
    MemoryArchive archive(built.bytes);
    EXPECT_EQ(archive.Result(), 1);
}

TEST(ArchiveStorageReader, AChunkedBlockIsDecodedOnceForTwoReads)
{
    archbuild::Layout layout;
    layout.blockKind = archbuild::kLz4;
    const archbuild::Archive built = archbuild::BuildArchive(archive_test::SampleNodes(), layout);
    MemoryArchive archive(built.bytes);
    ASSERT_EQ(archive.Result(), 0);
    ArchiveStorageReader& reader = archive.Reader();
    uint8_t first[64], second[64];
    uint64_t count = 0;
    ASSERT_TRUE(reader.Read(1000, sizeof(first), first, &count));
    const uint32_t decodes = reader.GetDecodeCount();
    ASSERT_TRUE(reader.Read(1000, sizeof(second), second, &count));
    EXPECT_EQ(reader.GetDecodeCount(), decodes);
    EXPECT_EQ(std::memcmp(first, second, sizeof(first)), 0);
    EXPECT_EQ(std::memcmp(first, built.stream.data() + 1000, sizeof(first)), 0);
}

TEST(ArchiveStorageReader, AStreamedLzmaBlockDecodesForwardsAndRestartsForAnEarlierRead)
{
    archbuild::Layout layout;
    layout.blockKind = archbuild::kLzma;
    layout.streamed = true;
    const archbuild::Archive built =
        archbuild::BuildArchive({{"big", archbuild::MakeCompressibleBytes((3 << 16) + 4321, 9), 4}}, layout);
    MemoryArchive archive(built.bytes);
    ASSERT_EQ(archive.Result(), 0);
    ArchiveStorageReader& reader = archive.Reader();
    const uint64_t size = reader.GetUncompressedSize();
    const uint32_t windows = static_cast<uint32_t>((size + 65535) / 65536);
    uint8_t bytes[10];
    uint64_t count = 0;

    ASSERT_TRUE(reader.Read(0, 10, bytes, &count));
    EXPECT_EQ(std::memcmp(bytes, built.stream.data(), 10), 0);
    EXPECT_EQ(reader.GetDecodeCount(), 1u);

    ASSERT_TRUE(reader.Read(size - 10, 10, bytes, &count));
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(std::memcmp(bytes, built.stream.data() + size - 10, 10), 0);
    EXPECT_EQ(reader.GetDecodeCount(), 1u + windows); // every window once, from the start

    ASSERT_TRUE(reader.Read(0, 10, bytes, &count));
    EXPECT_EQ(std::memcmp(bytes, built.stream.data(), 10), 0);
    EXPECT_EQ(reader.GetDecodeCount(), 2u + windows); // the first window again
}

TEST(ArchiveStorageReader, ReadsAtTheEndOfTheStreamFailAndEmptyReadsInsideSucceed)
{
    const archbuild::Archive built =
        archbuild::BuildArchive(archive_test::SampleNodes(1000), archbuild::Layout());
    MemoryArchive archive(built.bytes);
    ASSERT_EQ(archive.Result(), 0);
    uint8_t byte;
    uint64_t count = 1;
    EXPECT_TRUE(archive.Reader().Read(10, 0, &byte, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(archive.Reader().Read(archive.Reader().GetUncompressedSize(), 1, &byte, &count));
}

TEST(ArchiveStorageReader, ZeroSizeBlocksDoNotReachTheBufferEstimate)
{
    archbuild::Layout layout;
    layout.blockKind = archbuild::kLz4;
    archbuild::Archive built = archbuild::BuildArchive(archive_test::SampleNodes(1000), layout);
    for (const archbuild::Field& field : built.fields)
    {
        if (field.name == "block[0].uncompressedSize" || field.name == "block[0].compressedSize")
            archbuild::SetField(built.bytes, field, 0);
    }
    LogCapture log;
    MemoryArchive archive(built.bytes);
    if (archive.Result() == 0)
    {
        EXPECT_GT(archive.Reader().GetMaxBlockBufferSize(), 0u);
    }
}

TEST(ArchiveStorageReader, NodePathsThatCouldLeaveTheArchiveAreRefused)
{
    const char* const bad[] = {"", "/etc/passwd", "a/../b", "a\\b", "c:x", "a\nb", ".."};
    LogCapture log;
    for (const char* path : bad)
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(IsValidArchiveNodePath(path, std::strlen(path)));
        const archbuild::Archive built = archbuild::BuildArchive({{path, {1, 2, 3}, 0}}, archbuild::Layout());
        MemoryArchive archive(built.bytes);
        EXPECT_EQ(archive.Result(), -1);
    }
    EXPECT_TRUE(IsValidArchiveNodePath("assets/a.b/c", 12));
    EXPECT_NE(log.Take().find("invalid node path"), std::string::npos);
}

TEST(ArchiveStorageReader, CutOrCorruptedFixturesGiveAResultWithoutCrashing)
{
    struct Fixture
    {
        const char* name;
        Layout layout;
    };
    std::vector<Fixture> fixtures;
    // Every cut reads what it can of the whole stream, so the fixtures are kept small: small chunks
    // still give several blocks to cut between.
    for (const LayoutCase& c : EveryLayout())
    {
        fixtures.push_back({c.name, c.layout});
        fixtures.back().layout.chunkSize = 0x1000;
    }
    LogCapture log;
    for (const Fixture& fixture : fixtures)
    {
        SCOPED_TRACE(fixture.name);
        const archbuild::Archive built =
            archbuild::BuildArchive(archive_test::SampleNodes(3000, 5000), fixture.layout);
        const size_t step = built.bytes.size() > 4000 ? 7 : 1;
        for (size_t cut = 0; cut < built.bytes.size(); cut += step)
        {
            const std::vector<uint8_t> bytes(built.bytes.begin(), built.bytes.begin() + cut);
            for (bool final : {true, false})
            {
                MemoryArchive archive(bytes, final);
                ASSERT_TRUE(archive.Result() == 0 || archive.Result() == 1 || archive.Result() == -1);
                if (archive.Result() == 0)
                    archive_test::ReadStream(archive.Reader());
            }
        }
        for (const archbuild::Field& field : built.fields)
        {
            for (uint64_t value :
                 {uint64_t(0), uint64_t(1), archbuild::FieldMax(field) - 1, archbuild::FieldMax(field)})
            {
                std::vector<uint8_t> bytes = built.bytes;
                archbuild::SetField(bytes, field, value);
                MemoryArchive archive(bytes);
                ASSERT_TRUE(archive.Result() == 0 || archive.Result() == 1 || archive.Result() == -1)
                    << field.name;
                if (archive.Result() == 0)
                    archive_test::ReadStream(archive.Reader());
            }
        }
    }
    log.Take();
}
