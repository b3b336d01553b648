#include "Platform/morlat/corlib/CultureInfo.h"

#include "Platform/morlat/Box.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace morlat::corlib
{

struct CultureAccess
{
    template <class T>
    static T* MakeRaw()
    {
        auto* object = static_cast<T*>(NewObjectRaw(T::StaticClass()));
        if (object == nullptr)
            RaiseOutOfMemory();
        return object;
    }

    static System::Globalization::CultureInfo* MakeCulture(CultureId id)
    {
        using namespace System::Globalization;
        auto* culture = MakeRaw<CultureInfo>();
        culture->_cultureId = id;
        Ref<NumberFormatInfo> numbers = New<NumberFormatInfo>();
        if (id == kKoreanCultureId)
        {
            culture->_name = MORLAT_LITERAL(u"ko-KR");
            numbers->_currencySymbol = MORLAT_LITERAL(u"\u20A9");
            numbers->_currencyDecimalDigits = 0;
            numbers->_currencyPositivePattern = 0; // "₩n"
            numbers->_currencyNegativePattern = 1; // "-₩n"
            numbers->_percentPositivePattern = 1;  // "n%"
            numbers->_percentNegativePattern = 1;  // "-n%"
        }
        else
        {
            culture->_name = System::String::Empty();
        }
        culture->_numberFormat = numbers;
        auto* compare = MakeRaw<CompareInfo>();
        compare->_cultureId = id;
        culture->_compareInfo = Ref<CompareInfo>(compare);
        auto* text = MakeRaw<TextInfo>();
        text->_cultureId = id;
        culture->_textInfo = Ref<TextInfo>(text);
        return culture;
    }

    static System::Globalization::CultureInfo* Shared(CultureId id)
    {
        // Made once and kept for the process: threads hold them without handles of their own.
        static System::Globalization::CultureInfo* const invariant = Keep(MakeCulture(kInvariantCultureId));
        static System::Globalization::CultureInfo* const korean = Keep(MakeCulture(kKoreanCultureId));
        return id == kKoreanCultureId ? korean : invariant;
    }

    static System::Globalization::CultureInfo* Keep(System::Globalization::CultureInfo* culture) noexcept
    {
        morlat_gchandle_new(culture, false);
        return culture;
    }

    static CultureId IdOfName(Ref<System::String> name)
    {
        if (name.IsNull())
            RaiseArgumentNull(u"name");
        std::u16string_view text = name->View();
        if (text.empty())
            return kInvariantCultureId;
        if (text.size() == 5 && OrdinalCompareIgnoreCase(text, u"ko-KR") == 0)
            return kKoreanCultureId;
        RaiseNew<System::Globalization::CultureNotFoundException>(
            MORLAT_LITERAL(u"name"), MORLAT_LITERAL(u"Culture is not supported."));
    }

    static void CopyFacets(System::Globalization::CultureInfo* to,
                           const System::Globalization::CultureInfo* from)
    {
        to->_name = from->_name;
        to->_numberFormat = from->_numberFormat;
        to->_compareInfo = from->_compareInfo;
        to->_textInfo = from->_textInfo;
        to->_cultureId = from->_cultureId;
    }
};

namespace
{

// The calling thread's culture; null means the shared ko-KR one. The slot's GC handle keeps a
// culture the thread set alive while it is current.
thread_local constinit System::Globalization::CultureInfo* t_CurrentCulture = nullptr;

struct CurrentCultureHandle
{
    uint32_t handle = 0;
    ~CurrentCultureHandle()
    {
        if (handle != 0)
            morlat_gchandle_free(handle);
    }
};
thread_local CurrentCultureHandle t_CurrentCultureHandle;

} // namespace

System::Globalization::CultureInfo* CurrentCulture()
{
    System::Globalization::CultureInfo* culture = t_CurrentCulture;
    return culture != nullptr ? culture : CultureAccess::Shared(kKoreanCultureId);
}

System::Globalization::NumberFormatInfo* CurrentNumberFormat()
{
    return CurrentCulture()->_numberFormat.Get();
}

} // namespace morlat::corlib

namespace System::Globalization
{

using morlat::Ref;
using morlat::corlib::CultureAccess;

CultureInfo::CultureInfo(Ref<String> name)
{
    CultureAccess::CopyFacets(this, CultureAccess::Shared(CultureAccess::IdOfName(name)));
}

Ref<CultureInfo> CultureInfo::get_CurrentCulture()
{
    return Ref<CultureInfo>(morlat::corlib::CurrentCulture());
}

void CultureInfo::set_CurrentCulture(Ref<CultureInfo> value)
{
    if (value.IsNull())
        morlat::corlib::RaiseArgumentNull(u"value");
    uint32_t handle = morlat_gchandle_new(value.Get(), false);
    uint32_t previous = morlat::corlib::t_CurrentCultureHandle.handle;
    morlat::corlib::t_CurrentCultureHandle.handle = handle;
    morlat::corlib::t_CurrentCulture = value.Get();
    if (previous != 0)
        morlat_gchandle_free(previous);
}

Ref<CultureInfo> CultureInfo::get_InvariantCulture()
{
    return Ref<CultureInfo>(CultureAccess::Shared(morlat::corlib::kInvariantCultureId));
}

Ref<CultureInfo> CultureInfo::GetCultureInfo(Ref<String> name)
{
    return Ref<CultureInfo>(CultureAccess::Shared(CultureAccess::IdOfName(name)));
}

Ref<Object> CultureInfo::GetFormat(Ref<Type> formatType)
{
    if (morlat::ClassFromTypeObject(formatType.Get()) == NumberFormatInfo::StaticClass())
        return _numberFormat;
    return nullptr;
}

bool CultureInfo::Equals(Ref<Object> other)
{
    Ref<CultureInfo> culture = morlat::As<CultureInfo>(other);
    return !culture.IsNull() && String::Equals(culture->_name.Get(), _name.Get());
}

int32_t CultureInfo::GetHashCode()
{
    return _name->GetHashCode();
}

} // namespace System::Globalization

MORLAT_DESCRIBE(System::Globalization::CultureInfo, r)
{
    r.field("_name", &CultureInfo::_name);
    r.field("_numberFormat", &CultureInfo::_numberFormat);
    r.field("_compareInfo", &CultureInfo::_compareInfo);
    r.field("_textInfo", &CultureInfo::_textInfo);
    r.field("_cultureId", &CultureInfo::_cultureId);
    r.property("CurrentCulture", &CultureInfo::get_CurrentCulture, &CultureInfo::set_CurrentCulture);
    r.property("InvariantCulture", &CultureInfo::get_InvariantCulture);
    r.property("Name", &CultureInfo::get_Name);
    r.property("NumberFormat", &CultureInfo::get_NumberFormat);
    r.property("CompareInfo", &CultureInfo::get_CompareInfo);
    r.property("TextInfo", &CultureInfo::get_TextInfo);
    r.method("GetCultureInfo", &CultureInfo::GetCultureInfo);
}
