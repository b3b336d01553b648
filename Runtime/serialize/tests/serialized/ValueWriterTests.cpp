#include <gtest/gtest.h>

#include <vector>

#include "tools/sfbuild/SampleFiles.h"
#include "tools/sfbuild/ValueWriter.h"

using sfbuild::Value;

TEST(ValueWriter, LaysOutLeavesStringsAndAlignPointsFromTheTree)
{
    const Value value = Value::Fields({{"m_Enabled", Value::Int(1)},
                                       {"m_Value", Value::Int(0x01020304)},
                                       {"m_Name", Value::Text("abcde")}});
    const std::vector<uint8_t> expected = {
        1,   0,   0,   0,        // m_Enabled, then padding (align flag)
        4,   3,   2,   1,        // m_Value
        5,   0,   0,   0,        // m_Name: count
        'a', 'b', 'c', 'd', 'e', // characters
        0,   0,   0,             // the string's array carries the align flag
    };
    EXPECT_EQ(sfbuild::WriteValue(sfbuild::SamplePlainTree(), value, false), expected);
}

TEST(ValueWriter, MissingFieldsAreZeroAndContainersNestInEitherByteOrder)
{
    // Base { vector m_Points { Array { int size, Vector2f data { float x, float y } } }, SInt16 m_Tag }
    const sfbuild::TreeNodes tree{
        {"Thing", "Base", -1, -1, 0, 1, 0, 0},  {"vector", "m_Points", -1, 0, 0, 1, 0, 1},
        {"Array", "Array", -1, 1, 1, 1, 0, 2},  {"int", "size", 4, 2, 0, 1, 0, 3},
        {"Vector2f", "data", 8, 3, 0, 1, 0, 3}, {"float", "x", 4, 4, 0, 1, 0, 4},
        {"float", "y", 4, 5, 0, 1, 0, 4},       {"SInt16", "m_Tag", 2, 6, 0, 1, 0x4000, 1},
        {"SInt64", "m_Big", 8, 7, 0, 1, 0, 1},
    };
    const Value value = Value::Fields(
        {{"m_Points", Value::List({Value::Fields({{"x", Value::Real(1.0)}, {"y", Value::Real(-2.0)}}),
                                   Value::Fields({{"y", Value::Real(0.5)}})})},
         {"m_Tag", Value::Int(-2)}});
    const std::vector<uint8_t> big = {
        0,    0,    0, 2,                // two points
        0x3f, 0x80, 0, 0, 0xc0, 0, 0, 0, // (1, -2)
        0,    0,    0, 0, 0x3f, 0, 0, 0, // (missing x = 0, 0.5)
        0xff, 0xfe, 0, 0,                // m_Tag, aligned
        0,    0,    0, 0, 0,    0, 0, 0, // m_Big not given
    };
    EXPECT_EQ(sfbuild::WriteValue(tree, value, true), big);
    const std::vector<uint8_t> little = sfbuild::WriteValue(tree, value, false);
    ASSERT_EQ(little.size(), big.size());
    EXPECT_EQ(std::vector<uint8_t>(little.begin(), little.begin() + 8),
              (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0x80, 0x3f}));
}
