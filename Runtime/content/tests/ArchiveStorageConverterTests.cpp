#include <gtest/gtest.h>

#include <random>

#include "Runtime/content/ArchiveStorageConverter.h"
#include "Runtime/content/ArchiveStorageWriter.h"
#include "Runtime/content/tests/ArchiveTestSupport.h"
#include "Runtime/content/tests/FileTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
// Output chunks small enough that the fixtures below fill several of them.
constexpr uint32_t kConverterTestChunk = 0x4000;

class OutputListener : public IArchiveStorageConverterListener
{
public:
    OutputListener(std::string path, int kind) : m_Path(std::move(path)), m_Kind(kind) {}
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) noexcept override
    {
        ++headers;
        return converter.SetOutput(m_Path.c_str(), m_Kind, kConverterTestChunk);
    }
    bool OnDirectoryRead(ArchiveStorageConverter&, ArchiveStorageReader&) noexcept override
    {
        ++directories;
        return true;
    }
    int headers = 0;
    int directories = 0;

private:
    std::string m_Path;
    int m_Kind;
};

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> out(size);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

// With noise, LZ4 leaves some chunks stored, and a stored chunk is not the target kind.
std::vector<archbuild::Node> ConverterNodes(bool noise = true)
{
    std::vector<archbuild::Node> nodes = archive_test::SampleNodes(50000, 9000);
    if (noise)
        nodes.push_back({"noise.bin", RandomBytes(25000, 5), 0});
    return nodes;
}

// Feeds the bytes in pieces of random size (a download arriving) and finishes.
bool Convert(const std::vector<uint8_t>& bytes, OutputListener& listener, bool threaded, uint32_t seed)
{
    ArchiveStorageConverter converter(&listener, threaded);
    std::mt19937 random(seed);
    size_t at = 0;
    while (at < bytes.size())
    {
        const size_t piece = std::min<size_t>(bytes.size() - at, 1 + random() % 6000);
        if (converter.AddData(bytes.data() + at, piece) < 0)
            return false;
        at += piece;
    }
    uint32_t checksum = 1;
    const bool finished = converter.Finish(&checksum);
    EXPECT_EQ(checksum, finished ? 0u : 1u);
    return finished;
}

class ArchiveStorageConverterTest : public TemporaryFileSystemTest
{
};
} // namespace

TEST_F(ArchiveStorageConverterTest, CopiesOrRecompressesIntoAnArchiveWithTheSameNodesAndBytes)
{
    struct Case
    {
        const char* name;
        archbuild::Layout layout;
        int target;
        bool copied;
    };
    archbuild::Layout lz4;
    lz4.blockKind = archbuild::kLz4;
    archbuild::Layout lzma;
    lzma.blockKind = archbuild::kLzma;
    lzma.blocksInfoKind = archbuild::kLzma;
    archbuild::Layout lzmaStream = lzma;
    lzmaStream.streamed = true;
    archbuild::Layout oldWeb;
    oldWeb.format = archbuild::kFormatWebOld;
    archbuild::Layout atEnd = lz4;
    atEnd.blocksInfoAtEnd = true;
    const Case cases[] = {
        {"LZ4 kept as LZ4", lz4, kCompressionLz4, true},
        {"LZ4 to stored", lz4, kCompressionNone, false},
        {"LZMA chunks to LZ4", lzma, kCompressionLz4, false},
        {"LZMA stream to LZ4", lzmaStream, kCompressionLz4, false},
        {"old web to LZ4", oldWeb, kCompressionLz4, false},
        {"blocks info at the end", atEnd, kCompressionLz4, true},
    };
    for (const Case& c : cases)
    {
        for (bool threaded : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (threaded ? ", threaded" : ""));
            const std::vector<archbuild::Node> nodes = ConverterNodes(!c.copied);
            const archbuild::Archive source = archbuild::BuildArchive(nodes, c.layout);
            const std::string out = Path("__data");
            OutputListener listener(out, c.target);
            ASSERT_TRUE(Convert(source.bytes, listener, threaded, 7));
            EXPECT_EQ(listener.headers, 1);
            EXPECT_EQ(listener.directories, 1);
            std::vector<uint8_t> written;
            ASSERT_TRUE(archbuild::ReadWholeFile(out, written));
            if (c.copied)
            {
                EXPECT_EQ(written, source.bytes);
                continue;
            }
            archive_test::MemoryArchive archive(written);
            ASSERT_EQ(archive.Result(), 0);
            EXPECT_EQ(archive_test::ReadStream(archive.Reader()), source.stream);
            const std::vector<ArchiveNode>& read = archive.Reader().GetNodes();
            ASSERT_EQ(read.size(), nodes.size());
            for (size_t i = 0; i < nodes.size(); ++i)
            {
                EXPECT_EQ(read[i].path, nodes[i].path.c_str());
                EXPECT_EQ(archive_test::ReadNode(archive.Reader(), read[i]), nodes[i].data);
            }
            const std::vector<StorageBlock>& blocks = archive.Reader().GetBlocks();
            if (c.target == kCompressionNone)
            {
                ASSERT_EQ(blocks.size(), 1u);
                EXPECT_EQ(blocks[0].flags, kStorageBlockStreamed);
                continue;
            }
            bool sawStored = false;
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                if (i + 1 < blocks.size())
                {
                    EXPECT_EQ(blocks[i].uncompressedSize, kConverterTestChunk);
                }
                EXPECT_TRUE(blocks[i].flags == kCompressionLz4 || blocks[i].flags == kCompressionNone);
                sawStored |= blocks[i].flags == kCompressionNone;
            }
            EXPECT_TRUE(sawStored); // the noise does not shrink
        }
    }
}

TEST_F(ArchiveStorageConverterTest, WaitsForTheWholeHeaderAndBlocksInfo)
{
    archbuild::Layout atEnd;
    atEnd.blocksInfoAtEnd = true;
    atEnd.blockKind = archbuild::kLzma;
    const archbuild::Archive source = archbuild::BuildArchive(ConverterNodes(), atEnd);
    OutputListener listener(Path("__data"), kCompressionLz4);
    ArchiveStorageConverter converter(&listener, false);
    EXPECT_EQ(converter.AddData(source.bytes.data(), 12), 1);
    EXPECT_EQ(converter.AddData(source.bytes.data() + 12, source.bytes.size() - 13), 1);
    EXPECT_EQ(listener.headers, 0);
    EXPECT_EQ(converter.GetArchiveSize(), 0u);
    converter.AddData(source.bytes.data() + source.bytes.size() - 1, 1);
    uint32_t checksum = 0;
    EXPECT_TRUE(converter.Finish(&checksum));
    EXPECT_EQ(listener.headers, 1);
}

TEST_F(ArchiveStorageConverterTest, AnArchiveWithoutItsSizeIsCopiedUntilTheInputEnds)
{
    archbuild::Layout layout;
    layout.writeSize = false;
    const archbuild::Archive source = archbuild::BuildArchive(ConverterNodes(false), layout);
    OutputListener listener(Path("__data"), kCompressionLz4);
    ASSERT_TRUE(Convert(source.bytes, listener, false, 3));
    std::vector<uint8_t> written;
    ASSERT_TRUE(archbuild::ReadWholeFile(Path("__data"), written));
    EXPECT_EQ(written, source.bytes);
}

TEST_F(ArchiveStorageConverterTest, SetOutputTwiceFailsTheSecondTime)
{
    class TwiceListener : public OutputListener
    {
    public:
        using OutputListener::OutputListener;
        bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) noexcept override
        {
            first = OutputListener::OnHeaderRead(converter, reader);
            second = converter.SetOutput("unused", kCompressionLz4, 0x20000);
            return first;
        }
        bool first = false;
        bool second = true;
    };
    const archbuild::Archive source = archbuild::BuildArchive(ConverterNodes(), archbuild::Layout());
    TwiceListener listener(Path("__data"), kCompressionLz4);
    ASSERT_TRUE(Convert(source.bytes, listener, false, 1));
    EXPECT_TRUE(listener.first);
    EXPECT_FALSE(listener.second);
}

TEST_F(ArchiveStorageConverterTest, DestroyingAThreadedConversionHalfWayDoesNotWaitForever)
{
    archbuild::Layout lzma;
    lzma.blockKind = archbuild::kLzma;
    lzma.streamed = true;
    const archbuild::Archive source = archbuild::BuildArchive(ConverterNodes(), lzma);
    OutputListener listener(Path("__data"), kCompressionLz4);
    {
        ArchiveStorageConverter converter(&listener, true);
        converter.AddData(source.bytes.data(), source.bytes.size() / 2);
    }
    SUCCEED();
}

TEST_F(ArchiveStorageConverterTest, FinishNamesNodesTheWriterRefuses)
{
    archbuild::Layout layout;
    layout.blockKind = archbuild::kLzma;
    archbuild::Archive source = archbuild::BuildArchive(ConverterNodes(), layout);
    // The second node made to overlap the first.
    for (const archbuild::Field& field : source.fields)
    {
        if (field.name == "node[2].offset")
            archbuild::SetField(source.bytes, field, 10);
    }
    LogCapture log;
    OutputListener listener(Path("__data"), kCompressionLz4);
    ASSERT_TRUE(Convert(source.bytes, listener, false, 2));
    EXPECT_NE(log.Take().find("Node 'assets/a.txt' overlaps with existing node 'CAB-1234' in the archive"),
              std::string::npos);
}

TEST_F(ArchiveStorageConverterTest, TheWriterRefusesDuplicateOverlappingAndEscapingNodes)
{
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Initialize(Path("out").c_str()));
    ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 1, 0x20000));
    const std::vector<uint8_t> data = archbuild::MakeCompressibleBytes(100, 1);
    ASSERT_TRUE(writer.AddData(data.data(), data.size()));
    LogCapture log;
    EXPECT_TRUE(writer.AddNode("a", 0, 0, 50));
    EXPECT_TRUE(writer.AddNode("b", 0, 50, 50)); // starts where "a" ends
    EXPECT_FALSE(writer.AddNode("a", 0, 0, 0));
    EXPECT_FALSE(writer.AddNode("c", 0, 40, 20));
    EXPECT_FALSE(writer.AddNode("../escape", 0, 0, 0));
    EXPECT_TRUE(writer.AddNode("empty", 0, 10, 0)); // size 0 overlaps nothing
    const std::string text = log.Take();
    EXPECT_NE(text.find("Node 'a' already exists in the archive"), std::string::npos);
    EXPECT_NE(text.find("Node 'c' overlaps with existing node 'a' in the archive"), std::string::npos);
    uint32_t checksum = 1;
    ASSERT_TRUE(writer.Finalize(&checksum)) << log.Take();
    EXPECT_EQ(checksum, 0u);
}

TEST_F(ArchiveStorageConverterTest, AStreamedBlockNearTheSizeLimitIsClosedAndAnotherBegun)
{
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Initialize(Path("out").c_str(), 1000));
    ASSERT_TRUE(writer.BeginBlock(true, kCompressionNone, 0, 0xFFFFFFFFu));
    const std::vector<uint8_t> data = archbuild::MakeCompressibleBytes(2500, 4);
    ASSERT_TRUE(writer.AddData(data.data(), 1200));
    ASSERT_TRUE(writer.AddData(data.data() + 1200, 1300));
    ASSERT_TRUE(writer.AddNode("all", 4, 0, 2500));
    ASSERT_TRUE(writer.Finalize(nullptr));
    std::vector<uint8_t> written;
    ASSERT_TRUE(archbuild::ReadWholeFile(Path("out"), written));
    archive_test::MemoryArchive archive(written);
    ASSERT_EQ(archive.Result(), 0);
    ASSERT_EQ(archive.Reader().GetBlocks().size(), 3u);
    EXPECT_EQ(archive.Reader().GetBlocks()[2].uncompressedSize, 500u);
    EXPECT_EQ(archive_test::ReadNode(archive.Reader(), archive.Reader().GetNodes()[0]), data);
}
