#include <gtest/gtest.h>

#include <cerrno>
#include <sys/xattr.h>

#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/LocalFileSystemiPhone.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
using BackupExclusion = TemporaryFileSystemTest;

// Whether the folder's file system keeps user attributes at all (tmpfs before Linux 6.6 does not).
bool KeepsUserAttributes(const std::string& path)
{
    const char probe = 0;
    if (setxattr(path.c_str(), "user.probe", &probe, 1, 0) != 0)
        return false;
    removexattr(path.c_str(), "user.probe");
    return true;
}
} // namespace

TEST_F(BackupExclusion, OnlyBitsOneAndEightMoveTheMarker)
{
    WriteFile("f", "x");
    FileEntry entry(Path("f").c_str());
    ASSERT_NE(dynamic_cast<LocalFileSystemiPhone*>(entry.GetHandler()), nullptr);
    if (!KeepsUserAttributes(Path("f")))
    {
        // Nothing to store the marker in: asking for it fails, asking for nothing still succeeds.
        EXPECT_FALSE(entry.SetAttributes(3, 3));
        EXPECT_TRUE(entry.SetAttributes(1, 0));
        GTEST_SKIP() << "the temporary folder keeps no user attributes";
    }
    struct Case
    {
        uint32_t mask;
        uint32_t values;
        bool excludedAfter;
    };
    // Applied in order; each starts from the state the previous one left.
    const Case cases[] = {
        {2, 2, false},  // neither bit in the mask: nothing
        {3, 3, true},   // a move backup's mask and values
        {1, 0, true},   // mask without bit 8, values without 1 or 8: nothing
        {8, 0, false},  // bit 8 with values 0 removes it
        {8, 0, false},  // removing it again still succeeds
        {10, 10, true}, // the download cache's marks
        {11, 0, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(entry.SetAttributes(c.mask, c.values)) << c.mask << "/" << c.values;
        EXPECT_EQ(IsExcludedFromBackup(Path("f").c_str()), c.excludedAfter) << c.mask << "/" << c.values;
    }
}

TEST_F(BackupExclusion, AMissingFileCannotBeMarked)
{
    FileEntry entry(Path("missing").c_str());
    EXPECT_FALSE(entry.SetAttributes(3, 3));
    EXPECT_TRUE(entry.SetAttributes(1, 0));
}
