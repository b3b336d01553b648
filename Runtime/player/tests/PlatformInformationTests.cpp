#include <gtest/gtest.h>

#include "Runtime/player/PlatformInformation.h"

namespace
{
TEST(PlatformInformation, LanguageIndicesMapToTwoLetterCodes)
{
    struct Case
    {
        int index;
        const char* code;
    };
    const Case cases[] = {{0, "af"},  {6, "zh"},  {10, "en"}, {22, "ja"}, {23, "ko"}, {26, "no"},
                          {31, "hr"}, {34, "es"}, {39, "vi"}, {40, ""},   {42, ""},   {-1, ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(GetSystemLanguageCode(c.index).c_str(), c.code) << c.index;
}

TEST(PlatformInformation, ThisPlatformsAnswers)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_EQ(GetOperatingSystemFamily(), 0);
    EXPECT_STREQ(GetPlatformName(), "iPhonePlayer");
    for (int platform : {3, 4, 5})
        EXPECT_TRUE(IsPlatformValue3To5(platform)) << platform;
    for (int platform : {2, 6, 8})
        EXPECT_FALSE(IsPlatformValue3To5(platform)) << platform;
}
} // namespace
