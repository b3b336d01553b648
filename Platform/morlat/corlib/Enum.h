#pragma once
// System.Enum's text and parsing over the member names an enum registered
// (morlat::RegisterEnumMembers). Text is the member's name, or the number when no member has the
// value; "D" gives the number, "X" the hexadecimal digits of the underlying type's width, "F"
// also names combinations of members. Parsing trims white space, takes a number or a
// comma-separated list of names (ORed together), and matches names exactly unless told to
// ignore case.
//   auto colour = System::Enum::Parse<Colour>(text);
#include <cstdint>
#include <string_view>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace morlat::corlib
{

// Raises FormatException for a format other than G, F, D or X (either case).
void AppendEnumText(TextBuffer& out, Class* enumClass, int64_t value, std::u16string_view format);
// Raises as Enum.Parse does: ArgumentNullException for null, ArgumentException for an empty
// text or an unknown name, OverflowException for a number outside the underlying type.
int64_t ParseEnumValue(Class* enumClass, const Ref<System::String>& value, bool ignoreCase);
bool TryParseEnumValue(Class* enumClass, const Ref<System::String>& value, bool ignoreCase, int64_t& result);

} // namespace morlat::corlib

namespace System
{

struct Enum
{
    // A boxed value of the enum; a type that is not an enum raises ArgumentException.
    static morlat::Ref<Object> Parse(morlat::Ref<Type> enumType, morlat::Ref<String> value);
    static morlat::Ref<Object> Parse(morlat::Ref<Type> enumType, morlat::Ref<String> value, bool ignoreCase);

    template <class E>
    requires std::is_enum_v<E>
    static E Parse(morlat::Ref<String> value, bool ignoreCase = false)
    {
        return static_cast<E>(
            morlat::corlib::ParseEnumValue(morlat::ValueClass<E>::Get(), value, ignoreCase));
    }

    template <class E>
    requires std::is_enum_v<E>
    static bool TryParse(morlat::Ref<String> value, bool ignoreCase, E& result)
    {
        int64_t parsed = 0;
        bool ok = morlat::corlib::TryParseEnumValue(morlat::ValueClass<E>::Get(), value, ignoreCase, parsed);
        result = static_cast<E>(parsed);
        return ok;
    }

    template <class E>
    requires std::is_enum_v<E>
    static bool TryParse(morlat::Ref<String> value, E& result) { return TryParse(value, false, result); }

    template <class E>
    requires std::is_enum_v<E>
    static morlat::Ref<String> ToString(E value, morlat::Ref<String> format = nullptr)
    {
        morlat::corlib::TextBuffer out;
        morlat::corlib::AppendEnumText(out, morlat::ValueClass<E>::Get(), static_cast<int64_t>(value),
                                       format.IsNull() ? std::u16string_view() : format->View());
        return out.ToManaged();
    }
};

} // namespace System
