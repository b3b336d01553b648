#include <gtest/gtest.h>
#include <string>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/corlib/Environment.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Number.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

namespace CorlibText
{

class Outer final : public System::Object
{
    MORLAT_CLASS(Outer, System::Object, "CorlibTests", "CorlibText", "Outer")
    Outer() = default;

    class Inner final : public System::Object
    {
        MORLAT_NESTED_CLASS(Inner, System::Object, Outer, "Inner")
        Inner() = default;
    };
};

} // namespace CorlibText

using namespace corlibtest;
using morlat::Ref;
using morlat::Thrown;

namespace
{

TEST(ObjectText, ToStringIsTheFullNameUnlessTheClassSaysMore)
{
    EXPECT_EQ(Utf8(morlat::New<CorlibText::Outer>()->ToString()), "CorlibText.Outer");
    EXPECT_EQ(Utf8(morlat::New<CorlibText::Outer::Inner>()->ToString()), "CorlibText.Outer+Inner");
    EXPECT_EQ(Utf8(morlat::New<System::Object>()->ToString()), "System.Object");
    EXPECT_EQ(Utf8(morlat::Array<int32_t>::New(1)->ToString()), "System.Int32[]");
    // Boxed values show their value in the current culture.
    EXPECT_EQ(Utf8(morlat::BoxValue<int32_t>(-12)->ToString()), "-12");
    EXPECT_EQ(Utf8(morlat::BoxValue<double>(0.5)->ToString()), "0.5");
    EXPECT_EQ(Utf8(morlat::BoxValue<float>(1e7f)->ToString()), "1E+07");
    EXPECT_EQ(Utf8(morlat::BoxValue<bool>(true)->ToString()), "True");
    EXPECT_EQ(Utf8(morlat::BoxValue<char16_t>(u'가')->ToString()), "가");
    EXPECT_EQ(Utf8(morlat::BoxValue<uint64_t>(18446744073709551615ull)->ToString()), "18446744073709551615");
}

TEST(ExceptionText, InnerExceptionsNestAndCloseTheirTrace)
{
    Ref<System::Exception> inner = morlat::New<System::FormatException>(S(u"inner"));
    Ref<System::Exception> outer = morlat::New<System::InvalidOperationException>(S(u"outer"), inner);
    std::string text = Utf8(outer->ToString());
    EXPECT_EQ(text.rfind("System.InvalidOperationException: outer ---> System.FormatException: inner", 0), 0u)
        << text;
    EXPECT_NE(text.find("--- End of inner exception stack trace ---"), std::string::npos) << text;
    EXPECT_EQ(Utf8(inner->ToString()), "System.FormatException: inner");
    // Without a message of its own an exception shows its class's usual one.
    EXPECT_EQ(Utf8(morlat::New<System::FormatException>()->ToString()),
              "System.FormatException: One of the identified items was in an invalid format.");
    EXPECT_EQ(Utf8(morlat::New<System::Collections::Generic::KeyNotFoundException>()->get_Message()),
              "The given key was not present in the dictionary.");
}

TEST(ExceptionText, ArgumentExceptionsNameTheirParameter)
{
    struct Case
    {
        Ref<System::Exception> exception;
        const char* message;
    } cases[] = {
        {morlat::New<System::ArgumentNullException>(S(u"s")), "Value cannot be null.\nParameter name: s"},
        {morlat::New<System::ArgumentNullException>(), "Value cannot be null."},
        {morlat::New<System::ArgumentOutOfRangeException>(S(u"index")),
         "Specified argument was out of the range of valid values.\nParameter name: index"},
        {morlat::New<System::ArgumentOutOfRangeException>(S(u"count"), S(u"Too many.")),
         "Too many.\nParameter name: count"},
        {morlat::New<System::ArgumentException>(S(u"Bad."), S(u"value")), "Bad.\nParameter name: value"},
        {morlat::New<System::ArgumentException>(S(u"Bad.")), "Bad."},
        {morlat::New<System::ObjectDisposedException>(S(u"WWW")),
         "Cannot access a disposed object.\nObject name: 'WWW'."},
        {morlat::New<System::ObjectDisposedException>(Ref<System::String>()),
         "Cannot access a disposed object."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.exception->get_Message()), c.message);
    // The library's own raises name the parameter at fault.
    try
    {
        System::Int32::Parse(nullptr);
        FAIL() << "no exception";
    }
    catch (const Thrown<System::ArgumentNullException>& e)
    {
        EXPECT_EQ(Utf8(e.Get()->get_ParamName()), "s");
    }
    EXPECT_EQ(Utf8(System::Environment::get_NewLine()), "\n");
}

} // namespace
