#include "Platform/morlat/corlib/StringMethods.h"

#include <cstring>
#include <limits>
#include <vector>

#include "Platform/morlat/corlib/Char.h"
#include "Platform/morlat/corlib/CultureInfo.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/TextBuffer.h"
#include "Platform/morlat/corlib/TextInfo.h"

namespace morlat::corlib
{

ComparisonChoice ChoiceOf(System::StringComparison comparisonType)
{
    using System::StringComparison;
    switch (comparisonType)
    {
    case StringComparison::CurrentCulture:
        return {static_cast<CultureId>(CurrentCulture()->_cultureId), 0};
    case StringComparison::CurrentCultureIgnoreCase:
        return {static_cast<CultureId>(CurrentCulture()->_cultureId), 1};
    case StringComparison::InvariantCulture:
        return {kInvariantCultureId, 0};
    case StringComparison::InvariantCultureIgnoreCase:
        return {kInvariantCultureId, 1};
    case StringComparison::Ordinal:
        return {kInvariantCultureId, static_cast<uint32_t>(System::Globalization::CompareOptions::Ordinal)};
    case StringComparison::OrdinalIgnoreCase:
        return {kInvariantCultureId,
                static_cast<uint32_t>(System::Globalization::CompareOptions::OrdinalIgnoreCase)};
    }
    RaiseArgument(u"The string comparison type passed in is currently not supported.", u"comparisonType");
}

namespace
{

constexpr uint32_t kOrdinalOptions = static_cast<uint32_t>(System::Globalization::CompareOptions::Ordinal);

std::u16string_view NonNullText(const Ref<System::String>& value, const char16_t* paramName)
{
    if (value.IsNull())
        RaiseArgumentNull(paramName);
    return value->View();
}

Ref<System::String> StringOfRange(const Ref<System::String>& s, int32_t start, int32_t length)
{
    if (start == 0 && length == s->get_Length())
        return s;
    if (length == 0)
        return System::String::Empty();
    return System::String::New(s->Chars() + start, length);
}

// A set of characters to trim or split at; empty means white space.
class CharSet
{
public:
    CharSet(const char16_t* chars, size_t count) noexcept : chars_(chars), count_(count) {}
    static CharSet OfArray(const Ref<System::CharArray>& array) noexcept
    {
        if (array.IsNull())
            return CharSet(nullptr, 0);
        return CharSet(array->Elements(), static_cast<size_t>(array->get_Length()));
    }
    bool Contains(char16_t c) const noexcept
    {
        if (count_ == 0)
            return IsWhiteSpaceChar(c);
        for (size_t i = 0; i < count_; ++i)
            if (chars_[i] == c)
                return true;
        return false;
    }

private:
    const char16_t* chars_;
    size_t count_;
};

enum TrimSides
{
    kTrimStart = 1,
    kTrimEnd = 2,
    kTrimBoth = 3,
};

Ref<System::String> TrimBy(const Ref<System::String>& s, const CharSet& set, int sides)
{
    const char16_t* chars = s->Chars();
    int32_t first = 0;
    int32_t last = s->get_Length();
    if (sides & kTrimStart)
        while (first < last && set.Contains(chars[first]))
            ++first;
    if (sides & kTrimEnd)
        while (last > first && set.Contains(chars[last - 1]))
            --last;
    return StringOfRange(s, first, last - first);
}

// Where the text splits: start and length of each separator, left to right.
struct SeparatorHit
{
    int32_t start;
    int32_t length;
};

void FindCharSeparators(std::u16string_view text, const CharSet& set, std::vector<SeparatorHit>& hits)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (set.Contains(text[i]))
            hits.push_back({static_cast<int32_t>(i), 1});
}

void FindStringSeparators(std::u16string_view text, const Ref<System::StringArray>& separators,
                          std::vector<SeparatorHit>& hits)
{
    const int32_t count = separators->get_Length();
    for (size_t i = 0; i < text.size(); ++i)
    {
        for (int32_t k = 0; k < count; ++k)
        {
            System::String* separator = separators->Elements()[k].Get();
            if (separator == nullptr || separator->get_Length() == 0)
                continue;
            std::u16string_view sv = separator->View();
            if (text.size() - i >= sv.size() && text.compare(i, sv.size(), sv) == 0)
            {
                hits.push_back({static_cast<int32_t>(i), static_cast<int32_t>(sv.size())});
                i += sv.size() - 1;
                break;
            }
        }
    }
}

Ref<System::StringArray> ArrayOfSubstrings(const std::vector<Ref<System::String>>& substrings)
{
    Ref<System::StringArray> result = System::StringArray::New(static_cast<int64_t>(substrings.size()));
    for (size_t i = 0; i < substrings.size(); ++i)
        result->Elements()[i] = substrings[i];
    return result;
}

Ref<System::StringArray> SplitAt(const Ref<System::String>& s, const std::vector<SeparatorHit>& hits,
                                 int32_t count, bool omitEmpty)
{
    const int32_t length = s->get_Length();
    std::vector<Ref<System::String>> substrings;
    if (hits.empty())
    {
        substrings.push_back(s);
        return ArrayOfSubstrings(substrings);
    }
    int32_t current = 0;
    const size_t found = hits.size();
    if (!omitEmpty)
    {
        // count substrings at most: the separators after the first count - 1 stay in the last substring.
        size_t used = found < static_cast<size_t>(count - 1) ? found : static_cast<size_t>(count - 1);
        for (size_t i = 0; i < used && current < length; ++i)
        {
            substrings.push_back(StringOfRange(s, current, hits[i].start - current));
            current = hits[i].start + hits[i].length;
        }
        if (current < length)
            substrings.push_back(StringOfRange(s, current, length - current));
        else if (substrings.size() == used)
            substrings.push_back(System::String::Empty());
        return ArrayOfSubstrings(substrings);
    }
    for (size_t i = 0; i < found && current < length; ++i)
    {
        if (hits[i].start - current > 0)
            substrings.push_back(StringOfRange(s, current, hits[i].start - current));
        current = hits[i].start + hits[i].length;
        if (substrings.size() == static_cast<size_t>(count - 1))
        {
            // The last substring starts after any separators that follow at once.
            while (i + 1 < found && current == hits[i + 1].start)
                current += hits[++i].length;
            break;
        }
    }
    if (current < length)
        substrings.push_back(StringOfRange(s, current, length - current));
    return ArrayOfSubstrings(substrings);
}

void CheckSplitArguments(int32_t count, System::StringSplitOptions options)
{
    if (count < 0)
        RaiseArgumentOutOfRange(u"count", u"Count cannot be less than zero.");
    if (options != System::StringSplitOptions::None &&
        options != System::StringSplitOptions::RemoveEmptyEntries)
        RaiseArgument(u"Illegal enum value.", u"options");
}

// The trivial answers before any search: none for count 0 or an empty text without empties,
// the whole text for count 1.
bool TrivialSplit(const Ref<System::String>& s, int32_t count, bool omitEmpty,
                  Ref<System::StringArray>& result)
{
    if (count == 0 || (omitEmpty && s->get_Length() == 0))
    {
        result = System::StringArray::New(0);
        return true;
    }
    if (count == 1)
    {
        result = System::StringArray::New(1);
        result->Elements()[0] = s;
        return true;
    }
    return false;
}

Ref<System::StringArray> SplitByChars(const Ref<System::String>& s, const CharSet& set, int32_t count,
                                      System::StringSplitOptions options)
{
    std::u16string_view text = s->View();
    CheckSplitArguments(count, options);
    const bool omitEmpty = options == System::StringSplitOptions::RemoveEmptyEntries;
    Ref<System::StringArray> trivial;
    if (TrivialSplit(s, count, omitEmpty, trivial))
        return trivial;
    std::vector<SeparatorHit> hits;
    FindCharSeparators(text, set, hits);
    return SplitAt(s, hits, count, omitEmpty);
}

void CheckStartIndex(int32_t startIndex, int32_t length)
{
    if (startIndex < 0 || startIndex > length)
        RaiseArgumentOutOfRange(
            u"startIndex",
            u"Index was out of range. Must be non-negative and less than the size of the collection.");
}

void CheckCount(int32_t startIndex, int32_t count, int32_t length)
{
    if (count < 0 || count > length - startIndex)
        RaiseArgumentOutOfRange(
            u"count",
            u"Count must be positive and count must refer to a location within the string/array/collection.");
}

int32_t SearchIn(std::u16string_view text, int32_t startIndex, int32_t count, std::u16string_view value,
                 const ComparisonChoice& choice)
{
    int32_t found = CultureIndexOf(choice.culture,
                                   text.substr(static_cast<size_t>(startIndex), static_cast<size_t>(count)),
                                   value, choice.options, false);
    return found < 0 ? -1 : found + startIndex;
}

ComparisonChoice CurrentCultureChoice()
{
    return {static_cast<CultureId>(CurrentCulture()->_cultureId), 0};
}

ComparisonChoice CultureChoice(const Ref<System::Globalization::CultureInfo>& culture, bool ignoreCase)
{
    if (culture.IsNull())
        RaiseArgumentNull(u"culture");
    return {static_cast<CultureId>(culture->_cultureId), ignoreCase ? 1u : 0u};
}

Ref<System::String> PadWith(const Ref<System::String>& s, int32_t totalWidth, char16_t paddingChar, bool left)
{
    const int32_t length = s->get_Length();
    if (totalWidth < 0)
        RaiseArgumentOutOfRange(u"totalWidth", u"Non-negative number required.");
    if (totalWidth <= length)
        return s;
    System::String* raw = AllocateString(totalWidth);
    if (raw == nullptr)
        RaiseOutOfMemory();
    Ref<System::String> result(raw);
    char16_t* out = raw->MutableChars();
    const int32_t pad = totalWidth - length;
    char16_t* text = left ? out + pad : out;
    char16_t* padding = left ? out : out + length;
    std::memcpy(text, s->Chars(), static_cast<size_t>(length) * sizeof(char16_t));
    for (int32_t i = 0; i < pad; ++i)
        padding[i] = paddingChar;
    return result;
}

} // namespace
} // namespace morlat::corlib

namespace System
{

using morlat::Ref;
using namespace morlat::corlib;

bool IsNullOrEmpty(Ref<String> value) noexcept
{
    return value.IsNull() || value->get_Length() == 0;
}

bool IsNullOrWhiteSpace(Ref<String> value) noexcept
{
    if (value.IsNull())
        return true;
    for (char16_t c : value->View())
        if (!IsWhiteSpaceChar(c))
            return false;
    return true;
}

Ref<String> NewString(char16_t c, int32_t count)
{
    if (count < 0)
        RaiseArgumentOutOfRange(u"count", u"Non-negative number required.");
    String* raw = morlat::AllocateString(count);
    if (raw == nullptr)
        morlat::RaiseOutOfMemory();
    char16_t* out = raw->MutableChars();
    for (int32_t i = 0; i < count; ++i)
        out[i] = c;
    return Ref<String>(raw);
}

Ref<String> NewString(Ref<CharArray> value)
{
    if (value.IsNull())
        return String::Empty();
    return String::New(value->Elements(), value->get_Length());
}

Ref<String> NewString(Ref<CharArray> value, int32_t startIndex, int32_t length)
{
    if (value.IsNull())
        RaiseArgumentNull(u"value");
    if (startIndex < 0)
        RaiseArgumentOutOfRange(u"startIndex", u"StartIndex cannot be less than zero.");
    if (length < 0)
        RaiseArgumentOutOfRange(u"length", u"Length cannot be less than zero.");
    if (startIndex > value->get_Length() - length)
        RaiseArgumentOutOfRange(
            u"startIndex",
            u"Index was out of range. Must be non-negative and less than the size of the collection.");
    return String::New(value->Elements() + startIndex, length);
}

Ref<CharArray> ToCharArray(Ref<String> s)
{
    return ToCharArray(s, 0, s->get_Length());
}

Ref<CharArray> ToCharArray(Ref<String> s, int32_t startIndex, int32_t length)
{
    const int32_t size = s->get_Length();
    if (startIndex < 0 || startIndex > size || startIndex > size - length)
        RaiseArgumentOutOfRange(
            u"startIndex",
            u"Index was out of range. Must be non-negative and less than the size of the collection.");
    if (length < 0)
        RaiseArgumentOutOfRange(
            u"length",
            u"Index was out of range. Must be non-negative and less than the size of the collection.");
    Ref<CharArray> result = CharArray::New(length);
    if (length != 0)
        std::memcpy(result->Elements(), s->Chars() + startIndex,
                    static_cast<size_t>(length) * sizeof(char16_t));
    return result;
}

bool Equals(Ref<String> a, Ref<String> b, StringComparison comparisonType)
{
    ComparisonChoice choice = ChoiceOf(comparisonType);
    if (a.Get() == b.Get())
        return true;
    if (a.IsNull() || b.IsNull())
        return false;
    if (choice.options == kOrdinalOptions)
        return a->View() == b->View();
    return CultureCompare(choice.culture, a->View(), b->View(), choice.options) == 0;
}

int32_t Compare(Ref<String> a, Ref<String> b)
{
    return Compare(a, b, StringComparison::CurrentCulture);
}

int32_t Compare(Ref<String> a, Ref<String> b, bool ignoreCase)
{
    return Compare(
        a, b, ignoreCase ? StringComparison::CurrentCultureIgnoreCase : StringComparison::CurrentCulture);
}

int32_t Compare(Ref<String> a, Ref<String> b, StringComparison comparisonType)
{
    ComparisonChoice choice = ChoiceOf(comparisonType);
    if (a.Get() == b.Get())
        return 0;
    if (a.IsNull())
        return -1;
    if (b.IsNull())
        return 1;
    if (choice.options == kOrdinalOptions)
        return CompareOrdinal(a, b);
    return CultureCompare(choice.culture, a->View(), b->View(), choice.options);
}

int32_t Compare(Ref<String> a, Ref<String> b, bool ignoreCase, Ref<Globalization::CultureInfo> culture)
{
    ComparisonChoice choice = CultureChoice(culture, ignoreCase);
    if (a.Get() == b.Get())
        return 0;
    if (a.IsNull())
        return -1;
    if (b.IsNull())
        return 1;
    return CultureCompare(choice.culture, a->View(), b->View(), choice.options);
}

int32_t Compare(Ref<String> a, Ref<String> b, Ref<Globalization::CultureInfo> culture,
                Globalization::CompareOptions options)
{
    if (culture.IsNull())
        RaiseArgumentNull(u"culture");
    return culture->_compareInfo->Compare(a, b, options);
}

int32_t CompareOrdinal(Ref<String> a, Ref<String> b)
{
    if (a.Get() == b.Get())
        return 0;
    if (a.IsNull())
        return -1;
    if (b.IsNull())
        return 1;
    std::u16string_view x = a->View();
    std::u16string_view y = b->View();
    size_t count = x.size() < y.size() ? x.size() : y.size();
    for (size_t i = 0; i < count; ++i)
        if (x[i] != y[i])
            return static_cast<int32_t>(x[i]) - static_cast<int32_t>(y[i]);
    return static_cast<int32_t>(x.size()) - static_cast<int32_t>(y.size());
}

int32_t CompareTo(Ref<String> s, Ref<String> other)
{
    std::u16string_view self = s->View();
    if (other.IsNull())
        return 1;
    ComparisonChoice choice = CurrentCultureChoice();
    return CultureCompare(choice.culture, self, other->View(), choice.options);
}

bool Contains(Ref<String> s, Ref<String> value)
{
    std::u16string_view text = s->View();
    return text.find(NonNullText(value, u"value")) != std::u16string_view::npos;
}

bool StartsWith(Ref<String> s, Ref<String> value)
{
    return StartsWith(s, value, StringComparison::CurrentCulture);
}

bool StartsWith(Ref<String> s, Ref<String> value, StringComparison comparisonType)
{
    std::u16string_view text = s->View();
    std::u16string_view prefix = NonNullText(value, u"value");
    ComparisonChoice choice = ChoiceOf(comparisonType);
    if (s.Get() == value.Get() || prefix.empty())
        return true;
    return CultureIsPrefix(choice.culture, text, prefix, choice.options);
}

bool StartsWith(Ref<String> s, Ref<String> value, bool ignoreCase, Ref<Globalization::CultureInfo> culture)
{
    std::u16string_view text = s->View();
    std::u16string_view prefix = NonNullText(value, u"value");
    ComparisonChoice choice = CultureChoice(culture, ignoreCase);
    return prefix.empty() || CultureIsPrefix(choice.culture, text, prefix, choice.options);
}

bool EndsWith(Ref<String> s, Ref<String> value)
{
    return EndsWith(s, value, StringComparison::CurrentCulture);
}

bool EndsWith(Ref<String> s, Ref<String> value, StringComparison comparisonType)
{
    std::u16string_view text = s->View();
    std::u16string_view suffix = NonNullText(value, u"value");
    ComparisonChoice choice = ChoiceOf(comparisonType);
    if (s.Get() == value.Get() || suffix.empty())
        return true;
    return CultureIsSuffix(choice.culture, text, suffix, choice.options);
}

bool EndsWith(Ref<String> s, Ref<String> value, bool ignoreCase, Ref<Globalization::CultureInfo> culture)
{
    std::u16string_view text = s->View();
    std::u16string_view suffix = NonNullText(value, u"value");
    ComparisonChoice choice = CultureChoice(culture, ignoreCase);
    return suffix.empty() || CultureIsSuffix(choice.culture, text, suffix, choice.options);
}

int32_t IndexOf(Ref<String> s, char16_t value)
{
    return IndexOf(s, value, 0, s->get_Length());
}

int32_t IndexOf(Ref<String> s, char16_t value, int32_t startIndex)
{
    return IndexOf(s, value, startIndex, s->get_Length() - startIndex);
}

int32_t IndexOf(Ref<String> s, char16_t value, int32_t startIndex, int32_t count)
{
    const int32_t length = s->get_Length();
    CheckStartIndex(startIndex, length);
    CheckCount(startIndex, count, length);
    const char16_t* chars = s->Chars();
    for (int32_t i = startIndex; i < startIndex + count; ++i)
        if (chars[i] == value)
            return i;
    return -1;
}

int32_t IndexOf(Ref<String> s, Ref<String> value)
{
    return IndexOf(s, value, 0, s->get_Length(), StringComparison::CurrentCulture);
}

int32_t IndexOf(Ref<String> s, Ref<String> value, int32_t startIndex)
{
    return IndexOf(s, value, startIndex, s->get_Length() - startIndex, StringComparison::CurrentCulture);
}

int32_t IndexOf(Ref<String> s, Ref<String> value, int32_t startIndex, int32_t count)
{
    return IndexOf(s, value, startIndex, count, StringComparison::CurrentCulture);
}

int32_t IndexOf(Ref<String> s, Ref<String> value, StringComparison comparisonType)
{
    return IndexOf(s, value, 0, s->get_Length(), comparisonType);
}

int32_t IndexOf(Ref<String> s, Ref<String> value, int32_t startIndex, StringComparison comparisonType)
{
    return IndexOf(s, value, startIndex, s->get_Length() - startIndex, comparisonType);
}

int32_t IndexOf(Ref<String> s, Ref<String> value, int32_t startIndex, int32_t count,
                StringComparison comparisonType)
{
    std::u16string_view text = s->View();
    std::u16string_view v = NonNullText(value, u"value");
    CheckStartIndex(startIndex, static_cast<int32_t>(text.size()));
    CheckCount(startIndex, count, static_cast<int32_t>(text.size()));
    ComparisonChoice choice = ChoiceOf(comparisonType);
    if (v.empty())
        return startIndex;
    return SearchIn(text, startIndex, count, v, choice);
}

int32_t LastIndexOf(Ref<String> s, char16_t value)
{
    const int32_t length = s->get_Length();
    return length == 0 ? -1 : LastIndexOf(s, value, length - 1);
}

int32_t LastIndexOf(Ref<String> s, char16_t value, int32_t startIndex)
{
    const int32_t length = s->get_Length();
    if (length == 0)
        return -1;
    if (startIndex < 0 || startIndex >= length)
        RaiseArgumentOutOfRange(
            u"startIndex",
            u"Index was out of range. Must be non-negative and less than the size of the collection.");
    const char16_t* chars = s->Chars();
    for (int32_t i = startIndex; i >= 0; --i)
        if (chars[i] == value)
            return i;
    return -1;
}

int32_t LastIndexOf(Ref<String> s, Ref<String> value)
{
    return LastIndexOf(s, value, StringComparison::CurrentCulture);
}

int32_t LastIndexOf(Ref<String> s, Ref<String> value, StringComparison comparisonType)
{
    std::u16string_view text = s->View();
    std::u16string_view v = NonNullText(value, u"value");
    ComparisonChoice choice = ChoiceOf(comparisonType);
    return CultureIndexOf(choice.culture, text, v, choice.options, true);
}

int32_t IndexOfAny(Ref<String> s, Ref<CharArray> anyOf)
{
    return IndexOfAny(s, anyOf, 0);
}

int32_t IndexOfAny(Ref<String> s, Ref<CharArray> anyOf, int32_t startIndex)
{
    std::u16string_view text = s->View();
    if (anyOf.IsNull())
        RaiseArgumentNull(u"anyOf");
    CheckStartIndex(startIndex, static_cast<int32_t>(text.size()));
    CharSet set(anyOf->Elements(), static_cast<size_t>(anyOf->get_Length()));
    if (anyOf->get_Length() == 0)
        return -1;
    for (size_t i = static_cast<size_t>(startIndex); i < text.size(); ++i)
        if (set.Contains(text[i]))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t LastIndexOfAny(Ref<String> s, Ref<CharArray> anyOf)
{
    std::u16string_view text = s->View();
    if (anyOf.IsNull())
        RaiseArgumentNull(u"anyOf");
    if (anyOf->get_Length() == 0)
        return -1;
    CharSet set(anyOf->Elements(), static_cast<size_t>(anyOf->get_Length()));
    for (size_t i = text.size(); i-- > 0;)
        if (set.Contains(text[i]))
            return static_cast<int32_t>(i);
    return -1;
}

Ref<String> Substring(Ref<String> s, int32_t startIndex)
{
    const int32_t length = s->get_Length();
    if (startIndex < 0)
        RaiseArgumentOutOfRange(u"startIndex", u"StartIndex cannot be less than zero.");
    if (startIndex > length)
        RaiseArgumentOutOfRange(u"startIndex", u"startIndex cannot be larger than length of string.");
    return StringOfRange(s, startIndex, length - startIndex);
}

Ref<String> Substring(Ref<String> s, int32_t startIndex, int32_t length)
{
    const int32_t size = s->get_Length();
    if (startIndex < 0)
        RaiseArgumentOutOfRange(u"startIndex", u"StartIndex cannot be less than zero.");
    if (startIndex > size)
        RaiseArgumentOutOfRange(u"startIndex", u"startIndex cannot be larger than length of string.");
    if (length < 0)
        RaiseArgumentOutOfRange(u"length", u"Length cannot be less than zero.");
    if (startIndex > size - length)
        RaiseArgumentOutOfRange(u"length", u"Index and length must refer to a location within the string.");
    return StringOfRange(s, startIndex, length);
}

Ref<String> Remove(Ref<String> s, int32_t startIndex)
{
    const int32_t length = s->get_Length();
    if (startIndex < 0)
        RaiseArgumentOutOfRange(u"startIndex", u"StartIndex cannot be less than zero.");
    if (startIndex >= length)
        RaiseArgumentOutOfRange(u"startIndex", u"startIndex must be less than length of string.");
    return StringOfRange(s, 0, startIndex);
}

Ref<String> Remove(Ref<String> s, int32_t startIndex, int32_t count)
{
    const int32_t length = s->get_Length();
    if (startIndex < 0)
        RaiseArgumentOutOfRange(u"startIndex", u"StartIndex cannot be less than zero.");
    if (count < 0)
        RaiseArgumentOutOfRange(u"count", u"Count cannot be less than zero.");
    if (count > length - startIndex)
        RaiseArgumentOutOfRange(u"count", u"Index and count must refer to a location within the string.");
    if (count == 0)
        return s;
    TextBuffer out;
    out.Append(s->Chars(), static_cast<size_t>(startIndex));
    out.Append(s->Chars() + startIndex + count, static_cast<size_t>(length - startIndex - count));
    return out.ToManaged();
}

Ref<String> Insert(Ref<String> s, int32_t startIndex, Ref<String> value)
{
    const int32_t length = s->get_Length();
    std::u16string_view inserted = NonNullText(value, u"value");
    if (startIndex < 0 || startIndex > length)
        RaiseArgumentOutOfRange(u"startIndex", u"Index was out of range. Must be non-negative and less than "
                                               u"or equal to the size of the collection.");
    TextBuffer out;
    out.Append(s->Chars(), static_cast<size_t>(startIndex));
    out.Append(inserted);
    out.Append(s->Chars() + startIndex, static_cast<size_t>(length - startIndex));
    return out.ToManaged();
}

Ref<String> Replace(Ref<String> s, char16_t oldChar, char16_t newChar)
{
    std::u16string_view text = s->View();
    size_t first = text.find(oldChar);
    if (first == std::u16string_view::npos)
        return s;
    Ref<String> result = String::New(text);
    char16_t* out = result->MutableChars();
    for (size_t i = first; i < text.size(); ++i)
        if (out[i] == oldChar)
            out[i] = newChar;
    return result;
}

Ref<String> Replace(Ref<String> s, Ref<String> oldValue, Ref<String> newValue)
{
    std::u16string_view text = s->View();
    std::u16string_view from = NonNullText(oldValue, u"oldValue");
    if (from.empty())
        RaiseArgument(u"String cannot be of zero length.", u"oldValue");
    std::u16string_view to = newValue.IsNull() ? std::u16string_view() : newValue->View();
    size_t at = text.find(from);
    if (at == std::u16string_view::npos)
        return s;
    TextBuffer out;
    size_t done = 0;
    while (at != std::u16string_view::npos)
    {
        out.Append(text.data() + done, at - done);
        out.Append(to);
        done = at + from.size();
        at = text.find(from, done);
    }
    out.Append(text.data() + done, text.size() - done);
    return out.ToManaged();
}

Ref<String> PadLeft(Ref<String> s, int32_t totalWidth, char16_t paddingChar)
{
    return PadWith(Ref<String>(s.operator->()), totalWidth, paddingChar, true);
}

Ref<String> PadRight(Ref<String> s, int32_t totalWidth, char16_t paddingChar)
{
    return PadWith(Ref<String>(s.operator->()), totalWidth, paddingChar, false);
}

Ref<String> Trim(Ref<String> s)
{
    return TrimBy(Ref<String>(s.operator->()), CharSet(nullptr, 0), kTrimBoth);
}

Ref<String> Trim(Ref<String> s, Ref<CharArray> trimChars)
{
    return TrimBy(Ref<String>(s.operator->()), CharSet::OfArray(trimChars), kTrimBoth);
}

Ref<String> Trim(Ref<String> s, std::initializer_list<char16_t> trimChars)
{
    return TrimBy(Ref<String>(s.operator->()), CharSet(trimChars.begin(), trimChars.size()), kTrimBoth);
}

Ref<String> TrimStart(Ref<String> s)
{
    return TrimBy(Ref<String>(s.operator->()), CharSet(nullptr, 0), kTrimStart);
}

Ref<String> TrimStart(Ref<String> s, Ref<CharArray> trimChars)
{
    return TrimBy(Ref<String>(s.operator->()), CharSet::OfArray(trimChars), kTrimStart);
}

Ref<String> TrimStart(Ref<String> s, std::initializer_list<char16_t> trimChars)
{
    return TrimBy(Ref<String>(s.operator->()), CharSet(trimChars.begin(), trimChars.size()), kTrimStart);
}

Ref<String> TrimEnd(Ref<String> s)
{
    return TrimBy(Ref<String>(s.operator->()), CharSet(nullptr, 0), kTrimEnd);
}

Ref<String> TrimEnd(Ref<String> s, Ref<CharArray> trimChars)
{
    return TrimBy(Ref<String>(s.operator->()), CharSet::OfArray(trimChars), kTrimEnd);
}

Ref<String> TrimEnd(Ref<String> s, std::initializer_list<char16_t> trimChars)
{
    return TrimBy(Ref<String>(s.operator->()), CharSet(trimChars.begin(), trimChars.size()), kTrimEnd);
}

Ref<StringArray> Split(Ref<String> s)
{
    return SplitByChars(Ref<String>(s.operator->()), CharSet(nullptr, 0), std::numeric_limits<int32_t>::max(),
                        StringSplitOptions::None);
}

Ref<StringArray> Split(Ref<String> s, char16_t separator)
{
    return SplitByChars(Ref<String>(s.operator->()), CharSet(&separator, 1),
                        std::numeric_limits<int32_t>::max(), StringSplitOptions::None);
}

Ref<StringArray> Split(Ref<String> s, std::initializer_list<char16_t> separators)
{
    return SplitByChars(Ref<String>(s.operator->()), CharSet(separators.begin(), separators.size()),
                        std::numeric_limits<int32_t>::max(), StringSplitOptions::None);
}

Ref<StringArray> Split(Ref<String> s, Ref<CharArray> separators)
{
    return Split(s, separators, std::numeric_limits<int32_t>::max(), StringSplitOptions::None);
}

Ref<StringArray> Split(Ref<String> s, Ref<CharArray> separators, int32_t count)
{
    return Split(s, separators, count, StringSplitOptions::None);
}

Ref<StringArray> Split(Ref<String> s, Ref<CharArray> separators, StringSplitOptions options)
{
    return Split(s, separators, std::numeric_limits<int32_t>::max(), options);
}

Ref<StringArray> Split(Ref<String> s, Ref<CharArray> separators, int32_t count, StringSplitOptions options)
{
    return SplitByChars(Ref<String>(s.operator->()), CharSet::OfArray(separators), count, options);
}

Ref<StringArray> Split(Ref<String> s, Ref<StringArray> separators, StringSplitOptions options)
{
    return Split(s, separators, std::numeric_limits<int32_t>::max(), options);
}

Ref<StringArray> Split(Ref<String> s, Ref<StringArray> separators, int32_t count, StringSplitOptions options)
{
    std::u16string_view text = s->View();
    CheckSplitArguments(count, options);
    const bool omitEmpty = options == StringSplitOptions::RemoveEmptyEntries;
    Ref<StringArray> trivial;
    if (TrivialSplit(s, count, omitEmpty, trivial))
        return trivial;
    std::vector<SeparatorHit> hits;
    if (separators.IsNull() || separators->get_Length() == 0)
        FindCharSeparators(text, CharSet(nullptr, 0), hits);
    else
        FindStringSeparators(text, separators, hits);
    return SplitAt(s, hits, count, omitEmpty);
}

Ref<String> ToUpper(Ref<String> s)
{
    return CurrentCulture()->_textInfo->ToUpper(Ref<String>(s.operator->()));
}

Ref<String> ToLower(Ref<String> s)
{
    return CurrentCulture()->_textInfo->ToLower(Ref<String>(s.operator->()));
}

Ref<String> ToUpper(Ref<String> s, Ref<Globalization::CultureInfo> culture)
{
    String* self = s.operator->();
    if (culture.IsNull())
        RaiseArgumentNull(u"culture");
    return culture->_textInfo->ToUpper(Ref<String>(self));
}

Ref<String> ToLower(Ref<String> s, Ref<Globalization::CultureInfo> culture)
{
    String* self = s.operator->();
    if (culture.IsNull())
        RaiseArgumentNull(u"culture");
    return culture->_textInfo->ToLower(Ref<String>(self));
}

Ref<String> ToUpperInvariant(Ref<String> s)
{
    return MapCase(Ref<String>(s.operator->()), true);
}

Ref<String> ToLowerInvariant(Ref<String> s)
{
    return MapCase(Ref<String>(s.operator->()), false);
}

} // namespace System
