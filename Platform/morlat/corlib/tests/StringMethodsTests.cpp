#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/StringComparer.h"
#include "Platform/morlat/corlib/StringMethods.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace corlibtest;
using morlat::Ref;
using morlat::Thrown;
using System::StringComparison;
using System::StringSplitOptions;

namespace
{

std::vector<std::string> Substrings(const Ref<System::StringArray>& array)
{
    std::vector<std::string> substrings;
    for (int32_t i = 0; i < array->get_Length(); ++i)
        substrings.push_back(Utf8(array->Elements()[i]));
    return substrings;
}

Ref<System::CharArray> Chars(std::u16string_view chars)
{
    Ref<System::CharArray> array = System::CharArray::New(static_cast<int64_t>(chars.size()));
    for (size_t i = 0; i < chars.size(); ++i)
        array->Elements()[i] = chars[i];
    return array;
}

TEST(StringSplit, KeepsEveryFieldUnlessToldToDropEmptyOnes)
{
    using Fields = std::vector<std::string>;
    EXPECT_EQ(Substrings(System::Split(S(u"7,,x,"), u',')), (Fields{"7", "", "x", ""}));
    EXPECT_EQ(Substrings(System::Split(S(u""), u',')), (Fields{""}));
    EXPECT_EQ(Substrings(System::Split(S(u","), u',')), (Fields{"", ""}));
    EXPECT_EQ(Substrings(System::Split(S(u"a b\tc\u3000d"))), (Fields{"a", "b", "c", "d"}));
    EXPECT_EQ(Substrings(System::Split(S(u"a;b,c"), {u';', u','})), (Fields{"a", "b", "c"}));

    struct Case
    {
        const char16_t* text;
        int32_t count;
        StringSplitOptions options;
        Fields fields;
    } cases[] = {
        {u"a,b,c,d", 2, StringSplitOptions::None, {"a", "b,c,d"}},
        {u"a,b,c", 1, StringSplitOptions::None, {"a,b,c"}},
        {u"a,b,c", 0, StringSplitOptions::None, {}},
        {u",a,,b,", 100, StringSplitOptions::RemoveEmptyEntries, {"a", "b"}},
        {u",a,,b,,,c", 2, StringSplitOptions::RemoveEmptyEntries, {"a", "b,,,c"}},
        {u"a,,,", 2, StringSplitOptions::RemoveEmptyEntries, {"a"}},
        {u"", 5, StringSplitOptions::RemoveEmptyEntries, {}},
        {u",,,", 5, StringSplitOptions::RemoveEmptyEntries, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Substrings(System::Split(S(c.text), Chars(u","), c.count, c.options)), c.fields)
            << Utf8(S(c.text));

    Ref<System::StringArray> separators = System::StringArray::New(2);
    separators->Elements()[0] = S(u"::");
    separators->Elements()[1] = S(u":");
    EXPECT_EQ(Substrings(System::Split(S(u"a::b:c"), separators, StringSplitOptions::None)),
              (Fields{"a", "b", "c"}));
    EXPECT_THROW(System::Split(S(u"a"), Chars(u","), -1), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(System::Split(nullptr, u','), Thrown<System::NullReferenceException>);
}

TEST(StringTrim, RemovesWhiteSpaceOrTheGivenCharacters)
{
    EXPECT_EQ(Utf8(System::Trim(S(u"\u3000x\u00A0\t"))), "x");
    EXPECT_EQ(Utf8(System::Trim(S(u" \u2028\u0085x y\r\n"))), "x y");
    EXPECT_EQ(Utf8(System::Trim(S(u"\u200Bx"))), "\u200Bx"); // a format character, not white space
    EXPECT_EQ(Utf8(System::Trim(S(u"'\"name\"'"), {u'\'', u'"'})), "name");
    EXPECT_EQ(Utf8(System::TrimStart(S(u"00120"), {u'0'})), "120");
    EXPECT_EQ(Utf8(System::TrimEnd(S(u"00120"), {u'0'})), "0012");
    EXPECT_EQ(Utf8(System::Trim(S(u"  "))), "");
    EXPECT_EQ(Utf8(System::Trim(S(u" x "), Ref<System::CharArray>())), "x");
    EXPECT_TRUE(System::IsNullOrWhiteSpace(S(u" \t\u3000")));
    EXPECT_FALSE(System::IsNullOrWhiteSpace(S(u" a")));
    EXPECT_TRUE(System::IsNullOrEmpty(nullptr));
}

TEST(StringCompare, CultureOrderIsCaseAwareAndOrdinalIsByUnit)
{
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        int expectedSign;
    } cases[] = {
        {u"a", u"B", -1},     {u"a", u"A", -1},      {u"가", u"나", -1},   {u"a", u"a", 0},
        {u"abc", u"abd", -1}, {u"\u00E9", u"f", -1}, {u"z", u"\u00E9", 1}, {u"a\u00ADb", u"ab", 0},
    };
    for (const Case& c : cases)
    {
        int result = System::Compare(S(c.a), S(c.b));
        EXPECT_EQ((result > 0) - (result < 0), c.expectedSign) << Utf8(S(c.a)) << " vs " << Utf8(S(c.b));
    }
    EXPECT_LT(System::Compare(nullptr, S(u"")), 0);
    EXPECT_EQ(System::Compare(nullptr, nullptr), 0);
    EXPECT_GT(System::CompareOrdinal(S(u"a"), S(u"B")), 0);
    EXPECT_EQ(System::CompareOrdinal(S(u"ab"), S(u"a")), 1);
    EXPECT_EQ(System::Compare(S(u"a"), S(u"A"), true), 0);
    // Ordinal case folding maps unit by unit: ß has no single upper-case unit.
    EXPECT_NE(System::Compare(S(u"Straße"), S(u"STRASSE"), StringComparison::OrdinalIgnoreCase), 0);
    EXPECT_EQ(System::Compare(S(u"\u00E9"), S(u"e"), Korean(),
                              System::Globalization::CompareOptions::IgnoreNonSpace),
              0);
    EXPECT_NE(System::Compare(S(u"\u00E9"), S(u"E"), Korean(),
                              System::Globalization::CompareOptions::IgnoreNonSpace),
              0);
    EXPECT_GT(System::CompareTo(S(u"b"), S(u"a")), 0);
    EXPECT_EQ(System::CompareTo(S(u"b"), nullptr), 1);
    EXPECT_THROW(System::Compare(S(u"a"), S(u"b"), static_cast<StringComparison>(9)),
                 Thrown<System::ArgumentException>);
}

TEST(StringEquality, OrdinalUnlessAComparisonIsGiven)
{
    EXPECT_TRUE(System::Equals(S(u"abc"), S(u"ABC"), StringComparison::OrdinalIgnoreCase));
    EXPECT_FALSE(System::Equals(S(u"abc"), S(u"ABC"), StringComparison::Ordinal));
    EXPECT_TRUE(System::Equals(S(u"a\u00ADb"), S(u"ab"), StringComparison::InvariantCulture));
    EXPECT_FALSE(System::Equals(S(u"a\u00ADb"), S(u"ab"), StringComparison::Ordinal));
    EXPECT_TRUE(System::Equals(nullptr, nullptr, StringComparison::CurrentCulture));
    EXPECT_FALSE(System::Equals(S(u""), nullptr, StringComparison::CurrentCulture));
}

TEST(StringSearch, CultureSearchSkipsIgnorablesAndOrdinalDoesNot)
{
    EXPECT_FALSE(System::StartsWith(S(u"ABC"), S(u"ab")));
    EXPECT_TRUE(System::StartsWith(S(u"ABC"), S(u"ab"), StringComparison::CurrentCultureIgnoreCase));
    EXPECT_TRUE(System::StartsWith(S(u"\u00ADabc"), S(u"ab")));
    EXPECT_FALSE(System::StartsWith(S(u"\u00ADabc"), S(u"ab"), StringComparison::Ordinal));
    EXPECT_TRUE(System::StartsWith(S(u"abc"), S(u"")));
    EXPECT_TRUE(System::EndsWith(S(u"abc\u00AD"), S(u"bc")));
    EXPECT_FALSE(System::EndsWith(S(u"abcd"), S(u"bc")));
    EXPECT_TRUE(System::EndsWith(S(u"abC"), S(u"c"), StringComparison::OrdinalIgnoreCase));
    EXPECT_EQ(System::IndexOf(S(u"xa\u00ADb"), S(u"ab")), 1);
    EXPECT_EQ(System::IndexOf(S(u"xa\u00ADb"), S(u"ab"), StringComparison::Ordinal), -1);
    EXPECT_EQ(System::IndexOf(S(u"abcabc"), S(u"c"), 3), 5);
    EXPECT_EQ(System::IndexOf(S(u"abc"), S(u""), 2), 2);
    EXPECT_EQ(System::IndexOf(S(u"abcABC"), S(u"B"), StringComparison::OrdinalIgnoreCase), 1);
    EXPECT_EQ(System::LastIndexOf(S(u"abcabc"), S(u"bc")), 4);
    EXPECT_EQ(System::LastIndexOf(S(u"abcabc"), u'a'), 3);
    EXPECT_EQ(System::IndexOf(S(u"abcabc"), u'c', 3, 2), -1);
    EXPECT_EQ(System::IndexOfAny(S(u"hello, world"), Chars(u" ,")), 5);
    EXPECT_EQ(System::LastIndexOfAny(S(u"hello, world"), Chars(u"lo")), 10);
    EXPECT_TRUE(System::Contains(S(u"가나다"), S(u"나")));
    EXPECT_FALSE(System::Contains(S(u"Word"), S(u"word")));
    EXPECT_THROW(System::Contains(S(u"a"), nullptr), Thrown<System::ArgumentNullException>);
    EXPECT_THROW(System::IndexOf(S(u"abc"), u'a', 4), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(System::IndexOf(S(u"abc"), u'a', 1, 3), Thrown<System::ArgumentOutOfRangeException>);
}

TEST(StringEdits, SubstringsReplacementsAndPadding)
{
    EXPECT_EQ(Utf8(System::ToUpper(S(u"straße"))), "STRAßE");
    EXPECT_EQ(Utf8(System::ToLower(S(u"ÀÉ Σ"))), "àé σ");
    EXPECT_EQ(Utf8(System::ToUpperInvariant(S(u"\U00010428"))), "\U00010400"); // a pair stays a pair
    EXPECT_EQ(Utf8(System::Substring(S(u"abc"), 1)), "bc");
    EXPECT_EQ(Utf8(System::Substring(S(u"abc"), 3)), "");
    EXPECT_EQ(Utf8(System::Substring(S(u"abc"), 1, 1)), "b");
    EXPECT_THROW(System::Substring(S(u"abc"), 4), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(System::Substring(S(u"abc"), 2, 2), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(System::Substring(S(u"abc"), -1), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_EQ(Utf8(System::Replace(S(u"aXbXc"), S(u"X"), S(u"--"))), "a--b--c");
    EXPECT_EQ(Utf8(System::Replace(S(u"aaaa"), S(u"aa"), S(u"b"))), "bb");
    EXPECT_EQ(Utf8(System::Replace(S(u"a<br>b"), S(u"<br>"), nullptr)), "ab");
    EXPECT_EQ(Utf8(System::Replace(S(u"a.b.c"), u'.', u'/')), "a/b/c");
    EXPECT_THROW(System::Replace(S(u"abc"), S(u""), S(u"z")), Thrown<System::ArgumentException>);
    EXPECT_THROW(System::Replace(S(u"abc"), nullptr, S(u"z")), Thrown<System::ArgumentNullException>);
    EXPECT_EQ(Utf8(System::Remove(S(u"abcdef"), 2, 2)), "abef");
    EXPECT_EQ(Utf8(System::Remove(S(u"abcdef"), 4)), "abcd");
    EXPECT_EQ(Utf8(System::Insert(S(u"ad"), 1, S(u"bc"))), "abcd");
    EXPECT_EQ(Utf8(System::PadLeft(S(u"7"), 3, u'0')), "007");
    EXPECT_EQ(Utf8(System::PadRight(S(u"ab"), 4)), "ab  ");
    EXPECT_EQ(Utf8(System::PadLeft(S(u"abc"), 2)), "abc");
    EXPECT_THROW(System::PadLeft(S(u"abc"), -1), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_EQ(Utf8(System::NewString(u'-', 3)), "---");
    EXPECT_EQ(Utf8(System::NewString(System::ToCharArray(S(u"abc"), 1, 2))), "bc");
}

TEST(StringEdits, LengthsPastTheLimitRaiseInsteadOfWrapping)
{
    EXPECT_THROW(System::PadLeft(S(u"a"), 2147483647), Thrown<System::OutOfMemoryException>);
    EXPECT_THROW(System::NewString(u'x', 2147483647), Thrown<System::OutOfMemoryException>);
    EXPECT_THROW(System::NewString(u'x', -1), Thrown<System::ArgumentOutOfRangeException>);
}

TEST(StringComparers, HashesAgreeWithEquality)
{
    Ref<System::StringComparer> ignoreCase = System::StringComparer::get_OrdinalIgnoreCase();
    EXPECT_TRUE(ignoreCase->Equals(S(u"Content-Type"), S(u"CONTENT-TYPE")));
    EXPECT_EQ(ignoreCase->GetHashCode(S(u"Content-Type")), ignoreCase->GetHashCode(S(u"CONTENT-TYPE")));
    EXPECT_FALSE(ignoreCase->Equals(S(u"a"), S(u"ab")));

    Ref<System::StringComparer> culture = System::StringComparer::get_InvariantCulture();
    EXPECT_TRUE(culture->Equals(S(u"a\u00ADb"), S(u"ab")));
    EXPECT_EQ(culture->GetHashCode(S(u"a\u00ADb")), culture->GetHashCode(S(u"ab")));
    EXPECT_NE(culture->GetHashCode(S(u"ab")), culture->GetHashCode(S(u"aB")));

    Ref<System::StringComparer> current = System::StringComparer::get_CurrentCultureIgnoreCase();
    EXPECT_EQ(current->Compare(S(u"abc"), S(u"ABC")), 0);
    EXPECT_LT(current->Compare(nullptr, S(u"a")), 0);
    EXPECT_GT(System::StringComparer::get_Ordinal()->Compare(S(u"a"), S(u"B")), 0);
    EXPECT_THROW(ignoreCase->GetHashCode(nullptr), Thrown<System::ArgumentNullException>);
}

} // namespace
