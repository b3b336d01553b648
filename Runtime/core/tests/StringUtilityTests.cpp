// The engine's text services: number formats, parsing, byte sizes, hex, comparisons, trimming,
// splitting and joining.
#include <cstdarg>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/core/strings/AlignedByteBuffer.h"
#include "Runtime/core/strings/FileTime.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
std::vector<std::string> Plain(const std::vector<core::string>& pieces)
{
    std::vector<std::string> out;
    for (const core::string& piece : pieces)
        out.emplace_back(piece.c_str(), piece.size());
    return out;
}

TEST(NumberText, UsesThePrintfFormsOfEachType)
{
    EXPECT_STREQ(IntToString(-2147483647 - 1).c_str(), "-2147483648");
    EXPECT_STREQ(UnsignedIntToString(4294967295u).c_str(), "4294967295");
    EXPECT_STREQ(Int64ToString(-9223372036854775807LL - 1).c_str(), "-9223372036854775808");
    EXPECT_STREQ(UInt64ToString(18446744073709551615ULL).c_str(), "18446744073709551615");
    EXPECT_STREQ(DoubleToString(2.5).c_str(), "2.500000");
    EXPECT_EQ(IntToString(7).get_memory_label(), kMemString);
}

TEST(NumberText, ParsesDecimalIntegers)
{
    EXPECT_EQ(StringToLong("-42abc"), -42);
    EXPECT_EQ(StringToLong(""), 0);
    EXPECT_EQ(StringToUInt64("18446744073709551615"), 18446744073709551615ULL);
    EXPECT_EQ(StringToUInt64("0x10"), 0u); // base 10 only
    EXPECT_EQ(StringToUInt64("  123"), 123u);
}

TEST(SimpleStringToFloat, ReadsSignDigitsAndFractionAndCountsWhatItConsumed)
{
    struct Case
    {
        const char* text;
        float value;
        int consumed;
    };
    const Case cases[] = {
        {"-2.5x", -2.5f, 4}, {"7.", 7.0f, 2}, {"+0.25", 0.25f, 5}, {"1e5", 1.0f, 1},
        {"abc", 0.0f, 0},    {"-", 0.0f, 1},  {".5", 0.5f, 2},     {"123456", 123456.0f, 6},
    };
    for (const Case& c : cases)
    {
        int consumed = -1;
        EXPECT_FLOAT_EQ(SimpleStringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_FLOAT_EQ(SimpleStringToFloat("3.75"), 3.75f);
}

TEST(FormatString, CutsOutputAtTheBufferSize)
{
    EXPECT_STREQ(FormatString("%d-%s", 3, "x").c_str(), "3-x");
    const std::string longText(20000, 'a');
    const core::string cut = FormatString("%s", longText.c_str());
    EXPECT_EQ(cut.size(), 10239u);
    EXPECT_EQ(cut.get_memory_label(), kMemString);
    EXPECT_EQ(FormatTempString("%s", "t").get_memory_label(), kMemTempAlloc);
}

TEST(FormatBytes, PicksTheUnitByHalfSteps)
{
    struct Case
    {
        int64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {-1, "Unknown"},         {0, "0 B"},
        {511, "511 B"},          {512, "0.5 KB"},
        {524287, "512.0 KB"},    {524288, "0.5 MB"},
        {268435456, "256.0 MB"}, {536870911, "512.0 MB"},
        {536870912, "0.50 GB"},  {1073741824LL * 3, "3.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatBytes(c.bytes).c_str(), c.text) << c.bytes;
    EXPECT_EQ(FormatBytes(-1).get_memory_label(), kMemString);
    EXPECT_EQ(FormatBytes(100).get_memory_label(), kMemTempAlloc);
}

TEST(HexText, RoundTripsBytesAsLowerCaseHex)
{
    const unsigned char bytes[] = {0x00, 0x7f, 0xa5, 0xff};
    char text[9] = "########";
    BytesToHexString(bytes, 4, text);
    EXPECT_STREQ(text, "007fa5ff"); // nothing written past 2 * count

    unsigned char back[4] = {};
    HexStringToBytes("007FA5ff", 4, back);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
}

TEST(HexText, LettersPastFAreReadAsLargerDigitsAndAShortTextEndsWithZeros)
{
    unsigned char out[3] = {0xEE, 0xEE, 0xEE};
    HexStringToBytes("0g1", 3, out);
    EXPECT_EQ(out[0], 16);   // 'g' is 16
    EXPECT_EQ(out[1], 0x10); // the text ends after the high nibble
    EXPECT_EQ(out[2], 0);
}

TEST(Compare, CaseInsensitiveFormsFoldAsciiLettersOnly)
{
    EXPECT_EQ(StrCmp("abc", "abc"), 0);
    EXPECT_LT(StrCmp("abc", "abd"), 0);
    EXPECT_GT(StrCmp("\xe9", "a"), 0); // bytes compare unsigned
    EXPECT_EQ(StrICmp("Hello", "hELLO"), 0);
    EXPECT_EQ(StrICmp("[", "{"), '[' - '{'); // not letters: not folded
    EXPECT_EQ(StrICmp("\xc9", "\xe9"), 0xc9 - 0xe9);
    EXPECT_EQ(StrNICmp("HelloWorld", "helloThere", 5), 0);
    EXPECT_NE(StrNICmp("HelloWorld", "helloThere", 6), 0);
    EXPECT_EQ(StrNICmp("ab", "AB", 10), 0);
}

TEST(Compare, PrefixesAndSuffixes)
{
    EXPECT_TRUE(StrBeginsWith("batchmode", "batch"));
    EXPECT_FALSE(StrBeginsWith("batch", "batchmode"));
    EXPECT_TRUE(StrBeginsWith("x", ""));
    EXPECT_TRUE(StrBeginsWithCaseInsensitive("BatchMode", "batchm"));
    EXPECT_TRUE(StrEndsWith("file.txt", 8, ".txt", 4));
    EXPECT_FALSE(StrEndsWith("txt", 3, ".txt", 4));
    EXPECT_TRUE(StrEndsWithCaseInsensitive("FILE.TXT", 8, ".txt", 4));
    EXPECT_FALSE(StrEndsWithCaseInsensitive("FILE.TXU", 8, ".txt", 4));
}

TEST(Join, SeparatorOnlyBetweenTwoNonEmptyPartsAndUnderTheFirstLabel)
{
    const core::string a("a", 1, kMemTempAlloc);
    const core::string sep("/");
    EXPECT_STREQ(JoinWithSeparator(a, sep, core::string("b")).c_str(), "a/b");
    EXPECT_STREQ(JoinWithSeparator(a, sep, core::string()).c_str(), "a");
    EXPECT_STREQ(JoinWithSeparator(core::string(), sep, core::string("b")).c_str(), "b");
    EXPECT_EQ(JoinWithSeparator(a, sep, core::string("b")).get_memory_label(), kMemTempAlloc);
    EXPECT_STREQ(ConcatCStrings("foo", "bar").c_str(), "foobar");
    const core::string appended = AppendCString(a, "bc");
    EXPECT_STREQ(appended.c_str(), "abc");
    EXPECT_EQ(appended.get_memory_label(), kMemString);
}

TEST(TrimCharacters, CutsTheSetFromBothEnds)
{
    const core::string padded("  x  ", 5, kMemTempAlloc);
    const core::string trimmed = TrimCharacters(padded, " ");
    EXPECT_STREQ(trimmed.c_str(), "x");
    EXPECT_EQ(trimmed.get_memory_label(), kMemTempAlloc);

    const core::string blank("   ", 3, kMemTempAlloc);
    const core::string empty = TrimCharacters(blank, " ");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.get_memory_label(), kMemString);

    EXPECT_STREQ(TrimCharacters(core::string("\t a b \n"), " \t\n").c_str(), "a b");
    EXPECT_STREQ(TrimCharacters(core::string("keep"), "").c_str(), "keep");
}

TEST(SplitString, SkipsEmptyPiecesAndStopsAtTheMaximum)
{
    struct Case
    {
        const char* text;
        int maximum;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {",a,,b,", 0, {"a", "b"}},
        {",a,,b,", -3, {"a", "b"}},
        {",a,,b,", 2, {"a", ",b,"}},
        {",a,,b,", 1, {",a,,b,"}},
        {",a,,b,", 3, {"a", "b"}},
        {"a,b,c,d", 3, {"a", "b", "c,d"}},
        {"a,", 2, {"a"}},
        {"", 0, {}},
        {",,,", 0, {}},
        {"", 1, {}},
        {"abc", 0, {"abc"}},
    };
    for (const Case& c : cases)
    {
        std::vector<core::string> out;
        out.push_back(core::string("kept"));
        SplitString(core::string(c.text), ',', out, c.maximum);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(Plain(out), expected) << "\"" << c.text << "\" max " << c.maximum;
    }
}

TEST(HasURLScheme, NeedsLettersThenColonSlashSlash)
{
    struct Case
    {
        const char* text;
        bool scheme;
    };
    const Case cases[] = {{"http://x", true}, {"jar:file://x", false}, {"file://", true},  {"://x", false},
                          {"h1://x", false},  {"http:/x", false},      {"HTTPS://", true}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(HasURLScheme(core::string(c.text)), c.scheme) << c.text;
}

TEST(AlignedByteBuffer, CopiesOwnSixtyFourByteAlignedStorage)
{
    AlignedByteBuffer buffer(kMemDefault);
    ASSERT_TRUE(buffer.Resize(100));
    for (size_t i = 0; i < 100; ++i)
        buffer.GetData()[i] = static_cast<uint8_t>(i);
    buffer.SetUserValue(77);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 64, 0u);

    const AlignedByteBuffer copy(buffer);
    EXPECT_NE(copy.GetData(), buffer.GetData());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.GetData()) % 64, 0u);
    EXPECT_EQ(copy.GetSize(), 100u);
    EXPECT_EQ(copy.GetCapacity(), buffer.GetCapacity());
    EXPECT_EQ(copy.GetUserValue(), 77u);
    EXPECT_EQ(std::memcmp(copy.GetData(), buffer.GetData(), 100), 0);
}

TEST(FileTime, SplitsTheSecondsIntoHighAndLowParts)
{
    const FileTime time = FileTime::FromSeconds(0x0000ABCD12345678ULL);
    EXPECT_EQ(time.highSeconds, 0xABCD);
    EXPECT_EQ(time.zero, 0);
    EXPECT_EQ(time.lowSeconds, 0x12345678u);
    EXPECT_EQ(FileTime::FromSeconds(0x0001FFFF00000001ULL).highSeconds, 0xFFFF); // bits above 47 dropped

    FileTime cleared = time;
    cleared.Clear();
    EXPECT_EQ(cleared.highSeconds | cleared.zero | cleared.lowSeconds, 0u);
}
} // namespace

TEST(StringUtility, ToLowerChangesOnlyAsciiCapitals)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"Library/Vemro Default Resources", "library/vemro default resources"},
        {"mem:/Dir/File.bin", "mem:/dir/file.bin"},
        {"@[`{AZaz09", "@[`{azaz09"},
        {"\xC3\x84rger", "\xC3\x84rger"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ToLower(core::string(c.text)).c_str(), c.expected) << c.text;
}
