#pragma once
// System.String's services as free functions in namespace System, under their managed names; an
// instance method takes the string as its first argument and raises NullReferenceException
// when it is null (`s.Substring(1)` is `System::Substring(s, 1)`).
//
// Defaults as the class library has them: Equals, Contains, Replace, Split and IndexOf of a
// character compare ordinally; Compare, CompareTo, StartsWith, EndsWith, IndexOf and LastIndexOf
// of a string, ToUpper and ToLower follow the current culture. Casing maps each character to one
// character. Arguments out of range raise ArgumentOutOfRangeException naming the parameter.
#include <cstdint>
#include <initializer_list>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/CompareInfo.h"

namespace System::Globalization
{
class CultureInfo;
}

namespace System
{

enum class StringComparison : int32_t
{
    CurrentCulture = 0,
    CurrentCultureIgnoreCase = 1,
    InvariantCulture = 2,
    InvariantCultureIgnoreCase = 3,
    Ordinal = 4,
    OrdinalIgnoreCase = 5,
};

enum class StringSplitOptions : int32_t
{
    None = 0,
    RemoveEmptyEntries = 1,
};

} // namespace System

MORLAT_ENUM(System::StringComparison, "mscorlib", "System", "StringComparison");
MORLAT_ENUM(System::StringSplitOptions, "mscorlib", "System", "StringSplitOptions");

namespace System
{

using CharArray = morlat::Array<char16_t>;
using StringArray = morlat::Array<morlat::Ref<String>>;

bool IsNullOrEmpty(morlat::Ref<String> value) noexcept;
bool IsNullOrWhiteSpace(morlat::Ref<String> value) noexcept;

// new String(c, count), new String(chars), new String(chars, startIndex, length).
morlat::Ref<String> NewString(char16_t c, int32_t count);
morlat::Ref<String> NewString(morlat::Ref<CharArray> value);
morlat::Ref<String> NewString(morlat::Ref<CharArray> value, int32_t startIndex, int32_t length);
morlat::Ref<CharArray> ToCharArray(morlat::Ref<String> s);
morlat::Ref<CharArray> ToCharArray(morlat::Ref<String> s, int32_t startIndex, int32_t length);

// Comparison. Culture results are -1, 0 or 1; null sorts first. CompareOrdinal gives the
// difference of the first differing units (or of the lengths).
bool Equals(morlat::Ref<String> a, morlat::Ref<String> b, StringComparison comparisonType);
int32_t Compare(morlat::Ref<String> a, morlat::Ref<String> b);
int32_t Compare(morlat::Ref<String> a, morlat::Ref<String> b, bool ignoreCase);
int32_t Compare(morlat::Ref<String> a, morlat::Ref<String> b, StringComparison comparisonType);
int32_t Compare(morlat::Ref<String> a, morlat::Ref<String> b, bool ignoreCase,
                morlat::Ref<Globalization::CultureInfo> culture);
int32_t Compare(morlat::Ref<String> a, morlat::Ref<String> b, morlat::Ref<Globalization::CultureInfo> culture,
                Globalization::CompareOptions options);
int32_t CompareOrdinal(morlat::Ref<String> a, morlat::Ref<String> b);
int32_t CompareTo(morlat::Ref<String> s, morlat::Ref<String> other);

// Search.
bool Contains(morlat::Ref<String> s, morlat::Ref<String> value);
bool StartsWith(morlat::Ref<String> s, morlat::Ref<String> value);
bool StartsWith(morlat::Ref<String> s, morlat::Ref<String> value, StringComparison comparisonType);
bool StartsWith(morlat::Ref<String> s, morlat::Ref<String> value, bool ignoreCase,
                morlat::Ref<Globalization::CultureInfo> culture);
bool EndsWith(morlat::Ref<String> s, morlat::Ref<String> value);
bool EndsWith(morlat::Ref<String> s, morlat::Ref<String> value, StringComparison comparisonType);
bool EndsWith(morlat::Ref<String> s, morlat::Ref<String> value, bool ignoreCase,
              morlat::Ref<Globalization::CultureInfo> culture);
int32_t IndexOf(morlat::Ref<String> s, char16_t value);
int32_t IndexOf(morlat::Ref<String> s, char16_t value, int32_t startIndex);
int32_t IndexOf(morlat::Ref<String> s, char16_t value, int32_t startIndex, int32_t count);
int32_t IndexOf(morlat::Ref<String> s, morlat::Ref<String> value);
int32_t IndexOf(morlat::Ref<String> s, morlat::Ref<String> value, int32_t startIndex);
int32_t IndexOf(morlat::Ref<String> s, morlat::Ref<String> value, int32_t startIndex, int32_t count);
int32_t IndexOf(morlat::Ref<String> s, morlat::Ref<String> value, StringComparison comparisonType);
int32_t IndexOf(morlat::Ref<String> s, morlat::Ref<String> value, int32_t startIndex,
                StringComparison comparisonType);
int32_t IndexOf(morlat::Ref<String> s, morlat::Ref<String> value, int32_t startIndex, int32_t count,
                StringComparison comparisonType);
int32_t LastIndexOf(morlat::Ref<String> s, char16_t value);
int32_t LastIndexOf(morlat::Ref<String> s, char16_t value, int32_t startIndex);
int32_t LastIndexOf(morlat::Ref<String> s, morlat::Ref<String> value);
int32_t LastIndexOf(morlat::Ref<String> s, morlat::Ref<String> value, StringComparison comparisonType);
int32_t IndexOfAny(morlat::Ref<String> s, morlat::Ref<CharArray> anyOf);
int32_t IndexOfAny(morlat::Ref<String> s, morlat::Ref<CharArray> anyOf, int32_t startIndex);
int32_t LastIndexOfAny(morlat::Ref<String> s, morlat::Ref<CharArray> anyOf);

// Substrings and edits; each answers a new string (or the same one when nothing changes).
morlat::Ref<String> Substring(morlat::Ref<String> s, int32_t startIndex);
morlat::Ref<String> Substring(morlat::Ref<String> s, int32_t startIndex, int32_t length);
morlat::Ref<String> Remove(morlat::Ref<String> s, int32_t startIndex);
morlat::Ref<String> Remove(morlat::Ref<String> s, int32_t startIndex, int32_t count);
morlat::Ref<String> Insert(morlat::Ref<String> s, int32_t startIndex, morlat::Ref<String> value);
morlat::Ref<String> Replace(morlat::Ref<String> s, char16_t oldChar, char16_t newChar);
// Every ordinal occurrence, left to right; an empty oldValue raises ArgumentException, a null
// newValue removes.
morlat::Ref<String> Replace(morlat::Ref<String> s, morlat::Ref<String> oldValue,
                            morlat::Ref<String> newValue);
morlat::Ref<String> PadLeft(morlat::Ref<String> s, int32_t totalWidth, char16_t paddingChar = u' ');
morlat::Ref<String> PadRight(morlat::Ref<String> s, int32_t totalWidth, char16_t paddingChar = u' ');

// Trim: white space when no characters (or a null or empty array) are given.
morlat::Ref<String> Trim(morlat::Ref<String> s);
morlat::Ref<String> Trim(morlat::Ref<String> s, morlat::Ref<CharArray> trimChars);
morlat::Ref<String> Trim(morlat::Ref<String> s, std::initializer_list<char16_t> trimChars);
morlat::Ref<String> TrimStart(morlat::Ref<String> s);
morlat::Ref<String> TrimStart(morlat::Ref<String> s, morlat::Ref<CharArray> trimChars);
morlat::Ref<String> TrimStart(morlat::Ref<String> s, std::initializer_list<char16_t> trimChars);
morlat::Ref<String> TrimEnd(morlat::Ref<String> s);
morlat::Ref<String> TrimEnd(morlat::Ref<String> s, morlat::Ref<CharArray> trimChars);
morlat::Ref<String> TrimEnd(morlat::Ref<String> s, std::initializer_list<char16_t> trimChars);

// Split at every separator; n separators give n + 1 substrings, empty ones kept unless removed.
// `count` caps the substrings, the last one holding the rest. Without separators (or with a null
// or empty array) white space separates.
morlat::Ref<StringArray> Split(morlat::Ref<String> s);
morlat::Ref<StringArray> Split(morlat::Ref<String> s, char16_t separator);
morlat::Ref<StringArray> Split(morlat::Ref<String> s, std::initializer_list<char16_t> separators);
morlat::Ref<StringArray> Split(morlat::Ref<String> s, morlat::Ref<CharArray> separators);
morlat::Ref<StringArray> Split(morlat::Ref<String> s, morlat::Ref<CharArray> separators, int32_t count);
morlat::Ref<StringArray> Split(morlat::Ref<String> s, morlat::Ref<CharArray> separators,
                               StringSplitOptions options);
morlat::Ref<StringArray> Split(morlat::Ref<String> s, morlat::Ref<CharArray> separators, int32_t count,
                               StringSplitOptions options);
morlat::Ref<StringArray> Split(morlat::Ref<String> s, morlat::Ref<StringArray> separators,
                               StringSplitOptions options);
morlat::Ref<StringArray> Split(morlat::Ref<String> s, morlat::Ref<StringArray> separators, int32_t count,
                               StringSplitOptions options);

morlat::Ref<String> ToUpper(morlat::Ref<String> s);
morlat::Ref<String> ToLower(morlat::Ref<String> s);
morlat::Ref<String> ToUpper(morlat::Ref<String> s, morlat::Ref<Globalization::CultureInfo> culture);
morlat::Ref<String> ToLower(morlat::Ref<String> s, morlat::Ref<Globalization::CultureInfo> culture);
morlat::Ref<String> ToUpperInvariant(morlat::Ref<String> s);
morlat::Ref<String> ToLowerInvariant(morlat::Ref<String> s);

} // namespace System

namespace morlat::corlib
{

// The culture and options a StringComparison stands for; raises ArgumentException for a value
// outside the enumeration.
struct ComparisonChoice
{
    CultureId culture;
    uint32_t options;
};
ComparisonChoice ChoiceOf(System::StringComparison comparisonType);

} // namespace morlat::corlib
