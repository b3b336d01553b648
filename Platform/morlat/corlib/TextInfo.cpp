#include "Platform/morlat/corlib/TextInfo.h"

#include <unicode/uchar.h>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace morlat::corlib
{

char16_t UpperInvariant(char16_t c) noexcept
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    UChar32 mapped = u_toupper(c);
    // A mapping that leaves the basic plane (none exists today) keeps the unit as it was.
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

char16_t LowerInvariant(char16_t c) noexcept
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    UChar32 mapped = u_tolower(c);
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

Ref<System::String> MapCase(Ref<System::String> text, bool upper)
{
    if (text.IsNull())
        return text;
    const int32_t length = text->get_Length();
    const char16_t* chars = text->Chars();
    // Unchanged text comes back as the same string.
    int32_t first = 0;
    for (; first < length; ++first)
    {
        char16_t c = chars[first];
        if (c >= 0xD800 && c <= 0xDFFF)
            break;
        if ((upper ? UpperInvariant(c) : LowerInvariant(c)) != c)
            break;
    }
    if (first == length)
        return text;
    Ref<System::String> result = System::String::New(chars, length);
    char16_t* out = result->MutableChars();
    for (int32_t i = first; i < length; ++i)
    {
        char16_t c = out[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF)
        {
            UChar32 cp = 0x10000 + ((static_cast<UChar32>(c) - 0xD800) << 10) + (out[i + 1] - 0xDC00);
            UChar32 mapped = upper ? u_toupper(cp) : u_tolower(cp);
            if (mapped >= 0x10000)
            {
                out[i] = static_cast<char16_t>(0xD800 + ((mapped - 0x10000) >> 10));
                out[i + 1] = static_cast<char16_t>(0xDC00 + ((mapped - 0x10000) & 0x3FF));
            }
            ++i;
            continue;
        }
        out[i] = upper ? UpperInvariant(c) : LowerInvariant(c);
    }
    return result;
}

} // namespace morlat::corlib

namespace System::Globalization
{

using morlat::Ref;

char16_t TextInfo::ToUpper(char16_t c)
{
    return morlat::corlib::UpperInvariant(c);
}

char16_t TextInfo::ToLower(char16_t c)
{
    return morlat::corlib::LowerInvariant(c);
}

Ref<String> TextInfo::ToUpper(Ref<String> text)
{
    if (text.IsNull())
        morlat::corlib::RaiseArgumentNull(u"str");
    return morlat::corlib::MapCase(text, true);
}

Ref<String> TextInfo::ToLower(Ref<String> text)
{
    if (text.IsNull())
        morlat::corlib::RaiseArgumentNull(u"str");
    return morlat::corlib::MapCase(text, false);
}

} // namespace System::Globalization

MORLAT_DESCRIBE(System::Globalization::TextInfo, r)
{
    r.field("_cultureId", &TextInfo::_cultureId);
}
