#include <gtest/gtest.h>

#include <string>

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileCopy.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/MemoryFileSystem.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
// A second in-memory handler ("flt:") whose writes, and restores of a backup, can be made to fail.
class FaultyFiles : public MemoryFileSystem
{
public:
    FaultyFiles() : MemoryFileSystem("flt:") {}

    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* written) noexcept override
    {
        return !failWrites && MemoryFileSystem::Write(entry, size, data, written);
    }
    bool Move(FileEntry& from, FileEntry& to) noexcept override
    {
        const std::string path = from.GetPath();
        if (failRestore && path.size() > 4 && path.compare(path.size() - 4, 4, ".bak") == 0)
            return false;
        return MemoryFileSystem::Move(from, to);
    }

    bool failWrites = false;
    bool failRestore = false;
};

class FileCopy : public TemporaryFileSystemTest
{
protected:
    void SetUp() override
    {
        TemporaryFileSystemTest::SetUp();
        GetFileSystem()->MountMemoryFileSystem();
        ASSERT_TRUE(GetFileSystem()->Mount(&m_Faulty));
    }
    void TearDown() override
    {
        GetFileSystem()->Unmount(&m_Faulty);
        GetFileSystem()->UnmountMemoryFileSystem();
        TemporaryFileSystemTest::TearDown();
    }

    static void Put(const std::string& path, const std::string& text)
    {
        FileAccessor file;
        uint64_t written = 0;
        ASSERT_TRUE(file.Open(path.c_str(), kFilePermissionWrite));
        ASSERT_TRUE(file.Write(text.size(), text.data(), &written));
    }
    static std::string Get(const std::string& path)
    {
        FileAccessor file;
        if (!file.Open(path.c_str(), kFilePermissionRead))
            return "<missing>";
        std::string text(file.Size(), '\0');
        uint64_t read = 0;
        file.Read(text.size(), text.data(), &read);
        return text.substr(0, read);
    }
    static bool Exists(const std::string& path) { return FileEntry(path.c_str()).Exists(); }

    FaultyFiles m_Faulty;
};
} // namespace

TEST_F(FileCopy, AMoveWithinOneDeviceIsARename)
{
    WriteFile("a", "contents");
    FileEntry from(Path("a").c_str());
    FileEntry to(Path("b").c_str());
    ASSERT_TRUE(MoveFileOrDirectory(from, to, kFileMoveKeepBackup));
    EXPECT_FALSE(ExistsOnDisk("a"));
    EXPECT_EQ(ReadFile("b"), "contents");
    EXPECT_FALSE(ExistsOnDisk("b.bak"));
}

TEST_F(FileCopy, AMoveAcrossHandlersCopiesThenDeletesTheSource)
{
    Put("mem:/moving", "payload");
    FileEntry from("mem:/moving");
    FileEntry to(Path("landed").c_str());
    ASSERT_TRUE(MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ(ReadFile("landed"), "payload");
    EXPECT_FALSE(Exists("mem:/moving"));
    EXPECT_EQ(from.GetError(), kFileErrorCrossHandler);
}

TEST_F(FileCopy, ADirectoryMovedAcrossHandlersLeavesNoTemporaryTree)
{
    MakeDirectory("tree/sub");
    WriteFile("tree/top", "1");
    WriteFile("tree/sub/deep", "2");
    FileEntry from(Path("tree").c_str());
    FileEntry to("mem:/tree");
    ASSERT_TRUE(MoveFileOrDirectory(from, to, 0));
    EXPECT_EQ(Get("mem:/tree/top"), "1");
    EXPECT_EQ(Get("mem:/tree/sub/deep"), "2");
    EXPECT_FALSE(ExistsOnDisk("tree"));
    EXPECT_FALSE(ExistsOnDisk("tree.tmp"));
}

TEST_F(FileCopy, ReplacingMoveDeletesTheBackupAfterSuccess)
{
    Put("mem:/new", "new");
    Put("flt:/dst", "old");
    FileEntry from("mem:/new");
    FileEntry to("flt:/dst");
    ASSERT_TRUE(MoveFileOrDirectory(from, to, kFileMoveKeepBackup));
    EXPECT_EQ(Get("flt:/dst"), "new");
    EXPECT_FALSE(Exists("flt:/dst.bak"));
}

TEST_F(FileCopy, AFailedCopyInBackupModePutsTheOldDestinationBack)
{
    Put("mem:/new", "new");
    Put("flt:/dst", "old");
    m_Faulty.failWrites = true;
    FileEntry from("mem:/new");
    FileEntry to("flt:/dst");
    ConsoleText console;
    EXPECT_FALSE(MoveFileOrDirectory(from, to, kFileMoveKeepBackup));
    EXPECT_EQ(Get("flt:/dst"), "old");
    EXPECT_FALSE(Exists("flt:/dst.bak"));
    EXPECT_EQ(Get("mem:/new"), "new");
    EXPECT_EQ(console.Get().find("rolling data back"), std::string::npos);
}

TEST_F(FileCopy, AFailedRestoreIsLoggedWithTheBackupPath)
{
    Put("mem:/new", "new");
    Put("flt:/dst", "old");
    m_Faulty.failWrites = true;
    m_Faulty.failRestore = true;
    FileEntry from("mem:/new");
    FileEntry to("flt:/dst");
    ConsoleText console;
    EXPECT_FALSE(MoveFileOrDirectory(from, to, kFileMoveKeepBackup));
    EXPECT_NE(console.Get().find(
                  "Error while rolling data back after failed file move operation from 'mem:/new' to "
                  "'flt:/dst'. Backup is located at 'flt:/dst.bak'"),
              std::string::npos)
        << console.Get();
    EXPECT_EQ(Get("flt:/dst.bak"), "old");
}

TEST_F(FileCopy, CopyingCreatesEmptyFilesAndReplacesOlderChildren)
{
    WriteFile("empty", "");
    FileEntry empty(Path("empty").c_str());
    FileEntry emptyCopy("mem:/empty");
    ASSERT_TRUE(CopyFileOrDirectory(empty, emptyCopy, 0));
    EXPECT_TRUE(Exists("mem:/empty"));
    EXPECT_EQ(Get("mem:/empty"), "");

    MakeDirectory("dir");
    WriteFile("dir/child", "fresh");
    ASSERT_TRUE(FileEntry("mem:/dir").CreateAsDirectory());
    Put("mem:/dir/child", "stale and longer");
    FileEntry dir(Path("dir").c_str());
    FileEntry dirCopy("mem:/dir");
    ASSERT_TRUE(CopyFileOrDirectory(dir, dirCopy, 0));
    EXPECT_EQ(Get("mem:/dir/child"), "fresh");
}

TEST_F(FileCopy, NothingHappensWithoutAHandler)
{
    FileEntry none;
    FileEntry to("mem:/x");
    EXPECT_FALSE(CopyFileOrDirectory(none, to, 0));
    EXPECT_FALSE(MoveFileOrDirectory(none, to, 0));
    EXPECT_FALSE(MoveByCopy(none, to, 0));
}
