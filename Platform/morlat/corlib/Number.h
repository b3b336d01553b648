#pragma once
// The services of the number types: text in standard and custom formats, and parsing by
// NumberStyles, both with the current culture unless a provider is given. Integers parse with
// NumberStyles::Integer unless told otherwise, Single and Double with Float | AllowThousands.
//   System::Int32::Parse(text), System::Int64::ToString(value, MORLAT_LITERAL(u"N0")),
//   System::Double::TryParse(text, NumberStyles::Any, culture, result)
// Parse raises ArgumentNullException for null, FormatException for text of the wrong form and
// OverflowException for a value outside the type; TryParse answers false for all three.
#include <cstdint>
#include <limits>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/IFormatProvider.h"
#include "Platform/morlat/corlib/NumberStyles.h"

namespace System
{

template <class T>
struct IntegerType
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    static constexpr T MinValue = std::numeric_limits<T>::min();
    static constexpr T MaxValue = std::numeric_limits<T>::max();

    static morlat::Ref<String> ToString(T value);
    static morlat::Ref<String> ToString(T value, morlat::Ref<String> format);
    static morlat::Ref<String> ToString(T value, morlat::Ref<IFormatProvider> provider);
    static morlat::Ref<String> ToString(T value, morlat::Ref<String> format,
                                        morlat::Ref<IFormatProvider> provider);

    static T Parse(morlat::Ref<String> s);
    static T Parse(morlat::Ref<String> s, Globalization::NumberStyles style);
    static T Parse(morlat::Ref<String> s, morlat::Ref<IFormatProvider> provider);
    static T Parse(morlat::Ref<String> s, Globalization::NumberStyles style,
                   morlat::Ref<IFormatProvider> provider);
    static bool TryParse(morlat::Ref<String> s, T& result);
    static bool TryParse(morlat::Ref<String> s, Globalization::NumberStyles style,
                         morlat::Ref<IFormatProvider> provider, T& result);
};

template <class T>
struct FloatingPointType
{
    static_assert(std::is_floating_point_v<T>);
    static constexpr T MinValue = std::numeric_limits<T>::lowest();
    static constexpr T MaxValue = std::numeric_limits<T>::max();
    static constexpr T Epsilon = std::numeric_limits<T>::denorm_min();
    static constexpr T NaN = std::numeric_limits<T>::quiet_NaN();
    static constexpr T PositiveInfinity = std::numeric_limits<T>::infinity();
    static constexpr T NegativeInfinity = -std::numeric_limits<T>::infinity();

    static bool IsNaN(T value) noexcept { return value != value; }
    static bool IsInfinity(T value) noexcept
    {
        return value == PositiveInfinity || value == NegativeInfinity;
    }
    static bool IsPositiveInfinity(T value) noexcept { return value == PositiveInfinity; }
    static bool IsNegativeInfinity(T value) noexcept { return value == NegativeInfinity; }

    static morlat::Ref<String> ToString(T value);
    static morlat::Ref<String> ToString(T value, morlat::Ref<String> format);
    static morlat::Ref<String> ToString(T value, morlat::Ref<IFormatProvider> provider);
    static morlat::Ref<String> ToString(T value, morlat::Ref<String> format,
                                        morlat::Ref<IFormatProvider> provider);

    static T Parse(morlat::Ref<String> s);
    static T Parse(morlat::Ref<String> s, Globalization::NumberStyles style);
    static T Parse(morlat::Ref<String> s, morlat::Ref<IFormatProvider> provider);
    static T Parse(morlat::Ref<String> s, Globalization::NumberStyles style,
                   morlat::Ref<IFormatProvider> provider);
    static bool TryParse(morlat::Ref<String> s, T& result);
    static bool TryParse(morlat::Ref<String> s, Globalization::NumberStyles style,
                         morlat::Ref<IFormatProvider> provider, T& result);
};

extern template struct IntegerType<uint8_t>;
extern template struct IntegerType<int8_t>;
extern template struct IntegerType<int16_t>;
extern template struct IntegerType<uint16_t>;
extern template struct IntegerType<int32_t>;
extern template struct IntegerType<uint32_t>;
extern template struct IntegerType<int64_t>;
extern template struct IntegerType<uint64_t>;
extern template struct FloatingPointType<float>;
extern template struct FloatingPointType<double>;

using Byte = IntegerType<uint8_t>;
using SByte = IntegerType<int8_t>;
using Int16 = IntegerType<int16_t>;
using UInt16 = IntegerType<uint16_t>;
using Int32 = IntegerType<int32_t>;
using UInt32 = IntegerType<uint32_t>;
using Int64 = IntegerType<int64_t>;
using UInt64 = IntegerType<uint64_t>;
using Single = FloatingPointType<float>;
using Double = FloatingPointType<double>;

// System.Boolean: "True" and "False"; parsing ignores case and surrounding white space (and
// trailing NULs) and accepts nothing else.
struct Boolean
{
    static morlat::Ref<String> get_TrueString();
    static morlat::Ref<String> get_FalseString();
    static morlat::Ref<String> ToString(bool value);
    static bool Parse(morlat::Ref<String> value);
    static bool TryParse(morlat::Ref<String> value, bool& result);
};

} // namespace System
