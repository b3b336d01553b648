// The tools as a user meets them when something is wrong with a path: each says what went wrong,
// in words, on standard error, and ends with a non-zero status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "TestSupport/ChildProcess.h"
#include "TestSupport/TempFolder.h"
#include "tools/sfbuild/FileWriter.h"

namespace
{
using vemro_test::ChildExit;
using vemro_test::ChildProcess;

struct ToolPaths : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsValid());
        std::filesystem::create_directories(folder.Path("a folder"));
        std::ofstream(folder.Path("plain")) << "not a folder";
    }
    vemro_test::TempFolder folder;
};

TEST_F(ToolPaths, TheDumpSaysWhyAFileCannotBeRead)
{
    struct Case
    {
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {folder.Path("missing.assets"), "not found"},
        {folder.Path("plain/inside.assets"), "not found"},
        {folder.Path("a folder"), "not a file (a folder)"},
        {"/dev/null", "not a file"},
        // A regular file that opens and then fails its first read.
        {"/proc/self/mem", "unreadable (Input/output error)"},
    };
    // Permissions do not stop the superuser.
    if (geteuid() != 0)
    {
        std::ofstream(folder.Path("locked.assets")) << "bytes";
        chmod(folder.Path("locked.assets").c_str(), 0);
        cases.push_back({folder.Path("locked.assets"), "unreadable (Permission denied)"});
    }
    for (const Case& c : cases)
    {
        const ChildExit result = ChildProcess::Run({VEMRO_SFDUMP, c.path});
        EXPECT_EQ(result.status, 1) << c.path;
        EXPECT_EQ(result.err, "vemro-sfdump: cannot read " + c.path + ": " + c.reason + "\n");
        // Nothing parsed from bytes that were never read.
        EXPECT_EQ(result.out, "") << c.path;
    }
}

TEST_F(ToolPaths, TheWritersSayWhyTheyCannotWrite)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string file; // the first file the tool writes
        const char* reason;
    };
    const std::string missing = folder.Path("missing");
    const std::string plain = folder.Path("plain");
    const Case cases[] = {
        {{VEMRO_DATAFOLDER, missing}, missing + "/globalgamemanagers", "No such file or directory"},
        {{VEMRO_DATAFOLDER, plain}, plain + "/globalgamemanagers", "Not a directory"},
        {{VEMRO_SFCORPUS, missing}, missing + "/sample_v17_le.bin", "No such file or directory"},
        {{VEMRO_DATACORPUS, plain}, plain + "/default_le_trees", "Not a directory"},
    };
    for (const Case& c : cases)
    {
        const ChildExit result = ChildProcess::Run(c.args);
        EXPECT_EQ(result.status, 1) << c.args[0];
        EXPECT_EQ(result.err, "cannot write " + c.file + ": " + c.reason + "\n") << c.args[0];
    }
}

// A full disk shows only when the buffered bytes reach it, at the close.
TEST(FileWriter, ReportsAFullDiskFoundWhenClosing)
{
    testing::internal::CaptureStderr();
    const bool written = sfbuild::WriteFileBytes("/dev/full", std::vector<uint8_t>(100, 7));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written);
    EXPECT_EQ(err, "cannot write /dev/full: No space left on device\n");
}
} // namespace
