#pragma once
// System.Globalization.NumberStyles: what a number's text may hold besides digits.
#include <cstdint>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/corlib/ClassLibrary.h"

namespace System::Globalization
{

enum class NumberStyles : int32_t
{
    None = 0,
    AllowLeadingWhite = 1,
    AllowTrailingWhite = 2,
    AllowLeadingSign = 4,
    AllowTrailingSign = 8,
    AllowParentheses = 16,
    AllowDecimalPoint = 32,
    AllowThousands = 64,
    AllowExponent = 128,
    AllowCurrencySymbol = 256,
    AllowHexSpecifier = 512,
    Integer = 7,
    HexNumber = 515,
    Number = 111,
    Float = 167,
    Currency = 383,
    Any = 511,
};

constexpr NumberStyles operator|(NumberStyles a, NumberStyles b) noexcept
{
    return static_cast<NumberStyles>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

constexpr NumberStyles operator&(NumberStyles a, NumberStyles b) noexcept
{
    return static_cast<NumberStyles>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}

} // namespace System::Globalization

MORLAT_ENUM(System::Globalization::NumberStyles, "mscorlib", "System.Globalization", "NumberStyles");
