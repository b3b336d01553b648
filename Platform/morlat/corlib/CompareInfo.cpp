#include "Platform/morlat/corlib/CompareInfo.h"

#include <memory>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/usearch.h>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/TextInfo.h"

namespace morlat::corlib
{
namespace
{

constexpr uint32_t kCollatorOptionBits = 0x1F; // IgnoreCase .. IgnoreWidth
constexpr uint32_t kStringSortBit = 0x20000000;
constexpr uint32_t kOrdinalIgnoreCaseBit = 0x10000000;
constexpr uint32_t kOrdinalBit = 0x40000000;

// One collator per culture and option set on each thread: ICU collators are not shared between
// threads, and opening one costs far more than a comparison. The slots are plain thread-locals
// (no guard on every access); the closer that frees them is touched only when one opens.
thread_local constinit UCollator* t_CollatorSlots[2][kCollatorOptionBits + 1] = {};

struct ThreadCollatorCloser
{
    bool armed = false;
    ~ThreadCollatorCloser()
    {
        for (auto& culture : t_CollatorSlots)
            for (UCollator*& collator : culture)
                if (collator != nullptr)
                {
                    ucol_close(collator);
                    collator = nullptr;
                }
    }
};
thread_local ThreadCollatorCloser t_CollatorCloser;

UCollator* OpenCultureCollator(CultureId culture, uint32_t options)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(culture == kKoreanCultureId ? "ko_KR" : "", &status);
    if (U_FAILURE(status) || collator == nullptr)
        RaiseNew<System::NotSupportedException>(MORLAT_LITERAL(u"The culture's collation data is missing."));
    const bool ignoreCase = (options & 1) != 0;
    const bool ignoreNonSpace = (options & 2) != 0;
    const bool ignoreSymbols = (options & 4) != 0;
    const bool ignoreWidthOrKana = (options & (8 | 16)) != 0;
    UColAttributeValue strength = UCOL_TERTIARY;
    if (ignoreNonSpace)
        strength = UCOL_PRIMARY;
    else if (ignoreCase || ignoreWidthOrKana)
        strength = UCOL_SECONDARY;
    ucol_setStrength(collator, strength);
    // Below the third level case would vanish with width and kana; the case level keeps it.
    if (!ignoreCase && (ignoreNonSpace || ignoreWidthOrKana))
        ucol_setAttribute(collator, UCOL_CASE_LEVEL, UCOL_ON, &status);
    if (ignoreSymbols)
    {
        ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &status);
        ucol_setMaxVariable(collator, UCOL_REORDER_CODE_CURRENCY, &status);
    }
    return collator;
}

UCollator* CollatorFor(CultureId culture, uint32_t options)
{
    UCollator*& slot = t_CollatorSlots[culture == kKoreanCultureId ? 1 : 0][options & kCollatorOptionBits];
    if (slot == nullptr)
    {
        t_CollatorCloser.armed = true;
        slot = OpenCultureCollator(culture, options);
    }
    return slot;
}

int32_t CompareSign(int32_t value) noexcept
{
    return (value > 0) - (value < 0);
}

bool CollatesEmpty(UCollator* collator, std::u16string_view text) noexcept
{
    return ucol_strcoll(collator, text.data(), static_cast<int32_t>(text.size()), u"", 0) == UCOL_EQUAL;
}

// First or last culture match of `value` in `source`: {start, length}, start -1 for none.
struct CultureMatch
{
    int32_t start;
    int32_t length;
};

CultureMatch FindCultureMatch(UCollator* collator, std::u16string_view source, std::u16string_view value,
                              bool fromEnd)
{
    if (source.empty())
        return {-1, 0};
    UErrorCode status = U_ZERO_ERROR;
    UStringSearch* search =
        usearch_openFromCollator(value.data(), static_cast<int32_t>(value.size()), source.data(),
                                 static_cast<int32_t>(source.size()), collator, nullptr, &status);
    if (U_FAILURE(status))
    {
        if (search != nullptr)
            usearch_close(search);
        RaiseOutOfMemory();
    }
    int32_t start = fromEnd ? usearch_last(search, &status) : usearch_first(search, &status);
    int32_t length = usearch_getMatchedLength(search);
    usearch_close(search);
    if (U_FAILURE(status) || start == USEARCH_DONE)
        return {-1, 0};
    return {start, length};
}

} // namespace

uint32_t CheckCompareOptions(System::Globalization::CompareOptions options)
{
    uint32_t bits = static_cast<uint32_t>(options);
    if (bits == kOrdinalBit || bits == kOrdinalIgnoreCaseBit)
        return bits;
    if ((bits & ~(kCollatorOptionBits | kStringSortBit)) != 0)
        RaiseArgument(u"Value of flags is invalid.", u"options");
    return bits;
}

int32_t OrdinalCompareIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept
{
    size_t count = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < count; ++i)
    {
        char16_t x = a[i];
        char16_t y = b[i];
        if (x == y)
            continue;
        int32_t difference =
            static_cast<int32_t>(UpperInvariant(x)) - static_cast<int32_t>(UpperInvariant(y));
        if (difference != 0)
            return difference;
    }
    return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
}

int32_t OrdinalIndexOfIgnoreCase(std::u16string_view source, std::u16string_view value, bool fromEnd) noexcept
{
    if (value.size() > source.size())
        return -1;
    size_t last = source.size() - value.size();
    for (size_t k = 0; k <= last; ++k)
    {
        size_t i = fromEnd ? last - k : k;
        if (OrdinalCompareIgnoreCase(source.substr(i, value.size()), value) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t CultureCompare(CultureId culture, std::u16string_view a, std::u16string_view b, uint32_t options)
{
    if (options == kOrdinalBit)
        return CompareSign(a.compare(b));
    if (options == kOrdinalIgnoreCaseBit)
        return CompareSign(OrdinalCompareIgnoreCase(a, b));
    UCollator* collator = CollatorFor(culture, options);
    return ucol_strcoll(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                        static_cast<int32_t>(b.size()));
}

int32_t CultureIndexOf(CultureId culture, std::u16string_view source, std::u16string_view value,
                       uint32_t options, bool fromEnd)
{
    int32_t emptyAnswer = fromEnd && !source.empty() ? static_cast<int32_t>(source.size()) - 1 : 0;
    if (options == kOrdinalBit)
    {
        if (value.empty())
            return emptyAnswer;
        size_t at = fromEnd ? source.rfind(value) : source.find(value);
        return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
    }
    if (options == kOrdinalIgnoreCaseBit)
        return value.empty() ? emptyAnswer : OrdinalIndexOfIgnoreCase(source, value, fromEnd);
    UCollator* collator = CollatorFor(culture, options);
    if (CollatesEmpty(collator, value))
        return emptyAnswer;
    return FindCultureMatch(collator, source, value, fromEnd).start;
}

bool CultureIsPrefix(CultureId culture, std::u16string_view source, std::u16string_view prefix,
                     uint32_t options)
{
    if (options == kOrdinalBit)
        return source.substr(0, prefix.size()) == prefix;
    if (options == kOrdinalIgnoreCaseBit)
        return prefix.size() <= source.size() &&
               OrdinalCompareIgnoreCase(source.substr(0, prefix.size()), prefix) == 0;
    UCollator* collator = CollatorFor(culture, options);
    if (CollatesEmpty(collator, prefix))
        return true;
    // The first match is a prefix when only ignorable characters stand before it.
    CultureMatch match = FindCultureMatch(collator, source, prefix, false);
    return match.start == 0 ||
           (match.start > 0 && CollatesEmpty(collator, source.substr(0, static_cast<size_t>(match.start))));
}

bool CultureIsSuffix(CultureId culture, std::u16string_view source, std::u16string_view suffix,
                     uint32_t options)
{
    if (options == kOrdinalBit)
        return suffix.size() <= source.size() && source.substr(source.size() - suffix.size()) == suffix;
    if (options == kOrdinalIgnoreCaseBit)
        return suffix.size() <= source.size() &&
               OrdinalCompareIgnoreCase(source.substr(source.size() - suffix.size()), suffix) == 0;
    UCollator* collator = CollatorFor(culture, options);
    if (CollatesEmpty(collator, suffix))
        return true;
    CultureMatch match = FindCultureMatch(collator, source, suffix, true);
    if (match.start < 0)
        return false;
    size_t end = static_cast<size_t>(match.start) + static_cast<size_t>(match.length);
    return end >= source.size() || CollatesEmpty(collator, source.substr(end));
}

int32_t CultureHash(CultureId culture, std::u16string_view text, uint32_t options)
{
    uint32_t h = 2166136261u;
    if (options == kOrdinalBit || options == kOrdinalIgnoreCaseBit)
    {
        for (char16_t c : text)
        {
            h ^= options == kOrdinalBit ? c : UpperInvariant(c);
            h *= 16777619u;
        }
        return static_cast<int32_t>(h);
    }
    UCollator* collator = CollatorFor(culture, options);
    uint8_t stackKey[256];
    int32_t length = static_cast<int32_t>(text.size());
    int32_t needed = ucol_getSortKey(collator, text.data(), length, stackKey, sizeof(stackKey));
    const uint8_t* key = stackKey;
    std::unique_ptr<uint8_t[]> heapKey;
    if (needed > static_cast<int32_t>(sizeof(stackKey)))
    {
        heapKey.reset(new uint8_t[static_cast<size_t>(needed)]);
        ucol_getSortKey(collator, text.data(), length, heapKey.get(), needed);
        key = heapKey.get();
    }
    // The key ends in a zero byte, which adds nothing.
    for (int32_t i = 0; i < needed; ++i)
    {
        h ^= key[i];
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

} // namespace morlat::corlib

namespace System::Globalization
{

using morlat::Ref;
using morlat::corlib::CultureId;

namespace
{

std::u16string_view CompareViewOf(const Ref<String>& text, const char16_t* paramName)
{
    if (text.IsNull())
        morlat::corlib::RaiseArgumentNull(paramName);
    return text->View();
}

} // namespace

int32_t CompareInfo::Compare(Ref<String> a, Ref<String> b)
{
    return Compare(a, b, CompareOptions::None);
}

int32_t CompareInfo::Compare(Ref<String> a, Ref<String> b, CompareOptions options)
{
    uint32_t bits = morlat::corlib::CheckCompareOptions(options);
    if (a.IsNull() || b.IsNull())
        return a.IsNull() ? (b.IsNull() ? 0 : -1) : 1;
    return morlat::corlib::CultureCompare(static_cast<CultureId>(_cultureId), a->View(), b->View(), bits);
}

int32_t CompareInfo::IndexOf(Ref<String> source, Ref<String> value)
{
    return IndexOf(source, value, CompareOptions::None);
}

int32_t CompareInfo::IndexOf(Ref<String> source, Ref<String> value, CompareOptions options)
{
    std::u16string_view s = CompareViewOf(source, u"source");
    std::u16string_view v = CompareViewOf(value, u"value");
    return morlat::corlib::CultureIndexOf(static_cast<CultureId>(_cultureId), s, v,
                                          morlat::corlib::CheckCompareOptions(options), false);
}

int32_t CompareInfo::LastIndexOf(Ref<String> source, Ref<String> value, CompareOptions options)
{
    std::u16string_view s = CompareViewOf(source, u"source");
    std::u16string_view v = CompareViewOf(value, u"value");
    return morlat::corlib::CultureIndexOf(static_cast<CultureId>(_cultureId), s, v,
                                          morlat::corlib::CheckCompareOptions(options), true);
}

bool CompareInfo::IsPrefix(Ref<String> source, Ref<String> prefix)
{
    return IsPrefix(source, prefix, CompareOptions::None);
}

bool CompareInfo::IsPrefix(Ref<String> source, Ref<String> prefix, CompareOptions options)
{
    std::u16string_view s = CompareViewOf(source, u"source");
    std::u16string_view p = CompareViewOf(prefix, u"prefix");
    return morlat::corlib::CultureIsPrefix(static_cast<CultureId>(_cultureId), s, p,
                                           morlat::corlib::CheckCompareOptions(options));
}

bool CompareInfo::IsSuffix(Ref<String> source, Ref<String> suffix)
{
    return IsSuffix(source, suffix, CompareOptions::None);
}

bool CompareInfo::IsSuffix(Ref<String> source, Ref<String> suffix, CompareOptions options)
{
    std::u16string_view s = CompareViewOf(source, u"source");
    std::u16string_view p = CompareViewOf(suffix, u"suffix");
    return morlat::corlib::CultureIsSuffix(static_cast<CultureId>(_cultureId), s, p,
                                           morlat::corlib::CheckCompareOptions(options));
}

int32_t CompareInfo::GetHashCode(Ref<String> source, CompareOptions options)
{
    std::u16string_view s = CompareViewOf(source, u"source");
    return morlat::corlib::CultureHash(static_cast<CultureId>(_cultureId), s,
                                       morlat::corlib::CheckCompareOptions(options));
}

Ref<String> CompareInfo::get_Name()
{
    return _cultureId == morlat::corlib::kKoreanCultureId ? MORLAT_LITERAL(u"ko-KR") : String::Empty();
}

} // namespace System::Globalization

MORLAT_DESCRIBE(System::Globalization::CompareInfo, r)
{
    r.field("_cultureId", &CompareInfo::_cultureId);
    r.property("Name", &CompareInfo::get_Name);
}
