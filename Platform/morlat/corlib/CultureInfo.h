#pragma once
// System.Globalization.CultureInfo: the invariant culture and "ko-KR", each with its number
// format, comparison and casing. Every thread has a current culture of its own, ko-KR until the
// thread sets another; nothing is read from the process environment. The shared instances live
// for the whole process.
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/CompareInfo.h"
#include "Platform/morlat/corlib/NumberFormatInfo.h"
#include "Platform/morlat/corlib/TextInfo.h"

namespace System::Globalization
{

class CultureInfo final : public Object, public IFormatProvider
{
    MORLAT_CLASS(CultureInfo, Object, "mscorlib", "System.Globalization", "CultureInfo")
    MORLAT_INTERFACES(CultureInfo, IFormatProvider);
    MORLAT_MEMBERS(CultureInfo);

    // "" is the invariant culture; any name but "ko-KR" (any letter case) raises
    // CultureNotFoundException, null ArgumentNullException.
    explicit CultureInfo(morlat::Ref<String> name);

    static morlat::Ref<CultureInfo> get_CurrentCulture();
    // For the calling thread only; null raises ArgumentNullException.
    static void set_CurrentCulture(morlat::Ref<CultureInfo> value);
    static morlat::Ref<CultureInfo> get_InvariantCulture();
    // The shared instance of the name (the same rules as the constructor).
    static morlat::Ref<CultureInfo> GetCultureInfo(morlat::Ref<String> name);

    morlat::Ref<String> get_Name() { return _name; }
    morlat::Ref<NumberFormatInfo> get_NumberFormat() { return _numberFormat; }
    morlat::Ref<CompareInfo> get_CompareInfo() { return _compareInfo; }
    morlat::Ref<TextInfo> get_TextInfo() { return _textInfo; }

    morlat::Ref<Object> GetFormat(morlat::Ref<Type> formatType) override;
    morlat::Ref<String> ToString() override { return _name; }
    bool Equals(morlat::Ref<Object> other) override;
    int32_t GetHashCode() override;

    morlat::Ref<String> _name;
    morlat::Ref<NumberFormatInfo> _numberFormat;
    morlat::Ref<CompareInfo> _compareInfo;
    morlat::Ref<TextInfo> _textInfo;
    int32_t _cultureId; // a morlat::corlib::CultureId

private:
    friend struct morlat::corlib::CultureAccess;
    CultureInfo() = default;
};

} // namespace System::Globalization

namespace morlat::corlib
{

// The current culture's data without reference counting through Ref: the culture of the calling
// thread stays alive while it is current.
System::Globalization::CultureInfo* CurrentCulture();
System::Globalization::NumberFormatInfo* CurrentNumberFormat();

} // namespace morlat::corlib
