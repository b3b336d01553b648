#include "Platform/morlat/corlib/NumberParser.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

#include "Platform/morlat/corlib/Char.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace morlat::corlib
{
namespace
{

using System::Globalization::NumberFormatInfo;
using System::Globalization::NumberStyles;

constexpr int32_t kAllowLeadingWhite = 1;
constexpr int32_t kAllowTrailingWhite = 2;
constexpr int32_t kAllowLeadingSign = 4;
constexpr int32_t kAllowTrailingSign = 8;
constexpr int32_t kAllowParentheses = 16;
constexpr int32_t kAllowDecimalPoint = 32;
constexpr int32_t kAllowThousands = 64;
constexpr int32_t kAllowExponent = 128;
constexpr int32_t kAllowCurrencySymbol = 256;
constexpr int32_t kAllowHexSpecifier = 512;

// Significant digits kept from the text; further non-zero digits only mark the value as lying
// above what was kept, which is all a correctly rounded double needs.
constexpr int32_t kParsedDigitsCapacity = 800;
// Exponents beyond this are far outside every type's range; clamping keeps the sums in range.
constexpr int64_t kParsedScaleLimit = 100000000;

struct ParsedDigits
{
    char digits[kParsedDigitsCapacity + 1];
    int32_t count; // significant digits kept, trailing zeros removed
    int64_t scale; // value = 0.digits x 10^scale
    bool negative;
    bool droppedNonZero;
};

bool IsParseWhite(char16_t c) noexcept
{
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}

std::u16string_view SymbolOf(const Ref<System::String>& text) noexcept
{
    return text.IsNull() ? std::u16string_view() : text->View();
}

class NumberScanner
{
public:
    NumberScanner(std::u16string_view text) noexcept : text_(text) {}

    bool AtEnd() const noexcept { return p_ >= text_.size(); }
    char16_t Peek() const noexcept { return p_ < text_.size() ? text_[p_] : 0; }
    char16_t PeekAt(size_t offset) const noexcept
    {
        return p_ + offset < text_.size() ? text_[p_ + offset] : 0;
    }
    void Skip() noexcept { ++p_; }
    size_t Position() const noexcept { return p_; }
    void Rewind(size_t position) noexcept { p_ = position; }

    bool Match(std::u16string_view symbol) noexcept
    {
        if (symbol.empty() || text_.size() - p_ < symbol.size() ||
            text_.compare(p_, symbol.size(), symbol) != 0)
            return false;
        p_ += symbol.size();
        return true;
    }

    // Only NULs may follow the number.
    bool OnlyNulsRemain() const noexcept
    {
        for (size_t i = p_; i < text_.size(); ++i)
            if (text_[i] != 0)
                return false;
        return true;
    }

private:
    std::u16string_view text_;
    size_t p_ = 0;
};

bool ScanDecimalNumber(std::u16string_view text, int32_t style, const NumberFormatInfo* info,
                       ParsedDigits& out)
{
    out.count = 0;
    out.scale = 0;
    out.negative = false;
    out.droppedNonZero = false;

    const std::u16string_view positiveSign = SymbolOf(info->_positiveSign);
    const std::u16string_view negativeSign = SymbolOf(info->_negativeSign);
    const std::u16string_view currencySymbol = SymbolOf(info->_currencySymbol);
    const bool parsingCurrency = (style & kAllowCurrencySymbol) != 0;
    const std::u16string_view decimalSeparator =
        SymbolOf(parsingCurrency ? info->_currencyDecimalSeparator : info->_numberDecimalSeparator);
    const std::u16string_view groupSeparator =
        SymbolOf(parsingCurrency ? info->_currencyGroupSeparator : info->_numberGroupSeparator);

    NumberScanner s(text);
    bool signSeen = false;
    bool parens = false;
    bool currencySeen = false;

    while (!s.AtEnd())
    {
        char16_t c = s.Peek();
        // White space may lead, but not come between a sign and the digits.
        if (IsParseWhite(c) && (style & kAllowLeadingWhite) != 0 && !signSeen)
        {
            s.Skip();
            continue;
        }
        if ((style & kAllowLeadingSign) != 0 && !signSeen)
        {
            if (s.Match(positiveSign))
            {
                signSeen = true;
                continue;
            }
            if (s.Match(negativeSign))
            {
                signSeen = true;
                out.negative = true;
                continue;
            }
        }
        if (c == u'(' && (style & kAllowParentheses) != 0 && !signSeen)
        {
            signSeen = true;
            parens = true;
            out.negative = true;
            s.Skip();
            continue;
        }
        if (parsingCurrency && !currencySeen && s.Match(currencySymbol))
        {
            currencySeen = true;
            continue;
        }
        break;
    }

    bool digitsSeen = false;
    bool decimalSeen = false;
    int32_t kept = 0; // digits stored, trailing zeros included until trimmed
    while (!s.AtEnd())
    {
        char16_t c = s.Peek();
        if (c >= u'0' && c <= u'9')
        {
            digitsSeen = true;
            if (c != u'0' || kept != 0)
            {
                if (kept < kParsedDigitsCapacity)
                {
                    out.digits[kept++] = static_cast<char>(c);
                    if (c != u'0')
                        out.count = kept;
                }
                else if (c != u'0')
                {
                    out.droppedNonZero = true;
                }
                if (!decimalSeen && out.scale < kParsedScaleLimit)
                    ++out.scale;
            }
            else if (decimalSeen && out.scale > -kParsedScaleLimit)
            {
                --out.scale; // a zero between the point and the first significant digit
            }
            s.Skip();
            continue;
        }
        if ((style & kAllowDecimalPoint) != 0 && !decimalSeen &&
            (s.Match(decimalSeparator) ||
             (parsingCurrency && !currencySeen && s.Match(SymbolOf(info->_numberDecimalSeparator)))))
        {
            decimalSeen = true;
            continue;
        }
        if ((style & kAllowThousands) != 0 && digitsSeen && !decimalSeen &&
            (s.Match(groupSeparator) ||
             (parsingCurrency && !currencySeen && s.Match(SymbolOf(info->_numberGroupSeparator)))))
        {
            continue;
        }
        break;
    }
    if (!digitsSeen)
        return false;
    out.digits[out.count] = '\0';

    if ((style & kAllowExponent) != 0 && (s.Peek() == u'E' || s.Peek() == u'e'))
    {
        size_t mark = s.Position();
        s.Skip();
        bool exponentNegative = false;
        if (s.Match(positiveSign))
        {
        }
        else if (s.Match(negativeSign))
        {
            exponentNegative = true;
        }
        if (s.Peek() >= u'0' && s.Peek() <= u'9')
        {
            int64_t exponent = 0;
            while (s.Peek() >= u'0' && s.Peek() <= u'9')
            {
                if (exponent < kParsedScaleLimit)
                    exponent = exponent * 10 + (s.Peek() - u'0');
                s.Skip();
            }
            out.scale += exponentNegative ? -exponent : exponent;
        }
        else
        {
            s.Rewind(mark);
        }
    }

    while (!s.AtEnd())
    {
        char16_t c = s.Peek();
        if (IsParseWhite(c) && (style & kAllowTrailingWhite) != 0)
        {
            s.Skip();
            continue;
        }
        if ((style & kAllowTrailingSign) != 0 && !signSeen)
        {
            if (s.Match(positiveSign))
            {
                signSeen = true;
                continue;
            }
            if (s.Match(negativeSign))
            {
                signSeen = true;
                out.negative = true;
                continue;
            }
        }
        if (c == u')' && parens)
        {
            parens = false;
            s.Skip();
            continue;
        }
        if (parsingCurrency && !currencySeen && s.Match(currencySymbol))
        {
            currencySeen = true;
            continue;
        }
        break;
    }
    if (parens || !s.OnlyNulsRemain())
        return false;
    if (out.count == 0)
        out.scale = 0;
    return true;
}

ParseResult ParseHex(std::u16string_view text, int32_t style, int32_t typeBytes, uint64_t& bits)
{
    NumberScanner s(text);
    if ((style & kAllowLeadingWhite) != 0)
        while (IsParseWhite(s.Peek()) && !s.AtEnd())
            s.Skip();
    const int32_t typeBits = typeBytes * 8;
    uint64_t value = 0;
    bool digitsSeen = false;
    bool overflow = false;
    while (!s.AtEnd())
    {
        char16_t c = s.Peek();
        int32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        digitsSeen = true;
        if ((value >> (typeBits - 4)) != 0)
            overflow = true;
        else
            value = (value << 4) | static_cast<uint64_t>(digit);
        s.Skip();
    }
    if ((style & kAllowTrailingWhite) != 0)
        while (IsParseWhite(s.Peek()) && !s.AtEnd())
            s.Skip();
    if (!digitsSeen || !s.OnlyNulsRemain())
        return ParseResult::kFormat;
    if (overflow)
        return ParseResult::kOverflow;
    bits = value;
    return ParseResult::kOk;
}

// The integer part of a parsed number no larger than `limit`; digits after the point must be
// absent (they were trimmed when zero).
ParseResult MagnitudeOf(const ParsedDigits& d, uint64_t limit, uint64_t& magnitude)
{
    magnitude = 0;
    if (d.count == 0)
        return ParseResult::kOk;
    if (d.scale > 20 || d.scale < d.count || d.droppedNonZero)
        return ParseResult::kOverflow;
    for (int64_t i = 0; i < d.scale; ++i)
    {
        uint64_t digit = i < d.count ? static_cast<uint64_t>(d.digits[i] - '0') : 0;
        if (magnitude > (limit - digit) / 10)
            return ParseResult::kOverflow;
        magnitude = magnitude * 10 + digit;
    }
    return ParseResult::kOk;
}

locale_t ParserCLocale() noexcept
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool MatchesSymbolText(std::u16string_view text, const Ref<System::String>& symbol) noexcept
{
    return !symbol.IsNull() && text == symbol->View();
}

// The culture's NaN and infinity texts, trimmed of white space, with an optional sign before NaN
// or positive infinity.
bool ParseSpecialValue(std::u16string_view text, const NumberFormatInfo* info, double& value) noexcept
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsWhiteSpaceChar(text[first]))
        ++first;
    while (last > first && IsWhiteSpaceChar(text[last - 1]))
        --last;
    std::u16string_view t = text.substr(first, last - first);
    if (MatchesSymbolText(t, info->_positiveInfinitySymbol))
    {
        value = HUGE_VAL;
        return true;
    }
    if (MatchesSymbolText(t, info->_negativeInfinitySymbol))
    {
        value = -HUGE_VAL;
        return true;
    }
    if (MatchesSymbolText(t, info->_nanSymbol))
    {
        value = NAN;
        return true;
    }
    std::u16string_view positive = SymbolOf(info->_positiveSign);
    std::u16string_view negative = SymbolOf(info->_negativeSign);
    if (!positive.empty() && t.starts_with(positive))
    {
        std::u16string_view rest = t.substr(positive.size());
        if (MatchesSymbolText(rest, info->_positiveInfinitySymbol))
        {
            value = HUGE_VAL;
            return true;
        }
        if (MatchesSymbolText(rest, info->_nanSymbol))
        {
            value = NAN;
            return true;
        }
    }
    else if (!negative.empty() && t.starts_with(negative) &&
             MatchesSymbolText(t.substr(negative.size()), info->_nanSymbol))
    {
        value = NAN;
        return true;
    }
    return false;
}

} // namespace

void CheckNumberStyles(NumberStyles style, bool floating)
{
    int32_t bits = static_cast<int32_t>(style);
    if ((bits & ~(static_cast<int32_t>(NumberStyles::Any) | kAllowHexSpecifier)) != 0)
        RaiseArgument(u"An undefined NumberStyles value is being used.", u"style");
    if ((bits & kAllowHexSpecifier) != 0)
    {
        if (floating)
            RaiseArgument(
                u"The number style AllowHexSpecifier is not supported on floating point data types.",
                nullptr);
        if ((bits & ~static_cast<int32_t>(NumberStyles::HexNumber)) != 0)
            RaiseArgument(
                u"With the AllowHexSpecifier bit set in the enum bit field, the only other valid bits that "
                u"can be combined into the enum value must be a subset of those in HexNumber.",
                nullptr);
    }
}

ParseResult ParseSignedInteger(std::u16string_view text, NumberStyles style, const NumberFormatInfo* info,
                               int32_t typeBytes, int64_t& value)
{
    const int32_t bits = static_cast<int32_t>(style);
    const int32_t typeBits = typeBytes * 8;
    if ((bits & kAllowHexSpecifier) != 0)
    {
        uint64_t raw;
        ParseResult result = ParseHex(text, bits, typeBytes, raw);
        if (result != ParseResult::kOk)
            return result;
        // The digits are the type's two's complement.
        if (typeBits < 64 && (raw >> (typeBits - 1)) != 0)
            raw |= ~uint64_t(0) << typeBits;
        value = static_cast<int64_t>(raw);
        return ParseResult::kOk;
    }
    ParsedDigits d;
    if (!ScanDecimalNumber(text, bits, info, d))
        return ParseResult::kFormat;
    const uint64_t positiveLimit = (uint64_t(1) << (typeBits - 1)) - 1;
    uint64_t magnitude;
    ParseResult result = MagnitudeOf(d, d.negative ? positiveLimit + 1 : positiveLimit, magnitude);
    if (result != ParseResult::kOk)
        return result;
    value = d.negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return ParseResult::kOk;
}

ParseResult ParseUnsignedInteger(std::u16string_view text, NumberStyles style, const NumberFormatInfo* info,
                                 int32_t typeBytes, uint64_t& value)
{
    const int32_t bits = static_cast<int32_t>(style);
    if ((bits & kAllowHexSpecifier) != 0)
        return ParseHex(text, bits, typeBytes, value);
    ParsedDigits d;
    if (!ScanDecimalNumber(text, bits, info, d))
        return ParseResult::kFormat;
    const uint64_t limit = typeBytes == 8 ? ~uint64_t(0) : (uint64_t(1) << (typeBytes * 8)) - 1;
    ParseResult result = MagnitudeOf(d, limit, value);
    if (result != ParseResult::kOk)
        return result;
    if (d.negative && value != 0)
        return ParseResult::kOverflow;
    return ParseResult::kOk;
}

ParseResult ParseFloatingPoint(std::u16string_view text, NumberStyles style, const NumberFormatInfo* info,
                               bool isSingle, double& value)
{
    ParsedDigits d;
    if (!ScanDecimalNumber(text, static_cast<int32_t>(style), info, d))
        return ParseSpecialValue(text, info, value) ? ParseResult::kOk : ParseResult::kFormat;
    if (d.count == 0)
    {
        value = d.negative ? -0.0 : 0.0;
        return ParseResult::kOk;
    }
    // "0.<digits>[1]e<scale>": a trailing 1 stands for the digits that were dropped.
    char ascii[kParsedDigitsCapacity + 48];
    size_t n = 0;
    ascii[n++] = '0';
    ascii[n++] = '.';
    std::memcpy(ascii + n, d.digits, static_cast<size_t>(d.count));
    n += static_cast<size_t>(d.count);
    if (d.droppedNonZero)
        ascii[n++] = '1';
    n += static_cast<size_t>(
        std::snprintf(ascii + n, sizeof(ascii) - n, "e%lld", static_cast<long long>(d.scale)));
    double magnitude;
    if (isSingle)
        magnitude = static_cast<double>(strtof_l(ascii, nullptr, ParserCLocale()));
    else
        magnitude = strtod_l(ascii, nullptr, ParserCLocale());
    if (std::isinf(magnitude))
        return ParseResult::kOverflow;
    value = d.negative ? -magnitude : magnitude;
    return ParseResult::kOk;
}

} // namespace morlat::corlib
