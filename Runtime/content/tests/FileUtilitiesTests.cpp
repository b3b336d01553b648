#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/StartupFileHelpers.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
using FileUtilities = TemporaryFileSystemTest;

core::string S(const std::string& text)
{
    return core::string(text.c_str());
}

std::set<std::string> ToStd(const std::set<core::string>& paths)
{
    std::set<std::string> result;
    for (const core::string& path : paths)
        result.insert(path.c_str());
    return result;
}
} // namespace

TEST_F(FileUtilities, PathQueriesTellFilesFromDirectories)
{
    WriteFile("file", "abc");
    MakeDirectory("dir");
    struct Case
    {
        std::string path;
        bool directory;
        bool file;
        bool path_;
    };
    const Case cases[] = {
        {Path("file"), false, true, true},
        {Path("dir"), true, false, true},
        {Path("none"), false, false, false},
        // Relative paths are resolved against the current directory.
        {"file", false, true, true},
        {"dir", true, false, true},
        {"", true, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsDirectoryCreated(S(c.path)), c.directory) << c.path;
        EXPECT_EQ(IsFileCreated(S(c.path)), c.file) << c.path;
        EXPECT_EQ(IsPathCreated(S(c.path)), c.path_) << c.path;
    }
    EXPECT_EQ(GetFileLength(S("file")), 3u);
    EXPECT_EQ(GetFileLength(S("none")), 0u);
    EXPECT_TRUE(IsAbsoluteFilePath(S("/x")));
    EXPECT_FALSE(IsAbsoluteFilePath(S("x")));
}

TEST_F(FileUtilities, CreateDirectoryAnswersForWhatIsThereAndPrintsItsFailure)
{
    WriteFile("file", "");
    MakeDirectory("dir");
    {
        ConsoleText console;
        EXPECT_FALSE(CreateDirectory(S(Path("file"))));
        EXPECT_TRUE(CreateDirectory(S(Path("dir"))));
        EXPECT_TRUE(CreateDirectory(S("fresh")));
        EXPECT_TRUE(IsDirectoryOnDisk("fresh"));
        EXPECT_EQ(console.Get(), "");
    }
    ConsoleText console;
    EXPECT_FALSE(CreateDirectory(S("missing/child")));
    EXPECT_EQ(console.Get(),
              "CreateDirectory '" + Path("missing/child") + "' failed:  (current dir: " + m_Root + ")\n");
}

TEST_F(FileUtilities, DeleteFileOrDirectoryRemovesWholeTrees)
{
    MakeDirectory("tree/a/b");
    WriteFile("tree/a/b/c", "x");
    EXPECT_TRUE(DeleteFileOrDirectory(S("tree")));
    EXPECT_FALSE(ExistsOnDisk("tree"));
    EXPECT_FALSE(DeleteFileOrDirectory(S("tree")));
    WriteFile("flags", "");
    EXPECT_TRUE(SetFileFlags(S("flags"), 3, 3));
}

TEST_F(FileUtilities, ReadStringFromFileReadsTheWholeFileOrLeavesTheString)
{
    WriteFile("ten", "0123456789");
    WriteFile("empty", "");
    core::string text("previous");
    EXPECT_TRUE(ReadStringFromFile(&text, S("ten")));
    EXPECT_EQ(text.size(), 10u);
    EXPECT_STREQ(text.c_str(), "0123456789");

    EXPECT_TRUE(ReadStringFromFile(&text, S("empty")));
    EXPECT_TRUE(text.empty());

    text = "kept";
    EXPECT_FALSE(ReadStringFromFile(&text, S("missing")));
    EXPECT_STREQ(text.c_str(), "kept");

    // A directory opens but does not read: the string is emptied.
    MakeDirectory("dir");
    EXPECT_FALSE(ReadStringFromFile(&text, S("dir")));
    EXPECT_TRUE(text.empty());
}

TEST_F(FileUtilities, WholeFileWritesAndPositionedReads)
{
    const char data[] = "hello, files";
    EXPECT_TRUE(WriteBytesToFile(data, sizeof(data) - 1, S("out")));
    EXPECT_EQ(ReadFile("out"), "hello, files");
    EXPECT_FALSE(WriteBytesToFile(data, 3, S("missing/out")));

    char buffer[5] = {};
    EXPECT_TRUE(ReadFromFile(S(Path("out")), buffer, 7, 5));
    EXPECT_EQ(std::string(buffer, 5), "files");
    // Bytes the file does not have are not reported as read.
    EXPECT_FALSE(ReadFromFile(S(Path("out")), buffer, 10, 5));
    EXPECT_FALSE(ReadFromFile(S(Path("missing")), buffer, 0, 1));
}

TEST_F(FileUtilities, FolderContentsAreNamedAsAsked)
{
    MakeDirectory("top/sub");
    WriteFile("top/a", "");
    WriteFile("top/sub/b", "");

    std::set<core::string> flat;
    EXPECT_TRUE(GetFolderContentsAtPath(S("top"), flat));
    EXPECT_EQ(ToStd(flat), (std::set<std::string>{Path("top/a"), Path("top/sub")}));

    struct Case
    {
        int naming;
        std::string prefix;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {kFolderContentsRelativeToCurrentDirectory, "", {"top/a", "top/sub", "top/sub/b"}},
        {kFolderContentsRelativeToPrefix, Path("top"), {"a", "sub", "sub/b"}},
        {kFolderContentsRelativeToPrefix, "/elsewhere", {Path("top/a"), Path("top/sub"), Path("top/sub/b")}},
        {kFolderContentsFullPaths, "", {Path("top/a"), Path("top/sub"), Path("top/sub/b")}},
    };
    for (const Case& c : cases)
    {
        std::set<core::string> paths;
        EXPECT_TRUE(GetFolderContentsAtPath(S("top"), true, paths, c.naming, S(c.prefix)));
        EXPECT_EQ(ToStd(paths), c.expected) << "naming " << c.naming;
    }

    std::set<core::string> none;
    EXPECT_TRUE(GetFolderContentsAtPath(S("missing"), true, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(FileUtilities, CurrentDirectoryIsSetAndReset)
{
    SetCurrentDirectory(S("/somewhere"));
    EXPECT_STREQ(GetFileSystem()->GetCurrentDirectory().c_str(), "/somewhere");
    ResetCurrentDirectory();
    EXPECT_TRUE(GetFileSystem()->GetCurrentDirectory().empty());
}

TEST_F(FileUtilities, InUseFollowsLocksHeldElsewhere)
{
    WriteFile("free", "");
    EXPECT_FALSE(IsFileOrDirectoryInUse(S(Path("free"))));
    EXPECT_FALSE(IsFileOrDirectoryInUse(S(Path("missing"))));
    FileEntry held(Path("free").c_str());
    ASSERT_TRUE(held.Lock(kFileLockExclusive, nullptr));
    EXPECT_TRUE(IsFileOrDirectoryInUse(S(Path("free"))));
    EXPECT_TRUE(IsFileOrDirectoryInUse(S(m_Root)));
    held.Lock(kFileLockUnlock, nullptr);
}
