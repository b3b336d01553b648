#include <gtest/gtest.h>

#include <string>

#include "Runtime/core/tests/memory/ConsoleCapture.h"
#include "Runtime/core/utilities/Version.h"

namespace
{
std::string AllText(ConsoleCapture& capture)
{
    std::string all;
    for (const ConsoleCapture::Line& line : capture.Take())
        all += line.text;
    return all;
}
} // namespace

TEST(VersionParsing, ReadsFieldsAndDefaultsMissingTrailingParts)
{
    struct Case
    {
        const char* text;
        Version expected;
    };
    const Case cases[] = {
        {"4.7.2b3", {4, 7, 2, 1, 3}},
        {"2017.2", {2017, 2, 0, 2, 0}},
        {"1.2.3x7", {1, 2, 3, 4, 0}},
        {"5.6.4a12", {5, 6, 4, 0, 12}},
        {"5.6.4F1", {5, 6, 4, 2, 1}},
        {"5.6.4p", {5, 6, 4, 3, 0}},
        {"5.6.4", {5, 6, 4, 2, 0}},
        {"3", {3, 0, 0, 2, 0}},
        {"", {0, 0, 0, 2, 0}},
        {"2018.1.0f2-extra", {2018, 1, 0, 2, 2}}, // what follows the release number is not read
    };
    for (const Case& c : cases)
    {
        ConsoleCapture capture;
        EXPECT_EQ(ParseVersion(c.text), c.expected) << c.text;
        EXPECT_EQ(AllText(capture), "") << c.text;
    }
}

TEST(VersionParsing, UnexpectedCharacterIsLoggedAndKeepsFieldsReadSoFar)
{
    struct Case
    {
        const char* text;
        Version expected;
        const char* message;
    };
    const Case cases[] = {
        {"4.7b",
         {4, 7, 0, 0, 0},
         "Invalid version provided - separator (.) or end of string expected, got b"},
        {"v1",
         {0, 0, 0, 0, 0},
         "Invalid version provided - number digit(0 - 9) or end of string expected, got v"},
        {"1..2",
         {1, 0, 0, 0, 0},
         "Invalid version provided - number digit(0 - 9) or end of string expected, got ."},
        {"1.2.3c4",
         {1, 2, 3, 0, 0},
         "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got c"},
        {"1.2.3bq",
         {1, 2, 3, 1, 0},
         "Invalid version provided - number digit(0 - 9) or end of string expected, got q"},
    };
    for (const Case& c : cases)
    {
        ConsoleCapture capture;
        EXPECT_EQ(ParseVersion(c.text), c.expected) << c.text;
        const std::string logged = AllText(capture);
        EXPECT_NE(logged.find(c.message), std::string::npos) << c.text << " logged: " << logged;
    }
}

TEST(VersionParsing, NumbersWrapInsteadOfOverflowing)
{
    ConsoleCapture capture;
    const Version version = ParseVersion("99999999999999999999.1");
    EXPECT_EQ(version.minor, 1);
    EXPECT_EQ(AllText(capture), "");
}

TEST(VersionOrdering, FirstDifferingFieldDecides)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"4.7.2f1", "4.7.2p1", true}, {"4.7.2p1", "4.7.2f1", false}, {"4.7.2f1", "4.7.2f1", false},
        {"4.7.2b9", "4.7.2f1", true}, {"4.6.9f9", "4.7.0a1", true},  {"2017.1", "5.6.4", false},
        {"5.6.4f1", "5.6.4f2", true}, {"1.2.3x", "1.2.3p9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionLessThan(ParseVersion(c.a), ParseVersion(c.b)), c.less) << c.a << " < " << c.b;
}

TEST(VersionOrdering, EngineVersionIsAFullVersion)
{
    ConsoleCapture capture;
    const Version engine = GetEngineVersion();
    EXPECT_EQ(AllText(capture), "");
    EXPECT_TRUE(VersionLessThan(Version(), engine));
}
