#include <gtest/gtest.h>

#include "Runtime/content/ArchiveStorageConverter.h"
#include "Runtime/content/tests/ArchiveTestSupport.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
class ThreadedListener : public IArchiveStorageConverterListener
{
public:
    explicit ThreadedListener(std::string path) : m_Path(std::move(path)) {}
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) noexcept override
    {
        return converter.SetOutput(m_Path.c_str(), kCompressionLz4, 0x20000);
    }
    bool OnDirectoryRead(ArchiveStorageConverter&, ArchiveStorageReader&) noexcept override { return true; }

private:
    std::string m_Path;
};

class ThreadedConversion : public TemporaryFileSystemTest
{
};
} // namespace

// The feeding thread only appends while the converter's worker decodes, waits for input and
// recompresses; progress is read from the feeding thread meanwhile.
TEST_F(ThreadedConversion, AStreamedLzmaArchiveConvertsOnTheWorkerAsItArrives)
{
    archbuild::Layout layout;
    layout.blockKind = archbuild::kLzma;
    layout.streamed = true;
    const archbuild::Archive source = archbuild::BuildArchive(archive_test::SampleNodes(600000), layout);
    ThreadedListener listener(Path("__data"));
    ArchiveStorageConverter converter(&listener, true);
    for (size_t at = 0; at < source.bytes.size(); at += 4096)
    {
        ASSERT_EQ(
            converter.AddData(source.bytes.data() + at, std::min<size_t>(4096, source.bytes.size() - at)), 0);
        const float progress = converter.GetProgress();
        EXPECT_TRUE(progress >= 0.0f && progress <= 1.0f);
    }
    uint32_t checksum = 1;
    ASSERT_TRUE(converter.Finish(&checksum));
    std::vector<uint8_t> written;
    ASSERT_TRUE(archbuild::ReadWholeFile(Path("__data"), written));
    archive_test::MemoryArchive archive(written);
    ASSERT_EQ(archive.Result(), 0);
    EXPECT_EQ(archive_test::ReadStream(archive.Reader()), source.stream);
}

TEST_F(ThreadedConversion, DestroyingItHalfWayEndsTheWorker)
{
    archbuild::Layout layout;
    layout.blockKind = archbuild::kLzma;
    layout.streamed = true;
    const archbuild::Archive source = archbuild::BuildArchive(archive_test::SampleNodes(600000), layout);
    ThreadedListener listener(Path("__data"));
    {
        ArchiveStorageConverter converter(&listener, true);
        converter.AddData(source.bytes.data(), source.bytes.size() / 2);
    }
    SUCCEED();
}
