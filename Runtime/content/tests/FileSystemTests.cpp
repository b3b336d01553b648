#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/LocalFileSystemPosix.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
// A local handler that claims the paths under its own prefix and counts its bindings.
class PrefixHandler : public LocalFileSystemPosix
{
public:
    explicit PrefixHandler(const char* prefix) : m_Prefix(prefix) {}

    bool HandlesPath(const char* path) noexcept override
    {
        return std::strncmp(path, m_Prefix, std::strlen(m_Prefix)) == 0;
    }
    bool IsAbsolutePath(const char* path) noexcept override { return HandlesPath(path); }
    void AttachEntry(FileEntry& entry) noexcept override
    {
        ++attached;
        LocalFileSystemPosix::AttachEntry(entry);
    }
    void DetachEntry(FileEntry& entry) noexcept override { ++detached; }

    int attached = 0;
    int detached = 0;

private:
    const char* m_Prefix;
};

using FileSystemChain = TemporaryFileSystemTest;
} // namespace

TEST_F(FileSystemChain, MountOrderDecidesWhichHandlerServesAPath)
{
    FileSystem& fs = *GetFileSystem();
    FileSystemHandler* local = fs.GetLocalFileSystem();
    PrefixHandler first("fake:");
    PrefixHandler second("fake:");

    EXPECT_EQ(fs.FindHandler("fake:/x"), local);
    ASSERT_TRUE(fs.Mount(&first));
    EXPECT_EQ(fs.FindHandler("fake:/x"), &first);
    EXPECT_EQ(fs.FindHandler("/other"), local);
    ASSERT_TRUE(fs.Mount(&second));
    EXPECT_EQ(fs.FindHandler("fake:/x"), &second);

    EXPECT_TRUE(fs.Unmount(&second));
    EXPECT_EQ(fs.FindHandler("fake:/x"), &first);
    EXPECT_TRUE(fs.Unmount(&first));
    EXPECT_EQ(fs.FindHandler("fake:/x"), local);
}

TEST_F(FileSystemChain, MountingTwiceOrUnmountingAStrangerChangesNothing)
{
    FileSystem& fs = *GetFileSystem();
    PrefixHandler handler("fake:");
    PrefixHandler other("fake:");
    EXPECT_FALSE(fs.Mount(nullptr));
    EXPECT_TRUE(fs.Mount(&handler));
    EXPECT_FALSE(fs.Mount(&handler));
    EXPECT_FALSE(fs.Unmount(&other));
    EXPECT_TRUE(fs.Unmount(&handler));
    // A single copy was in the list: the second unmount finds nothing.
    EXPECT_FALSE(fs.Unmount(&handler));
}

TEST_F(FileSystemChain, ResolvePathLeavesMountedAbsolutePathsAndJoinsRelativeOnes)
{
    FileSystem& fs = *GetFileSystem();
    PrefixHandler handler("fake:");
    ASSERT_TRUE(fs.Mount(&handler));

    EXPECT_STREQ(fs.ResolvePath("fake:rel").c_str(), "fake:rel");
    EXPECT_STREQ(fs.ResolvePath("/abs/x").c_str(), "/abs/x");
    EXPECT_STREQ(fs.ResolvePath("rel/x").c_str(), (m_Root + "/rel/x").c_str());
    EXPECT_TRUE(fs.IsAbsolutePath("fake:rel"));
    EXPECT_TRUE(fs.IsAbsolutePath("/x"));
    EXPECT_FALSE(fs.IsAbsolutePath("x"));

    const char* home = getenv("HOME");
    if (home != nullptr)
    {
        EXPECT_STREQ(fs.ResolvePath("~/docs").c_str(), (std::string(home) + "/docs").c_str());
    }
    fs.Unmount(&handler);
}

TEST_F(FileSystemChain, SetCurrentDirectoryReturnsThePreviousOneAndCutsLongPaths)
{
    FileSystem& fs = *GetFileSystem();
    EXPECT_STREQ(fs.SetCurrentDirectory("/first").c_str(), m_Root.c_str());
    EXPECT_STREQ(fs.SetCurrentDirectory("/second").c_str(), "/first");
    const std::string longPath(2000, 'x');
    fs.SetCurrentDirectory(longPath.c_str());
    EXPECT_EQ(fs.GetCurrentDirectory().size(), kFileEntryPathLength - 1);
}

TEST_F(FileSystemChain, EntriesAttachOnBindingAndCopyAndDetachOnRelease)
{
    PrefixHandler handler("fake:");
    ASSERT_TRUE(GetFileSystem()->Mount(&handler));
    {
        FileEntry entry("fake:/a");
        EXPECT_EQ(entry.GetHandler(), &handler);
        EXPECT_EQ(entry.GetAccessor(), &handler);
        EXPECT_EQ(handler.attached, 1);

        entry.SetData(&handler);
        entry.SetError(kFileErrorOther);
        FileEntry copy(entry);
        EXPECT_EQ(handler.attached, 2);
        EXPECT_STREQ(copy.GetPath(), "fake:/a");
        // The copy does not share the open file.
        EXPECT_EQ(copy.GetData(), nullptr);
        EXPECT_EQ(copy.GetError(), kFileErrorNone);

        copy.SetPath("/local/path");
        EXPECT_EQ(handler.detached, 1);
        EXPECT_EQ(copy.GetHandler(), GetFileSystem()->GetLocalFileSystem());

        const FileEntry& same = copy;
        copy = same;
        EXPECT_EQ(handler.detached, 1);
    }
    EXPECT_EQ(handler.detached, 2);
    GetFileSystem()->Unmount(&handler);
}

TEST_F(FileSystemChain, EntryPathsAreCutAndUseForwardSlashes)
{
    const std::string longPath = "/" + std::string(1100, 'p');
    FileEntry longEntry(longPath.c_str());
    EXPECT_EQ(std::strlen(longEntry.GetPath()), kFileEntryPathLength - 1);

    FileEntry mixed("/a\\b/c\\d.txt");
    EXPECT_STREQ(mixed.GetPath(), "/a/b/c/d.txt");
    EXPECT_STREQ(mixed.GetFileName(), "d.txt");

    // Setting the path from the entry's own buffer keeps it.
    mixed.SetPath(mixed.GetPath());
    EXPECT_STREQ(mixed.GetPath(), "/a/b/c/d.txt");
}

TEST(FileSystemAbsent, EntriesAndAccessorsWithoutHandlerAnswerFalseOrZero)
{
    ASSERT_EQ(GetFileSystem(), nullptr);
    FileEntry entry("/tmp");
    EXPECT_EQ(entry.GetHandler(), nullptr);
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.IsDirectory());
    EXPECT_FALSE(entry.CreateAsDirectory());
    EXPECT_FALSE(entry.Delete(true));
    EXPECT_FALSE(entry.IsLocked());
    EXPECT_FALSE(entry.Lock(kFileLockShared, nullptr));
    EXPECT_EQ(entry.Size(), 0u);

    FileAccessor accessor;
    EXPECT_TRUE(accessor.Close());
    EXPECT_FALSE(accessor.Open(entry, kFilePermissionRead));
    char byte;
    uint64_t count = 0;
    EXPECT_FALSE(accessor.Read(1, &byte, &count));
    EXPECT_EQ(accessor.Size(), 0u);
    EXPECT_FALSE(accessor.Close());
}

TEST_F(FileSystemChain, DeleteAndEnumerateGoThroughThePathsHandler)
{
    WriteFile("listed.txt", "x");
    dynamic_array<FileEntryInfo> listing(kMemDynamicArray);
    EXPECT_TRUE(GetFileSystem()->Enumerate(FileEntry(m_Root.c_str()), listing, false, kEnumerateKeepAll));
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_STREQ(listing[0].path, Path("listed.txt").c_str());

    EXPECT_TRUE(GetFileSystem()->Delete(Path("listed.txt").c_str(), false));
    EXPECT_FALSE(ExistsOnDisk("listed.txt"));
    EXPECT_FALSE(GetFileSystem()->Delete(Path("listed.txt").c_str(), false));
}

TEST_F(FileSystemChain, LockHandsTheOpenFileToTheAccessorWithoutOwningIt)
{
    WriteFile("lock", "");
    FileEntry entry(Path("lock").c_str());
    {
        FileAccessor shared;
        ASSERT_TRUE(entry.Lock(kFileLockExclusive, &shared));
        EXPECT_NE(entry.GetData(), nullptr);
        EXPECT_EQ(shared.GetEntry().GetData(), entry.GetData());
        EXPECT_FALSE(shared.IsOpen());
    }
    // The accessor's end left the stream open: the unlock can still close it.
    EXPECT_TRUE(entry.Lock(kFileLockUnlock, nullptr));
    EXPECT_EQ(entry.GetData(), nullptr);
}
