#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/player/UnicodeConversion.h"

namespace
{
struct Utf8Case
{
    const char* name;
    std::string utf8;
    bool ok;
    std::u16string utf16;
};

std::u16string ToUTF16(const std::string& utf8, bool& ok)
{
    // Exactly the promised room, one unit per byte: an overrun shows under the address sanitizer.
    std::vector<char16_t> target(utf8.size());
    int written = -1;
    ok = ConvertUTF8toUTF16(utf8.data(), static_cast<int>(utf8.size()), target.data(), written);
    return std::u16string(target.data(), static_cast<size_t>(written));
}

std::string ToUTF8(const std::u16string& utf16)
{
    std::vector<char> target(utf16.size() * 4);
    int written = -1;
    EXPECT_TRUE(ConvertUTF16toUTF8(utf16.data(), static_cast<int>(utf16.size()), target.data(), written));
    return std::string(target.data(), static_cast<size_t>(written));
}
} // namespace

TEST(UTF8toUTF16, ConvertsLegalTextAndReplacesWhatUTF16CannotHold)
{
    const Utf8Case cases[] = {
        {"empty", "", true, u""},
        {"ascii", "Hello", true, u"Hello"},
        {"two bytes", "\xC3\xA9t\xC3\xA9", true, u"\u00E9t\u00E9"},
        {"three bytes",
         "\xE2\x82\xAC"
         "5",
         true, u"\u20AC5"},
        {"last BMP character", "\xEF\xBF\xBF", true, u"\uFFFF"},
        // Characters outside the Basic Multilingual Plane become surrogate pairs, not U+FFFD.
        {"emoji", "a\xF0\x9F\x98\x80z", true, u"a\U0001F600z"},
        {"first supplementary", "\xF0\x90\x80\x80", true, u"\U00010000"},
        {"last code point", "\xF4\x8F\xBF\xBF", true, u"\U0010FFFF"},
        {"embedded NUL", std::string("a\0b", 3), true, std::u16string(u"a\0b", 3)},
    };
    for (const Utf8Case& c : cases)
    {
        bool ok = false;
        EXPECT_EQ(ToUTF16(c.utf8, ok), c.utf16) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name;
    }
}

TEST(UTF8toUTF16, TextCutInsideASequenceStopsBeforeItAndSucceeds)
{
    const Utf8Case cases[] = {
        {"two-byte lead at end", "ab\xC3", true, u"ab"},
        {"three-byte sequence cut", "x\xE2\x82", true, u"x"},
        {"four-byte sequence cut", "\xF0\x9F\x98", true, u""},
        // Even an illegal lead is not examined when its sequence would run past the end.
        {"illegal lead at end", "ok\xFF", true, u"ok"},
    };
    for (const Utf8Case& c : cases)
    {
        bool ok = false;
        EXPECT_EQ(ToUTF16(c.utf8, ok), c.utf16) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name;
    }
}

TEST(UTF8toUTF16, IllegalSequencesFailWithNothingReported)
{
    const char* const cases[] = {
        "\x80",                     // stray trailing byte
        "ab\xBF!",                  // stray trailing byte after good text
        "\xC0\xAF",                 // overlong two-byte form
        "\xC1\xBF",                 // overlong two-byte form
        "\xE0\x80\xAF",             // overlong three-byte form
        "\xED\xA0\x80",             // encoded surrogate
        "\xF0\x80\x80\xAF",         // overlong four-byte form
        "\xF4\x90\x80\x80",         // beyond U+10FFFF
        "\xF5\x80\x80\x80",         // lead byte past 0xF4
        "\xF8\x88\x80\x80\x80",     // five-byte form
        "\xFC\x84\x80\x80\x80\x80", // six-byte form
        "\xC3(",                    // missing trailing byte
        "\xE2\x82(",                // missing trailing byte
        "u \xED\x16\xA0",           // second byte below 0x80 after 0xED
        "\xF4\x16\x80\x80",         // second byte below 0x80 after 0xF4
    };
    for (const char* c : cases)
    {
        const std::string text(c);
        std::vector<char16_t> target(text.size());
        int written = -1;
        EXPECT_FALSE(ConvertUTF8toUTF16(text.data(), static_cast<int>(text.size()), target.data(), written))
            << testing::PrintToString(text);
        EXPECT_EQ(written, 0) << testing::PrintToString(text);
    }
}

TEST(UTF16toUTF8, PairsFormOneCharacterAndLoneSurrogatesKeepTheirValue)
{
    struct Case
    {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {"ascii", u"abc", "abc"},
        {"two bytes", u"\u00E9\u07FF", "\xC3\xA9\xDF\xBF"},
        {"three bytes", u"\u0800\uFFFF", "\xE0\xA0\x80\xEF\xBF\xBF"},
        {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", std::u16string(1, char16_t(0xD83D)), "\xED\xA0\xBD"},
        {"high surrogate then letter", std::u16string({char16_t(0xD800), u'a'}),
         "\xED\xA0\x80"
         "a"},
        {"lone low surrogate", std::u16string(1, char16_t(0xDC00)), "\xED\xB0\x80"},
        {"reversed pair", std::u16string({char16_t(0xDE00), char16_t(0xD83D)}), "\xED\xB8\x80\xED\xA0\xBD"},
        {"empty", u"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUTF8(c.utf16), c.utf8) << c.name;
}

TEST(UTF16toUTF8, LegalTextRoundTrips)
{
    const std::string text = "Caf\xC3\xA9 \xE2\x9A\xBE \xF0\x9F\x8F\x9F \xEA\xB0\x80!";
    bool ok = false;
    const std::u16string utf16 = ToUTF16(text, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ToUTF8(utf16), text);
}
