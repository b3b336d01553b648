#include "Platform/morlat/corlib/Enum.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/Char.h"
#include "Platform/morlat/corlib/CompareInfo.h"
#include "Platform/morlat/corlib/CultureInfo.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/NumberParser.h"

namespace morlat::corlib
{
namespace
{

uint32_t UnderlyingCodeOf(const Class* enumClass) noexcept
{
    return enumClass->elementClass != nullptr ? enumClass->elementClass->elementTypeCode : uint32_t(kTypeI4);
}

bool UnderlyingIsUnsigned(uint32_t code) noexcept
{
    return code == kTypeU1 || code == kTypeU2 || code == kTypeU4 || code == kTypeU8;
}

// The value cut to the underlying type's width, as converting a number to an enum does.
int64_t FitToUnderlying(uint32_t code, int64_t value) noexcept
{
    switch (code)
    {
    case kTypeI1:
        return static_cast<int8_t>(value);
    case kTypeU1:
        return static_cast<uint8_t>(value);
    case kTypeI2:
        return static_cast<int16_t>(value);
    case kTypeU2:
        return static_cast<uint16_t>(value);
    case kTypeI4:
        return static_cast<int32_t>(value);
    case kTypeU4:
        return static_cast<uint32_t>(value);
    default:
        return value;
    }
}

int32_t UnderlyingBytes(uint32_t code) noexcept
{
    switch (code)
    {
    case kTypeI1:
    case kTypeU1:
        return 1;
    case kTypeI2:
    case kTypeU2:
        return 2;
    case kTypeI8:
    case kTypeU8:
        return 8;
    default:
        return 4;
    }
}

std::u16string EnumNameText(const char* name)
{
    size_t length = std::strlen(name);
    std::u16string units(length, u'\0');
    units.resize(Utf8ToUtf16(name, length, units.data()));
    return units;
}

void AppendEnumNumber(TextBuffer& out, uint32_t code, int64_t value)
{
    char digits[24];
    uint64_t magnitude;
    if (!UnderlyingIsUnsigned(code) && value < 0)
    {
        out.Append(u'-');
        magnitude = 0 - static_cast<uint64_t>(value);
    }
    else
    {
        magnitude = static_cast<uint64_t>(value);
    }
    int32_t n = 0;
    do
    {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0)
        out.Append(static_cast<char16_t>(digits[--n]));
}

// Members whose bits make up the value, ascending; false when some bits belong to none.
bool AppendFlagNames(TextBuffer& out, Class* enumClass, uint64_t value)
{
    const EnumMember* members = nullptr;
    uint32_t count = GetEnumMembers(enumClass, &members);
    std::vector<uint32_t> used;
    uint64_t rest = value;
    // Largest first, so a member covering several bits wins over its parts.
    std::vector<uint32_t> order(count);
    for (uint32_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(
        order.begin(), order.end(),
        [&](uint32_t a, uint32_t b)
        { return static_cast<uint64_t>(members[a].value) > static_cast<uint64_t>(members[b].value); });
    for (uint32_t i : order)
    {
        uint64_t bits = static_cast<uint64_t>(members[i].value);
        if (bits != 0 && (rest & bits) == bits && (value & bits) == bits)
        {
            rest &= ~bits;
            used.push_back(i);
        }
    }
    if (rest != 0 || used.empty())
        return false;
    for (size_t k = used.size(); k-- > 0;)
    {
        out.Append(EnumNameText(members[used[k]].name));
        if (k != 0)
            out.Append(u", ");
    }
    return true;
}

const char16_t* EnumOverflowMessage(uint32_t code) noexcept
{
    switch (code)
    {
    case kTypeI1:
        return u"Value was either too large or too small for a signed byte.";
    case kTypeU1:
        return u"Value was either too large or too small for an unsigned byte.";
    case kTypeI2:
        return u"Value was either too large or too small for an Int16.";
    case kTypeU2:
        return u"Value was either too large or too small for a UInt16.";
    case kTypeU4:
        return u"Value was either too large or too small for a UInt32.";
    case kTypeI8:
        return u"Value was either too large or too small for an Int64.";
    case kTypeU8:
        return u"Value was either too large or too small for a UInt64.";
    default:
        return u"Value was either too large or too small for an Int32.";
    }
}

enum class EnumParseFailure
{
    kNone,
    kNull,
    kEmpty,
    kNotFound,
    kOverflow,
};

EnumParseFailure ParseEnumText(Class* enumClass, const Ref<System::String>& value, bool ignoreCase,
                               int64_t& result, std::u16string_view& trimmed)
{
    if (value.IsNull())
        return EnumParseFailure::kNull;
    std::u16string_view text = value->View();
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsWhiteSpaceChar(text[first]))
        ++first;
    while (last > first && IsWhiteSpaceChar(text[last - 1]))
        --last;
    trimmed = text.substr(first, last - first);
    if (trimmed.empty())
        return EnumParseFailure::kEmpty;
    const uint32_t code = UnderlyingCodeOf(enumClass);
    char16_t lead = trimmed[0];
    if ((lead >= u'0' && lead <= u'9') || lead == u'-' || lead == u'+')
    {
        auto* invariant = System::Globalization::CultureInfo::get_InvariantCulture()->_numberFormat.Get();
        ParseResult parsed;
        int64_t number = 0;
        if (UnderlyingIsUnsigned(code))
        {
            uint64_t unsignedNumber = 0;
            parsed = ParseUnsignedInteger(trimmed, System::Globalization::NumberStyles::Integer, invariant,
                                          UnderlyingBytes(code), unsignedNumber);
            number = static_cast<int64_t>(unsignedNumber);
        }
        else
        {
            parsed = ParseSignedInteger(trimmed, System::Globalization::NumberStyles::Integer, invariant,
                                        UnderlyingBytes(code), number);
        }
        if (parsed == ParseResult::kOverflow)
            return EnumParseFailure::kOverflow;
        if (parsed == ParseResult::kOk)
        {
            result = FitToUnderlying(code, number);
            return EnumParseFailure::kNone;
        }
        // Not a number after all: a name may still start so.
    }
    const EnumMember* members = nullptr;
    uint32_t count = GetEnumMembers(enumClass, &members);
    uint64_t combined = 0;
    size_t start = 0;
    while (start <= trimmed.size())
    {
        size_t comma = trimmed.find(u',', start);
        size_t end = comma == std::u16string_view::npos ? trimmed.size() : comma;
        std::u16string_view item = trimmed.substr(start, end - start);
        while (!item.empty() && IsWhiteSpaceChar(item.front()))
            item.remove_prefix(1);
        while (!item.empty() && IsWhiteSpaceChar(item.back()))
            item.remove_suffix(1);
        bool found = false;
        for (uint32_t i = 0; i < count && !found; ++i)
        {
            std::u16string name = EnumNameText(members[i].name);
            if (ignoreCase ? OrdinalCompareIgnoreCase(name, item) == 0 : std::u16string_view(name) == item)
            {
                combined |= static_cast<uint64_t>(members[i].value);
                found = true;
            }
        }
        if (!found)
            return EnumParseFailure::kNotFound;
        if (comma == std::u16string_view::npos)
            break;
        start = comma + 1;
    }
    result = FitToUnderlying(code, static_cast<int64_t>(combined));
    return EnumParseFailure::kNone;
}

} // namespace

void AppendEnumText(TextBuffer& out, Class* enumClass, int64_t value, std::u16string_view format)
{
    const uint32_t code = UnderlyingCodeOf(enumClass);
    value = FitToUnderlying(code, value);
    char16_t letter = u'G';
    if (!format.empty())
    {
        if (format.size() != 1)
            RaiseFormat(
                u"Format String can be only \"G\", \"g\", \"X\", \"x\", \"F\", \"f\", \"D\" or \"d\".");
        letter = format[0];
    }
    switch (letter)
    {
    case u'G':
    case u'g':
    case u'F':
    case u'f':
    {
        if (const char* name = GetEnumName(enumClass, value))
        {
            out.Append(EnumNameText(name));
            return;
        }
        uint64_t bits =
            UnderlyingIsUnsigned(code) || UnderlyingBytes(code) == 8
                ? static_cast<uint64_t>(value)
                : static_cast<uint64_t>(value) & ((uint64_t(1) << (UnderlyingBytes(code) * 8)) - 1);
        if ((letter == u'F' || letter == u'f') && AppendFlagNames(out, enumClass, bits))
            return;
        AppendEnumNumber(out, code, value);
        return;
    }
    case u'D':
    case u'd':
        AppendEnumNumber(out, code, value);
        return;
    case u'X':
    case u'x':
    {
        const int32_t digits = UnderlyingBytes(code) * 2;
        uint64_t bits = static_cast<uint64_t>(value);
        for (int32_t i = digits - 1; i >= 0; --i)
            out.Append(static_cast<char16_t>("0123456789ABCDEF"[(bits >> (i * 4)) & 15]));
        return;
    }
    default:
        RaiseFormat(u"Format String can be only \"G\", \"g\", \"X\", \"x\", \"F\", \"f\", \"D\" or \"d\".");
    }
}

int64_t ParseEnumValue(Class* enumClass, const Ref<System::String>& value, bool ignoreCase)
{
    int64_t result = 0;
    std::u16string_view trimmed;
    switch (ParseEnumText(enumClass, value, ignoreCase, result, trimmed))
    {
    case EnumParseFailure::kNone:
        return result;
    case EnumParseFailure::kNull:
        RaiseArgumentNull(u"value");
    case EnumParseFailure::kEmpty:
        RaiseArgument(u"Must specify valid information for parsing in the string.", nullptr);
    case EnumParseFailure::kOverflow:
        RaiseOverflow(EnumOverflowMessage(UnderlyingCodeOf(enumClass)));
    case EnumParseFailure::kNotFound:
    default:
    {
        std::u16string message = u"Requested value '";
        message += trimmed;
        message += u"' was not found.";
        RaiseArgument(message.c_str(), nullptr);
    }
    }
}

bool TryParseEnumValue(Class* enumClass, const Ref<System::String>& value, bool ignoreCase, int64_t& result)
{
    result = 0;
    std::u16string_view trimmed;
    int64_t parsed = 0;
    if (ParseEnumText(enumClass, value, ignoreCase, parsed, trimmed) != EnumParseFailure::kNone)
        return false;
    result = parsed;
    return true;
}

} // namespace morlat::corlib

namespace System
{

using morlat::Ref;

Ref<Object> Enum::Parse(Ref<Type> enumType, Ref<String> value)
{
    return Parse(enumType, value, false);
}

Ref<Object> Enum::Parse(Ref<Type> enumType, Ref<String> value, bool ignoreCase)
{
    if (enumType.IsNull())
        morlat::corlib::RaiseArgumentNull(u"enumType");
    morlat::Class* klass = morlat::ClassFromTypeObject(enumType.Get());
    if (klass == nullptr || (klass->flags & morlat::kClassEnum) == 0)
        morlat::corlib::RaiseArgument(u"Type provided must be an Enum.", u"enumType");
    int64_t parsed = morlat::corlib::ParseEnumValue(klass, value, ignoreCase);
    // The box holds the underlying type's bytes: the low ones of the value on this machine.
    Object* box = morlat_value_box(klass, &parsed);
    if (box == nullptr)
        morlat::RaiseOutOfMemory();
    return Ref<Object>(box);
}

} // namespace System
