#include <gtest/gtest.h>

#include <string>

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/HandlerChain.h"
#include "Runtime/content/MemoryFileSystem.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
// Two memory file systems on the same root: "lower" appended first, "upper" last.
class Chain : public TemporaryFileSystemTest
{
protected:
    void SetUp() override
    {
        TemporaryFileSystemTest::SetUp();
        m_Chain.Append(&m_Lower);
        m_Chain.Append(&m_Upper);
        Put(m_Lower, "mem:/both", "lower");
        Put(m_Upper, "mem:/both", "upper!");
        Put(m_Lower, "mem:/onlyLower", "l");
    }

    static void Put(MemoryFileSystem& fs, const char* path, const std::string& text)
    {
        FileEntry entry;
        entry.SetRawPath(path);
        fs.AttachEntry(entry);
        FileAccessor file;
        uint64_t written = 0;
        ASSERT_TRUE(file.Open(entry, kFilePermissionWrite));
        ASSERT_TRUE(file.Write(text.size(), text.data(), &written));
    }
    FileEntry ChainEntry(const char* path)
    {
        FileEntry entry;
        entry.SetRawPath(path);
        m_Chain.AttachEntry(entry);
        return entry;
    }

    MemoryFileSystem m_Lower{"mem:"};
    MemoryFileSystem m_Upper{"mem:"};
    HandlerChain m_Chain;
};
} // namespace

TEST_F(Chain, TheLastAppendedHandlerThatKnowsAPathAnswers)
{
    FileEntry both = ChainEntry("mem:/both");
    EXPECT_EQ(both.GetHandler(), &m_Chain);
    EXPECT_EQ(m_Chain.Size(both), 6u);
    FileEntry lower = ChainEntry("mem:/onlyLower");
    EXPECT_EQ(m_Chain.Size(lower), 1u);
    FileEntry missing = ChainEntry("mem:/missing");
    EXPECT_FALSE(m_Chain.Exists(missing));
    EXPECT_EQ(m_Chain.Size(missing), 0u);
    EXPECT_FALSE(m_Chain.IsDirectory(missing));
    EXPECT_STREQ(m_Chain.GetName(), "Chain");
}

TEST_F(Chain, OpeningBindsTheEntryToTheHandlerThatOpenedIt)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open(ChainEntry("mem:/both"), kFilePermissionRead));
    EXPECT_EQ(file.GetEntry().GetAccessor(), &m_Upper);
    char text[16] = {};
    uint64_t read = 0;
    ASSERT_TRUE(file.Read(sizeof(text), text, &read));
    EXPECT_EQ(std::string(text, read), "upper!");
    // The chain itself never reads an open file.
    FileEntry entry = ChainEntry("mem:/both");
    EXPECT_FALSE(m_Chain.Read(entry, 1, text, &read));
    EXPECT_TRUE(m_Chain.Close(entry));
}

TEST_F(Chain, ListingsOfEveryHandlerAreJoined)
{
    FileEntry root = ChainEntry("mem:/");
    dynamic_array<FileEntryInfo> infos(kMemDynamicArray);
    ASSERT_TRUE(m_Chain.Enumerate(root, infos, false, 0));
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_STREQ(infos[0].path, "mem:/both"); // upper first
    EXPECT_STREQ(infos[1].path, "mem:/both");
    EXPECT_STREQ(infos[2].path, "mem:/onlyLower");
}

TEST_F(Chain, ChangesStopAtTheFirstHandlerThatSucceeds)
{
    FileEntry lower = ChainEntry("mem:/onlyLower");
    EXPECT_TRUE(m_Chain.Delete(lower, false));
    EXPECT_FALSE(m_Chain.Exists(lower));
    FileEntry both = ChainEntry("mem:/both");
    EXPECT_TRUE(m_Chain.DeleteRecursively(both));
    EXPECT_TRUE(m_Chain.Exists(both)); // only the upper copy went
    EXPECT_TRUE(m_Chain.Delete(both, false));
    EXPECT_FALSE(m_Chain.Exists(both));
    EXPECT_EQ(m_Chain.ToAbsolutePath("x"), "mem:/x");
}
