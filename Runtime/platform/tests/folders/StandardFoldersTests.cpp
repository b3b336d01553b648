// Its own process: the platform reads HOME once, so the test must set it before anything asks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Runtime/content/FileSystem.h"
#include "Runtime/platform/StandardFolders.h"

TEST(StandardFolders, PersistentAndCacheFoldersAreCreatedUnderHome)
{
    char pattern[] = "/tmp/vemro-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    setenv("HOME", home.c_str(), 1);
    CreateFileSystem();

    EXPECT_STREQ(GetPersistentDataPath().c_str(), (home + "/Documents").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(home + "/Documents"));
    EXPECT_STREQ(GetTemporaryCachePath().c_str(), (home + "/Library/Caches").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(home + "/Library/Caches"));

    // A folder that cannot be made answers empty: a file sits where the documents go.
    std::filesystem::remove_all(home + "/Documents");
    {
        FILE* blocker = fopen((home + "/Documents").c_str(), "w");
        ASSERT_NE(blocker, nullptr);
        fclose(blocker);
    }
    EXPECT_TRUE(GetPersistentDataPath().empty());

    DestroyFileSystem();
    std::filesystem::remove_all(home);
}
