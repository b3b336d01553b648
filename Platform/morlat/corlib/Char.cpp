#include "Platform/morlat/corlib/Char.h"

#include <unicode/uchar.h>

#include "Platform/morlat/corlib/CultureInfo.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/TextInfo.h"

namespace morlat::corlib
{
namespace
{

using System::Globalization::UnicodeCategory;

UnicodeCategory CategoryOfCodePoint(UChar32 c) noexcept
{
    switch (u_charType(c))
    {
    case U_UPPERCASE_LETTER:
        return UnicodeCategory::UppercaseLetter;
    case U_LOWERCASE_LETTER:
        return UnicodeCategory::LowercaseLetter;
    case U_TITLECASE_LETTER:
        return UnicodeCategory::TitlecaseLetter;
    case U_MODIFIER_LETTER:
        return UnicodeCategory::ModifierLetter;
    case U_OTHER_LETTER:
        return UnicodeCategory::OtherLetter;
    case U_NON_SPACING_MARK:
        return UnicodeCategory::NonSpacingMark;
    case U_COMBINING_SPACING_MARK:
        return UnicodeCategory::SpacingCombiningMark;
    case U_ENCLOSING_MARK:
        return UnicodeCategory::EnclosingMark;
    case U_DECIMAL_DIGIT_NUMBER:
        return UnicodeCategory::DecimalDigitNumber;
    case U_LETTER_NUMBER:
        return UnicodeCategory::LetterNumber;
    case U_OTHER_NUMBER:
        return UnicodeCategory::OtherNumber;
    case U_SPACE_SEPARATOR:
        return UnicodeCategory::SpaceSeparator;
    case U_LINE_SEPARATOR:
        return UnicodeCategory::LineSeparator;
    case U_PARAGRAPH_SEPARATOR:
        return UnicodeCategory::ParagraphSeparator;
    case U_CONTROL_CHAR:
        return UnicodeCategory::Control;
    case U_FORMAT_CHAR:
        return UnicodeCategory::Format;
    case U_SURROGATE:
        return UnicodeCategory::Surrogate;
    case U_PRIVATE_USE_CHAR:
        return UnicodeCategory::PrivateUse;
    case U_CONNECTOR_PUNCTUATION:
        return UnicodeCategory::ConnectorPunctuation;
    case U_DASH_PUNCTUATION:
        return UnicodeCategory::DashPunctuation;
    case U_START_PUNCTUATION:
        return UnicodeCategory::OpenPunctuation;
    case U_END_PUNCTUATION:
        return UnicodeCategory::ClosePunctuation;
    case U_INITIAL_PUNCTUATION:
        return UnicodeCategory::InitialQuotePunctuation;
    case U_FINAL_PUNCTUATION:
        return UnicodeCategory::FinalQuotePunctuation;
    case U_OTHER_PUNCTUATION:
        return UnicodeCategory::OtherPunctuation;
    case U_MATH_SYMBOL:
        return UnicodeCategory::MathSymbol;
    case U_CURRENCY_SYMBOL:
        return UnicodeCategory::CurrencySymbol;
    case U_MODIFIER_SYMBOL:
        return UnicodeCategory::ModifierSymbol;
    case U_OTHER_SYMBOL:
        return UnicodeCategory::OtherSymbol;
    default:
        return UnicodeCategory::OtherNotAssigned;
    }
}

UChar32 CodePointAt(const Ref<System::String>& s, int32_t index)
{
    if (s.IsNull())
        RaiseArgumentNull(u"s");
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(s->get_Length()))
        RaiseArgumentOutOfRange(u"index", nullptr);
    const char16_t* chars = s->Chars();
    char16_t c = chars[index];
    if (c >= 0xD800 && c <= 0xDBFF && index + 1 < s->get_Length() && chars[index + 1] >= 0xDC00 &&
        chars[index + 1] <= 0xDFFF)
        return 0x10000 + ((static_cast<UChar32>(c) - 0xD800) << 10) + (chars[index + 1] - 0xDC00);
    return c;
}

bool IsLetterCategory(UnicodeCategory k) noexcept
{
    return k <= UnicodeCategory::OtherLetter;
}

bool IsSeparatorCategory(UnicodeCategory k) noexcept
{
    return k >= UnicodeCategory::SpaceSeparator && k <= UnicodeCategory::ParagraphSeparator;
}

bool IsWhiteSpaceCodePoint(UChar32 c) noexcept
{
    if (c < 0x100)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0;
    return IsSeparatorCategory(CategoryOfCodePoint(c));
}

} // namespace

bool IsWhiteSpaceChar(char16_t c) noexcept
{
    return IsWhiteSpaceCodePoint(c);
}

} // namespace morlat::corlib

namespace System
{

using Globalization::UnicodeCategory;
using morlat::Ref;
using morlat::corlib::CategoryOfCodePoint;
using morlat::corlib::CodePointAt;

UnicodeCategory Char::GetUnicodeCategory(char16_t c) noexcept
{
    return CategoryOfCodePoint(c);
}

bool Char::IsDigit(char16_t c) noexcept
{
    if (c < 0x80)
        return c >= u'0' && c <= u'9';
    return CategoryOfCodePoint(c) == UnicodeCategory::DecimalDigitNumber;
}

bool Char::IsNumber(char16_t c) noexcept
{
    UnicodeCategory k = CategoryOfCodePoint(c);
    return k >= UnicodeCategory::DecimalDigitNumber && k <= UnicodeCategory::OtherNumber;
}

bool Char::IsLetter(char16_t c) noexcept
{
    if (c < 0x80)
        return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
    return morlat::corlib::IsLetterCategory(CategoryOfCodePoint(c));
}

bool Char::IsLetterOrDigit(char16_t c) noexcept
{
    UnicodeCategory k = CategoryOfCodePoint(c);
    return morlat::corlib::IsLetterCategory(k) || k == UnicodeCategory::DecimalDigitNumber;
}

bool Char::IsUpper(char16_t c) noexcept
{
    return CategoryOfCodePoint(c) == UnicodeCategory::UppercaseLetter;
}

bool Char::IsLower(char16_t c) noexcept
{
    return CategoryOfCodePoint(c) == UnicodeCategory::LowercaseLetter;
}

bool Char::IsWhiteSpace(char16_t c) noexcept
{
    return morlat::corlib::IsWhiteSpaceCodePoint(c);
}

bool Char::IsPunctuation(char16_t c) noexcept
{
    UnicodeCategory k = CategoryOfCodePoint(c);
    return k >= UnicodeCategory::ConnectorPunctuation && k <= UnicodeCategory::OtherPunctuation;
}

bool Char::IsSymbol(char16_t c) noexcept
{
    UnicodeCategory k = CategoryOfCodePoint(c);
    return k >= UnicodeCategory::MathSymbol && k <= UnicodeCategory::OtherSymbol;
}

bool Char::IsSeparator(char16_t c) noexcept
{
    return morlat::corlib::IsSeparatorCategory(CategoryOfCodePoint(c));
}

bool Char::IsControl(char16_t c) noexcept
{
    return CategoryOfCodePoint(c) == UnicodeCategory::Control;
}

UnicodeCategory Char::GetUnicodeCategory(Ref<String> s, int32_t index)
{
    return CategoryOfCodePoint(CodePointAt(s, index));
}

bool Char::IsDigit(Ref<String> s, int32_t index)
{
    return GetUnicodeCategory(s, index) == UnicodeCategory::DecimalDigitNumber;
}

bool Char::IsLetter(Ref<String> s, int32_t index)
{
    return morlat::corlib::IsLetterCategory(GetUnicodeCategory(s, index));
}

bool Char::IsLetterOrDigit(Ref<String> s, int32_t index)
{
    UnicodeCategory k = GetUnicodeCategory(s, index);
    return morlat::corlib::IsLetterCategory(k) || k == UnicodeCategory::DecimalDigitNumber;
}

bool Char::IsWhiteSpace(Ref<String> s, int32_t index)
{
    return morlat::corlib::IsWhiteSpaceCodePoint(CodePointAt(s, index));
}

bool Char::IsUpper(Ref<String> s, int32_t index)
{
    return GetUnicodeCategory(s, index) == UnicodeCategory::UppercaseLetter;
}

bool Char::IsLower(Ref<String> s, int32_t index)
{
    return GetUnicodeCategory(s, index) == UnicodeCategory::LowercaseLetter;
}

char16_t Char::ToUpper(char16_t c)
{
    return morlat::corlib::CurrentCulture()->_textInfo->ToUpper(c);
}

char16_t Char::ToLower(char16_t c)
{
    return morlat::corlib::CurrentCulture()->_textInfo->ToLower(c);
}

char16_t Char::ToUpper(char16_t c, Ref<Globalization::CultureInfo> culture)
{
    if (culture.IsNull())
        morlat::corlib::RaiseArgumentNull(u"culture");
    return culture->_textInfo->ToUpper(c);
}

char16_t Char::ToLower(char16_t c, Ref<Globalization::CultureInfo> culture)
{
    if (culture.IsNull())
        morlat::corlib::RaiseArgumentNull(u"culture");
    return culture->_textInfo->ToLower(c);
}

char16_t Char::ToUpperInvariant(char16_t c) noexcept
{
    return morlat::corlib::UpperInvariant(c);
}

char16_t Char::ToLowerInvariant(char16_t c) noexcept
{
    return morlat::corlib::LowerInvariant(c);
}

Ref<String> Char::ToString(char16_t c)
{
    return String::New(&c, 1);
}

char16_t Char::Parse(Ref<String> s)
{
    if (s.IsNull())
        morlat::corlib::RaiseArgumentNull(u"s");
    if (s->get_Length() != 1)
        morlat::corlib::RaiseFormat(u"String must be exactly one character long.");
    return s->Chars()[0];
}

bool Char::TryParse(Ref<String> s, char16_t& result)
{
    result = 0;
    if (s.IsNull() || s->get_Length() != 1)
        return false;
    result = s->Chars()[0];
    return true;
}

} // namespace System
