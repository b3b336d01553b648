#include "Platform/morlat/corlib/NumberFormatInfo.h"

#include <cstring>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/corlib/CultureInfo.h"

namespace System::Globalization
{

using morlat::Ref;

namespace
{

Ref<morlat::Array<int32_t>> GroupsOfThree()
{
    Ref<morlat::Array<int32_t>> sizes = morlat::Array<int32_t>::New(1);
    sizes[0] = 3;
    return sizes;
}

Ref<morlat::Array<int32_t>> CopyOfGroupSizes(const Ref<morlat::Array<int32_t>>& sizes)
{
    Ref<morlat::Array<int32_t>> copy = morlat::Array<int32_t>::New(sizes->get_Length());
    if (sizes->get_Length() != 0)
        std::memcpy(copy->Elements(), sizes->Elements(),
                    sizeof(int32_t) * static_cast<size_t>(sizes->get_Length()));
    return copy;
}

} // namespace

NumberFormatInfo::NumberFormatInfo()
{
    _currencySymbol = MORLAT_LITERAL(u"\u00A4");
    _currencyDecimalSeparator = MORLAT_LITERAL(u".");
    _currencyGroupSeparator = MORLAT_LITERAL(u",");
    _currencyGroupSizes = GroupsOfThree();
    _numberDecimalSeparator = MORLAT_LITERAL(u".");
    _numberGroupSeparator = MORLAT_LITERAL(u",");
    _numberGroupSizes = GroupsOfThree();
    _percentSymbol = MORLAT_LITERAL(u"%");
    _percentDecimalSeparator = MORLAT_LITERAL(u".");
    _percentGroupSeparator = MORLAT_LITERAL(u",");
    _percentGroupSizes = GroupsOfThree();
    _perMilleSymbol = MORLAT_LITERAL(u"\u2030");
    _positiveSign = MORLAT_LITERAL(u"+");
    _negativeSign = MORLAT_LITERAL(u"-");
    _nanSymbol = MORLAT_LITERAL(u"NaN");
    _positiveInfinitySymbol = MORLAT_LITERAL(u"Infinity");
    _negativeInfinitySymbol = MORLAT_LITERAL(u"-Infinity");
    _currencyDecimalDigits = 2;
    _currencyPositivePattern = 0; // "¤n"
    _currencyNegativePattern = 0; // "(¤n)"
    _numberDecimalDigits = 2;
    _numberNegativePattern = 1; // "-n"
    _percentDecimalDigits = 2;
    _percentPositivePattern = 0; // "n %"
    _percentNegativePattern = 0; // "-n %"
}

Ref<NumberFormatInfo> NumberFormatInfo::get_CurrentInfo()
{
    return Ref<NumberFormatInfo>(morlat::corlib::CurrentNumberFormat());
}

Ref<NumberFormatInfo> NumberFormatInfo::get_InvariantInfo()
{
    return CultureInfo::get_InvariantCulture()->_numberFormat;
}

Ref<NumberFormatInfo> NumberFormatInfo::GetInstance(Ref<IFormatProvider> provider)
{
    return Ref<NumberFormatInfo>(morlat::corlib::NumberFormatOf(provider.Get()));
}

Ref<Object> NumberFormatInfo::GetFormat(Ref<Type> formatType)
{
    if (morlat::ClassFromTypeObject(formatType.Get()) == StaticClass())
        return Ref<Object>(this);
    return nullptr;
}

Ref<morlat::Array<int32_t>> NumberFormatInfo::get_CurrencyGroupSizes()
{
    return CopyOfGroupSizes(_currencyGroupSizes);
}

Ref<morlat::Array<int32_t>> NumberFormatInfo::get_NumberGroupSizes()
{
    return CopyOfGroupSizes(_numberGroupSizes);
}

Ref<morlat::Array<int32_t>> NumberFormatInfo::get_PercentGroupSizes()
{
    return CopyOfGroupSizes(_percentGroupSizes);
}

} // namespace System::Globalization

namespace morlat::corlib
{

System::Globalization::NumberFormatInfo* NumberFormatOf(System::IFormatProvider* provider)
{
    using namespace System::Globalization;
    if (provider == nullptr)
        return CurrentNumberFormat();
    System::Object* object = ObjectOfInterface(provider);
    Class* klass = object->GetClass();
    if (klass == CultureInfo::StaticClass())
        return static_cast<CultureInfo*>(object)->_numberFormat.Get();
    if (klass == NumberFormatInfo::StaticClass())
        return static_cast<NumberFormatInfo*>(object);
    Ref<System::Object> format = provider->GetFormat(
        Ref<System::Type>(static_cast<System::Type*>(GetTypeObject(NumberFormatInfo::StaticClass()))));
    if (!format.IsNull() && format->GetClass() == NumberFormatInfo::StaticClass())
        return static_cast<NumberFormatInfo*>(format.Get());
    return CurrentNumberFormat();
}

} // namespace morlat::corlib

MORLAT_DESCRIBE(System::Globalization::NumberFormatInfo, r)
{
    r.field("_currencySymbol", &NumberFormatInfo::_currencySymbol);
    r.field("_currencyDecimalSeparator", &NumberFormatInfo::_currencyDecimalSeparator);
    r.field("_currencyGroupSeparator", &NumberFormatInfo::_currencyGroupSeparator);
    r.field("_currencyGroupSizes", &NumberFormatInfo::_currencyGroupSizes);
    r.field("_numberDecimalSeparator", &NumberFormatInfo::_numberDecimalSeparator);
    r.field("_numberGroupSeparator", &NumberFormatInfo::_numberGroupSeparator);
    r.field("_numberGroupSizes", &NumberFormatInfo::_numberGroupSizes);
    r.field("_percentSymbol", &NumberFormatInfo::_percentSymbol);
    r.field("_percentDecimalSeparator", &NumberFormatInfo::_percentDecimalSeparator);
    r.field("_percentGroupSeparator", &NumberFormatInfo::_percentGroupSeparator);
    r.field("_percentGroupSizes", &NumberFormatInfo::_percentGroupSizes);
    r.field("_perMilleSymbol", &NumberFormatInfo::_perMilleSymbol);
    r.field("_positiveSign", &NumberFormatInfo::_positiveSign);
    r.field("_negativeSign", &NumberFormatInfo::_negativeSign);
    r.field("_nanSymbol", &NumberFormatInfo::_nanSymbol);
    r.field("_positiveInfinitySymbol", &NumberFormatInfo::_positiveInfinitySymbol);
    r.field("_negativeInfinitySymbol", &NumberFormatInfo::_negativeInfinitySymbol);
    r.field("_currencyDecimalDigits", &NumberFormatInfo::_currencyDecimalDigits);
    r.field("_currencyPositivePattern", &NumberFormatInfo::_currencyPositivePattern);
    r.field("_currencyNegativePattern", &NumberFormatInfo::_currencyNegativePattern);
    r.field("_numberDecimalDigits", &NumberFormatInfo::_numberDecimalDigits);
    r.field("_numberNegativePattern", &NumberFormatInfo::_numberNegativePattern);
    r.field("_percentDecimalDigits", &NumberFormatInfo::_percentDecimalDigits);
    r.field("_percentPositivePattern", &NumberFormatInfo::_percentPositivePattern);
    r.field("_percentNegativePattern", &NumberFormatInfo::_percentNegativePattern);
    r.property("CurrentInfo", &NumberFormatInfo::get_CurrentInfo);
    r.property("InvariantInfo", &NumberFormatInfo::get_InvariantInfo);
    r.property("NumberDecimalSeparator", &NumberFormatInfo::get_NumberDecimalSeparator);
    r.property("NumberGroupSeparator", &NumberFormatInfo::get_NumberGroupSeparator);
    r.property("NegativeSign", &NumberFormatInfo::get_NegativeSign);
    r.property("CurrencySymbol", &NumberFormatInfo::get_CurrencySymbol);
}
