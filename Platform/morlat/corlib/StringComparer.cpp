#include "Platform/morlat/corlib/StringComparer.h"

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/CultureInfo.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace morlat::corlib
{

// The comparers the library hands out: a culture (or none) and comparison options.
class OptionsStringComparer final : public System::StringComparer
{
    MORLAT_NESTED_CLASS(OptionsStringComparer, System::StringComparer, System::StringComparer, "Options")
    MORLAT_MEMBERS(OptionsStringComparer);

    OptionsStringComparer(CultureId culture, uint32_t options) noexcept : _culture(culture), _options(options)
    {
    }

    int32_t Compare(Ref<System::String> x, Ref<System::String> y) override
    {
        if (x.Get() == y.Get())
            return 0;
        if (x.IsNull())
            return -1;
        if (y.IsNull())
            return 1;
        if (_options == static_cast<uint32_t>(System::Globalization::CompareOptions::Ordinal))
        {
            std::u16string_view a = x->View();
            std::u16string_view b = y->View();
            size_t count = a.size() < b.size() ? a.size() : b.size();
            for (size_t i = 0; i < count; ++i)
                if (a[i] != b[i])
                    return static_cast<int32_t>(a[i]) - static_cast<int32_t>(b[i]);
            return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
        }
        if (_options == static_cast<uint32_t>(System::Globalization::CompareOptions::OrdinalIgnoreCase))
            return OrdinalCompareIgnoreCase(x->View(), y->View());
        return CultureCompare(static_cast<CultureId>(_culture), x->View(), y->View(), _options);
    }

    bool Equals(Ref<System::String> x, Ref<System::String> y) override
    {
        if (x.Get() == y.Get())
            return true;
        if (x.IsNull() || y.IsNull())
            return false;
        if (_options == static_cast<uint32_t>(System::Globalization::CompareOptions::Ordinal))
            return x->View() == y->View();
        if (_options == static_cast<uint32_t>(System::Globalization::CompareOptions::OrdinalIgnoreCase))
            return x->get_Length() == y->get_Length() && OrdinalCompareIgnoreCase(x->View(), y->View()) == 0;
        return CultureCompare(static_cast<CultureId>(_culture), x->View(), y->View(), _options) == 0;
    }

    int32_t GetHashCode(Ref<System::String> text) override
    {
        if (text.IsNull())
            RaiseArgumentNull(u"obj");
        return CultureHash(static_cast<CultureId>(_culture), text->View(), _options);
    }
    using System::StringComparer::Equals;
    using System::StringComparer::GetHashCode;

    int32_t _culture;
    uint32_t _options;
};

namespace
{

Ref<System::StringComparer> KeptComparer(CultureId culture, uint32_t options) noexcept
{
    Ref<OptionsStringComparer> comparer = New<OptionsStringComparer>(culture, options);
    morlat_gchandle_new(comparer.Get(), false);
    return comparer;
}

constexpr uint32_t kComparerIgnoreCase = 1;

} // namespace
} // namespace morlat::corlib

MORLAT_DESCRIBE(morlat::corlib::OptionsStringComparer, r)
{
    r.field("_culture", &OptionsStringComparer::_culture);
    r.field("_options", &OptionsStringComparer::_options);
}

namespace System
{

using morlat::Ref;
using morlat::corlib::CultureId;
using morlat::corlib::KeptComparer;
using morlat::corlib::OptionsStringComparer;

Ref<StringComparer> StringComparer::get_Ordinal()
{
    static const Ref<StringComparer> comparer = KeptComparer(
        morlat::corlib::kInvariantCultureId, static_cast<uint32_t>(Globalization::CompareOptions::Ordinal));
    return comparer;
}

Ref<StringComparer> StringComparer::get_OrdinalIgnoreCase()
{
    static const Ref<StringComparer> comparer =
        KeptComparer(morlat::corlib::kInvariantCultureId,
                     static_cast<uint32_t>(Globalization::CompareOptions::OrdinalIgnoreCase));
    return comparer;
}

Ref<StringComparer> StringComparer::get_InvariantCulture()
{
    static const Ref<StringComparer> comparer = KeptComparer(morlat::corlib::kInvariantCultureId, 0);
    return comparer;
}

Ref<StringComparer> StringComparer::get_InvariantCultureIgnoreCase()
{
    static const Ref<StringComparer> comparer =
        KeptComparer(morlat::corlib::kInvariantCultureId, morlat::corlib::kComparerIgnoreCase);
    return comparer;
}

Ref<StringComparer> StringComparer::get_CurrentCulture()
{
    return Create(Globalization::CultureInfo::get_CurrentCulture(), false);
}

Ref<StringComparer> StringComparer::get_CurrentCultureIgnoreCase()
{
    return Create(Globalization::CultureInfo::get_CurrentCulture(), true);
}

Ref<StringComparer> StringComparer::Create(Ref<Globalization::CultureInfo> culture, bool ignoreCase)
{
    if (culture.IsNull())
        morlat::corlib::RaiseArgumentNull(u"culture");
    return morlat::New<OptionsStringComparer>(static_cast<CultureId>(culture->_cultureId),
                                              ignoreCase ? morlat::corlib::kComparerIgnoreCase : 0u);
}

} // namespace System

MORLAT_DESCRIBE(System::StringComparer, r)
{
    r.property("Ordinal", &StringComparer::get_Ordinal);
    r.property("OrdinalIgnoreCase", &StringComparer::get_OrdinalIgnoreCase);
    r.property("CurrentCulture", &StringComparer::get_CurrentCulture);
    r.property("CurrentCultureIgnoreCase", &StringComparer::get_CurrentCultureIgnoreCase);
    r.property("InvariantCulture", &StringComparer::get_InvariantCulture);
    r.property("InvariantCultureIgnoreCase", &StringComparer::get_InvariantCultureIgnoreCase);
}
