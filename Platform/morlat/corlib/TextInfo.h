#pragma once
// System.Globalization.TextInfo: a culture's casing. Case maps one code point to one code point
// (the simple mappings), so a text keeps its length: "straße" upper-cases to "STRAßE". Neither
// library culture has casing rules of its own, so both map as the invariant culture does.
#include <cstdint>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/ClassLibrary.h"

namespace morlat::corlib
{
struct CultureAccess;
}

namespace System::Globalization
{

class TextInfo final : public Object
{
    MORLAT_CLASS(TextInfo, Object, "mscorlib", "System.Globalization", "TextInfo")
    MORLAT_MEMBERS(TextInfo);

    char16_t ToUpper(char16_t c);
    char16_t ToLower(char16_t c);
    // Null raises ArgumentNullException.
    morlat::Ref<String> ToUpper(morlat::Ref<String> text);
    morlat::Ref<String> ToLower(morlat::Ref<String> text);

    int32_t _cultureId; // a morlat::corlib::CultureId

private:
    friend struct morlat::corlib::CultureAccess;
    TextInfo() = default;
};

} // namespace System::Globalization

namespace morlat::corlib
{

char16_t UpperInvariant(char16_t c) noexcept;
char16_t LowerInvariant(char16_t c) noexcept;
// The whole text mapped (surrogate pairs as one code point); null stays null.
Ref<System::String> MapCase(Ref<System::String> text, bool upper);

} // namespace morlat::corlib
