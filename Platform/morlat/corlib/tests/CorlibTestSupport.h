#pragma once
// Small helpers the class library's tests share: managed strings from literals, their text as
// UTF-8 for readable failures, and a scope that sets the thread's culture.
#include <string>
#include <string_view>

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
