#pragma once
// System.Guid: a 128-bit identifier. Its text is 32 hexadecimal digits, hyphenated 8-4-4-4-12 and
// lower case unless another of the formats N, D, B or P is asked; parsing takes those four forms
// in any letter case, with surrounding white space. Its 16-byte form has the first three fields
// little-endian and the last eight bytes in order. NewGuid gives a random version-4 value.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Box.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Format.h"

namespace System
{

struct Guid
{
    int32_t _a;
    int16_t _b;
    int16_t _c;
    uint8_t _d, _e, _f, _g, _h, _i, _j, _k;

    static const Guid Empty;

    Guid() = default;
    // Null raises ArgumentNullException, any length but 16 ArgumentException.
    explicit Guid(morlat::Ref<morlat::Array<uint8_t>> b);
    // As Parse.
    explicit Guid(morlat::Ref<String> g) : Guid(Parse(g)) {}
    // Null raises ArgumentNullException, any other form FormatException.
    static Guid Parse(morlat::Ref<String> input);
    static bool TryParse(morlat::Ref<String> input, Guid& result);
    static Guid NewGuid();

    morlat::Ref<morlat::Array<uint8_t>> ToByteArray() const;
    morlat::Ref<String> ToString() const;
    // "N", "D", "B" or "P" (null or empty is "D"); anything else raises FormatException.
    morlat::Ref<String> ToString(morlat::Ref<String> format) const;
    int32_t GetHashCode() const noexcept;
    int32_t CompareTo(const Guid& other) const noexcept;
    bool Equals(const Guid& other) const noexcept { return *this == other; }
    friend bool operator==(const Guid& a, const Guid& b) noexcept;
    friend bool operator!=(const Guid& a, const Guid& b) noexcept { return !(a == b); }
};
static_assert(sizeof(Guid) == 16, "a GUID is exactly its 16 bytes");

} // namespace System

MORLAT_VALUE_TYPE(System::Guid, "mscorlib", "System", "Guid", true);

template <>
inline constexpr bool morlat::corlib::kFormatsAsBoxedValue<System::Guid> = true;

namespace morlat::corlib
{

class TextBuffer;
// Appends the text of `value` in `format` ("N", "D", "B", "P", empty for "D"); false for any
// other format.
bool AppendGuidText(TextBuffer& out, const System::Guid& value, std::u16string_view format);

} // namespace morlat::corlib
