#pragma once
// System.Globalization.NumberFormatInfo: the symbols, separators, group sizes and patterns that
// number text and parsing use. The library's cultures hand out shared, read-only instances; the
// formatter and the parser read the fields directly.
#include "Platform/morlat/Array.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/IFormatProvider.h"

namespace System::Globalization
{

class NumberFormatInfo final : public Object, public IFormatProvider
{
    MORLAT_CLASS(NumberFormatInfo, Object, "mscorlib", "System.Globalization", "NumberFormatInfo")
    MORLAT_INTERFACES(NumberFormatInfo, IFormatProvider);
    MORLAT_MEMBERS(NumberFormatInfo);

    // The invariant culture's values.
    NumberFormatInfo();

    // The current culture's number format.
    static morlat::Ref<NumberFormatInfo> get_CurrentInfo();
    static morlat::Ref<NumberFormatInfo> get_InvariantInfo();
    // The number format a provider gives: a NumberFormatInfo itself, a culture's, the one the
    // provider's GetFormat answers, or the current culture's when there is none.
    static morlat::Ref<NumberFormatInfo> GetInstance(morlat::Ref<IFormatProvider> provider);

    morlat::Ref<Object> GetFormat(morlat::Ref<Type> formatType) override;

    morlat::Ref<String> get_CurrencySymbol() { return _currencySymbol; }
    morlat::Ref<String> get_CurrencyDecimalSeparator() { return _currencyDecimalSeparator; }
    morlat::Ref<String> get_CurrencyGroupSeparator() { return _currencyGroupSeparator; }
    morlat::Ref<morlat::Array<int32_t>> get_CurrencyGroupSizes();
    int32_t get_CurrencyDecimalDigits() { return _currencyDecimalDigits; }
    int32_t get_CurrencyPositivePattern() { return _currencyPositivePattern; }
    int32_t get_CurrencyNegativePattern() { return _currencyNegativePattern; }
    morlat::Ref<String> get_NumberDecimalSeparator() { return _numberDecimalSeparator; }
    morlat::Ref<String> get_NumberGroupSeparator() { return _numberGroupSeparator; }
    morlat::Ref<morlat::Array<int32_t>> get_NumberGroupSizes();
    int32_t get_NumberDecimalDigits() { return _numberDecimalDigits; }
    int32_t get_NumberNegativePattern() { return _numberNegativePattern; }
    morlat::Ref<String> get_PercentSymbol() { return _percentSymbol; }
    morlat::Ref<String> get_PercentDecimalSeparator() { return _percentDecimalSeparator; }
    morlat::Ref<String> get_PercentGroupSeparator() { return _percentGroupSeparator; }
    morlat::Ref<morlat::Array<int32_t>> get_PercentGroupSizes();
    int32_t get_PercentDecimalDigits() { return _percentDecimalDigits; }
    int32_t get_PercentPositivePattern() { return _percentPositivePattern; }
    int32_t get_PercentNegativePattern() { return _percentNegativePattern; }
    morlat::Ref<String> get_PerMilleSymbol() { return _perMilleSymbol; }
    morlat::Ref<String> get_PositiveSign() { return _positiveSign; }
    morlat::Ref<String> get_NegativeSign() { return _negativeSign; }
    morlat::Ref<String> get_NaNSymbol() { return _nanSymbol; }
    morlat::Ref<String> get_PositiveInfinitySymbol() { return _positiveInfinitySymbol; }
    morlat::Ref<String> get_NegativeInfinitySymbol() { return _negativeInfinitySymbol; }
    bool get_IsReadOnly() { return true; }

    morlat::Ref<String> _currencySymbol;
    morlat::Ref<String> _currencyDecimalSeparator;
    morlat::Ref<String> _currencyGroupSeparator;
    morlat::Ref<morlat::Array<int32_t>> _currencyGroupSizes;
    morlat::Ref<String> _numberDecimalSeparator;
    morlat::Ref<String> _numberGroupSeparator;
    morlat::Ref<morlat::Array<int32_t>> _numberGroupSizes;
    morlat::Ref<String> _percentSymbol;
    morlat::Ref<String> _percentDecimalSeparator;
    morlat::Ref<String> _percentGroupSeparator;
    morlat::Ref<morlat::Array<int32_t>> _percentGroupSizes;
    morlat::Ref<String> _perMilleSymbol;
    morlat::Ref<String> _positiveSign;
    morlat::Ref<String> _negativeSign;
    morlat::Ref<String> _nanSymbol;
    morlat::Ref<String> _positiveInfinitySymbol;
    morlat::Ref<String> _negativeInfinitySymbol;
    int32_t _currencyDecimalDigits;
    int32_t _currencyPositivePattern;
    int32_t _currencyNegativePattern;
    int32_t _numberDecimalDigits;
    int32_t _numberNegativePattern;
    int32_t _percentDecimalDigits;
    int32_t _percentPositivePattern;
    int32_t _percentNegativePattern;
};

} // namespace System::Globalization

namespace morlat::corlib
{

// NumberFormatInfo::GetInstance on a raw provider pointer (null: the current culture's).
System::Globalization::NumberFormatInfo* NumberFormatOf(System::IFormatProvider* provider);

} // namespace morlat::corlib
