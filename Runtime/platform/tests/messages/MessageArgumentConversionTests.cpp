#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/platform/ConvertMessageArgument.h"
#include "Runtime/platform/MessageQueue.h"
#include "Runtime/platform/tests/messages/ManagedValueText.h"

namespace
{
MessageArgument Int(int32_t value)
{
    MessageArgument argument;
    argument.type = kMessageArgumentInt;
    argument.intValue = value;
    return argument;
}

MessageArgument Float(float value)
{
    MessageArgument argument;
    argument.type = kMessageArgumentFloat;
    argument.floatValue = value;
    return argument;
}

MessageArgument Text(const std::string& text)
{
    MessageArgument argument;
    argument.type = kMessageArgumentString;
    EXPECT_TRUE(argument.SetString(text.data(), text.size()));
    return argument;
}

MessageArgument List(const std::vector<MessageArgument>& elements)
{
    MessageArgument argument;
    argument.type = kMessageArgumentArray;
    EXPECT_TRUE(argument.SetArray(elements.data(), int32_t(elements.size())));
    return argument;
}

MessageArgument OfType(int32_t type)
{
    MessageArgument argument = Int(5);
    argument.type = type;
    return argument;
}

// `levels` arrays, each holding the next, the innermost holding the integer 1.
MessageArgument Nested(int levels)
{
    MessageArgument argument = Int(1);
    for (int i = 0; i < levels; ++i)
        argument = List({argument});
    return argument;
}

TEST(MessageArgumentConversion, EachTypeBecomesItsManagedValue)
{
    struct Case
    {
        const char* what;
        MessageArgument argument;
        std::string expected;
    };
    const Case cases[] = {
        {"integer", Int(-7), "i:-7"},
        {"float", Float(2.5f), "f:2.5"},
        {"string", Text("hello"), "s:hello"},
        {"UTF-8 string", Text("gr\xc3\xbc\xc3\x9f"), "s:gr\xc3\xbc\xc3\x9f"},
        {"empty string is a string, not null", Text(""), "s:"},
        {"string with a zero byte keeps its length", Text(std::string("a\0b", 3)), std::string("s:a\0b", 5)},
        {"array", List({Int(1), Text("x"), Float(0.5f)}), "[i:1,s:x,f:0.5]"},
        {"empty array", List({}), "[]"},
        {"array of arrays", List({List({Int(2)}), List({})}), "[[i:2],[]]"},
        {"type 0", OfType(0), "null"},
        {"type 1", OfType(1), "null"},
        {"type 6", OfType(6), "null"},
        {"negative type", OfType(-4), "null"},
        {"unknown element type inside an array", List({OfType(9), Int(3)}), "[null,i:3]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeManagedValue(ConvertMessageArgument(c.argument)), c.expected) << c.what;
}

TEST(MessageArgumentConversion, NestingDeeperThanTenLevelsConvertsToNull)
{
    // Nine arrays put the integer at level ten: still converted.
    EXPECT_EQ(DescribeManagedValue(ConvertMessageArgument(Nested(9))), "[[[[[[[[[i:1]]]]]]]]]");
    // Ten arrays put it at level eleven.
    EXPECT_EQ(DescribeManagedValue(ConvertMessageArgument(Nested(10))), "[[[[[[[[[[null]]]]]]]]]]");
    // Eleven arrays: the eleventh is itself at level eleven and converts to null.
    EXPECT_EQ(DescribeManagedValue(ConvertMessageArgument(Nested(11))), "[[[[[[[[[[null]]]]]]]]]]");
}
} // namespace
