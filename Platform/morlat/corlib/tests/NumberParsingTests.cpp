#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Format.h"
#include "Platform/morlat/corlib/Number.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace corlibtest;
using morlat::Ref;
using morlat::Thrown;
using System::Globalization::NumberStyles;

namespace
{

enum class Outcome
{
    kValue,
    kFormat,
    kOverflow,
};

template <class F>
Outcome OutcomeOf(F&& parse)
{
    try
    {
        parse();
        return Outcome::kValue;
    }
    catch (const Thrown<System::FormatException>&)
    {
        return Outcome::kFormat;
    }
    catch (const Thrown<System::OverflowException>&)
    {
        return Outcome::kOverflow;
    }
}

TEST(NumberParsing, Int32TakesIntegerTextOnly)
{
    struct Case
    {
        const char16_t* text;
        Outcome outcome;
        int32_t value;
    } cases[] = {
        {u" -42 ", Outcome::kValue, -42},
        {u"+7", Outcome::kValue, 7},
        {u"\t\n13\r", Outcome::kValue, 13},
        {u"0000000000000000000000042", Outcome::kValue, 42},
        {u"2147483647", Outcome::kValue, 2147483647},
        {u"-2147483648", Outcome::kValue, std::numeric_limits<int32_t>::min()},
        {u"12\u0000\u0000", Outcome::kValue, 12},
        {u"1,000", Outcome::kFormat, 0},
        {u"", Outcome::kFormat, 0},
        {u" ", Outcome::kFormat, 0},
        {u"-", Outcome::kFormat, 0},
        {u"- 5", Outcome::kFormat, 0},
        {u"5-", Outcome::kFormat, 0},
        {u"1.0", Outcome::kFormat, 0},
        {u"1e3", Outcome::kFormat, 0},
        {u"\u00A05", Outcome::kFormat, 0},
        {u"2147483648", Outcome::kOverflow, 0},
        {u"-2147483649", Outcome::kOverflow, 0},
        {u"99999999999999999999999", Outcome::kOverflow, 0},
    };
    for (const auto& c : cases)
    {
        int32_t value = 0;
        EXPECT_EQ(OutcomeOf([&] { value = System::Int32::Parse(S(c.text)); }), c.outcome) << Utf8(S(c.text));
        if (c.outcome == Outcome::kValue)
        {
            EXPECT_EQ(value, c.value) << Utf8(S(c.text));
        }
        int32_t tried = -1;
        EXPECT_EQ(System::Int32::TryParse(S(c.text), tried), c.outcome == Outcome::kValue);
        EXPECT_EQ(tried, c.outcome == Outcome::kValue ? c.value : 0);
    }
    EXPECT_THROW(System::Int32::Parse(nullptr), Thrown<System::ArgumentNullException>);
    int32_t result = 5;
    EXPECT_FALSE(System::Int32::TryParse(nullptr, result));
    EXPECT_EQ(result, 0);
}

TEST(NumberParsing, Int64AndCurrencyStyle)
{
    EXPECT_THROW(System::Int64::Parse(S(u"1e5")), Thrown<System::FormatException>);
    struct Case
    {
        const char16_t* text;
        Outcome outcome;
        int64_t value;
    } cases[] = {
        {u"₩1,234", Outcome::kValue, 1234},     {u"(1,234)", Outcome::kValue, -1234},
        {u"1,234.00", Outcome::kValue, 1234},   {u"1,234-", Outcome::kValue, -1234},
        {u" -₩1,234 ", Outcome::kValue, -1234}, {u"1,234.50", Outcome::kOverflow, 0},
        {u"(1,234", Outcome::kFormat, 0},       {u"1,234)", Outcome::kFormat, 0},
        {u"₩₩1", Outcome::kFormat, 0},          {u"1e5", Outcome::kFormat, 0},
    };
    for (const auto& c : cases)
    {
        int64_t value = 0;
        EXPECT_EQ(OutcomeOf([&] { value = System::Int64::Parse(S(c.text), NumberStyles::Currency); }),
                  c.outcome)
            << Utf8(S(c.text));
        if (c.outcome == Outcome::kValue)
        {
            EXPECT_EQ(value, c.value) << Utf8(S(c.text));
        }
    }
    // Text the number format wrote reads back.
    Ref<System::String> shown = System::Format(S(u"{0:N0}"), int64_t{-12300});
    EXPECT_EQ(Utf8(shown), "-12,300");
    EXPECT_EQ(System::Int64::Parse(shown, NumberStyles::Currency), -12300);
    Ref<System::String> money = System::Int64::ToString(-98765, S(u"C"));
    EXPECT_EQ(System::Int64::Parse(money, NumberStyles::Currency), -98765);
}

TEST(NumberParsing, UnsignedAndHexadecimal)
{
    EXPECT_EQ(System::UInt32::Parse(S(u"-0")), 0u);
    EXPECT_THROW(System::UInt32::Parse(S(u"-1")), Thrown<System::OverflowException>);
    EXPECT_EQ(System::UInt64::Parse(S(u"18446744073709551615")), 18446744073709551615ull);
    EXPECT_THROW(System::UInt64::Parse(S(u"18446744073709551616")), Thrown<System::OverflowException>);
    EXPECT_EQ(System::Byte::Parse(S(u"255")), 255);
    EXPECT_THROW(System::Byte::Parse(S(u"256")), Thrown<System::OverflowException>);
    EXPECT_EQ(System::SByte::Parse(S(u"-128")), -128);

    EXPECT_EQ(System::Int32::Parse(S(u" FFFFFFFF "), NumberStyles::HexNumber), -1);
    EXPECT_EQ(System::Int32::Parse(S(u"7fffffff"), NumberStyles::HexNumber), 2147483647);
    EXPECT_EQ(System::Int16::Parse(S(u"8000"), NumberStyles::HexNumber), -32768);
    EXPECT_EQ(System::Int32::Parse(S(u"000000000001"), NumberStyles::HexNumber), 1);
    EXPECT_THROW(System::Int32::Parse(S(u"100000000"), NumberStyles::HexNumber),
                 Thrown<System::OverflowException>);
    EXPECT_THROW(System::Int32::Parse(S(u"0x1F"), NumberStyles::HexNumber), Thrown<System::FormatException>);
    EXPECT_THROW(System::Int32::Parse(S(u"-1F"), NumberStyles::HexNumber), Thrown<System::FormatException>);
}

TEST(NumberParsing, StylesOutsideTheEnumerationRaiseArgumentException)
{
    EXPECT_THROW(System::Int32::Parse(S(u"1"), static_cast<NumberStyles>(1024)),
                 Thrown<System::ArgumentException>);
    EXPECT_THROW(System::Int32::Parse(S(u"1"), NumberStyles::HexNumber | NumberStyles::AllowLeadingSign),
                 Thrown<System::ArgumentException>);
    EXPECT_THROW(System::Double::Parse(S(u"1"), NumberStyles::HexNumber), Thrown<System::ArgumentException>);
    int32_t result;
    EXPECT_THROW(System::Int32::TryParse(S(u"1"), static_cast<NumberStyles>(-1), nullptr, result),
                 Thrown<System::ArgumentException>);
}

TEST(NumberParsing, FloatingPointValues)
{
    struct Case
    {
        const char16_t* text;
        NumberStyles style;
        Outcome outcome;
        double value;
    } cases[] = {
        {u"1,234.5", NumberStyles::Float | NumberStyles::AllowThousands, Outcome::kValue, 1234.5},
        {u" -1.5e3 ", NumberStyles::Float, Outcome::kValue, -1500},
        {u".5", NumberStyles::Float, Outcome::kValue, 0.5},
        {u"5.", NumberStyles::Float, Outcome::kValue, 5},
        {u"1e400", NumberStyles::Float, Outcome::kOverflow, 0},
        {u"1e-400", NumberStyles::Float, Outcome::kValue, 0},
        {u"0.1", NumberStyles::Float, Outcome::kValue, 0.1},
        {u"1e", NumberStyles::Float, Outcome::kFormat, 0},
        {u".", NumberStyles::Float, Outcome::kFormat, 0},
        {u"1,234.5", NumberStyles::Float, Outcome::kFormat, 0},
        {u"₩1,234.5", NumberStyles::Any, Outcome::kValue, 1234.5},
        {u"Infinity", NumberStyles::Float, Outcome::kValue, HUGE_VAL},
        {u" -Infinity ", NumberStyles::Float, Outcome::kValue, -HUGE_VAL},
        {u"+Infinity", NumberStyles::Float, Outcome::kValue, HUGE_VAL},
        {u"infinity", NumberStyles::Float, Outcome::kFormat, 0},
        // Exactly halfway between 1 and the next double: to the even one.
        {u"1.00000000000000011102230246251565404236316680908203125", NumberStyles::Float, Outcome::kValue,
         1.0},
    };
    for (const auto& c : cases)
    {
        double value = 0;
        EXPECT_EQ(OutcomeOf([&] { value = System::Double::Parse(S(c.text), c.style); }), c.outcome)
            << Utf8(S(c.text));
        if (c.outcome == Outcome::kValue)
        {
            EXPECT_EQ(value, c.value) << Utf8(S(c.text));
        }
    }
    // A non-zero digit far past the digits kept still lifts the halfway value above the half.
    std::u16string aboveHalf = u"1.00000000000000011102230246251565404236316680908203125";
    aboveHalf.append(2000, u'0');
    aboveHalf += u'1';
    EXPECT_EQ(System::Double::Parse(S(aboveHalf)), 1.0000000000000002220446049250313);
    EXPECT_TRUE(std::isnan(System::Double::Parse(S(u"NaN"))));
    EXPECT_TRUE(std::isnan(System::Double::Parse(S(u"-NaN"))));
    EXPECT_TRUE(std::signbit(System::Double::Parse(S(u"-0"))));
    EXPECT_THROW(System::Single::Parse(S(u"3.5E+38")), Thrown<System::OverflowException>);
    EXPECT_EQ(System::Single::Parse(S(u"3.4028235E+38")), std::numeric_limits<float>::max());
    // Rounded once, straight to float: no double rounding through a double.
    EXPECT_EQ(System::Single::Parse(S(u"1.00000005960464477539062500000001")), 1.00000011920928955078125f);
}

TEST(NumberParsing, FormattedTextReadsBackToTheSameValue)
{
    const double values[] = {0.1, 1.0 / 3, 123456.789, 1e-300, 1.7976931348623157e308, -2.5e-5, 4.9e-324};
    for (double v : values)
        EXPECT_EQ(System::Double::Parse(System::Double::ToString(v, S(u"R"))), v) << v;
    const float singles[] = {0.1f, 1.0f / 3, 3.4028235e38f, 1.0000001f, 1e-45f};
    for (float v : singles)
        EXPECT_EQ(System::Single::Parse(System::Single::ToString(v, S(u"R"))), v) << v;
}

TEST(NumberParsing, BooleansIgnoreCaseAndSurroundingSpace)
{
    EXPECT_TRUE(System::Boolean::Parse(S(u" TRUE ")));
    EXPECT_FALSE(System::Boolean::Parse(S(u"false\u0000")));
    EXPECT_FALSE(System::Boolean::Parse(S(u"\u3000False")));
    for (const char16_t* bad : {u"1", u"0", u"yes", u"", u"T rue"})
    {
        EXPECT_THROW(System::Boolean::Parse(S(bad)), Thrown<System::FormatException>) << Utf8(S(bad));
        bool result = true;
        EXPECT_FALSE(System::Boolean::TryParse(S(bad), result));
        EXPECT_FALSE(result);
    }
    EXPECT_THROW(System::Boolean::Parse(nullptr), Thrown<System::ArgumentNullException>);
    EXPECT_EQ(Utf8(System::Boolean::ToString(true)), "True");
}

} // namespace
