#pragma once
// Small helpers the class library's tests share: managed strings from literals, their text as
// UTF-8 for readable failures, and a scope that sets the thread's culture.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/CultureInfo.h"

namespace corlibtest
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

class CultureScope
{
public:
    explicit CultureScope(morlat::Ref<System::Globalization::CultureInfo> culture)
        : previous_(System::Globalization::CultureInfo::get_CurrentCulture())
    {
        System::Globalization::CultureInfo::set_CurrentCulture(culture);
    }
    ~CultureScope() { System::Globalization::CultureInfo::set_CurrentCulture(previous_); }
    CultureScope(const CultureScope&) = delete;
    CultureScope& operator=(const CultureScope&) = delete;

private:
    morlat::Ref<System::Globalization::CultureInfo> previous_;
};

inline morlat::Ref<System::Globalization::CultureInfo> Invariant()
{
    return System::Globalization::CultureInfo::get_InvariantCulture();
}

inline morlat::Ref<System::Globalization::CultureInfo> Korean()
{
    return System::Globalization::CultureInfo::GetCultureInfo(S(u"ko-KR"));
}

} // namespace corlibtest
