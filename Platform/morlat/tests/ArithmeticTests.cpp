#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "Platform/morlat/Arithmetic.h"

using namespace morlat;

namespace
{

TEST(Arithmetic, DivisionFollowsTheManagedRules)
{
    EXPECT_THROW(Div(5, 0), Thrown<System::DivideByZeroException>);
    EXPECT_THROW(Div(INT_MIN, -1), Thrown<System::OverflowException>);
    EXPECT_THROW(Div<int64_t>(INT64_MIN, -1), Thrown<System::OverflowException>);
    EXPECT_THROW(Rem(INT_MIN, -1), Thrown<System::ArithmeticException>);
    EXPECT_THROW(Rem(1, 0), Thrown<System::DivideByZeroException>);
    EXPECT_EQ(Div(-7, 2), -3); // truncates toward zero
    EXPECT_EQ(Rem(-7, 2), -1); // takes the dividend's sign
    EXPECT_EQ(Div(INT_MIN, 1), INT_MIN);
    EXPECT_EQ(Div<uint32_t>(0xFFFFFFFFu, 0xFFFFFFFFu), 1u);
}

TEST(Arithmetic, UncheckedFloatToIntegerTruncatesAndSaturates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double in;
        int32_t out;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {nan, 0},
                 {inf, INT_MAX},
                 {-inf, INT_MIN},
                 {1e10, INT_MAX},
                 {-1e10, INT_MIN},
                 {2147483647.5, INT_MAX},
                 {-2147483648.5, INT_MIN},
                 {-0.5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ConvertToInteger<int32_t>(c.in), c.out) << c.in;
    EXPECT_EQ(ConvertToInteger<int64_t>(1e19), INT64_MAX);
    EXPECT_EQ(ConvertToInteger<uint32_t>(-3.0), 0u);
    EXPECT_EQ(ConvertToInteger<uint8_t>(300.0), 255);
}

TEST(Arithmetic, CheckedFloatToIntegerRaisesOverflowOutsideTheRange)
{
    EXPECT_EQ(ConvertToIntegerChecked<int32_t>(2147483647.9), INT_MAX);
    EXPECT_EQ(ConvertToIntegerChecked<int32_t>(-2147483648.9), INT_MIN);
    for (double bad : {2147483648.0, -2147483649.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(ConvertToIntegerChecked<int32_t>(bad), Thrown<System::OverflowException>) << bad;
    EXPECT_THROW(ConvertToIntegerChecked<int64_t>(9223372036854775808.0), Thrown<System::OverflowException>);
    EXPECT_THROW(ConvertToIntegerChecked<uint32_t>(-1.0), Thrown<System::OverflowException>);
    EXPECT_EQ(ConvertToIntegerChecked<uint32_t>(-0.9), 0u);
}

} // namespace
