#pragma once
// Number parsing by NumberStyles: white space (space and U+0009..U+000D), leading and trailing
// signs, parentheses, the culture's decimal point, group separators (anywhere after the first
// digit), an exponent, the currency symbol and hexadecimal digits, as the style allows. Integers
// take the whole text or fail; a fraction that is not zero overflows an integer type.
#include <cstdint>
#include <string_view>

#include "Platform/morlat/corlib/NumberFormatInfo.h"
#include "Platform/morlat/corlib/NumberStyles.h"

namespace morlat::corlib
{

enum class ParseResult
{
    kOk,
    kFormat,
    kOverflow,
};

// Raises ArgumentException for style bits that are undefined or mixed with the hexadecimal
// specifier; `floating` also refuses the hexadecimal specifier.
void CheckNumberStyles(System::Globalization::NumberStyles style, bool floating);

// Two's complement results in `value` for types `typeBytes` wide.
ParseResult ParseSignedInteger(std::u16string_view text, System::Globalization::NumberStyles style,
                               const System::Globalization::NumberFormatInfo* info, int32_t typeBytes,
                               int64_t& value);
ParseResult ParseUnsignedInteger(std::u16string_view text, System::Globalization::NumberStyles style,
                                 const System::Globalization::NumberFormatInfo* info, int32_t typeBytes,
                                 uint64_t& value);
// The culture's NaN and infinity symbols are accepted whole (after white space is removed).
ParseResult ParseFloatingPoint(std::u16string_view text, System::Globalization::NumberStyles style,
                               const System::Globalization::NumberFormatInfo* info, bool isSingle,
                               double& value);

} // namespace morlat::corlib
