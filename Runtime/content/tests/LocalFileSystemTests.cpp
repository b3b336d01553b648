#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/LocalFileSystemHandler.h"
#include "Runtime/content/LocalFileSystemPosix.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
class LocalFiles : public TemporaryFileSystemTest
{
protected:
    LocalFileSystemHandler& Local() { return *GetFileSystem()->GetLocalFileSystem(); }

    std::vector<std::string> List(const std::string& name, bool recursive, uint32_t filter)
    {
        FileEntry entry(Path(name).c_str());
        dynamic_array<FileEntryInfo> listing(kMemDynamicArray);
        EXPECT_TRUE(Local().Enumerate(entry, listing, recursive, filter));
        std::vector<std::string> names;
        for (const FileEntryInfo& info : listing)
            names.push_back(std::string(info.path).substr(m_Root.size() + 1));
        return names;
    }
};

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST_F(LocalFiles, OpenFollowsThePermissionModes)
{
    WriteFile("existing", "12345");
    {
        FileAccessor accessor;
        EXPECT_FALSE(accessor.Open(Path("missing").c_str(), kFilePermissionRead));
        EXPECT_EQ(accessor.GetEntry().GetError(), kFileErrorNotFound);
    }
    {
        FileAccessor accessor;
        EXPECT_TRUE(accessor.Open(Path("created").c_str(), kFilePermissionReadWrite));
        EXPECT_TRUE(ExistsOnDisk("created"));
    }
    {
        // Opening for update never truncates what is there.
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(Path("existing").c_str(), kFilePermissionReadWrite));
        EXPECT_EQ(accessor.Size(), 5u);
        uint64_t written = 0;
        EXPECT_TRUE(accessor.Write(1, "X", &written));
        EXPECT_TRUE(accessor.Close());
        EXPECT_EQ(ReadFile("existing"), "X2345");
    }
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(Path("existing").c_str(), kFilePermissionAppend));
        EXPECT_EQ(accessor.Position(), 5u);
        uint64_t written = 0;
        EXPECT_TRUE(accessor.Write(2, "67", &written));
    }
    EXPECT_EQ(ReadFile("existing"), "X234567");
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(Path("existing").c_str(), kFilePermissionWrite));
    }
    EXPECT_EQ(ReadFile("existing"), "");
    {
        FileAccessor accessor;
        EXPECT_FALSE(accessor.Open(Path("existing").c_str(), static_cast<FilePermission>(4)));
        EXPECT_NE(accessor.GetEntry().GetError(), kFileErrorNone);
    }
}

TEST_F(LocalFiles, ReadAtTheEndAnswersFalseWithNoError)
{
    WriteFile("data", "abcdef");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(Path("data").c_str(), kFilePermissionRead));
    char buffer[8] = {};
    uint64_t count = 0;
    EXPECT_TRUE(accessor.Seek(4, kFileOriginBegin));
    EXPECT_TRUE(accessor.Read(8, buffer, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_FALSE(accessor.Read(8, buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(accessor.GetEntry().GetError(), kFileErrorNone);

    // A positioned read past the end is a short read, not a failure.
    EXPECT_TRUE(accessor.ReadAt(100, 4, buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(accessor.ReadAt(1, 3, buffer, &count));
    EXPECT_EQ(std::string(buffer, 3), "bcd");

    EXPECT_TRUE(accessor.Seek(-2, kFileOriginEnd));
    EXPECT_EQ(accessor.Position(), 4u);
    EXPECT_TRUE(accessor.Seek(-1, kFileOriginCurrent));
    EXPECT_EQ(accessor.Position(), 3u);
}

TEST_F(LocalFiles, CloseAcceptsAnEntryAlreadyClosed)
{
    WriteFile("data", "x");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(Path("data").c_str(), kFilePermissionRead));
    EXPECT_TRUE(accessor.Close());
    EXPECT_TRUE(accessor.Close());
    char byte;
    uint64_t count = 0;
    EXPECT_FALSE(accessor.Read(1, &byte, &count));
}

TEST_F(LocalFiles, SetLengthTruncatesAndExtendsThroughThePath)
{
    WriteFile("data", "abcdef");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(Path("data").c_str(), kFilePermissionReadWrite));
    EXPECT_TRUE(accessor.SetLength(2));
    EXPECT_EQ(accessor.Size(), 2u);
    EXPECT_TRUE(accessor.SetLength(10));
    EXPECT_EQ(accessor.Size(), 10u);
}

TEST_F(LocalFiles, DeleteNeedsTheRecursiveFlagAndNeverEntersLinkedDirectories)
{
    MakeDirectory("tree/sub");
    WriteFile("tree/sub/file", "x");
    MakeDirectory("target");
    WriteFile("target/keep", "k");
    MakeSymlink(Path("target"), "tree/link");

    FileEntry tree(Path("tree").c_str());
    EXPECT_FALSE(Local().Delete(tree, false));
    EXPECT_TRUE(ExistsOnDisk("tree/sub/file"));

    EXPECT_TRUE(Local().Delete(tree, true));
    EXPECT_FALSE(ExistsOnDisk("tree"));
    EXPECT_EQ(ReadFile("target/keep"), "k");

    // A link to a directory given directly is unlinked, not emptied.
    MakeSymlink(Path("target"), "direct");
    FileEntry direct(Path("direct").c_str());
    EXPECT_TRUE(Local().Delete(direct, true));
    EXPECT_FALSE(ExistsOnDisk("direct"));
    EXPECT_EQ(ReadFile("target/keep"), "k");
}

TEST_F(LocalFiles, EnumerateFiltersByNameAndKind)
{
    MakeDirectory("d/.hiddendir");
    MakeDirectory("d/CVS");
    MakeDirectory("d/folder.tmp");
    MakeDirectory("d/visible");
    for (const char* name : {"d/.hidden", "d/backup~", "d/scratch.TMP", "d/plain.txt"})
        WriteFile(name, "");

    const std::vector<std::string> all = {"d/.hidden",    "d/.hiddendir", "d/CVS",         "d/backup~",
                                          "d/folder.tmp", "d/plain.txt",  "d/scratch.TMP", "d/visible"};
    struct Case
    {
        uint32_t filter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {kEnumerateKeepAll, all},
        {kEnumerateSkipIgnoredNames, {"d/folder.tmp", "d/plain.txt", "d/scratch.TMP", "d/visible"}},
        {kEnumerateSkipTemporaryFiles,
         {"d/.hidden", "d/.hiddendir", "d/CVS", "d/backup~", "d/folder.tmp", "d/plain.txt", "d/visible"}},
        {kEnumerateSkipHiddenFiles,
         {"d/.hiddendir", "d/CVS", "d/backup~", "d/folder.tmp", "d/plain.txt", "d/scratch.TMP", "d/visible"}},
        {kEnumerateSkipHiddenDirectories,
         {"d/.hidden", "d/CVS", "d/backup~", "d/folder.tmp", "d/plain.txt", "d/scratch.TMP", "d/visible"}},
        {kEnumerateSkipVisibleFiles, {"d/.hidden", "d/.hiddendir", "d/CVS", "d/folder.tmp", "d/visible"}},
        {kEnumerateSkipVisibleDirectories,
         {"d/.hidden", "d/.hiddendir", "d/backup~", "d/plain.txt", "d/scratch.TMP"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sorted(List("d", false, c.filter)), c.expected) << "filter " << c.filter;
}

TEST_F(LocalFiles, RecursiveListingPutsChildrenAfterTheirDirectoryAndListsLinksWithoutEnteringThem)
{
    MakeDirectory("r/a/b");
    WriteFile("r/a/b/leaf", "");
    MakeSymlink(Path("r"), "r/loop");

    const std::vector<std::string> names = List("r", true, kEnumerateKeepAll);
    ASSERT_EQ(Sorted(names), (std::vector<std::string>{"r/a", "r/a/b", "r/a/b/leaf", "r/loop"}));
    const auto position = [&](const char* name)
    { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(position("r/a"), position("r/a/b"));
    EXPECT_LT(position("r/a/b"), position("r/a/b/leaf"));

    FileEntry directory(Path("r").c_str());
    dynamic_array<FileEntryInfo> listing(kMemDynamicArray);
    Local().Enumerate(directory, listing, false, kEnumerateKeepAll);
    for (const FileEntryInfo& info : listing)
    {
        if (std::string(info.path) == Path("r/loop"))
        {
            EXPECT_TRUE(info.isDirectory);
            EXPECT_TRUE(info.isSymLink);
        }
    }

    FileEntry missing(Path("nothing").c_str());
    EXPECT_FALSE(Local().Enumerate(missing, listing, false, kEnumerateKeepAll));
}

TEST_F(LocalFiles, ParentDirectoryAndLastComponent)
{
    struct Case
    {
        const char* path;
        bool found;
        const char* parent;
    };
    const Case cases[] = {
        {"a/b/", true, "a"}, {"a\\b\\c", true, "a/b"}, {"name", false, ""},
        {"/top", true, ""},  {"/", false, ""},
    };
    for (const Case& c : cases)
    {
        core::string parent("unchanged");
        EXPECT_EQ(Local().GetParentDirectory(c.path, parent), c.found) << c.path;
        if (c.found)
        {
            EXPECT_STREQ(parent.c_str(), c.parent) << c.path;
        }
    }
    EXPECT_STREQ(Local().GetLastPathNameComponent("plain"), "plain");
    EXPECT_STREQ(Local().GetLastPathNameComponent("a/b\\c"), "b\\c");
    EXPECT_STREQ(Local().GetLastPathNameComponent("a\\c"), "c");
}

TEST_F(LocalFiles, LockRefusesAFileLockedElsewhereAndLeavesTheEntryClosed)
{
    WriteFile("lockfile", "");
    const int other = open(Path("lockfile").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    FileEntry entry(Path("lockfile").c_str());
    EXPECT_FALSE(Local().Lock(entry, kFileLockExclusive));
    EXPECT_EQ(entry.GetData(), nullptr);
    EXPECT_FALSE(Local().Lock(entry, kFileLockShared));
    EXPECT_TRUE(Local().IsLocked(entry));

    flock(other, LOCK_UN);
    close(other);
    EXPECT_FALSE(Local().IsLocked(entry));
    EXPECT_TRUE(Local().Lock(entry, kFileLockShared));
    EXPECT_NE(entry.GetData(), nullptr);
    EXPECT_TRUE(Local().Lock(entry, kFileLockUnlock));
    EXPECT_FALSE(Local().Lock(entry, kFileLockUnlock));

    // Locking a missing file creates it.
    FileEntry fresh(Path("fresh.lock").c_str());
    EXPECT_TRUE(Local().Lock(fresh, kFileLockExclusive));
    EXPECT_TRUE(ExistsOnDisk("fresh.lock"));
    Local().Lock(fresh, kFileLockUnlock);
}

TEST_F(LocalFiles, ALockHeldByAnotherProcessRefusesTheSecondLock)
{
    WriteFile("shared.lock", "");
    int locked[2];
    int release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    const std::string path = Path("shared.lock");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Only async-signal-safe calls in the child.
        const int descriptor = open(path.c_str(), O_RDWR);
        const char ok = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        (void)!write(locked[1], &ok, 1);
        char byte;
        (void)!read(release[0], &byte, 1);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(locked[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    FileEntry entry(path.c_str());
    EXPECT_TRUE(Local().IsLocked(entry));
    EXPECT_FALSE(Local().Lock(entry, kFileLockExclusive));
    EXPECT_FALSE(Local().Lock(entry, kFileLockShared));

    (void)!write(release[1], "x", 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int descriptor : {locked[0], locked[1], release[0], release[1]})
        close(descriptor);
    EXPECT_FALSE(Local().IsLocked(entry));
    EXPECT_TRUE(Local().Lock(entry, kFileLockExclusive));
    EXPECT_TRUE(Local().Lock(entry, kFileLockUnlock));
}

TEST_F(LocalFiles, ADirectoryIsInUseWhenAFileInsideIsAndLinkLoopsEnd)
{
    MakeDirectory("busy/inner");
    WriteFile("busy/inner/file", "");
    MakeSymlink(Path("busy"), "busy/loop");
    FileEntry directory(Path("busy").c_str());
    EXPECT_FALSE(Local().IsLocked(directory));

    const int other = open(Path("busy/inner/file").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
    EXPECT_TRUE(Local().IsLocked(directory));
    close(other);

    FileEntry missing(Path("absent").c_str());
    EXPECT_FALSE(Local().IsLocked(missing));
}

TEST_F(LocalFiles, CopyFileCopiesEveryByteThroughOneBuffer)
{
    std::string contents(200000, '\0');
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>(i * 7 + i / 256);
    WriteFile("big", contents);
    WriteFile("empty", "");
    WriteFile("stale", "old contents");

    FileEntry from(Path("big").c_str());
    FileEntry to(Path("copy").c_str());
    EXPECT_TRUE(Local().CopyFile(from, to));
    EXPECT_EQ(ReadFile("copy"), contents);

    FileEntry empty(Path("empty").c_str());
    FileEntry stale(Path("stale").c_str());
    EXPECT_TRUE(Local().CopyFile(empty, stale));
    EXPECT_EQ(ReadFile("stale"), "");

    FileEntry missing(Path("missing").c_str());
    EXPECT_FALSE(Local().CopyFile(missing, to));
}

TEST_F(LocalFiles, MoveRenamesAndReportsCrossDeviceMoves)
{
    WriteFile("from", "moved");
    FileEntry from(Path("from").c_str());
    FileEntry to(Path("to").c_str());
    EXPECT_TRUE(Local().Move(from, to));
    EXPECT_EQ(ReadFile("to"), "moved");
    EXPECT_FALSE(Local().Move(from, to));
    EXPECT_EQ(from.GetError(), kFileErrorNotFound);

    struct stat tmpStatus, shmStatus;
    if (stat("/dev/shm", &shmStatus) != 0 || stat(m_Root.c_str(), &tmpStatus) != 0 ||
        shmStatus.st_dev == tmpStatus.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second device to move across";
    const std::string elsewhere = "/dev/shm/vemro-move-" + std::to_string(getpid());
    FileEntry source(Path("to").c_str());
    FileEntry target(elsewhere.c_str());
    EXPECT_FALSE(Local().Move(source, target));
    EXPECT_EQ(source.GetError(), kFileErrorCrossHandler);
    unlink(elsewhere.c_str());
}

TEST_F(LocalFiles, QueriesAnswerFromStat)
{
    WriteFile("file", "1234");
    MakeDirectory("dir");
    MakeSymlink(Path("file"), "link");
    FileEntry file(Path("file").c_str());
    FileEntry dir(Path("dir").c_str());
    FileEntry link(Path("link").c_str());
    FileEntry missing(Path("missing").c_str());

    EXPECT_TRUE(Local().Exists(file));
    EXPECT_FALSE(Local().Exists(missing));
    EXPECT_TRUE(Local().IsDirectory(dir));
    EXPECT_FALSE(Local().IsDirectory(file));
    EXPECT_TRUE(Local().IsSymLink(link));
    EXPECT_FALSE(Local().IsSymLink(file));
    EXPECT_EQ(Local().Size(file), 4u);
    EXPECT_EQ(Local().Size(missing), 0u);
    EXPECT_NE(Local().GetLastModified(file).GetSeconds(), 0u);
    EXPECT_EQ(Local().GetLastModified(missing).GetSeconds(), 0u);
    EXPECT_TRUE(Local().ProbeEntry(file, false));
    EXPECT_FALSE(Local().ProbeEntry(file, true));
    EXPECT_TRUE(Local().SetAttributes(file, 1, 0));
    EXPECT_FALSE(Local().ApplyEntryFlag(file, 1));
    EXPECT_EQ(Local().QueryEntryHandle(file), nullptr);
    EXPECT_EQ(file.GetError(), kFileErrorNotSupported);
    EXPECT_STREQ(Local().GetName(), "Local");

    FileEntry real;
    EXPECT_TRUE(Local().GetRealPath(link, real));
    char* expected = realpath(Path("file").c_str(), nullptr);
    EXPECT_STREQ(real.GetPath(), expected);
    free(expected);
    EXPECT_FALSE(Local().GetRealPath(missing, real));

    EXPECT_TRUE(Local().CreateAsFile(missing));
    EXPECT_TRUE(ExistsOnDisk("missing"));
    EXPECT_TRUE(Local().Touch(missing));
    FileEntry newDir(Path("newdir").c_str());
    EXPECT_TRUE(Local().CreateAsDirectory(newDir));
    EXPECT_FALSE(Local().CreateAsDirectory(newDir));
    struct stat status;
    ASSERT_EQ(stat(Path("newdir").c_str(), &status), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0755u & ~mask);
}

TEST_F(LocalFiles, DiskSpaceOfAMissingPathPrintsTheStatvfsLine)
{
    uint64_t bytes = 0;
    EXPECT_TRUE(GetFileSystem()->GetAvailableDiskSpace(m_Root.c_str(), bytes));
    EXPECT_GT(bytes, 0u);

    ConsoleText console;
    const std::string missing = Path("missing/deeper");
    EXPECT_FALSE(GetFileSystem()->GetAvailableDiskSpace(missing.c_str(), bytes));
    EXPECT_EQ(console.Get(), "statvfs failed with errno=2; path was " + missing + "\n");
}

// The portable folder rules; the device's own answers come from the shell (tests/bundle).
TEST_F(LocalFiles, PortableFoldersFollowTheApplicationPathAndHome)
{
    LocalFileSystemPosix posix;
    GetFileSystem()->SetApplicationPath(Path("App/Player").c_str());
    EXPECT_STREQ(posix.GetApplicationFolder().c_str(), Path("App").c_str());
    EXPECT_STREQ(posix.GetDataFolder().c_str(), Path("App/Data").c_str());
    EXPECT_STREQ(posix.GetManagedFolder().c_str(), Path("App/Data/Managed").c_str());
    EXPECT_TRUE(GetFileSystem()->GetLastErrorText().empty());
    EXPECT_EQ(posix.GetLastErrorCode(), 0);

    const char* oldHome = getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    MakeDirectory("home/.config");
    setenv("HOME", Path("home").c_str(), 1);
    {
        ConsoleText console;
        EXPECT_STREQ(posix.GetUserConfigFolder().c_str(), Path("home/.config/vemro3d").c_str());
        EXPECT_EQ(console.Get(), "Creating user config folder: " + Path("home/.config/vemro3d") + "\n");
        struct stat status;
        ASSERT_EQ(stat(Path("home/.config/vemro3d").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
    {
        ConsoleText console;
        EXPECT_STREQ(posix.GetCachesFolder().c_str(), Path("home/.config/vemro3d/Caches").c_str());
        EXPECT_TRUE(IsDirectoryOnDisk("home/.config/vemro3d/Caches"));
        EXPECT_EQ(console.Get(), "");
    }
    setenv("HOME", "", 1);
    EXPECT_TRUE(posix.GetUserConfigFolder().empty());
    EXPECT_TRUE(posix.GetCachesFolder().empty());
    if (oldHome != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}
