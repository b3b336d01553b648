#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Format.h"
#include "Platform/morlat/corlib/Number.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace corlibtest;
using morlat::Ref;
using morlat::Thrown;

namespace
{

struct DoubleCase
{
    double value;
    const char16_t* format;
    const char* text;
};

struct IntegerCase
{
    int64_t value;
    const char16_t* format;
    const char* text;
};

TEST(NumberText, KoreanCultureWritesTheIssuesExamples)
{
    // ko-KR is the thread's culture unless a test sets another.
    ASSERT_EQ(Utf8(System::Globalization::CultureInfo::get_CurrentCulture()->get_Name()), "ko-KR");
    EXPECT_EQ(Utf8(System::Int32::ToString(1234567, S(u"N0"))), "1,234,567");
    EXPECT_EQ(Utf8(System::Format(S(u"{0:N0}점"), 12000)), "12,000점");
    EXPECT_EQ(Utf8(System::Int32::ToString(7, S(u"D2"))), "07");
    EXPECT_EQ(Utf8(System::Int32::ToString(-7, S(u"D3"))), "-007");
    EXPECT_EQ(Utf8(System::Int32::ToString(-1, S(u"X"))), "FFFFFFFF");
    EXPECT_EQ(Utf8(System::Int32::ToString(255, S(u"x4"))), "00ff");
    EXPECT_EQ(Utf8(System::Single::ToString(1234567.875f, S(u"N2"))), "1,234,568.00");
    EXPECT_EQ(Utf8(System::Single::ToString(1.0f / 3)), "0.3333333");
    EXPECT_EQ(Utf8(System::Single::ToString(1e7f)), "1E+07");
    EXPECT_EQ(Utf8(System::Double::ToString(0.00001)), "1E-05");
    EXPECT_EQ(Utf8(System::Double::ToString(0.1 + 0.2, S(u"R"))), "0.30000000000000004");
}

TEST(NumberText, DoublesAreCutToFifteenDigitsThenRoundedHalfAwayFromZero)
{
    const DoubleCase cases[] = {
        {0.125, u"F2", "0.13"},
        {1.005, u"F2", "1.01"}, // 1.00499999999999989... reads 1.00500000000000 at 15 digits
        {2.5, u"F0", "3"},
        {-2.5, u"F0", "-3"},
        {0.5, u"F0", "1"},
        {1234.5, u"C", "₩1,235"},
        {-1234.5, u"C", "-₩1,235"},
        {0.1234, u"P1", "12.3%"},
        {-0.1234, u"P1", "-12.3%"},
        {1234.5, u"", "1234.5"},
        {1e15, u"", "1E+15"},
        {123456789012345.0, u"", "123456789012345"},
        {123456789012345678.0, u"", "1.23456789012346E+17"},
        {0.0001, u"", "0.0001"},
        {std::numeric_limits<double>::max(), u"", "1.79769313486232E+308"},
        {std::numeric_limits<double>::max(), u"R", "1.7976931348623157E+308"},
        {std::numeric_limits<double>::denorm_min(), u"R", "4.94065645841247E-324"},
        {0.1, u"R", "0.1"},
        {0.1, u"G17", "0.10000000000000001"},
        {1234.5678, u"E2", "1.23E+003"},
        {1234.5678, u"e", "1.234568e+003"},
        {-1234.5678, u"N1", "-1,234.6"},
        {1e21, u"N0", "1,000,000,000,000,000,000,000"},
        {0.000123, u"F3", "0.000"},
        {0.1, u"F20", "0.10000000000000000000"},
        {0.5, u"P0", "50%"},
    };
    for (const DoubleCase& c : cases)
        EXPECT_EQ(Utf8(System::Double::ToString(c.value, S(c.format))), c.text)
            << c.value << " " << Utf8(S(c.format));
}

TEST(NumberText, SinglesUseSevenDigitsAndNineToRoundTrip)
{
    struct Case
    {
        float value;
        const char16_t* format;
        const char* text;
    } cases[] = {
        {std::numeric_limits<float>::max(), u"", "3.402823E+38"},
        {0.1f, u"", "0.1"},
        {0.1f, u"R", "0.1"},
        {1.0000001f, u"", "1"},
        {1.0000001f, u"R", "1.00000012"},
        {16777216.0f, u"", "1.677722E+07"},
        {1234567.0f, u"F1", "1234567.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(System::Single::ToString(c.value, S(c.format))), c.text) << c.value;
}

TEST(NumberText, AValueThatRoundsToZeroHasNoMinusSign)
{
    EXPECT_EQ(Utf8(System::Double::ToString(-0.0)), "0");
    EXPECT_EQ(Utf8(System::Double::ToString(-0.001, S(u"F2"))), "0.00");
    EXPECT_EQ(Utf8(System::Double::ToString(-0.4, S(u"0"))), "0");
    EXPECT_EQ(Utf8(System::Double::ToString(-0.4, S(u"0;(0)"))), "0");
    EXPECT_EQ(Utf8(System::Double::ToString(-0.004, S(u"P0"))), "0%");
}

TEST(NumberText, NaNAndInfinitiesShowTheCultureSymbolsWhateverTheFormat)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const char16_t* format : {u"", u"N2", u"0.00", u"R"})
    {
        EXPECT_EQ(Utf8(System::Double::ToString(std::nan(""), S(format))), "NaN");
        EXPECT_EQ(Utf8(System::Double::ToString(inf, S(format))), "Infinity");
        EXPECT_EQ(Utf8(System::Double::ToString(-inf, S(format))), "-Infinity");
    }
}

TEST(NumberText, IntegersOfEveryWidth)
{
    EXPECT_EQ(Utf8(System::SByte::ToString(-1, S(u"X"))), "FF");
    EXPECT_EQ(Utf8(System::Int16::ToString(-1, S(u"x"))), "ffff");
    EXPECT_EQ(Utf8(System::Int64::ToString(-1, S(u"X"))), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Utf8(System::Byte::ToString(255)), "255");
    EXPECT_EQ(Utf8(System::UInt64::ToString(18446744073709551615ull, S(u"N0"))),
              "18,446,744,073,709,551,615");
    EXPECT_EQ(Utf8(System::Int64::ToString(std::numeric_limits<int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(Utf8(System::Int32::ToString(std::numeric_limits<int32_t>::min(), S(u"N0"))), "-2,147,483,648");

    const IntegerCase cases[] = {
        {12345, u"G2", "1.2E+04"}, {12345, u"G", "12345"}, {-1234567, u"N0", "-1,234,567"},
        {1, u"P0", "100%"},        {-5, u"C", "-₩5"},      {5, u"F3", "5.000"},
        {5, u"E1", "5.0E+000"},    {0, u"D3", "000"},      {0, u"N0", "0"},
    };
    for (const IntegerCase& c : cases)
        EXPECT_EQ(Utf8(System::Int32::ToString(static_cast<int32_t>(c.value), S(c.format))), c.text)
            << c.value;
}

TEST(NumberText, InvariantCultureHasItsOwnPatterns)
{
    Ref<System::IFormatProvider> invariant = Invariant();
    EXPECT_EQ(Utf8(System::Double::ToString(0.1234, S(u"P1"), invariant)), "12.3 %");
    EXPECT_EQ(Utf8(System::Double::ToString(-0.1234, S(u"P1"), invariant)), "-12.3 %");
    EXPECT_EQ(Utf8(System::Double::ToString(1234.5, S(u"C"), invariant)), "¤1,234.50");
    EXPECT_EQ(Utf8(System::Double::ToString(-1234.5, S(u"C"), invariant)), "(¤1,234.50)");
    // The thread's culture decides when no provider is given.
    CultureScope scope(Invariant());
    EXPECT_EQ(Utf8(System::Double::ToString(0.1234, S(u"P1"))), "12.3 %");
    EXPECT_EQ(Utf8(System::Double::ToString(0.1234, S(u"P1"), Korean())), "12.3%");
}

TEST(NumberText, CustomFormats)
{
    const DoubleCase cases[] = {
        {1234.5678, u"#,##0.00", "1,234.57"},
        {0, u"#", ""},
        {0, u"0", "0"},
        {-5, u"0;(0);z", "(5)"},
        {0, u"0;(0);z", "z"},
        {5, u"0;(0);z", "5"},
        {-5, u"0;;z", "-5"},
        {123, u"00000", "00123"},
        {0.45, u"#.##", ".45"},
        {1.2, u"0.00", "1.20"},
        {1.2, u"#.##", "1.2"},
        {0.0045, u"0.0000", "0.0045"},
        {0.0045, u"#.####", ".0045"},
        {0.086, u"#0.##%", "8.6%"},
        {0.5, u"0\u2030", "500\u2030"},
        {86000, u"0.###E+0", "8.6E+4"},
        {0.00086, u"0.0e-00", "8.6e-04"},
        {1234567890, u"#,#", "1,234,567,890"},
        {1234567890, u"#,##0,,", "1,235"},
        {1234567890, u"#,,", "1235"},
        {1234567890, u"(###) ###-####", "(123) 456-7890"},
        // Scaling commas stand right before the decimal point; after it they are nothing.
        {1234567, u"0,,.0", "1.2"},
        {1234567, u"0.0,,", "1234567.0"},
        {5, u"'#'0", "#5"},
        {5, u"\\#0", "#5"},
        {5, u"\"a;b\"0", "a;b5"},
        {1234.5, u"0", "1235"},
        {-1234, u"#,##0", "-1,234"},
        {12, u"0E", "12E"},
    };
    for (const DoubleCase& c : cases)
        EXPECT_EQ(Utf8(System::Double::ToString(c.value, S(c.format))), c.text)
            << c.value << " " << Utf8(S(c.format));
    EXPECT_EQ(Utf8(System::Int32::ToString(1234567890, S(u"#,##0,,"))), "1,235");
    EXPECT_EQ(Utf8(System::Int64::ToString(-5, S(u"0;(0);z"))), "(5)");
}

TEST(NumberText, BadFormatsRaiseFormatException)
{
    struct Case
    {
        const char16_t* format;
        bool integer;
    } cases[] = {
        {u"N100", true}, {u"F999999999999", false}, {u"Z", true}, {u"Z1", false}, {u"R", true}, {u"D", false},
        {u"X2", false},
    };
    for (const Case& c : cases)
    {
        if (c.integer)
            EXPECT_THROW(System::Int32::ToString(1, S(c.format)), Thrown<System::FormatException>)
                << Utf8(S(c.format));
        else
            EXPECT_THROW(System::Double::ToString(1.5, S(c.format)), Thrown<System::FormatException>)
                << Utf8(S(c.format));
    }
    // Two digits is the most a standard format takes; 99 still works.
    EXPECT_EQ(System::Int32::ToString(1, S(u"D99"))->get_Length(), 99);
}

} // namespace
