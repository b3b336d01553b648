#include <gtest/gtest.h>
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"

using namespace morlat;

namespace
{

std::string Utf8Of(std::u16string_view units)
{
    return System::String::New(units)->ToUtf8();
}

TEST(Strings, Utf16ConvertsToUtf8WithPairsCombinedAndLoneSurrogatesKept)
{
    struct Case
    {
        std::u16string units;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"Player", "Player"},
        {u"\u00e9", "\xc3\xa9"},
        {u"\uc57c\uad6c", "\xec\x95\xbc\xea\xb5\xac"},      // two Hangul syllables
        {u"\U0001F600", "\xf0\x9f\x98\x80"},                // a surrogate pair: one four-byte sequence
        {std::u16string(u"ab\xD83D", 3), "ab\xed\xa0\xbd"}, // text ending in a high surrogate
        {std::u16string(u"\xDE00x", 2), "\xed\xb8\x80x"},   // a lone low surrogate
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf8Of(c.units), c.utf8);
        // And back: the same units, lone surrogates included.
        Ref<System::String> back = System::String::FromUtf8(c.utf8);
        EXPECT_EQ(std::u16string(back->View()), c.units);
    }
}

TEST(Strings, InvalidUtf8BecomesReplacementCharacters)
{
    struct Case
    {
        std::string utf8;
        std::u16string units;
    } cases[] = {
        {"a\xff"
         "b",
         u"a\uFFFDb"},
        {"\xc3", u"\uFFFD"},                               // truncated at the end
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                     // overlong
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(System::String::FromUtf8(c.utf8)->View()), c.units);
}

TEST(Strings, LayoutIsLengthThenUnitsThenNul)
{
    MorlatString* s = morlat_string_new_wrapper("abc");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(morlat_string_length(s), 3);
    const char* bytes = reinterpret_cast<const char*>(s);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(bytes + 16), 3);
    EXPECT_EQ(reinterpret_cast<const char*>(morlat_string_chars(s)), bytes + 20);
    EXPECT_EQ(morlat_string_chars(s)[3], u'\0');
    EXPECT_EQ(morlat_string_length(morlat_string_new_len("abcdef", 2)), 2);
    EXPECT_EQ(s->GetClass(), System::String::StaticClass());
}

TEST(Strings, EqualityComparesText)
{
    Ref<System::String> a = System::String::FromUtf8("same");
    Ref<System::String> b = System::String::FromUtf8("same");
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == System::String::FromUtf8("other"));
    EXPECT_FALSE(a == Ref<System::String>());
    EXPECT_TRUE(Ref<System::String>() == Ref<System::String>());
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
}

TEST(Strings, LiteralsAreInterned)
{
    Ref<System::String> first = MORLAT_LITERAL(u"interned");
    Ref<System::String> second = MORLAT_LITERAL(u"interned");
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first.Get(), InternString(u"interned", 8));
    EXPECT_EQ(System::String::Empty()->get_Length(), 0);
}

TEST(Strings, CharacterAccessChecksBounds)
{
    Ref<System::String> s = System::String::FromUtf8("ab");
    EXPECT_EQ(s->get_Chars(1), u'b');
    EXPECT_THROW(s->get_Chars(2), Thrown<System::IndexOutOfRangeException>);
    EXPECT_THROW(s->get_Chars(-1), Thrown<System::IndexOutOfRangeException>);
}

} // namespace
