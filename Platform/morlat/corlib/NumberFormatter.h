#pragma once
// Number text: the standard formats (C, D, E, F, G, N, P, R, X with an optional precision of up
// to 99) and custom formats (0 # . , % per-mille E0 quotes, escapes and up to three sections),
// written into a TextBuffer with a culture's NumberFormatInfo. Bad formats raise
// FormatException.
#include <cstdint>
#include <string_view>

#include "Platform/morlat/corlib/NumberFormatInfo.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace morlat::corlib
{

// An integer of a type `typeBytes` wide (1, 2, 4 or 8): hexadecimal text of a negative value
// shows that many bytes of its two's complement.
void FormatSignedInteger(TextBuffer& out, int64_t value, int32_t typeBytes, std::u16string_view format,
                         System::Globalization::NumberFormatInfo* info);
void FormatUnsignedInteger(TextBuffer& out, uint64_t value, int32_t typeBytes, std::u16string_view format,
                           System::Globalization::NumberFormatInfo* info);
// `isSingle` gives the value the precision of a Single (7 digits, 9 for round trips).
void FormatFloatingPoint(TextBuffer& out, double value, bool isSingle, std::u16string_view format,
                         System::Globalization::NumberFormatInfo* info);

} // namespace morlat::corlib
