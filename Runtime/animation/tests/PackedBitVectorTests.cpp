#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/animation/PackedBitVector.h"

namespace
{
TEST(PackedFloatVector, QuantisesOverTheRangeWithTheBitCountItNeeds)
{
    struct Case
    {
        const char* name;
        std::vector<float> values;
        int bits;
        bool adjust;
        int expectedBits;
    };
    const std::vector<Case> cases = {
        {"-1 to 3 at 16", {-1.0f, 1.0f, 3.0f}, 16, false, 16},
        {"range 4 adds two", {0.0f, 4.0f}, 10, true, 12},
        {"range 0.25 takes two", {0.0f, 0.25f}, 10, true, 8},
        {"tiny range at level 3 needs none", {1.0f, 1.0f + std::ldexp(1.0f, -30)}, 8, true, 0},
        {"capped at 24", {0.0f, 1024.0f}, 20, true, 24},
        {"all equal", {2.5f, 2.5f, 2.5f}, 16, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedFloatVector vector;
        vector.PackFloats(c.values.data(), 1, 4, c.values.size(), c.bits, c.adjust);
        EXPECT_EQ(vector.m_BitSize, c.expectedBits);
        EXPECT_EQ(vector.m_NumItems, c.values.size());
        EXPECT_EQ(vector.m_Data.size(), (c.values.size() * size_t(c.expectedBits) + 7) / 8);
        std::vector<float> back(c.values.size(), -99.0f);
        vector.UnpackFloats(back.data(), 1, 4, 0, -1);
        const double step =
            c.expectedBits == 0 ? 0.0 : double(vector.m_Range) / double((1u << c.expectedBits) - 1);
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_NEAR(back[i], c.values[i], step / 2 + 1e-6) << i;
    }

    // 1.0 in -1..3 lands on item 32768, written low bits first into the second item's bytes.
    const float values[3] = {-1.0f, 1.0f, 3.0f};
    PackedFloatVector vector;
    vector.PackFloats(values, 3, 12, 1, 16, false);
    EXPECT_EQ(vector.m_Range, 4.0f);
    EXPECT_EQ(vector.m_Start, -1.0f);
    EXPECT_EQ(vector.m_Data[2] | (vector.m_Data[3] << 8), 32768);
    float back[3];
    vector.UnpackFloats(back, 3, 12, 0, 1);
    EXPECT_EQ(back[1], float(4.0 / 65535.0 * 32768.0 - 1.0));
}

TEST(PackedFloatVector, NotANumberAndInfinitiesPackAsTheStart)
{
    const float finite[3] = {std::nanf(""), 1.0f, 2.0f};
    PackedFloatVector vector;
    vector.PackFloats(finite, 1, 4, 3, 8, false);
    float back[3];
    vector.UnpackFloats(back, 1, 4, 0, 3);
    EXPECT_EQ(back[0], 1.0f);
    EXPECT_EQ(back[2], 2.0f);

    // An infinite range leaves nothing to scale by: every item is the start's.
    const float infinite[3] = {-std::numeric_limits<float>::infinity(), 1.0f, 2.0f};
    vector.PackFloats(infinite, 1, 4, 3, 8, false);
    for (uint8_t byte : vector.m_Data)
        EXPECT_EQ(byte, 0);
}

TEST(PackedFloatVector, GroupsStridesAndMissingValues)
{
    // Groups of two taken from every third float, unpacked into a strided destination.
    const float source[9] = {0.0f, 1.0f, -7.0f, 0.5f, 0.25f, -7.0f, 1.0f, 0.0f, -7.0f};
    PackedFloatVector vector;
    vector.PackFloats(source, 2, 12, 3, 8, false);
    EXPECT_EQ(vector.m_NumItems, 6u);
    EXPECT_EQ(vector.m_Range, 1.0f) << "values outside the groups are not scanned";
    float out[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    vector.UnpackFloats(out, 2, 12, 2, 2);
    EXPECT_NEAR(out[0], 0.5f, 1.0f / 255);
    EXPECT_NEAR(out[1], 0.25f, 1.0f / 255);
    EXPECT_EQ(out[2], 9.0f) << "the stride's gap is left alone";
    EXPECT_NEAR(out[3], 1.0f, 1.0f / 255);

    // Asking past the stored items, or a byte array shorter than its items, gives zeros.
    float more[8];
    vector.UnpackFloats(more, 2, 8, 4, 4);
    EXPECT_NEAR(more[0], 1.0f, 1.0f / 255);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(more[i], 0.0f) << i;
    vector.m_Data.resize_uninitialized(2);
    EXPECT_FALSE(vector.IsConsistent());
    vector.UnpackFloats(more, 1, 4, 0, 6);
    EXPECT_NEAR(more[1], 1.0f, 1.0f / 255);
    EXPECT_EQ(more[2], 0.0f);
}

TEST(PackedIntVector, UsesTheBitsOfTheLargestValue)
{
    struct Case
    {
        std::vector<uint32_t> values;
        int bits;
    };
    for (const Case& c : {Case{{0, 255, 3}, 8}, Case{{256, 1}, 9}, Case{{0, 0, 0}, 0},
                          Case{{0xFFFFFFFFu, 0, 0x80000001u}, 32}, Case{{1, 2, 3}, 2}})
    {
        PackedIntVector vector;
        vector.PackInts(c.values.data(), c.values.size());
        EXPECT_EQ(vector.m_BitSize, c.bits);
        std::vector<uint32_t> back(c.values.size(), 77);
        vector.UnpackInts(back.data());
        EXPECT_EQ(back, c.values);
    }
    // Bits fill each byte from the bottom: 1, 2, 3 at two bits are 0b111001.
    const uint16_t small[3] = {1, 2, 3};
    PackedIntVector vector;
    vector.PackInts(small, 3);
    ASSERT_EQ(vector.m_Data.size(), 1u);
    EXPECT_EQ(vector.m_Data[0], 0x39);

    // Stored values are masked to the bit size; items the bytes lack are zero.
    vector.m_NumItems = 6;
    vector.m_Data[0] = 0xFF;
    uint16_t out[6];
    vector.UnpackInts(out);
    EXPECT_EQ(out[3], 3);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 0);
}
} // namespace
