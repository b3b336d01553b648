// Its own process: the defaults store is found once, under the HOME the first test sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Platform/ios/Bundle.h"
#include "Platform/ios/UserDefaults.h"
#include "Runtime/platform/ApplicationIdentity.h"
#include "Runtime/platform/PlatformString.h"
#include "Runtime/platform/PlayerPrefs.h"
#include "TestSupport/ChildProcess.h"
#include "TestSupport/TempFolder.h"

namespace
{
class PlayerPrefsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A child started by the cross-process test shares its parent's home.
        if (std::getenv("VEMRO_PREFS_STEP") == nullptr)
            setenv("HOME", vemro_test::TestTempDir().c_str(), 1);
    }
};

std::string SelfPath()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}
} // namespace

TEST_F(PlayerPrefsTest, EntriesAnswerOnlyToTheTypeTheyWereWrittenWith)
{
    PlayerPrefs::SetFloat("x", 1.5f);
    PlayerPrefs::SetInt("n", 12);
    PlayerPrefs::SetString("s", "\xEC\x95\x88\xEB\x85\x95");
    EXPECT_TRUE(PlayerPrefs::SetInt("neg", -40));

    struct Case
    {
        const char* key;
        int32_t asInt;
        float asFloat;
        const char* asString;
    };
    const Case cases[] = {
        {"x", 7, 1.5f, "d"},     {"n", 12, 2.5f, "d"},      {"s", 7, 2.5f, "\xEC\x95\x88\xEB\x85\x95"},
        {"neg", -40, 2.5f, "d"}, {"missing", 7, 2.5f, "d"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, 7), c.asInt);
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, 2.5f), c.asFloat);
        EXPECT_STREQ(PlayerPrefs::GetString(c.key, "d").c_str(), c.asString);
    }
    EXPECT_STREQ(PlayerPrefs::GetString("missing", "").c_str(), "");
}

TEST_F(PlayerPrefsTest, AtSignInAKeyNamesTheSameEntryAsUnderscore)
{
    PlayerPrefs::SetInt("score@2", 99);
    EXPECT_EQ(PlayerPrefs::GetInt("score_2", 0), 99);
    EXPECT_TRUE(PlayerPrefs::HasKey("score_2"));
    PlayerPrefs::SetInt("score_2", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("score@2", 0), 5);
    // Keys are case-sensitive.
    EXPECT_FALSE(PlayerPrefs::HasKey("SCORE_2"));
}

TEST_F(PlayerPrefsTest, BooleanStoredByAnotherComponentReadsAsInteger)
{
    host::UserDefaults::Standard().SetBool("flag", true);
    EXPECT_EQ(PlayerPrefs::GetInt("flag", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("flag", 0.25f), 0.25f);
    // Something that is neither a number nor a string answers every read with the default.
    host::UserDefaults::Standard().SetObject("list", host::PropertyList::NewArray());
    EXPECT_TRUE(PlayerPrefs::HasKey("list"));
    EXPECT_EQ(PlayerPrefs::GetInt("list", 3), 3);
    EXPECT_STREQ(PlayerPrefs::GetString("list", "d").c_str(), "d");
}

TEST_F(PlayerPrefsTest, HasKeyHoldsForEveryTypeUntilDeleted)
{
    PlayerPrefs::SetInt("hk_i", 1);
    PlayerPrefs::SetFloat("hk_f", 1.0f);
    PlayerPrefs::SetString("hk_s", "");
    for (const char* key : {"hk_i", "hk_f", "hk_s"})
    {
        SCOPED_TRACE(key);
        EXPECT_TRUE(PlayerPrefs::HasKey(key));
        PlayerPrefs::DeleteKey(key);
        EXPECT_FALSE(PlayerPrefs::HasKey(key));
    }
    PlayerPrefs::DeleteKey("never-there");
}

TEST_F(PlayerPrefsTest, KeysThatAreNotUtf8AllBecomeTheEmptyKey)
{
    PlayerPrefs::SetInt("\xFF", 8);
    EXPECT_EQ(PlayerPrefs::GetInt("", 0), 8);
    EXPECT_TRUE(IsWellFormedUtf8("\xF0\x9F\x98\x80", 4));
    EXPECT_FALSE(IsWellFormedUtf8("\xC0\xAF", 2));         // overlong "/"
    EXPECT_FALSE(IsWellFormedUtf8("\xED\xA0\x80", 3));     // a surrogate
    EXPECT_FALSE(IsWellFormedUtf8("\xF4\x90\x80\x80", 4)); // past U+10FFFF
    EXPECT_FALSE(IsWellFormedUtf8("\xE3\x81", 2));         // cut short
    EXPECT_STREQ(MakePlatformString(nullptr).c_str(), "");
    EXPECT_STREQ(MakeEngineString(static_cast<const std::string*>(nullptr)).c_str(), "");
}

// One step of the cross-process test, run only inside the children it starts.
TEST_F(PlayerPrefsTest, CrossProcessStep)
{
    const char* step = std::getenv("VEMRO_PREFS_STEP");
    if (step == nullptr)
        GTEST_SKIP() << "runs only as a child of PreferencesWrittenInOneProcessAreReadInTheNext";
    if (std::string(step) == "write")
    {
        PlayerPrefs::SetInt("runs", 3);
        PlayerPrefs::SetFloat("volume", 0.75f);
        PlayerPrefs::SetString("name@home", "Kim");
        PlayerPrefs::Sync();
    }
    else
    {
        EXPECT_EQ(PlayerPrefs::GetInt("runs", 0), 3);
        EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.0f), 0.75f);
        EXPECT_EQ(PlayerPrefs::GetInt("volume", 7), 7);
        EXPECT_STREQ(PlayerPrefs::GetString("name_home", "").c_str(), "Kim");
    }
}

TEST_F(PlayerPrefsTest, PreferencesWrittenInOneProcessAreReadInTheNext)
{
    if (std::getenv("VEMRO_PREFS_STEP") != nullptr)
        GTEST_SKIP();
    vemro_test::TempFolder home;
    const std::string self = SelfPath();
    const std::vector<std::string> args = {self, "--gtest_filter=PlayerPrefsTest.CrossProcessStep"};
    const std::string savedHome = std::getenv("HOME");
    setenv("HOME", home.Path().c_str(), 1);
    setenv("VEMRO_PREFS_STEP", "write", 1);
    const vemro_test::ChildExit writer = vemro_test::ChildProcess::Run(args, std::string(), 60.0);
    setenv("VEMRO_PREFS_STEP", "read", 1);
    const vemro_test::ChildExit reader = vemro_test::ChildProcess::Run(args, std::string(), 60.0);
    unsetenv("VEMRO_PREFS_STEP");
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(writer.status, 0) << writer.out << writer.err;
    EXPECT_EQ(reader.status, 0) << reader.out << reader.err;
    EXPECT_NE(reader.out.find("[  PASSED  ] 1 test"), std::string::npos) << reader.out;
}

TEST_F(PlayerPrefsTest, IdentityComesFromTheInformationDictionary)
{
    // The test program's bundle has no information dictionary: both stay empty and are asked again.
    EXPECT_STREQ(GetApplicationIdentifier().c_str(), "");
    EXPECT_STREQ(GetApplicationVersion().c_str(), "");

    vemro_test::TempFolder bundle;
    host::PropertyList info = host::PropertyList::NewDictionary();
    info.Set("CFBundleIdentifier", host::PropertyList::NewString("com.example.ballpark"));
    info.Set("CFBundleVersion", host::PropertyList::NewString("412"));
    const std::string xml = info.ToXml();
    FILE* file = fopen(bundle.Path("Info.plist").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(xml.data(), 1, xml.size(), file);
    fclose(file);
    host::SetMainBundlePath(bundle.Path().c_str());
    // Without a short version string the bundle version answers.
    EXPECT_STREQ(GetApplicationIdentifier().c_str(), "com.example.ballpark");
    EXPECT_STREQ(GetApplicationVersion().c_str(), "412");
    host::SetMainBundlePath(nullptr);
    // Kept for the rest of the run once known.
    EXPECT_STREQ(GetApplicationIdentifier().c_str(), "com.example.ballpark");
}
