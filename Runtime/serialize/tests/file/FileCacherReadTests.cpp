#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/serialize/CachedBlockReader.h"
#include "Runtime/serialize/FileCacherRead.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacherReadBlocks.h"
#include "Runtime/serialize/ResourceImage.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"

namespace
{
class FileServices : public testing::Environment
{
public:
    void SetUp() override
    {
        CreateFileSystem();
        CreateAsyncReadManager();
    }
    void TearDown() override { DestroyAsyncReadManager(); }
};
const testing::Environment* const gServices = testing::AddGlobalTestEnvironment(new FileServices);

std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = vemro_test::TestTempDir() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 13 + 5);
    return bytes;
}
} // namespace

TEST(FileCacherRead, ReadsAheadIntoTheOtherSlot)
{
    const std::vector<uint8_t> bytes = Pattern(1000);
    const std::string path = WriteFile("cacher_readahead.bin", bytes);
    FileCacherRead cacher(path.c_str(), 256);
    EXPECT_EQ(cacher.GetFileLength(), 1000u);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;

    cacher.LockCacheBlock(0, &start, &end);
    EXPECT_EQ(cacher.GetSlotBlock(1), 0);
    EXPECT_EQ(cacher.GetSlotBlock(0), 1);
    EXPECT_EQ(end - start, 256);
    EXPECT_EQ(start[10], bytes[10]);
    cacher.UnlockCacheBlock(0);

    cacher.LockCacheBlock(1, &start, &end);
    EXPECT_EQ(cacher.GetSlotBlock(0), 1);
    EXPECT_EQ(cacher.GetSlotBlock(1), 2);
    EXPECT_EQ(start[0], bytes[256]);
    cacher.UnlockCacheBlock(1);

    cacher.LockCacheBlock(3, &start, &end);
    EXPECT_EQ(end - start, 1000 - 768);
    EXPECT_EQ(start[0], bytes[768]);
    cacher.UnlockCacheBlock(3);
}

TEST(FileCacherRead, CursorReadsTheWholeFileAndBulkReadsGoDirect)
{
    const std::vector<uint8_t> bytes = Pattern(5000);
    const std::string path = WriteFile("cacher_whole.bin", bytes);
    FileCacherRead cacher(path.c_str(), 1024);
    CachedBlockReader reader;
    reader.InitRead(cacher, 0, 5000);
    uint32_t first = 0;
    reader.Read(first);
    std::vector<uint8_t> rest(4996);
    reader.ReadDirect(rest.data(), rest.size());
    EXPECT_EQ(reader.EndReading(), 5000u);
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_EQ(first, uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                         uint32_t(bytes[3]) << 24);
    for (size_t i = 0; i < rest.size(); ++i)
        ASSERT_EQ(rest[i], bytes[4 + i]) << i;
}

TEST(FileCacherRead, DirectReadPastTheEndIsReported)
{
    const std::string path = WriteFile("cacher_short.bin", Pattern(100));
    FileCacherRead cacher(path.c_str(), 64);
    std::vector<uint8_t> out(64, 0);
    LogCapture log;
    EXPECT_FALSE(cacher.DirectRead(out.data(), 64, 64));
    EXPECT_NE(log.Take().find("m_FileSize - position < size"), std::string::npos);
}

TEST(ResourceImage, ReadsTheWholeFileOrReportsIt)
{
    const std::vector<uint8_t> bytes = Pattern(3000);
    const std::string path = WriteFile("image.resS", bytes);
    ResourceImage image(path.c_str());
    ASSERT_EQ(image.size, 3000u);
    EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + image.size), bytes);

    LogCapture log;
    ResourceImage missing((vemro_test::TestTempDir() + "no_such_image.resS").c_str());
    EXPECT_NE(log.Take().find("Resource image couldn't be loaded completely"), std::string::npos);
}

// A file that shrinks after the cacher measured it: the reads that no longer find their bytes
// must say so instead of handing back a buffer nobody wrote.
TEST(FileCacherRead, ReadsTheFileNoLongerHoldsFail)
{
    const std::string path = WriteFile("cacher_shrinks.bin", Pattern(4096));
    FileCacherRead cacher(path.c_str(), 1024);
    ASSERT_EQ(cacher.GetFileLength(), 4096u);
    ASSERT_EQ(::truncate(path.c_str(), 1000), 0);

    std::vector<uint8_t> out(2048, 0xee);
    LogCapture log;
    EXPECT_TRUE(cacher.DirectRead(out.data(), 0, 1000));
    EXPECT_FALSE(cacher.DirectRead(out.data(), 1024, 1024));
    EXPECT_FALSE(cacher.DirectRead(out.data(), 4000, 200)); // also past the measured end

    // The cursor's bulk path turns the failure into zeros and a damaged stream.
    CachedBlockReader reader;
    reader.InitRead(cacher, 1024, 3072);
    reader.ReadDirect(out.data(), 2048);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 2048);
    EXPECT_NE(log.Take().find("Reading the file '"), std::string::npos);
    reader.EndReading();
}

TEST(MemoryCacheReaders, DirectReadsOutsideTheDataFailWithoutCopying)
{
    const std::vector<uint8_t> pattern = Pattern(300);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    for (uint8_t byte : pattern)
        data.push_back(byte);
    MemoryCacheReader whole(data);
    uint8_t* blocks[] = {data.data(), data.data() + 128, data.data() + 256};
    MemoryCacherReadBlocks split(blocks, 300, 128);
    struct Case
    {
        size_t position, size;
        bool ok;
    };
    for (const Case& c : {Case{0, 300, true}, Case{120, 20, true}, Case{300, 0, true}, Case{290, 11, false},
                          Case{301, 0, false}, Case{size_t(-1), 2, false}})
        for (CacheReaderBase* source :
             {static_cast<CacheReaderBase*>(&whole), static_cast<CacheReaderBase*>(&split)})
        {
            std::vector<uint8_t> out(400, 0xee);
            EXPECT_EQ(source->DirectRead(out.data(), c.position, c.size), c.ok)
                << c.position << "+" << c.size;
            if (c.ok)
                EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.size, data.begin() + c.position));
            else
                EXPECT_EQ(std::count(out.begin(), out.end(), 0xee), 400);
        }
}
