#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/corlib/Convert.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Math.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace corlibtest;
using morlat::Ref;
using morlat::Thrown;
using System::Math;
using System::MidpointRounding;

namespace
{

TEST(MathRound, HalvesGoToTheEvenNeighbourUnlessToldOtherwise)
{
    struct Case
    {
        double value;
        int32_t digits;
        MidpointRounding mode;
        double rounded;
    } cases[] = {
        {2.5, 0, MidpointRounding::ToEven, 2},
        {3.5, 0, MidpointRounding::ToEven, 4},
        {-2.5, 0, MidpointRounding::ToEven, -2},
        {0.49999999999999994, 0, MidpointRounding::ToEven, 0},
        {0.125, 2, MidpointRounding::ToEven, 0.12},
        {0.135, 2, MidpointRounding::ToEven, 0.14},
        {2.5, 0, MidpointRounding::AwayFromZero, 3},
        {-2.5, 0, MidpointRounding::AwayFromZero, -3},
        {1.25, 1, MidpointRounding::AwayFromZero, 1.3},
        {1e16 + 2, 3, MidpointRounding::ToEven, 1e16 + 2},
        {4503599627370497.0, 0, MidpointRounding::ToEven, 4503599627370497.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Math::Round(c.value, c.digits, c.mode), c.rounded) << c.value << " " << c.digits;
    EXPECT_EQ(Math::Round(2.5), 2);
    EXPECT_EQ(Math::Round(2.5, MidpointRounding::AwayFromZero), 3);
    EXPECT_TRUE(std::signbit(Math::Round(-0.3)));
    EXPECT_TRUE(std::isnan(Math::Round(std::nan(""))));
    EXPECT_THROW(Math::Round(1.0, 16), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(Math::Round(1.0, -1), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(Math::Round(1.0, static_cast<MidpointRounding>(7)), Thrown<System::ArgumentException>);
}

TEST(MathEdges, MinimumsNaNsAndZeroDivisors)
{
    EXPECT_THROW(Math::Abs(std::numeric_limits<int32_t>::min()), Thrown<System::OverflowException>);
    EXPECT_THROW(Math::Abs(std::numeric_limits<int64_t>::min()), Thrown<System::OverflowException>);
    EXPECT_EQ(Math::Abs(static_cast<int16_t>(-5)), 5);
    EXPECT_THROW(Math::Sign(std::nan("")), Thrown<System::ArithmeticException>);
    EXPECT_EQ(Math::Sign(-0.0), 0);
    EXPECT_EQ(Math::Sign(-7), -1);
    EXPECT_TRUE(std::isnan(Math::Max(std::nan(""), 1.0)));
    EXPECT_TRUE(std::isnan(Math::Min(1.0, std::nan(""))));
    EXPECT_EQ(Math::Max(3, 9), 9);
    int32_t remainder = 0;
    EXPECT_EQ(Math::DivRem(7, 2, remainder), 3);
    EXPECT_EQ(remainder, 1);
    EXPECT_THROW(Math::DivRem(7, 0, remainder), Thrown<System::DivideByZeroException>);
    EXPECT_EQ(Math::Log(8.0, 2.0), 3.0);
    EXPECT_TRUE(std::isnan(Math::Log(8.0, 1.0)));
}

TEST(ConvertNumbers, NarrowingIsRoundedAndChecked)
{
    EXPECT_THROW(System::Convert::ToInt32(2147483647.5), Thrown<System::OverflowException>);
    EXPECT_EQ(System::Convert::ToInt32(2147483646.5), 2147483646);
    EXPECT_EQ(System::Convert::ToInt32(-2147483648.5), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(System::Convert::ToInt32(2.5), 2);
    EXPECT_EQ(System::Convert::ToInt32(3.5f), 4);
    EXPECT_EQ(System::Convert::ToInt32(-0.5), 0);
    // The runtime's own cast would make these a silent 0 or a saturated value.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e10})
        EXPECT_THROW(System::Convert::ToInt32(bad), Thrown<System::OverflowException>) << bad;
    EXPECT_THROW(System::Convert::ToInt64(9223372036854775807.0), Thrown<System::OverflowException>);
    EXPECT_EQ(System::Convert::ToInt64(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
    EXPECT_THROW(System::Convert::ToUInt32(-1), Thrown<System::OverflowException>);
    EXPECT_THROW(System::Convert::ToByte(256), Thrown<System::OverflowException>);
    EXPECT_EQ(System::Convert::ToByte(-0.4), 0);
    EXPECT_EQ(System::Convert::ToInt16(int64_t{-32768}), -32768);
    EXPECT_EQ(System::Convert::ToInt32(true), 1);
    EXPECT_EQ(System::Convert::ToInt32(u'A'), 65);
    EXPECT_THROW(System::Convert::ToDouble(u'A'), Thrown<System::InvalidCastException>);
    EXPECT_EQ(System::Convert::ToDouble(int64_t{1} << 53), 9007199254740992.0);
    EXPECT_TRUE(System::Convert::ToBoolean(std::nan("")));
}

TEST(ConvertNumbers, StringsAndBoxedValues)
{
    EXPECT_EQ(System::Convert::ToInt32(S(u" 1234 ")), 1234);
    EXPECT_EQ(System::Convert::ToInt32(Ref<System::String>()), 0);
    EXPECT_THROW(System::Convert::ToInt32(S(u"1,234")), Thrown<System::FormatException>);
    EXPECT_EQ(System::Convert::ToDouble(S(u"1,234.5")), 1234.5);
    EXPECT_TRUE(System::Convert::ToBoolean(S(u"true")));
    EXPECT_EQ(System::Convert::ToInt32(morlat::BoxValue<double>(7.5)), 8);
    EXPECT_EQ(System::Convert::ToSingle(morlat::BoxValue<int64_t>(3)), 3.0f);
    EXPECT_EQ(System::Convert::ToInt32(Ref<System::Object>(S(u"42"))), 42);
    EXPECT_EQ(System::Convert::ToInt32(Ref<System::Object>()), 0);
    EXPECT_THROW(System::Convert::ToInt32(Ref<System::Object>(morlat::New<System::Object>())),
                 Thrown<System::InvalidCastException>);
    EXPECT_EQ(Utf8(System::Convert::ToString(1234.5)), "1234.5");
    EXPECT_EQ(Utf8(System::Convert::ToString(false)), "False");
}

Ref<morlat::Array<uint8_t>> Bytes(std::initializer_list<uint8_t> bytes)
{
    Ref<morlat::Array<uint8_t>> array = morlat::Array<uint8_t>::New(static_cast<int64_t>(bytes.size()));
    size_t i = 0;
    for (uint8_t b : bytes)
        array->Elements()[i++] = b;
    return array;
}

std::string BytesOf(const Ref<morlat::Array<uint8_t>>& array)
{
    return std::string(reinterpret_cast<const char*>(array->Elements()),
                       static_cast<size_t>(array->get_Length()));
}

TEST(Base64, WritesAndReadsTheStandardAlphabet)
{
    struct Case
    {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},       {"\xfb\xff", "+/8="}, {"f", "Zg=="},
        {"fo", "Zm8="}, {"foo", "Zm9v"},      {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases)
    {
        Ref<morlat::Array<uint8_t>> bytes = morlat::Array<uint8_t>::New(static_cast<int64_t>(c.bytes.size()));
        for (size_t i = 0; i < c.bytes.size(); ++i)
            bytes->Elements()[i] = static_cast<uint8_t>(c.bytes[i]);
        Ref<System::String> text = System::Convert::ToBase64String(bytes);
        EXPECT_EQ(Utf8(text), c.text);
        EXPECT_EQ(BytesOf(System::Convert::FromBase64String(text)), c.bytes);
    }
    EXPECT_EQ(Utf8(System::Convert::ToBase64String(Bytes({1, 2, 3, 4}), 1, 2)), "AgM=");
    EXPECT_EQ(BytesOf(System::Convert::FromBase64String(S(u" Zm9v\r\nYmFy \t"))), "foobar");
    for (const char16_t* bad : {u"abc", u"Zg=", u"Z===", u"Zg==Zg==", u"Zm9*", u"=Zm9", u"Zm\u00e99"})
        EXPECT_THROW(System::Convert::FromBase64String(S(bad)), Thrown<System::FormatException>)
            << Utf8(S(bad));
    EXPECT_THROW(System::Convert::FromBase64String(nullptr), Thrown<System::ArgumentNullException>);
    EXPECT_THROW(System::Convert::ToBase64String(Bytes({1}), 1, 1),
                 Thrown<System::ArgumentOutOfRangeException>);
}

} // namespace
