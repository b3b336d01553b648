#include <gtest/gtest.h>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/corlib/Enum.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Format.h"
#include "Platform/morlat/corlib/IFormattable.h"
#include "Platform/morlat/corlib/NumberStyles.h"
#include "Platform/morlat/corlib/StringMethods.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

namespace CorlibTest
{

enum class Colour : int32_t
{
    Red = 1,
    Green = 2,
    Blue = 4,
};

enum class Small : uint8_t
{
    Zero = 0,
    Max = 255,
};

// Writes "<format|provider kind>", so a test sees what the formatter handed over.
class Tagged final : public System::Object, public System::IFormattable
{
    MORLAT_CLASS(Tagged, System::Object, "CorlibTests", "CorlibTest", "Tagged")
    MORLAT_INTERFACES(Tagged, System::IFormattable);
    Tagged() = default;
    using System::Object::ToString;
    morlat::Ref<System::String> ToString(morlat::Ref<System::String> format,
                                         morlat::Ref<System::IFormatProvider> provider) override
    {
        return System::Concat(
            MORLAT_LITERAL(u"<"), format.IsNull() ? MORLAT_LITERAL(u"null") : format, MORLAT_LITERAL(u"|"),
            provider.IsNull() ? MORLAT_LITERAL(u"none") : MORLAT_LITERAL(u"some"), MORLAT_LITERAL(u">"));
    }
};

class Plain final : public System::Object
{
    MORLAT_CLASS(Plain, System::Object, "CorlibTests", "CorlibTest", "Plain")
    Plain() = default;
};

} // namespace CorlibTest

MORLAT_ENUM(CorlibTest::Colour, "CorlibTests", "CorlibTest", "Colour");
MORLAT_ENUM(CorlibTest::Small, "CorlibTests", "CorlibTest", "Small");

using namespace corlibtest;
using CorlibTest::Colour;
using morlat::Ref;
using morlat::Thrown;

namespace
{

void RegisterTestEnums()
{
    static const bool done = []
    {
        static const morlat::EnumMember colours[] = {{"Red", 1}, {"Green", 2}, {"Blue", 4}};
        morlat::RegisterEnumMembers(morlat::ValueClass<Colour>::Get(), colours, 3);
        static const morlat::EnumMember smalls[] = {{"Zero", 0}, {"Max", 255}};
        morlat::RegisterEnumMembers(morlat::ValueClass<CorlibTest::Small>::Get(), smalls, 2);
        return true;
    }();
    (void)done;
}

TEST(CompositeFormat, ItemsAlignmentAndBraces)
{
    EXPECT_EQ(Utf8(System::Format(S(u"[{0,5}][{1,-3}]{{{2}}}"), 42, S(u"a"), 7)), "[   42][a  ]{7}");
    EXPECT_EQ(Utf8(System::Format(S(u"{0}/{1}"), 3, 10)), "3/10");
    EXPECT_EQ(Utf8(System::Format(S(u"{0:0.0}|{0:P0}|{0,8:F2}|{0 , -6 :F1}|"), 0.25)),
              "0.3|25%|    0.25|0.3   |");
    EXPECT_EQ(Utf8(System::Format(S(u"{0}}}"), 5)), "5}");
    EXPECT_EQ(Utf8(System::Format(S(u"{0:{{0}}}"), 5)), "{5}");
    EXPECT_EQ(Utf8(System::Format(S(u"{0}{1}{2}{3}"), true, u'c', nullptr, S(u"s"))), "Truecs");
    EXPECT_EQ(Utf8(System::Format(S(u"no items"))), "no items");
}

TEST(CompositeFormat, MalformedItemsRaiseFormatException)
{
    for (const char16_t* format : {u"{1}", u"{0", u"{", u"}", u"{0}}", u"{x}", u"{0,}", u"{0,-}", u"{0:abc",
                                   u"{0:#}}}}", u"{0,1000000}", u"{1000000}", u"{0:{}", u"{-1}"})
        EXPECT_THROW(System::Format(S(format), 1), Thrown<System::FormatException>) << Utf8(S(format));
    EXPECT_EQ(System::Format(S(u"{0,999999}"), 1)->get_Length(), 999999);
    EXPECT_THROW(System::Format(Ref<System::String>(), 1), Thrown<System::ArgumentNullException>);
}

TEST(CompositeFormat, ObjectArgumentsAndArrays)
{
    RegisterTestEnums();
    Ref<morlat::Array<Ref<System::Object>>> args = morlat::Array<Ref<System::Object>>::New(4);
    args[0] = morlat::BoxValue<int32_t>(12000);
    args[1] = morlat::BoxValue<double>(0.5);
    args[2] = morlat::BoxValue<Colour>(Colour::Green);
    args[3] = morlat::BoxValue<bool>(false);
    EXPECT_EQ(Utf8(System::Format(S(u"{0:N0}|{1:P0}|{2}|{2:D}|{3}"), args)), "12,000|50%|Green|2|False");
    EXPECT_THROW(System::Format(S(u"{4}"), args), Thrown<System::FormatException>);

    Ref<CorlibTest::Tagged> tagged = morlat::New<CorlibTest::Tagged>();
    EXPECT_EQ(Utf8(System::Format(S(u"{0}{0:X9}"), tagged)), "<null|none><X9|none>");
    EXPECT_EQ(Utf8(System::Format(Invariant(), S(u"{0:Y}"), tagged)), "<Y|some>");
    EXPECT_EQ(Utf8(System::Format(S(u"{0}"), morlat::New<CorlibTest::Plain>())), "CorlibTest.Plain");
    // The provider's culture writes the numbers.
    EXPECT_EQ(Utf8(System::Format(Invariant(), S(u"{0:P1}"), 0.1234)), "12.3 %");
}

TEST(CompositeFormat, EnumText)
{
    RegisterTestEnums();
    EXPECT_EQ(Utf8(System::Format(S(u"{0}|{0:D}|{0:X}|{1}|{2:F}"), Colour::Blue, static_cast<Colour>(3),
                                  static_cast<Colour>(3))),
              "Blue|4|00000004|3|Red, Green");
    EXPECT_EQ(Utf8(System::Enum::ToString(CorlibTest::Small::Max, S(u"X"))), "FF");
    EXPECT_THROW(System::Enum::ToString(Colour::Red, S(u"N")), Thrown<System::FormatException>);
    // The library's own enums come with their names.
    EXPECT_EQ(Utf8(System::Format(S(u"{0}|{1}"), System::StringComparison::OrdinalIgnoreCase,
                                  System::Globalization::NumberStyles::Integer)),
              "OrdinalIgnoreCase|Integer");
    EXPECT_EQ(System::Enum::Parse<System::Globalization::NumberStyles>(S(u"Integer, AllowThousands")),
              static_cast<System::Globalization::NumberStyles>(71));
    // A boxed enum shows its name through the virtual ToString too.
    EXPECT_EQ(Utf8(morlat::BoxValue<Colour>(Colour::Red)->ToString()), "Red");
}

TEST(ConcatAndJoin, NullsAreEmptyAndNumbersUseTheCulture)
{
    EXPECT_EQ(Utf8(System::Concat(S(u"a"), nullptr, 5, S(u"b"), 2.5)), "a5b2.5");
    EXPECT_EQ(Utf8(System::Concat()), "");
    Ref<System::StringArray> names = System::StringArray::New(3);
    names->Elements()[0] = S(u"x");
    names->Elements()[2] = S(u"z");
    EXPECT_EQ(Utf8(System::Join(S(u", "), names)), "x, , z");
    EXPECT_EQ(Utf8(System::Join(S(u"-"), names, 1, 2)), "-z");
    EXPECT_EQ(Utf8(System::Join(nullptr, names)), "xz");
    EXPECT_EQ(Utf8(System::Join(S(u"/"), 1, S(u"b"), 2.5f)), "1/b/2.5");
    EXPECT_EQ(Utf8(System::Concat(names)), "xz");
    EXPECT_THROW(System::Join(S(u","), Ref<System::StringArray>()), Thrown<System::ArgumentNullException>);
    EXPECT_THROW(System::Join(S(u","), names, 2, 2), Thrown<System::ArgumentOutOfRangeException>);
}

TEST(EnumParsing, NamesNumbersAndLists)
{
    RegisterTestEnums();
    EXPECT_EQ(System::Enum::Parse<Colour>(S(u" Red ")), Colour::Red);
    EXPECT_EQ(System::Enum::Parse<Colour>(S(u"red"), true), Colour::Red);
    EXPECT_EQ(System::Enum::Parse<Colour>(S(u"Red, Blue")), static_cast<Colour>(5));
    EXPECT_EQ(System::Enum::Parse<Colour>(S(u"6")), static_cast<Colour>(6));
    EXPECT_EQ(System::Enum::Parse<Colour>(S(u"-1")), static_cast<Colour>(-1));
    EXPECT_THROW(System::Enum::Parse<Colour>(S(u"red")), Thrown<System::ArgumentException>);
    EXPECT_THROW(System::Enum::Parse<Colour>(S(u"  ")), Thrown<System::ArgumentException>);
    EXPECT_THROW(System::Enum::Parse<Colour>(S(u"Red,")), Thrown<System::ArgumentException>);
    EXPECT_THROW(System::Enum::Parse<Colour>(nullptr), Thrown<System::ArgumentNullException>);
    EXPECT_THROW(System::Enum::Parse<CorlibTest::Small>(S(u"256")), Thrown<System::OverflowException>);
    try
    {
        System::Enum::Parse<Colour>(S(u" red "));
        FAIL() << "no exception";
    }
    catch (const Thrown<System::ArgumentException>& e)
    {
        EXPECT_EQ(Utf8(e.Get()->get_Message()), "Requested value 'red' was not found.");
    }
    Colour colour = Colour::Blue;
    EXPECT_FALSE(System::Enum::TryParse(S(u"Purple"), colour));
    EXPECT_TRUE(System::Enum::TryParse(S(u"GREEN"), true, colour));
    EXPECT_EQ(colour, Colour::Green);

    // Through the type object, as code that has only the type does it.
    auto* type = static_cast<System::Type*>(morlat::GetTypeObject(morlat::ValueClass<Colour>::Get()));
    Ref<System::Object> boxed = System::Enum::Parse(Ref<System::Type>(type), S(u"Blue"));
    EXPECT_EQ(morlat::Unbox<Colour>(boxed), Colour::Blue);
    auto* notEnum = static_cast<System::Type*>(morlat::GetTypeObject(morlat::ValueClass<int32_t>::Get()));
    EXPECT_THROW(System::Enum::Parse(Ref<System::Type>(notEnum), S(u"1")), Thrown<System::ArgumentException>);
}

} // namespace
