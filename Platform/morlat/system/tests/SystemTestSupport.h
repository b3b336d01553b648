#pragma once
// Small helpers the module's tests share: managed strings from literals, their text as UTF-8 for
// readable failures, a call's result or the exception it raises, and bytes as hexadecimal text.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"

namespace systemtest
{

inline morlat::Ref<System::String> S(std::u16string_view text)
{
    return System::String::New(text);
}

// "<null>" for null, so a null result never passes for an empty one.
inline std::string Utf8(const morlat::Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

// What a call gives as text, or the full name of the managed exception it raises, so one table
// can hold results and failures side by side.
inline std::string ResultOrException(const std::function<std::string()>& run)
{
    try
    {
        return run();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat::GetClassFullName(thrown.Exception()->GetClass());
    }
}

// "FE FF 00" for the bytes 0xFE, 0xFF, 0x00.
inline std::string HexBytes(const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        if (i != 0)
            text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

} // namespace systemtest
