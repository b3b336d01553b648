#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

#include "Classes/Vemro/DeviceInfo.h"
#include "Classes/Vemro/DeviceQueries.h"

TEST(SystemLanguage, MapsPreferredLanguagesOntoLanguageNumbers)
{
    struct Case
    {
        const char* language;
        int expected;
    };
    const Case cases[] = {
        {"zh-Hant-HK", 41}, {"zh-Hans-CN", 40}, {"zh", 6},  {"zh-HK", 41},   {"zh-TW", 41},
        {"zh-CN", 6},       {"pt-BR", 28},      {"iw", 17}, {"he-IL", 17},   {"xx", 42},
        {"en-US", 10},      {"ko-KR", 23},      {"hr", 31}, {"sr-Latn", 31}, {"nb-NO", 26},
        {"in", 20},         {"e", 42},          {"", 42},   {nullptr, 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageForTag(c.language), c.expected) << (c.language ? c.language : "(none)");
}

TEST(SystemLanguage, IsTheMappingOfThePreferredLanguageAndStaysTheSame)
{
    const int language = GetSystemLanguage();
    EXPECT_EQ(language, SystemLanguageForTag(GetPreferredLanguage()));
    EXPECT_EQ(GetSystemLanguage(), language);
}

TEST(PreferredLanguage, TakesTheLanguageTagOfALocaleValue)
{
    struct Case
    {
        const char* locale;
        const char* expected; // null: no language
    };
    const Case cases[] = {
        {"pt_BR.UTF-8", "pt-BR"},
        {"ko_KR.UTF-8", "ko-KR"},
        {"de_DE@euro", "de-DE"},
        {"en_US:fr_FR", "en-US"},
        {"ja", "ja"},
        {"C", nullptr},
        {"C.UTF-8", nullptr},
        {"POSIX", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        char tag[16] = "unchanged";
        const bool found = LanguageTagFromLocale(c.locale, tag, sizeof(tag));
        if (c.expected == nullptr)
            EXPECT_FALSE(found) << (c.locale ? c.locale : "(none)");
        else
        {
            EXPECT_TRUE(found) << c.locale;
            EXPECT_STREQ(tag, c.expected);
        }
    }
}

TEST(PreferredLanguage, CutsTheTagToTheBuffer)
{
    char tag[4];
    EXPECT_TRUE(LanguageTagFromLocale("zh_Hant_TW.UTF-8", tag, sizeof(tag)));
    EXPECT_STREQ(tag, "zh-");
}

TEST(DeviceInfo, AnswersWhatThisMachineKnowsAndNullForTheRest)
{
    utsname name;
    ASSERT_EQ(uname(&name), 0);
    ASSERT_NE(GetDeviceModelString(), nullptr);
    EXPECT_STREQ(GetDeviceModelString(), name.machine);
    EXPECT_FALSE(IsIPhone());

    EXPECT_EQ(GetCPUCount(), static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_GT(GetCPUCount(), 0);

    EXPECT_EQ(GetDeviceName(), nullptr);
    EXPECT_EQ(GetSystemName(), nullptr);
    EXPECT_EQ(GetSystemVersion(), nullptr);
    EXPECT_EQ(GetVendorIdentifier(), nullptr);
    EXPECT_EQ(GetAdvertisingIdentifier(), nullptr);
    EXPECT_FALSE(IsAdvertisingTrackingEnabled());
}

TEST(DeviceInfo, FoldersLieUnderTheHomeFolder)
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
    {
        EXPECT_EQ(GetDocumentsFolder(), nullptr);
        EXPECT_EQ(GetCachesFolder(), nullptr);
        EXPECT_EQ(GetLibraryFolderPath(), nullptr);
        return;
    }
    std::string base(home);
    if (base.back() != '/')
        base += '/';
    EXPECT_EQ(std::string(GetDocumentsFolder()), base + "Documents");
    EXPECT_EQ(std::string(GetCachesFolder()), base + "Library/Caches");
    EXPECT_EQ(std::string(GetLibraryFolderPath()), base + "Library");
}
