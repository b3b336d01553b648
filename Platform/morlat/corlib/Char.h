#pragma once
// System.Char's services and System.Globalization.UnicodeCategory. Categories come from ICU's
// character data; white space is what Trim removes: the separator categories, U+0009..U+000D,
// U+0085 and U+00A0.
#include <cstdint>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/ClassLibrary.h"

namespace System::Globalization
{

class CultureInfo;

enum class UnicodeCategory : int32_t
{
    UppercaseLetter = 0,
    LowercaseLetter = 1,
    TitlecaseLetter = 2,
    ModifierLetter = 3,
    OtherLetter = 4,
    NonSpacingMark = 5,
    SpacingCombiningMark = 6,
    EnclosingMark = 7,
    DecimalDigitNumber = 8,
    LetterNumber = 9,
    OtherNumber = 10,
    SpaceSeparator = 11,
    LineSeparator = 12,
    ParagraphSeparator = 13,
    Control = 14,
    Format = 15,
    Surrogate = 16,
    PrivateUse = 17,
    ConnectorPunctuation = 18,
    DashPunctuation = 19,
    OpenPunctuation = 20,
    ClosePunctuation = 21,
    InitialQuotePunctuation = 22,
    FinalQuotePunctuation = 23,
    OtherPunctuation = 24,
    MathSymbol = 25,
    CurrencySymbol = 26,
    ModifierSymbol = 27,
    OtherSymbol = 28,
    OtherNotAssigned = 29,
};

} // namespace System::Globalization

MORLAT_ENUM(System::Globalization::UnicodeCategory, "mscorlib", "System.Globalization", "UnicodeCategory");

namespace System
{

struct Char
{
    static constexpr char16_t MinValue = u'\0';
    static constexpr char16_t MaxValue = u'\uFFFF';

    static Globalization::UnicodeCategory GetUnicodeCategory(char16_t c) noexcept;
    static bool IsDigit(char16_t c) noexcept;
    static bool IsNumber(char16_t c) noexcept;
    static bool IsLetter(char16_t c) noexcept;
    static bool IsLetterOrDigit(char16_t c) noexcept;
    static bool IsUpper(char16_t c) noexcept;
    static bool IsLower(char16_t c) noexcept;
    static bool IsWhiteSpace(char16_t c) noexcept;
    static bool IsPunctuation(char16_t c) noexcept;
    static bool IsSymbol(char16_t c) noexcept;
    static bool IsSeparator(char16_t c) noexcept;
    static bool IsControl(char16_t c) noexcept;
    static bool IsSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDFFF; }
    static bool IsHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
    static bool IsLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

    // The character at `index` of the text, a surrogate pair taken as its code point. A null text
    // raises ArgumentNullException, an index outside it ArgumentOutOfRangeException.
    static Globalization::UnicodeCategory GetUnicodeCategory(morlat::Ref<String> s, int32_t index);
    static bool IsDigit(morlat::Ref<String> s, int32_t index);
    static bool IsLetter(morlat::Ref<String> s, int32_t index);
    static bool IsLetterOrDigit(morlat::Ref<String> s, int32_t index);
    static bool IsWhiteSpace(morlat::Ref<String> s, int32_t index);
    static bool IsUpper(morlat::Ref<String> s, int32_t index);
    static bool IsLower(morlat::Ref<String> s, int32_t index);

    // Casing of the current culture (or the given one), one character to one character.
    static char16_t ToUpper(char16_t c);
    static char16_t ToLower(char16_t c);
    static char16_t ToUpper(char16_t c, morlat::Ref<Globalization::CultureInfo> culture);
    static char16_t ToLower(char16_t c, morlat::Ref<Globalization::CultureInfo> culture);
    static char16_t ToUpperInvariant(char16_t c) noexcept;
    static char16_t ToLowerInvariant(char16_t c) noexcept;

    static morlat::Ref<String> ToString(char16_t c);
    // A text of exactly one character; null raises ArgumentNullException, any other length
    // FormatException.
    static char16_t Parse(morlat::Ref<String> s);
    static bool TryParse(morlat::Ref<String> s, char16_t& result);
};

} // namespace System

namespace morlat::corlib
{

bool IsWhiteSpaceChar(char16_t c) noexcept;

} // namespace morlat::corlib
