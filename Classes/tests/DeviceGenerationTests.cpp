#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Classes/Vemro/DeviceGeneration.h"
#include "Classes/Vemro/FallbackSystemFonts.h"

namespace
{
TEST(DeviceGeneration, FirstMatchingModelRuleWinsAndUnknownModelsFallBackByFamily)
{
    struct Case
    {
        const char* model;
        int generation;
    };
    const Case cases[] = {
        {"iPhone2,1", 3},   {"iPhone2,2", 10001}, {"iPhone5,2", 13},
        {"iPhone5,3", 17},  {"iPhone7,1", 22},    {"iPhone7,2", 21},
        {"iPhone9,3", 31},  {"iPhone10,6", 39},   {"iPhone11,2", 10001},
        {"iPod4,1", 9},     {"iPod4,2", 10003},   {"iPod7,1", 33},
        {"iPad2,4", 10},    {"iPad2,5", 15},      {"iPad3,3", 12},
        {"iPad3,4", 16},    {"iPad4,3", 19},      {"iPad4,4", 20},
        {"iPad4,6", 20},    {"iPad4,7", 23},      {"iPad5,2", 28},
        {"iPad5,3", 24},    {"iPad5,0", 10002},   {"iPad6,5", 10002},
        {"iPad6,8", 27},    {"iPad6,12", 34},     {"iPad7,4", 36},
        {"iPad7,5", 10002}, {"x86_64", 0},        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceGenerationForModel(c.model), c.generation) << (c.model ? c.model : "(null)");
}

TEST(DeviceGeneration, ScreenDensityFollowsTheGeneration)
{
    struct Case
    {
        int generation;
        float dpi;
    };
    const Case cases[] = {{3, 163},  {15, 163},    {10, 132},    {10002, 264}, {22, 401},
                          {39, 458}, {10001, 326}, {10003, 326}, {0, 0},       {5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ScreenDpiForGeneration(c.generation), c.dpi) << c.generation;
}

TEST(DeviceGeneration, TheHostsDefaultPhoneIsAKnownDevice)
{
    // "iPhone8,1", the device the host plays unless told another.
    EXPECT_EQ(GetDeviceGeneration(), 25);
    EXPECT_EQ(GetScreenDpi(), 326.0f);
    EXPECT_FALSE(IsStylusCapableDevice());
}

std::vector<std::string> Fonts(const char* language)
{
    const char* fonts[kFallbackSystemFontCount + 1];
    FallbackSystemFontsForLanguage(language, fonts);
    EXPECT_EQ(fonts[kFallbackSystemFontCount], nullptr);
    return std::vector<std::string>(fonts, fonts + kFallbackSystemFontCount);
}

TEST(FallbackSystemFonts, KoreanAndChineseReorderOnlyTheFirstFour)
{
    const std::vector<std::string> base = Fonts(nullptr);
    EXPECT_EQ(base.front(), "Hiragino Kaku Gothic ProN");
    EXPECT_EQ(base.back(), ".LastResort");
    EXPECT_EQ(Fonts("en-US"), base);

    const std::vector<std::string> korean = Fonts("ko-KR");
    EXPECT_EQ(std::vector<std::string>(korean.begin(), korean.begin() + 4),
              (std::vector<std::string>{"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC",
                                        "Heiti SC"}));
    const std::vector<std::string> chinese = Fonts("zh-Hans");
    EXPECT_EQ(std::vector<std::string>(chinese.begin(), chinese.begin() + 4),
              (std::vector<std::string>{"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN",
                                        "Apple SD Gothic Neo"}));
    for (const std::vector<std::string>* list : {&korean, &chinese})
        EXPECT_EQ(std::vector<std::string>(list->begin() + 4, list->end()),
                  std::vector<std::string>(base.begin() + 4, base.end()));
}
} // namespace
