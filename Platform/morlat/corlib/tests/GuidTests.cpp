#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Guid.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace corlibtest;
using morlat::Array;
using morlat::Ref;
using morlat::Thrown;
using System::Guid;

namespace
{

std::vector<uint8_t> GuidBytes(const Guid& g)
{
    Ref<Array<uint8_t>> bytes = g.ToByteArray();
    return std::vector<uint8_t>(bytes->Elements(), bytes->Elements() + bytes->get_Length());
}

TEST(Guids, TextBytesAndBackInEveryForm)
{
    const Guid g = Guid::Parse(S(u"00112233-4455-6677-8899-AABBCCDDEEFF"));
    const std::vector<uint8_t> expected = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                           0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(GuidBytes(g), expected);
    Ref<Array<uint8_t>> array = Array<uint8_t>::New(16);
    for (size_t i = 0; i < 16; ++i)
        array->Elements()[i] = expected[i];
    EXPECT_TRUE(Guid(array) == g);
    EXPECT_EQ(Utf8(g.ToString()), "00112233-4455-6677-8899-aabbccddeeff");

    struct Form
    {
        const char16_t* text;
        const char* format;
        const char* printed;
    };
    const Form forms[] = {
        {u"00112233445566778899aabbccddeeff", "N", "00112233445566778899aabbccddeeff"},
        {u"{00112233-4455-6677-8899-aabbccddeeff}", "B", "{00112233-4455-6677-8899-aabbccddeeff}"},
        {u"(00112233-4455-6677-8899-AaBbCcDdEeFf)", "P", "(00112233-4455-6677-8899-aabbccddeeff)"},
        {u"  00112233-4455-6677-8899-aabbccddeeff\n", "D", "00112233-4455-6677-8899-aabbccddeeff"},
    };
    for (const Form& f : forms)
    {
        Guid parsed;
        EXPECT_TRUE(Guid::TryParse(S(f.text), parsed)) << f.format;
        EXPECT_TRUE(parsed == g) << f.format;
        EXPECT_EQ(Utf8(g.ToString(System::String::FromUtf8(f.format))), f.printed);
    }
    EXPECT_EQ(g.CompareTo(Guid::Empty), 1);
    EXPECT_EQ(Guid::Empty.CompareTo(g), -1);
    EXPECT_EQ(Utf8(Guid::Empty.ToString()), "00000000-0000-0000-0000-000000000000");
}

TEST(Guids, MalformedTextRaisesAndTryParseSaysNo)
{
    const char16_t* bad[] = {
        u"0011",
        u"",
        u"00112233-4455-6677-8899-AABBCCDDEEF",    // one digit short
        u"00112233-4455-6677-8899-AABBCCDDEEFG",   // not a digit
        u"0011223344-55-6677-8899-AABBCCDDEEFF",   // hyphen in the wrong place
        u"{00112233-4455-6677-8899-AABBCCDDEEFF)", // mismatched brackets
        u"0x112233-4455-6677-8899-AABBCCDDEEFF",
    };
    for (const char16_t* text : bad)
    {
        EXPECT_THROW(Guid::Parse(S(text)), Thrown<System::FormatException>) << Utf8(S(text));
        Guid result = Guid::NewGuid();
        EXPECT_FALSE(Guid::TryParse(S(text), result));
        EXPECT_TRUE(result == Guid::Empty);
    }
    EXPECT_THROW(Guid::Parse(nullptr), Thrown<System::ArgumentNullException>);
    EXPECT_THROW(Guid(Ref<Array<uint8_t>>()), Thrown<System::ArgumentNullException>);
    EXPECT_THROW(Guid(Array<uint8_t>::New(15)), Thrown<System::ArgumentException>);
    EXPECT_THROW(Guid::Empty.ToString(S(u"Q")), Thrown<System::FormatException>);
}

TEST(Guids, NewGuidsAreRandomVersionFour)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        const std::string text = Utf8(Guid::NewGuid().ToString());
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 64u);
}

} // namespace
