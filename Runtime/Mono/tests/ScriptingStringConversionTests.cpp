#include <gtest/gtest.h>
#include <string>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingStringConversion.h"

namespace
{

std::string ConvertUnits(const std::u16string& units)
{
    MorlatString* string = morlat_string_new_utf16(units.data(), int32_t(units.size()));
    const core::string converted = ScriptingStringToCoreString(string);
    return std::string(converted.c_str(), converted.size());
}

TEST(ScriptingStringConversion, EncodesEveryRangeAndKeepsLoneSurrogates)
{
    struct Case
    {
        const char* rule;
        std::u16string units;
        std::string utf8;
    };
    const Case cases[] = {
        {"ascii and a zero unit", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"two- and three-byte forms", u"\u00e9\u4e2d", "\xc3\xa9\xe4\xb8\xad"},
        {"a surrogate pair is one code point", u"\xd83d\xde00", "\xf0\x9f\x98\x80"},
        {"a trailing high surrogate keeps the text before it", u"ok\xd83d", "ok\xed\xa0\xbd"},
        {"a lone low surrogate", u"\xde00x", "\xed\xb8\x80x"},
        {"empty", u"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(ConvertUnits(c.units), c.utf8);
    }
    EXPECT_TRUE(ScriptingStringToCoreString(nullptr).empty());
    MorlatString* none = nullptr;
    EXPECT_TRUE(ScriptingStringRefToCoreString(none).empty());
}

TEST(ScriptingStringConversion, StackAndHeapScratchGiveTheSameBytes)
{
    // 499 units fit the stack buffer, 500 take the heap; four-byte characters fill it to the brim.
    for (size_t units : {size_t(498), size_t(499), size_t(500), size_t(4000)})
    {
        SCOPED_TRACE(units);
        std::u16string text;
        std::string expected;
        for (size_t i = 0; i + 1 < units; i += 2)
        {
            text += u"\xd83d\xde00";
            expected += "\xf0\x9f\x98\x80";
        }
        if (text.size() < units)
        {
            text += u"\u4e2d";
            expected += "\xe4\xb8\xad";
        }
        ASSERT_EQ(text.size(), units);
        EXPECT_EQ(ConvertUnits(text), expected);
    }
    const std::u16string wide(500, u'\u4e2d');
    EXPECT_EQ(ConvertUnits(wide).substr(0, 1497), ConvertUnits(wide.substr(0, 499)));
}

} // namespace
