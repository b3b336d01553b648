#include <gtest/gtest.h>

#include "Platform/morlat/corlib/Char.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Number.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

namespace CorlibCulture
{

// A provider that knows only the invariant number format, through GetFormat.
class InvariantNumbers final : public System::Object, public System::IFormatProvider
{
    MORLAT_CLASS(InvariantNumbers, System::Object, "CorlibTests", "CorlibCulture", "InvariantNumbers")
    MORLAT_INTERFACES(InvariantNumbers, System::IFormatProvider);
    InvariantNumbers() = default;
    morlat::Ref<System::Object> GetFormat(morlat::Ref<System::Type> formatType) override
    {
        ++asked;
        if (morlat::ClassFromTypeObject(formatType.Get()) ==
            System::Globalization::NumberFormatInfo::StaticClass())
            return System::Globalization::NumberFormatInfo::get_InvariantInfo();
        return nullptr;
    }
    int32_t asked;
};

} // namespace CorlibCulture

using namespace corlibtest;
using morlat::Ref;
using morlat::Thrown;
using System::Globalization::CultureInfo;
using System::Globalization::NumberFormatInfo;

namespace
{

TEST(Cultures, TheLibraryKnowsInvariantAndKorean)
{
    EXPECT_EQ(Utf8(Invariant()->get_Name()), "");
    EXPECT_EQ(Utf8(morlat::New<CultureInfo>(S(u"KO-kr"))->get_Name()), "ko-KR");
    EXPECT_EQ(Utf8(Korean()->ToString()), "ko-KR");
    EXPECT_TRUE(Korean()->Equals(morlat::New<CultureInfo>(S(u"ko-KR"))));
    EXPECT_THROW(morlat::New<CultureInfo>(S(u"en-US")),
                 Thrown<System::Globalization::CultureNotFoundException>);
    EXPECT_THROW(CultureInfo::GetCultureInfo(S(u"ko")), Thrown<System::ArgumentException>);
    EXPECT_THROW(CultureInfo::GetCultureInfo(nullptr), Thrown<System::ArgumentNullException>);
    EXPECT_THROW(CultureInfo::set_CurrentCulture(nullptr), Thrown<System::ArgumentNullException>);

    Ref<NumberFormatInfo> korean = Korean()->get_NumberFormat();
    EXPECT_EQ(Utf8(korean->get_CurrencySymbol()), "₩");
    EXPECT_EQ(korean->get_CurrencyDecimalDigits(), 0);
    EXPECT_EQ(korean->get_NumberDecimalDigits(), 2);
    EXPECT_EQ(Utf8(Invariant()->get_NumberFormat()->get_CurrencySymbol()), "¤");
    // The group sizes handed out are copies: the culture's own stay as they are.
    korean->get_NumberGroupSizes()[0] = 4;
    EXPECT_EQ(System::Int32::ToString(1234567, S(u"N0"), Korean()).Get()->ToUtf8(), "1,234,567");
}

TEST(Cultures, ProvidersResolveToANumberFormat)
{
    Ref<CorlibCulture::InvariantNumbers> provider = morlat::New<CorlibCulture::InvariantNumbers>();
    EXPECT_EQ(Utf8(System::Double::ToString(-1234.5, S(u"C"), provider)), "(¤1,234.50)");
    EXPECT_EQ(provider->asked, 1);
    EXPECT_EQ(System::Int64::Parse(S(u"¤12"), System::Globalization::NumberStyles::Currency, provider), 12);
    EXPECT_EQ(Utf8(System::Double::ToString(0.5, S(u"P0"), Invariant()->get_NumberFormat())), "50 %");
    EXPECT_EQ(NumberFormatInfo::GetInstance(nullptr).Get(), Korean()->get_NumberFormat().Get());
    EXPECT_TRUE(Korean()
                    ->GetFormat(Ref<System::Type>(
                        static_cast<System::Type*>(morlat::GetTypeObject(CultureInfo::StaticClass()))))
                    .IsNull());
}

TEST(Characters, CategoriesComeFromTheUnicodeData)
{
    struct Case
    {
        char16_t c;
        bool letter;
        bool digit;
        bool whiteSpace;
        bool upper;
        bool punctuation;
    } cases[] = {
        {u'A', true, false, false, true, false},        {u'가', true, false, false, false, false},
        {u'٣', false, true, false, false, false},       {u'\u3000', false, false, true, false, false},
        {u'\u00A0', false, false, true, false, false},  {u'\u0085', false, false, true, false, false},
        {u'\u200B', false, false, false, false, false}, {u'!', false, false, false, false, true},
        {u'\u00C9', true, false, false, true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(System::Char::IsLetter(c.c), c.letter) << int(c.c);
        EXPECT_EQ(System::Char::IsDigit(c.c), c.digit) << int(c.c);
        EXPECT_EQ(System::Char::IsWhiteSpace(c.c), c.whiteSpace) << int(c.c);
        EXPECT_EQ(System::Char::IsUpper(c.c), c.upper) << int(c.c);
        EXPECT_EQ(System::Char::IsPunctuation(c.c), c.punctuation) << int(c.c);
    }
    // A surrogate pair counts as its code point in a string, as two surrogates on its own.
    Ref<System::String> pair = S(u"\U0001D400x");
    EXPECT_TRUE(System::Char::IsLetter(pair, 0));
    EXPECT_FALSE(System::Char::IsLetter(pair->get_Chars(0)));
    EXPECT_EQ(System::Char::GetUnicodeCategory(pair->get_Chars(0)),
              System::Globalization::UnicodeCategory::Surrogate);
    EXPECT_THROW(System::Char::IsLetter(pair, 3), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_EQ(System::Char::ToUpper(u'ß'), u'ß');
    EXPECT_EQ(System::Char::ToLower(u'Σ'), u'σ');
    EXPECT_EQ(System::Char::Parse(S(u"x")), u'x');
    EXPECT_THROW(System::Char::Parse(S(u"xy")), Thrown<System::FormatException>);
}

} // namespace
