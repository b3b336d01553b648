#include "Platform/morlat/corlib/NumberFormatter.h"

#include <climits>
#include <cmath>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/NumberBuffer.h"

namespace morlat::corlib
{
namespace
{

using System::Globalization::NumberFormatInfo;

// Positive and negative patterns: '#' the number, '-' the negative sign, '$' the currency
// symbol, '%' the percent symbol; anything else stands for itself.
constexpr const char16_t* kPositiveCurrencyPatterns[] = {u"$#", u"#$", u"$ #", u"# $"};
constexpr const char16_t* kNegativeCurrencyPatterns[] = {
    u"($#)", u"-$#",  u"$-#",  u"$#-",  u"(#$)", u"-#$",  u"#-$",   u"#$-",
    u"-# $", u"-$ #", u"# $-", u"$ #-", u"$ -#", u"#- $", u"($ #)", u"(# $)"};
constexpr const char16_t* kPositivePercentPatterns[] = {u"# %", u"#%", u"%#", u"% #"};
constexpr const char16_t* kNegativePercentPatterns[] = {u"-# %", u"-#%",  u"-%#",  u"%-#",  u"%#-",  u"#-%",
                                                        u"#%-",  u"-% #", u"# %-", u"% #-", u"% -#", u"#- %"};
constexpr const char16_t* kNegativeNumberPatterns[] = {u"(#)", u"-#", u"- #", u"#-", u"# -"};

template <size_t N>
const char16_t* PatternAt(const char16_t* const (&patterns)[N], int32_t index) noexcept
{
    return patterns[(index >= 0 && static_cast<size_t>(index) < N) ? index : 0];
}

std::u16string_view TextOf(const Ref<System::String>& text) noexcept
{
    return text.IsNull() ? std::u16string_view() : text->View();
}

void AppendDecimalDigits(TextBuffer& out, uint64_t value, int32_t minDigits)
{
    char digits[24];
    int32_t n = 0;
    do
    {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (minDigits > n)
        out.AppendRepeat(u'0', static_cast<size_t>(minDigits - n));
    while (n > 0)
        out.Append(static_cast<char16_t>(digits[--n]));
}

// The standard form: one ASCII letter and digits to the end ("N0", "x4", "G"); 0 for a custom
// format. Precision -1 when no digits follow; more than 99 raises FormatException.
char16_t ParseStandardFormat(std::u16string_view format, int32_t& precision)
{
    precision = -1;
    if (format.empty())
        return u'G';
    char16_t letter = format[0];
    if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z')))
        return 0;
    int32_t value = 0;
    for (size_t i = 1; i < format.size(); ++i)
    {
        char16_t c = format[i];
        if (c < u'0' || c > u'9')
            return 0;
        if (value <= 99)
            value = value * 10 + (c - u'0');
    }
    if (format.size() > 1)
    {
        if (value > 99)
            RaiseFormat(u"Format specifier was invalid.");
        precision = value;
    }
    return letter;
}

[[noreturn]] void RaiseBadFormatSpecifier()
{
    RaiseFormat(u"Format specifier was invalid.");
}

// Where group separators stand in an integer part: after the digit that has a whole number of
// groups to its right. The last group size repeats; a size of 0 ends the grouping.
class GroupLayout
{
public:
    explicit GroupLayout(const morlat::Array<int32_t>* sizes) noexcept
        : sizes_(sizes != nullptr ? sizes->Elements() : nullptr),
          count_(sizes != nullptr ? sizes->get_Length() : 0)
    {
    }

    // Whether a separator follows the digit that has `remaining` more integer digits after it.
    bool SeparatorAfter(int32_t remaining) const noexcept
    {
        if (count_ == 0 || remaining <= 0)
            return false;
        int64_t closed = 0;
        for (int32_t i = 0; i < count_; ++i)
        {
            if (sizes_[i] <= 0)
                return false;
            closed += sizes_[i];
            if (closed >= remaining)
                return closed == remaining;
        }
        return (remaining - closed) % sizes_[count_ - 1] == 0;
    }

private:
    const int32_t* sizes_;
    int32_t count_;
};

void AppendFixed(TextBuffer& out, const NumberBuffer& number, int32_t decimals,
                 const morlat::Array<int32_t>* groupSizes, std::u16string_view decimalSeparator,
                 std::u16string_view groupSeparator)
{
    int32_t integerDigits = number.scale;
    int32_t next = 0;
    if (integerDigits > 0)
    {
        if (groupSizes != nullptr)
        {
            GroupLayout layout(groupSizes);
            for (int32_t i = 0; i < integerDigits; ++i)
            {
                out.Append(static_cast<char16_t>(number.DigitAt(i)));
                int32_t remaining = integerDigits - 1 - i;
                if (remaining > 0 && layout.SeparatorAfter(remaining))
                    out.Append(groupSeparator);
            }
        }
        else
        {
            for (int32_t i = 0; i < integerDigits; ++i)
                out.Append(static_cast<char16_t>(number.DigitAt(i)));
        }
        next = integerDigits;
    }
    else
    {
        out.Append(u'0');
    }
    if (decimals > 0)
    {
        out.Append(decimalSeparator);
        int32_t position = number.scale;
        while (decimals > 0 && position < 0)
        {
            out.Append(u'0');
            ++position;
            --decimals;
        }
        while (decimals > 0)
        {
            out.Append(static_cast<char16_t>(number.DigitAt(next++)));
            --decimals;
        }
    }
}

void AppendExponent(TextBuffer& out, const NumberFormatInfo* info, int32_t exponent, char16_t letter,
                    int32_t minDigits, bool positiveSign)
{
    out.Append(letter);
    if (exponent < 0)
    {
        out.Append(TextOf(info->_negativeSign));
        exponent = -exponent;
    }
    else if (positiveSign)
    {
        out.Append(TextOf(info->_positiveSign));
    }
    AppendDecimalDigits(out, static_cast<uint64_t>(exponent), minDigits);
}

void AppendScientific(TextBuffer& out, const NumberBuffer& number, int32_t digits,
                      const NumberFormatInfo* info, char16_t letter)
{
    out.Append(static_cast<char16_t>(number.DigitAt(0)));
    if (digits != 1)
        out.Append(TextOf(info->_numberDecimalSeparator));
    for (int32_t i = 1; i < digits; ++i)
        out.Append(static_cast<char16_t>(number.DigitAt(i)));
    int32_t exponent = number.IsZero() ? 0 : number.scale - 1;
    AppendExponent(out, info, exponent, letter, 3, true);
}

void AppendGeneral(TextBuffer& out, const NumberBuffer& number, int32_t maxDigits,
                   const NumberFormatInfo* info, char16_t letter)
{
    int32_t position = number.scale;
    bool scientific = false;
    if (position > maxDigits || position < -3)
    {
        position = 1;
        scientific = true;
    }
    int32_t next = 0;
    if (position > 0)
    {
        do
        {
            out.Append(static_cast<char16_t>(number.DigitAt(next++)));
        } while (--position > 0);
    }
    else
    {
        out.Append(u'0');
    }
    if (next < number.digitCount || position < 0)
    {
        out.Append(TextOf(info->_numberDecimalSeparator));
        while (position < 0)
        {
            out.Append(u'0');
            ++position;
        }
        while (next < number.digitCount)
            out.Append(static_cast<char16_t>(number.digits[next++]));
    }
    if (scientific)
        AppendExponent(out, info, number.scale - 1, letter, 2, true);
}

void AppendPattern(TextBuffer& out, const char16_t* pattern, const NumberBuffer& number, int32_t decimals,
                   const NumberFormatInfo* info, const morlat::Array<int32_t>* groupSizes,
                   std::u16string_view decimalSeparator, std::u16string_view groupSeparator)
{
    for (const char16_t* p = pattern; *p != 0; ++p)
    {
        switch (*p)
        {
        case u'#':
            AppendFixed(out, number, decimals, groupSizes, decimalSeparator, groupSeparator);
            break;
        case u'-':
            out.Append(TextOf(info->_negativeSign));
            break;
        case u'$':
            out.Append(TextOf(info->_currencySymbol));
            break;
        case u'%':
            out.Append(TextOf(info->_percentSymbol));
            break;
        default:
            out.Append(*p);
            break;
        }
    }
}

// A standard format applied to the number. `defaultDigits` is the precision of G without one.
void AppendStandard(TextBuffer& out, NumberBuffer& number, char16_t letter, int32_t precision,
                    int32_t defaultDigits, const NumberFormatInfo* info)
{
    switch (letter)
    {
    case u'C':
    case u'c':
    {
        if (precision < 0)
            precision = info->_currencyDecimalDigits;
        RoundNumber(number, number.scale + precision);
        const char16_t* pattern = number.negative
                                      ? PatternAt(kNegativeCurrencyPatterns, info->_currencyNegativePattern)
                                      : PatternAt(kPositiveCurrencyPatterns, info->_currencyPositivePattern);
        AppendPattern(out, pattern, number, precision, info, info->_currencyGroupSizes.Get(),
                      TextOf(info->_currencyDecimalSeparator), TextOf(info->_currencyGroupSeparator));
        return;
    }
    case u'F':
    case u'f':
        if (precision < 0)
            precision = info->_numberDecimalDigits;
        RoundNumber(number, number.scale + precision);
        if (number.negative)
            out.Append(TextOf(info->_negativeSign));
        AppendFixed(out, number, precision, nullptr, TextOf(info->_numberDecimalSeparator), {});
        return;
    case u'N':
    case u'n':
    {
        if (precision < 0)
            precision = info->_numberDecimalDigits;
        RoundNumber(number, number.scale + precision);
        const char16_t* pattern =
            number.negative ? PatternAt(kNegativeNumberPatterns, info->_numberNegativePattern) : u"#";
        AppendPattern(out, pattern, number, precision, info, info->_numberGroupSizes.Get(),
                      TextOf(info->_numberDecimalSeparator), TextOf(info->_numberGroupSeparator));
        return;
    }
    case u'E':
    case u'e':
        if (precision < 0)
            precision = 6;
        ++precision;
        RoundNumber(number, precision);
        if (number.negative)
            out.Append(TextOf(info->_negativeSign));
        AppendScientific(out, number, precision, info, letter);
        return;
    case u'G':
    case u'g':
        if (precision < 1)
            precision = defaultDigits;
        RoundNumber(number, precision);
        if (number.negative)
            out.Append(TextOf(info->_negativeSign));
        AppendGeneral(out, number, precision, info, letter == u'G' ? u'E' : u'e');
        return;
    case u'P':
    case u'p':
    {
        if (precision < 0)
            precision = info->_percentDecimalDigits;
        number.scale += 2;
        RoundNumber(number, number.scale + precision);
        const char16_t* pattern = number.negative
                                      ? PatternAt(kNegativePercentPatterns, info->_percentNegativePattern)
                                      : PatternAt(kPositivePercentPatterns, info->_percentPositivePattern);
        AppendPattern(out, pattern, number, precision, info, info->_percentGroupSizes.Get(),
                      TextOf(info->_percentDecimalSeparator), TextOf(info->_percentGroupSeparator));
        return;
    }
    default:
        RaiseBadFormatSpecifier();
    }
}

// The start of section `index` of a custom format; an absent or empty section is section 0.
size_t FindSection(std::u16string_view format, int32_t index) noexcept
{
    if (index == 0)
        return 0;
    size_t i = 0;
    while (true)
    {
        if (i >= format.size())
            return 0;
        char16_t c = format[i++];
        if (c == u'\'' || c == u'"')
        {
            while (i < format.size() && format[i] != c)
                ++i;
            if (i < format.size())
                ++i;
        }
        else if (c == u'\\')
        {
            if (i < format.size())
                ++i;
        }
        else if (c == u';')
        {
            if (--index != 0)
                continue;
            if (i < format.size() && format[i] != u';')
                return i;
            return 0;
        }
    }
}

void AppendCustom(TextBuffer& out, NumberBuffer& number, std::u16string_view format,
                  const NumberFormatInfo* info)
{
    size_t section = FindSection(format, number.IsZero() ? 2 : (number.negative ? 1 : 0));
    int32_t digitCount;
    int32_t decimalPos;
    int32_t firstDigit;
    int32_t lastDigit;
    bool scientific;
    bool thousandSeps;
    while (true)
    {
        digitCount = 0;
        decimalPos = -1;
        firstDigit = INT32_MAX;
        lastDigit = 0;
        scientific = false;
        thousandSeps = false;
        int32_t thousandPos = -1;
        int32_t thousandCount = 0;
        int32_t scaleAdjust = 0;
        size_t i = section;
        while (i < format.size() && format[i] != u';')
        {
            char16_t c = format[i++];
            switch (c)
            {
            case u'#':
                ++digitCount;
                break;
            case u'0':
                if (firstDigit == INT32_MAX)
                    firstDigit = digitCount;
                ++digitCount;
                lastDigit = digitCount;
                break;
            case u'.':
                if (decimalPos < 0)
                    decimalPos = digitCount;
                break;
            case u',':
                // Commas count only among the integer placeholders: between them they group,
                // right before the decimal point they scale by a thousand each.
                if (digitCount > 0 && decimalPos < 0)
                {
                    if (thousandPos >= 0)
                    {
                        if (thousandPos == digitCount)
                        {
                            ++thousandCount;
                            break;
                        }
                        thousandSeps = true;
                    }
                    thousandPos = digitCount;
                    thousandCount = 1;
                }
                break;
            case u'%':
                scaleAdjust += 2;
                break;
            case u'\u2030':
                scaleAdjust += 3;
                break;
            case u'\'':
            case u'"':
                while (i < format.size() && format[i] != c)
                    ++i;
                if (i < format.size())
                    ++i;
                break;
            case u'\\':
                if (i < format.size())
                    ++i;
                break;
            case u'E':
            case u'e':
                if (i < format.size() &&
                    (format[i] == u'0' || ((format[i] == u'+' || format[i] == u'-') &&
                                           i + 1 < format.size() && format[i + 1] == u'0')))
                {
                    while (++i < format.size() && format[i] == u'0')
                    {
                    }
                    scientific = true;
                }
                break;
            default:
                break;
            }
        }
        if (decimalPos < 0)
            decimalPos = digitCount;
        if (thousandPos >= 0)
        {
            if (thousandPos == decimalPos)
                scaleAdjust -= thousandCount * 3;
            else
                thousandSeps = true;
        }
        if (!number.IsZero())
        {
            number.scale += scaleAdjust;
            int64_t position = scientific ? digitCount : int64_t(number.scale) + digitCount - decimalPos;
            if (position > INT32_MAX)
                position = INT32_MAX;
            RoundNumber(number, static_cast<int32_t>(position));
            if (number.IsZero())
            {
                size_t zeroSection = FindSection(format, 2);
                if (zeroSection != section)
                {
                    section = zeroSection;
                    continue;
                }
            }
        }
        else
        {
            number.negative = false;
            number.scale = 0;
        }
        break;
    }

    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    int32_t digPos;
    int32_t adjust;
    if (scientific)
    {
        digPos = decimalPos;
        adjust = 0;
    }
    else
    {
        digPos = number.scale > decimalPos ? number.scale : decimalPos;
        adjust = number.scale - decimalPos;
    }
    GroupLayout layout(thousandSeps ? info->_numberGroupSizes.Get() : nullptr);
    std::u16string_view groupSeparator = TextOf(info->_numberGroupSeparator);
    if (number.negative && section == 0)
        out.Append(TextOf(info->_negativeSign));

    int32_t next = 0;
    bool decimalWritten = false;
    size_t i = section;
    while (i < format.size() && format[i] != u';')
    {
        char16_t c = format[i++];
        if (adjust > 0 && (c == u'#' || c == u'0' || c == u'.'))
        {
            // Integer digits beyond the placeholders all go where the first one stands.
            while (adjust > 0)
            {
                out.Append(static_cast<char16_t>(next < number.digitCount ? number.digits[next++] : '0'));
                if (thousandSeps && digPos > 1 && layout.SeparatorAfter(digPos - 1))
                    out.Append(groupSeparator);
                --digPos;
                --adjust;
            }
        }
        switch (c)
        {
        case u'#':
        case u'0':
        {
            char16_t digit;
            if (adjust < 0)
            {
                ++adjust;
                digit = digPos <= firstDigit ? u'0' : 0;
            }
            else
            {
                digit = next < number.digitCount ? static_cast<char16_t>(number.digits[next++])
                                                 : (digPos > lastDigit ? u'0' : 0);
            }
            if (digit != 0)
            {
                out.Append(digit);
                if (thousandSeps && digPos > 1 && layout.SeparatorAfter(digPos - 1))
                    out.Append(groupSeparator);
            }
            --digPos;
            break;
        }
        case u'.':
            if (digPos != 0 || decimalWritten)
                break;
            if (lastDigit < 0 || (decimalPos < digitCount && next < number.digitCount))
            {
                out.Append(TextOf(info->_numberDecimalSeparator));
                decimalWritten = true;
            }
            break;
        case u'\u2030':
            out.Append(TextOf(info->_perMilleSymbol));
            break;
        case u'%':
            out.Append(TextOf(info->_percentSymbol));
            break;
        case u',':
            break;
        case u'\'':
        case u'"':
            while (i < format.size() && format[i] != c)
                out.Append(format[i++]);
            if (i < format.size())
                ++i;
            break;
        case u'\\':
            if (i < format.size())
                out.Append(format[i++]);
            break;
        case u'E':
        case u'e':
        {
            if (!scientific)
            {
                out.Append(c);
                if (i < format.size() && (format[i] == u'+' || format[i] == u'-'))
                    out.Append(format[i++]);
                while (i < format.size() && format[i] == u'0')
                    out.Append(format[i++]);
                break;
            }
            bool positiveSign = false;
            if (i < format.size() && format[i] == u'0')
            {
            }
            else if (i + 1 < format.size() && format[i] == u'+' && format[i + 1] == u'0')
            {
                positiveSign = true;
                ++i;
            }
            else if (i + 1 < format.size() && format[i] == u'-' && format[i + 1] == u'0')
            {
                ++i;
            }
            else
            {
                out.Append(c);
                break;
            }
            int32_t minDigits = 0;
            while (i < format.size() && format[i] == u'0')
            {
                ++minDigits;
                ++i;
            }
            if (minDigits > 10)
                minDigits = 10;
            int32_t exponent = number.IsZero() ? 0 : number.scale - decimalPos;
            AppendExponent(out, info, exponent, c, minDigits, positiveSign);
            scientific = false;
            break;
        }
        default:
            out.Append(c);
            break;
        }
    }
}

void AppendFromNumber(TextBuffer& out, NumberBuffer& number, char16_t letter, int32_t precision,
                      std::u16string_view format, int32_t defaultDigits, const NumberFormatInfo* info)
{
    if (letter == 0)
        AppendCustom(out, number, format, info);
    else
        AppendStandard(out, number, letter, precision, defaultDigits, info);
}

void AppendHex(TextBuffer& out, uint64_t bits, int32_t minDigits, bool lower)
{
    const char* alphabet = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    char digits[16];
    int32_t n = 0;
    do
    {
        digits[n++] = alphabet[bits & 15];
        bits >>= 4;
    } while (bits != 0);
    if (minDigits > n)
        out.AppendRepeat(u'0', static_cast<size_t>(minDigits - n));
    while (n > 0)
        out.Append(static_cast<char16_t>(digits[--n]));
}

void FormatIntegerValue(TextBuffer& out, uint64_t magnitude, bool negative, uint64_t hexBits,
                        int32_t maxDigits, std::u16string_view format, NumberFormatInfo* info)
{
    int32_t precision;
    char16_t letter = ParseStandardFormat(format, precision);
    switch (letter)
    {
    case u'G':
    case u'g':
        if (precision > 0)
            break;
        [[fallthrough]];
    case u'D':
    case u'd':
        if (negative)
            out.Append(TextOf(info->_negativeSign));
        AppendDecimalDigits(out, magnitude, precision);
        return;
    case u'X':
    case u'x':
        AppendHex(out, hexBits, precision, letter == u'x');
        return;
    case u'R':
    case u'r':
        RaiseBadFormatSpecifier();
    default:
        break;
    }
    NumberBuffer number;
    NumberFromUnsigned(number, magnitude, negative);
    AppendFromNumber(out, number, letter, precision, format, maxDigits, info);
}

int32_t MaxDigitsOfType(int32_t typeBytes, bool isSigned) noexcept
{
    switch (typeBytes)
    {
    case 1:
        return 3;
    case 2:
        return 5;
    case 4:
        return 10;
    default:
        return isSigned ? 19 : 20;
    }
}

} // namespace

void FormatSignedInteger(TextBuffer& out, int64_t value, int32_t typeBytes, std::u16string_view format,
                         NumberFormatInfo* info)
{
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint64_t hexBits = static_cast<uint64_t>(value);
    if (typeBytes < 8)
        hexBits &= (uint64_t(1) << (typeBytes * 8)) - 1;
    FormatIntegerValue(out, magnitude, value < 0, hexBits, MaxDigitsOfType(typeBytes, true), format, info);
}

void FormatUnsignedInteger(TextBuffer& out, uint64_t value, int32_t typeBytes, std::u16string_view format,
                           NumberFormatInfo* info)
{
    FormatIntegerValue(out, value, false, value, MaxDigitsOfType(typeBytes, false), format, info);
}

void FormatFloatingPoint(TextBuffer& out, double value, bool isSingle, std::u16string_view format,
                         NumberFormatInfo* info)
{
    int32_t precision;
    char16_t letter = ParseStandardFormat(format, precision);
    if (std::isnan(value))
    {
        out.Append(TextOf(info->_nanSymbol));
        return;
    }
    if (std::isinf(value))
    {
        out.Append(TextOf(value > 0 ? info->_positiveInfinitySymbol : info->_negativeInfinitySymbol));
        return;
    }
    const int32_t shortDigits = isSingle ? 7 : 15;
    const int32_t longDigits = isSingle ? 9 : 17;
    NumberBuffer number;
    switch (letter)
    {
    case u'R':
    case u'r':
    {
        // The shorter precision when its text reads back as the same value, else the longer.
        NumberFromDouble(number, value, shortDigits);
        bool roundTrips =
            isSingle ? NumberToSingle(number) == static_cast<float>(value) : NumberToDouble(number) == value;
        int32_t digits = shortDigits;
        if (!roundTrips)
        {
            NumberFromDouble(number, value, longDigits);
            digits = longDigits;
        }
        if (number.negative)
            out.Append(TextOf(info->_negativeSign));
        AppendGeneral(out, number, digits, info, u'E');
        return;
    }
    case u'D':
    case u'd':
    case u'X':
    case u'x':
        RaiseBadFormatSpecifier();
    case u'E':
    case u'e':
        NumberFromDouble(number, value, precision > shortDigits - 1 ? longDigits : shortDigits);
        break;
    case u'G':
    case u'g':
        NumberFromDouble(number, value, precision > shortDigits ? longDigits : shortDigits);
        break;
    default:
        NumberFromDouble(number, value, shortDigits);
        break;
    }
    AppendFromNumber(out, number, letter, precision, format, shortDigits, info);
}

} // namespace morlat::corlib
