// The device answers its folders from the application bundle and the home folder's Library. Both
// are fixed on first use for the rest of the process, so this executable points them at a temporary
// folder before anything asks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/Vemro/DeviceInfo.h"
#include "Platform/ios/Bundle.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/LocalFileSystemHandler.h"
#include "Runtime/content/StartupFileHelpers.h"

namespace
{
class DeviceFolders : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/vemro-device-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_Root = pattern;
        std::filesystem::create_directories(s_Root + "/Game.app/Data");
        std::filesystem::create_directories(s_Root + "/home");
        setenv("HOME", (s_Root + "/home").c_str(), 1);
        host::SetMainBundlePath((s_Root + "/Game.app").c_str());
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(s_Root, ignored);
    }
    void SetUp() override { CreateFileSystem(); }
    void TearDown() override { DestroyFileSystem(); }

    static LocalFileSystemHandler& Local() { return *GetFileSystem()->GetLocalFileSystem(); }
    static std::string Path(const std::string& name) { return s_Root + "/" + name; }

    static std::string s_Root;
};
std::string DeviceFolders::s_Root;
} // namespace

TEST_F(DeviceFolders, TheBundleIsTheApplicationPathAndFolder)
{
    EXPECT_STREQ(Local().GetApplicationPath().c_str(), Path("Game.app").c_str());
    EXPECT_STREQ(Local().GetApplicationFolder().c_str(), Path("Game.app").c_str());
    EXPECT_STREQ(GetFileSystem()->GetApplicationFolder().c_str(), Path("Game.app").c_str());
    EXPECT_STREQ(GetApplicationContentsPath().c_str(), Path("Game.app").c_str());
    EXPECT_STREQ(GetDataFolder().c_str(), Path("Game.app/Data").c_str());
    EXPECT_STREQ(Local().GetDataFolder().c_str(), Path("Game.app/Data").c_str());
    EXPECT_STREQ(Local().GetManagedFolder().c_str(), Path("Game.app/Data/Managed").c_str());
    EXPECT_STREQ(GetSharedFolder().c_str(), "Shared");

    // The file system's own application-path buffer serves other platforms only.
    GetFileSystem()->SetApplicationPath(Path("Elsewhere/Player").c_str());
    EXPECT_STREQ(Local().GetApplicationFolder().c_str(), Path("Game.app").c_str());
}

TEST_F(DeviceFolders, UserDataAndCachesLieInTheLibraryAndAreNotCreated)
{
    EXPECT_STREQ(Local().GetUserDataFolder().c_str(), Path("home/Library").c_str());
    EXPECT_STREQ(Local().GetCachesFolder().c_str(), Path("home/Library/Caches").c_str());
    EXPECT_FALSE(std::filesystem::exists(Path("home/Library")));
}

TEST_F(DeviceFolders, TheBundlePathIsKeptAfterTheFirstAnswer)
{
    const std::string first = GetApplicationBundlePath();
    host::SetMainBundlePath(Path("Other.app").c_str());
    EXPECT_EQ(GetApplicationBundlePath(), first);
    EXPECT_STREQ(Local().GetApplicationPath().c_str(), first.c_str());
    host::SetMainBundlePath((s_Root + "/Game.app").c_str());
}
