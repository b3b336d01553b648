#pragma once
// System.Globalization.CompareInfo: culture-aware comparison, search and prefix tests, on ICU
// collators (one per thread, culture and option set, opened on first use and closed when the
// thread ends). Culture comparison distinguishes case, accents and width unless options say
// otherwise and skips ignorable characters (a soft hyphen matches nothing).
#include <cstdint>
#include <string_view>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/ClassLibrary.h"

namespace morlat::corlib
{

enum CultureId : int32_t
{
    kInvariantCultureId = 0,
    kKoreanCultureId = 1,
};

// Makes the library's culture objects (their constructors are not managed API).
struct CultureAccess;

} // namespace morlat::corlib

namespace System::Globalization
{

enum class CompareOptions : int32_t
{
    None = 0,
    IgnoreCase = 1,
    IgnoreNonSpace = 2,
    IgnoreSymbols = 4,
    // Width and kana type are told apart only together with case: either one alone compares
    // case through ICU's case level instead of the third level.
    IgnoreKanaType = 8,
    IgnoreWidth = 16,
    OrdinalIgnoreCase = 0x10000000,
    StringSort = 0x20000000,
    Ordinal = 0x40000000,
};

constexpr CompareOptions operator|(CompareOptions a, CompareOptions b) noexcept
{
    return static_cast<CompareOptions>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

} // namespace System::Globalization

MORLAT_ENUM(System::Globalization::CompareOptions, "mscorlib", "System.Globalization", "CompareOptions");

namespace System::Globalization
{

class CompareInfo final : public Object
{
    MORLAT_CLASS(CompareInfo, Object, "mscorlib", "System.Globalization", "CompareInfo")
    MORLAT_MEMBERS(CompareInfo);

    // -1, 0 or 1; null sorts before every string, two nulls are equal.
    int32_t Compare(morlat::Ref<String> a, morlat::Ref<String> b);
    int32_t Compare(morlat::Ref<String> a, morlat::Ref<String> b, CompareOptions options);
    // The first (last) index where `value` matches; 0 (the last index) for an empty value; -1 for none.
    int32_t IndexOf(morlat::Ref<String> source, morlat::Ref<String> value);
    int32_t IndexOf(morlat::Ref<String> source, morlat::Ref<String> value, CompareOptions options);
    int32_t LastIndexOf(morlat::Ref<String> source, morlat::Ref<String> value, CompareOptions options);
    bool IsPrefix(morlat::Ref<String> source, morlat::Ref<String> prefix);
    bool IsPrefix(morlat::Ref<String> source, morlat::Ref<String> prefix, CompareOptions options);
    bool IsSuffix(morlat::Ref<String> source, morlat::Ref<String> suffix);
    bool IsSuffix(morlat::Ref<String> source, morlat::Ref<String> suffix, CompareOptions options);
    int32_t GetHashCode(morlat::Ref<String> source, CompareOptions options);
    using Object::GetHashCode;

    morlat::Ref<String> get_Name();

    int32_t _cultureId; // a morlat::corlib::CultureId

private:
    friend struct morlat::corlib::CultureAccess;
    CompareInfo() = default;
};

} // namespace System::Globalization

namespace morlat::corlib
{

// The comparison services on plain text, for the string services and comparers. `options` must
// have passed CheckCompareOptions. Search results are -1 or an index into `source`; a match of
// the culture search may be longer or shorter than `value`.
[[nodiscard]] uint32_t CheckCompareOptions(System::Globalization::CompareOptions options);
int32_t CultureCompare(CultureId culture, std::u16string_view a, std::u16string_view b, uint32_t options);
int32_t CultureIndexOf(CultureId culture, std::u16string_view source, std::u16string_view value,
                       uint32_t options, bool fromEnd);
bool CultureIsPrefix(CultureId culture, std::u16string_view source, std::u16string_view prefix,
                     uint32_t options);
bool CultureIsSuffix(CultureId culture, std::u16string_view source, std::u16string_view suffix,
                     uint32_t options);
// Equal under the culture and options means equal hash.
int32_t CultureHash(CultureId culture, std::u16string_view text, uint32_t options);

// Ordinal comparison ignoring case: both sides upper-cased unit by unit with the invariant
// simple mapping, then compared by unit value; the result is the difference that decides.
int32_t OrdinalCompareIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept;
int32_t OrdinalIndexOfIgnoreCase(std::u16string_view source, std::u16string_view value,
                                 bool fromEnd) noexcept;

} // namespace morlat::corlib
