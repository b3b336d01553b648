#include "Platform/morlat/corlib/Number.h"

#include "Platform/morlat/corlib/Char.h"
#include "Platform/morlat/corlib/CultureInfo.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/NumberFormatter.h"
#include "Platform/morlat/corlib/NumberParser.h"

namespace morlat::corlib
{
namespace
{

using System::Globalization::NumberStyles;

template <class T>
constexpr const char16_t* OverflowMessageOf()
{
    if constexpr (std::is_same_v<T, uint8_t>)
        return u"Value was either too large or too small for an unsigned byte.";
    else if constexpr (std::is_same_v<T, int8_t>)
        return u"Value was either too large or too small for a signed byte.";
    else if constexpr (std::is_same_v<T, int16_t>)
        return u"Value was either too large or too small for an Int16.";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return u"Value was either too large or too small for a UInt16.";
    else if constexpr (std::is_same_v<T, int32_t>)
        return u"Value was either too large or too small for an Int32.";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return u"Value was either too large or too small for a UInt32.";
    else if constexpr (std::is_same_v<T, int64_t>)
        return u"Value was either too large or too small for an Int64.";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return u"Value was either too large or too small for a UInt64.";
    else if constexpr (std::is_same_v<T, float>)
        return u"Value was either too large or too small for a Single.";
    else
        return u"Value was either too large or too small for a Double.";
}

std::u16string_view FormatTextOf(const Ref<System::String>& format) noexcept
{
    return format.IsNull() ? std::u16string_view() : format->View();
}

template <class T>
void AppendIntegerOf(TextBuffer& out, T value, std::u16string_view format,
                     System::Globalization::NumberFormatInfo* info)
{
    if constexpr (std::is_signed_v<T>)
        FormatSignedInteger(out, value, sizeof(T), format, info);
    else
        FormatUnsignedInteger(out, value, sizeof(T), format, info);
}

template <class T>
ParseResult ParseIntegerOf(std::u16string_view text, NumberStyles style,
                           System::Globalization::NumberFormatInfo* info, T& result)
{
    if constexpr (std::is_signed_v<T>)
    {
        int64_t value;
        ParseResult r = ParseSignedInteger(text, style, info, sizeof(T), value);
        if (r == ParseResult::kOk)
            result = static_cast<T>(value);
        return r;
    }
    else
    {
        uint64_t value;
        ParseResult r = ParseUnsignedInteger(text, style, info, sizeof(T), value);
        if (r == ParseResult::kOk)
            result = static_cast<T>(value);
        return r;
    }
}

template <class T>
[[noreturn]] void RaiseParseFailure(ParseResult result)
{
    if (result == ParseResult::kOverflow)
        RaiseOverflow(OverflowMessageOf<T>());
    RaiseFormat();
}

} // namespace
} // namespace morlat::corlib

namespace System
{

using Globalization::NumberStyles;
using morlat::Ref;
using morlat::corlib::NumberFormatOf;
using morlat::corlib::ParseResult;
using morlat::corlib::TextBuffer;

template <class T>
Ref<String> IntegerType<T>::ToString(T value)
{
    return ToString(value, nullptr, nullptr);
}

template <class T>
Ref<String> IntegerType<T>::ToString(T value, Ref<String> format)
{
    return ToString(value, format, nullptr);
}

template <class T>
Ref<String> IntegerType<T>::ToString(T value, Ref<IFormatProvider> provider)
{
    return ToString(value, nullptr, provider);
}

template <class T>
Ref<String> IntegerType<T>::ToString(T value, Ref<String> format, Ref<IFormatProvider> provider)
{
    TextBuffer out;
    morlat::corlib::AppendIntegerOf(out, value, morlat::corlib::FormatTextOf(format),
                                    NumberFormatOf(provider.Get()));
    return out.ToManaged();
}

template <class T>
T IntegerType<T>::Parse(Ref<String> s)
{
    return Parse(s, NumberStyles::Integer, nullptr);
}

template <class T>
T IntegerType<T>::Parse(Ref<String> s, NumberStyles style)
{
    return Parse(s, style, nullptr);
}

template <class T>
T IntegerType<T>::Parse(Ref<String> s, Ref<IFormatProvider> provider)
{
    return Parse(s, NumberStyles::Integer, provider);
}

template <class T>
T IntegerType<T>::Parse(Ref<String> s, NumberStyles style, Ref<IFormatProvider> provider)
{
    morlat::corlib::CheckNumberStyles(style, false);
    if (s.IsNull())
        morlat::corlib::RaiseArgumentNull(u"s");
    T result{};
    ParseResult r = morlat::corlib::ParseIntegerOf(s->View(), style, NumberFormatOf(provider.Get()), result);
    if (r != ParseResult::kOk)
        morlat::corlib::RaiseParseFailure<T>(r);
    return result;
}

template <class T>
bool IntegerType<T>::TryParse(Ref<String> s, T& result)
{
    return TryParse(s, NumberStyles::Integer, nullptr, result);
}

template <class T>
bool IntegerType<T>::TryParse(Ref<String> s, NumberStyles style, Ref<IFormatProvider> provider, T& result)
{
    morlat::corlib::CheckNumberStyles(style, false);
    result = 0;
    if (s.IsNull())
        return false;
    T value{};
    if (morlat::corlib::ParseIntegerOf(s->View(), style, NumberFormatOf(provider.Get()), value) !=
        ParseResult::kOk)
        return false;
    result = value;
    return true;
}

template <class T>
Ref<String> FloatingPointType<T>::ToString(T value)
{
    return ToString(value, nullptr, nullptr);
}

template <class T>
Ref<String> FloatingPointType<T>::ToString(T value, Ref<String> format)
{
    return ToString(value, format, nullptr);
}

template <class T>
Ref<String> FloatingPointType<T>::ToString(T value, Ref<IFormatProvider> provider)
{
    return ToString(value, nullptr, provider);
}

template <class T>
Ref<String> FloatingPointType<T>::ToString(T value, Ref<String> format, Ref<IFormatProvider> provider)
{
    TextBuffer out;
    morlat::corlib::FormatFloatingPoint(out, value, std::is_same_v<T, float>,
                                        morlat::corlib::FormatTextOf(format), NumberFormatOf(provider.Get()));
    return out.ToManaged();
}

template <class T>
T FloatingPointType<T>::Parse(Ref<String> s)
{
    return Parse(s, NumberStyles::Float | NumberStyles::AllowThousands, nullptr);
}

template <class T>
T FloatingPointType<T>::Parse(Ref<String> s, NumberStyles style)
{
    return Parse(s, style, nullptr);
}

template <class T>
T FloatingPointType<T>::Parse(Ref<String> s, Ref<IFormatProvider> provider)
{
    return Parse(s, NumberStyles::Float | NumberStyles::AllowThousands, provider);
}

template <class T>
T FloatingPointType<T>::Parse(Ref<String> s, NumberStyles style, Ref<IFormatProvider> provider)
{
    morlat::corlib::CheckNumberStyles(style, true);
    if (s.IsNull())
        morlat::corlib::RaiseArgumentNull(u"s");
    double value = 0;
    ParseResult r = morlat::corlib::ParseFloatingPoint(s->View(), style, NumberFormatOf(provider.Get()),
                                                       std::is_same_v<T, float>, value);
    if (r != ParseResult::kOk)
        morlat::corlib::RaiseParseFailure<T>(r);
    return static_cast<T>(value);
}

template <class T>
bool FloatingPointType<T>::TryParse(Ref<String> s, T& result)
{
    return TryParse(s, NumberStyles::Float | NumberStyles::AllowThousands, nullptr, result);
}

template <class T>
bool FloatingPointType<T>::TryParse(Ref<String> s, NumberStyles style, Ref<IFormatProvider> provider,
                                    T& result)
{
    morlat::corlib::CheckNumberStyles(style, true);
    result = 0;
    if (s.IsNull())
        return false;
    double value = 0;
    if (morlat::corlib::ParseFloatingPoint(s->View(), style, NumberFormatOf(provider.Get()),
                                           std::is_same_v<T, float>, value) != ParseResult::kOk)
        return false;
    result = static_cast<T>(value);
    return true;
}

template struct IntegerType<uint8_t>;
template struct IntegerType<int8_t>;
template struct IntegerType<int16_t>;
template struct IntegerType<uint16_t>;
template struct IntegerType<int32_t>;
template struct IntegerType<uint32_t>;
template struct IntegerType<int64_t>;
template struct IntegerType<uint64_t>;
template struct FloatingPointType<float>;
template struct FloatingPointType<double>;

namespace
{

// Boolean text after trimming white space and trailing NULs; -1 when it is neither word.
int32_t BooleanOfText(std::u16string_view text) noexcept
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && morlat::corlib::IsWhiteSpaceChar(text[first]))
        ++first;
    while (last > first && (text[last - 1] == 0 || morlat::corlib::IsWhiteSpaceChar(text[last - 1])))
        --last;
    std::u16string_view word = text.substr(first, last - first);
    if (morlat::corlib::OrdinalCompareIgnoreCase(word, u"True") == 0)
        return 1;
    if (morlat::corlib::OrdinalCompareIgnoreCase(word, u"False") == 0)
        return 0;
    return -1;
}

} // namespace

Ref<String> Boolean::get_TrueString()
{
    return MORLAT_LITERAL(u"True");
}

Ref<String> Boolean::get_FalseString()
{
    return MORLAT_LITERAL(u"False");
}

Ref<String> Boolean::ToString(bool value)
{
    return value ? get_TrueString() : get_FalseString();
}

bool Boolean::Parse(Ref<String> value)
{
    if (value.IsNull())
        morlat::corlib::RaiseArgumentNull(u"value");
    int32_t result = BooleanOfText(value->View());
    if (result < 0)
        morlat::corlib::RaiseFormat(u"String was not recognized as a valid Boolean.");
    return result == 1;
}

bool Boolean::TryParse(Ref<String> value, bool& result)
{
    result = false;
    if (value.IsNull())
        return false;
    int32_t parsed = BooleanOfText(value->View());
    if (parsed < 0)
        return false;
    result = parsed == 1;
    return true;
}

} // namespace System
