#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/StartupFileHelpers.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
using StartupFiles = TemporaryFileSystemTest;

core::string S(const std::string& text)
{
    return core::string(text.c_str());
}
} // namespace

TEST_F(StartupFiles, CreateDirectoryRecursiveCreatesEachMissingLevel)
{
    MakeDirectory("a");
    EXPECT_TRUE(CreateDirectoryRecursive(S(Path("a/b/c"))));
    EXPECT_TRUE(IsDirectoryOnDisk("a/b"));
    EXPECT_TRUE(IsDirectoryOnDisk("a/b/c"));
    EXPECT_TRUE(CreateDirectoryRecursive(S(Path("a/b/c"))));
    EXPECT_TRUE(CreateDirectoryRecursive(S(Path("x/y/z/"))));
    EXPECT_TRUE(IsDirectoryOnDisk("x/y/z"));
}

TEST_F(StartupFiles, CreateDirectoryRecursiveRefusesFilesInTheWay)
{
    WriteFile("file", "");
    ConsoleText console;
    EXPECT_FALSE(CreateDirectoryRecursive(S(Path("file"))));
    EXPECT_FALSE(CreateDirectoryRecursive(S(Path("file/child"))));
    EXPECT_FALSE(CreateDirectoryRecursive(S(Path("file/child/grandchild"))));
    EXPECT_FALSE(ExistsOnDisk("file/child"));
}

TEST_F(StartupFiles, CreateDirectoryRecursiveEndsOnLinkLoopsAndRelativePaths)
{
    MakeSymlink(Path("loop"), "loop");
    MakeSymlink(Path("dangling-target"), "dangling");
    {
        ConsoleText console;
        EXPECT_FALSE(CreateDirectoryRecursive(S(Path("loop/a/b"))));
        EXPECT_FALSE(CreateDirectoryRecursive(S(Path("dangling/a"))));
    }

    // With a current directory, relative paths land inside it.
    EXPECT_TRUE(CreateDirectoryRecursive(S("rel/one/two")));
    EXPECT_TRUE(IsDirectoryOnDisk("rel/one/two"));

    // Without one there is nothing to create a relative path in: the answer comes back at once.
    GetFileSystem()->SetCurrentDirectory("");
    EXPECT_FALSE(CreateDirectoryRecursive(S("nowhere/deeper/still")));
    EXPECT_TRUE(CreateDirectoryRecursive(S("single")));
}

TEST_F(StartupFiles, CreateDirectoryAtAndFileHelpersAnswerForWhatExists)
{
    WriteFile("file", "data");
    MakeDirectory("dir");
    struct Case
    {
        const char* name;
        bool directoryAt;
        bool emptyFile;
    };
    const Case cases[] = {{"file", false, true}, {"dir", true, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CreateDirectoryAt(S(Path(c.name)), false), c.directoryAt) << c.name;
        EXPECT_EQ(CreateEmptyFileIfMissing(S(Path(c.name))), c.emptyFile) << c.name;
    }
    EXPECT_EQ(ReadFile("file"), "data");

    EXPECT_TRUE(CreateDirectoryAt(S(Path("one")), false));
    EXPECT_FALSE(CreateDirectoryAt(S(Path("two/three")), false));
    EXPECT_TRUE(CreateDirectoryAt(S(Path("two/three")), true));
    EXPECT_TRUE(IsDirectoryOnDisk("two/three"));

    EXPECT_TRUE(CreateEmptyFileIfMissing(S(Path("new"))));
    EXPECT_EQ(ReadFile("new"), "");

    EXPECT_FALSE(DeleteIfExists(S(Path("absent")), true));
    EXPECT_FALSE(DeleteIfExists(S(Path("two")), false));
    EXPECT_TRUE(DeleteIfExists(S(Path("two")), true));
    EXPECT_FALSE(ExistsOnDisk("two"));
    EXPECT_TRUE(DeleteIfExists(S(Path("new")), false));
}

TEST_F(StartupFiles, TemporaryCacheDirectoryIsTheBaseWithAGuid)
{
    EXPECT_TRUE(CreateTemporaryCacheDirectory(S(Path("cache-")), 0).empty());

    const core::string created = CreateTemporaryCacheDirectory(S(Path("cache-")), 3);
    const std::string path(created.c_str());
    ASSERT_EQ(path.size(), Path("cache-").size() + 32);
    EXPECT_EQ(path.compare(0, Path("cache-").size(), Path("cache-")), 0);
    for (size_t i = Path("cache-").size(); i < path.size(); ++i)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(path[i]))) << path;
    EXPECT_TRUE(IsDirectoryCreated(created));

    ConsoleText console;
    EXPECT_TRUE(CreateTemporaryCacheDirectory(S(Path("missing/cache-")), 2).empty());
    const std::string text = console.Get();
    size_t warnings = 0;
    for (size_t at = text.find("Failed to create temporary cache directory '"); at != std::string::npos;
         at = text.find("Failed to create temporary cache directory '", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 2u);
}
