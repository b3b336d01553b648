#pragma once
// System.Convert: conversions between the number types, booleans, characters, strings and
// boxed values, and Base64.
//
// Unlike a C++ cast (or the runtime's saturating conversion), every narrowing is checked: a
// floating-point value is rounded to the nearest integer, halves to the even neighbour, and NaN,
// infinities and values outside the target type raise OverflowException. Strings parse with the
// current culture (null converts to 0 or false); objects convert by their boxed type, and a
// type with no conversion raises InvalidCastException.
//   System::Convert::ToInt32(2.5) == 2; System::Convert::ToBase64String(bytes)
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Format.h"
#include "Platform/morlat/corlib/IFormatProvider.h"

namespace morlat::corlib
{

[[noreturn]] void RaiseConversionOverflow(const char16_t* typeName);
[[noreturn]] void RaiseInvalidConversion();
double RoundHalfEven(double value) noexcept;

template <class T>
constexpr const char16_t* ConvertTypeName()
{
    if constexpr (std::is_same_v<T, uint8_t>)
        return u"an unsigned byte";
    else if constexpr (std::is_same_v<T, int8_t>)
        return u"a signed byte";
    else if constexpr (std::is_same_v<T, int16_t>)
        return u"an Int16";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return u"a UInt16";
    else if constexpr (std::is_same_v<T, int32_t>)
        return u"an Int32";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return u"a UInt32";
    else if constexpr (std::is_same_v<T, int64_t>)
        return u"an Int64";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return u"a UInt64";
    else if constexpr (std::is_same_v<T, char16_t>)
        return u"a character";
    else
        return u"the target type";
}

// Integer to integer: the value must fit.
template <class To, std::integral From>
To ConvertInteger(From value)
{
    if constexpr (std::is_same_v<To, bool>)
        return value != 0;
    else if constexpr (std::is_floating_point_v<To>)
        return static_cast<To>(value);
    else
    {
        if (!std::in_range<To>(value))
            RaiseConversionOverflow(ConvertTypeName<To>());
        return static_cast<To>(value);
    }
}

// Floating point to anything: integers take the value rounded half to even, checked.
template <class To>
To ConvertFloating(double value)
{
    if constexpr (std::is_same_v<To, bool>)
        return value != 0.0;
    else if constexpr (std::is_floating_point_v<To>)
        return static_cast<To>(value);
    else
    {
        double rounded = RoundHalfEven(value);
        // The minimum is 0 or a power of two and the maximum plus one a power of two: both exact.
        constexpr double lowest = static_cast<double>(std::numeric_limits<To>::min());
        constexpr double pastHighest = static_cast<double>(std::numeric_limits<To>::max() / 2 + 1) * 2.0;
        if (!(rounded >= lowest && rounded < pastHighest))
            RaiseConversionOverflow(ConvertTypeName<To>());
        return static_cast<To>(rounded);
    }
}

// A boxed value, a string or null; the other kinds raise InvalidCastException.
template <class To>
To ConvertObject(System::Object* value);

template <class To, class From>
To ConvertValue(const From& value)
{
    if constexpr (std::is_same_v<From, bool>)
        return static_cast<To>(value ? 1 : 0);
    else if constexpr (std::is_same_v<From, char16_t>)
    {
        if constexpr (std::is_same_v<To, bool> || std::is_floating_point_v<To>)
            RaiseInvalidConversion();
        else
            return ConvertInteger<To>(static_cast<uint16_t>(value));
    }
    else if constexpr (std::is_integral_v<From>)
        return ConvertInteger<To>(value);
    else if constexpr (std::is_floating_point_v<From>)
        return ConvertFloating<To>(static_cast<double>(value));
    else
        return ConvertObject<To>(ObjectOfInterface(value.Get()));
}

template <class To>
To ParseForConvert(const Ref<System::String>& value, System::IFormatProvider* provider);

} // namespace morlat::corlib

#define MORLAT_CONVERT_TO(Name, T)                                                                           \
    template <class From>                                                                                    \
    static T Name(const From& value)                                                                         \
    {                                                                                                        \
        return morlat::corlib::ConvertValue<T>(value);                                                       \
    }                                                                                                        \
    static T Name(morlat::Ref<String> value)                                                                 \
    {                                                                                                        \
        return morlat::corlib::ParseForConvert<T>(value, nullptr);                                           \
    }                                                                                                        \
    static T Name(morlat::Ref<String> value, morlat::Ref<IFormatProvider> provider)                          \
    {                                                                                                        \
        return morlat::corlib::ParseForConvert<T>(value, provider.Get());                                    \
    }

namespace System
{

struct Convert
{
    MORLAT_CONVERT_TO(ToBoolean, bool)
    MORLAT_CONVERT_TO(ToByte, uint8_t)
    MORLAT_CONVERT_TO(ToSByte, int8_t)
    MORLAT_CONVERT_TO(ToInt16, int16_t)
    MORLAT_CONVERT_TO(ToUInt16, uint16_t)
    MORLAT_CONVERT_TO(ToInt32, int32_t)
    MORLAT_CONVERT_TO(ToUInt32, uint32_t)
    MORLAT_CONVERT_TO(ToInt64, int64_t)
    MORLAT_CONVERT_TO(ToUInt64, uint64_t)
    MORLAT_CONVERT_TO(ToSingle, float)
    MORLAT_CONVERT_TO(ToDouble, double)

    // The value's default text in the current culture (or the provider's); null gives "".
    template <class From>
    static morlat::Ref<String> ToString(const From& value)
    {
        const morlat::corlib::FormatArg arg(value);
        return morlat::corlib::ConcatArgs(&arg, 1);
    }
    template <class From>
    static morlat::Ref<String> ToString(const From& value, morlat::Ref<IFormatProvider> provider)
    {
        const morlat::corlib::FormatArg arg(value);
        return morlat::corlib::FormatArgs(provider.Get(), MORLAT_LITERAL(u"{0}"), &arg, 1);
    }

    // Four characters for every three bytes, "=" padding the last group.
    static morlat::Ref<String> ToBase64String(morlat::Ref<morlat::Array<uint8_t>> inArray);
    static morlat::Ref<String> ToBase64String(morlat::Ref<morlat::Array<uint8_t>> inArray, int32_t offset,
                                              int32_t length);
    // Spaces, tabs and line breaks are skipped; a length (without them) that is not a multiple
    // of four, a character outside the alphabet or misplaced padding raises FormatException.
    static morlat::Ref<morlat::Array<uint8_t>> FromBase64String(morlat::Ref<String> s);
};

} // namespace System

#undef MORLAT_CONVERT_TO
