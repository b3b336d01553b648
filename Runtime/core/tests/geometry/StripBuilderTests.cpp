#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "Runtime/core/geometry/StripBuilder.h"

namespace
{
typedef std::array<uint32_t, 3> Triangle;

// The same triangle with the same winding compares equal whatever vertex it starts with.
Triangle Canonical(Triangle t)
{
    while (t[0] > t[1] || t[0] > t[2])
        t = Triangle{t[1], t[2], t[0]};
    return t;
}

// The non-degenerate triangles a strip draws, with the winding the alternation gives them.
std::vector<Triangle> StripTriangles(const uint32_t* strip, uint32_t length)
{
    std::vector<Triangle> triangles;
    for (uint32_t i = 0; i + 2 < length; ++i)
    {
        Triangle t = (i & 1) == 0 ? Triangle{strip[i], strip[i + 1], strip[i + 2]}
                                  : Triangle{strip[i + 1], strip[i], strip[i + 2]};
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
            triangles.push_back(Canonical(t));
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

std::vector<Triangle> ListTriangles(const std::vector<uint32_t>& indices)
{
    std::vector<Triangle> triangles;
    for (size_t i = 0; i < indices.size(); i += 3)
        triangles.push_back(Canonical(Triangle{indices[i], indices[i + 1], indices[i + 2]}));
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

std::vector<uint32_t> JoinedStrip(const std::vector<uint32_t>& indices)
{
    StripBuilder builder;
    EXPECT_TRUE(builder.Init(uint32_t(indices.size() / 3), nullptr, indices.data()));
    StripResult result = {};
    EXPECT_TRUE(builder.Compute(result));
    EXPECT_EQ(result.stripCount, 1u);
    return std::vector<uint32_t>(result.strips, result.strips + result.stripLengths[0]);
}

TEST(StripBuilder, SmallMeshesGiveTheirKnownStrips)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        std::vector<uint32_t> strip;
    };
    const Case cases[] = {
        {"one triangle", {0, 1, 2}, {2, 0, 1}},
        {"two sharing an edge", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {"a row of four", {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}, {5, 4, 3, 2, 1, 0}},
        {"two apart", {0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint32_t> strip = JoinedStrip(c.indices);
        EXPECT_EQ(strip, c.strip) << c.name;
        EXPECT_EQ(StripTriangles(strip.data(), uint32_t(strip.size())), ListTriangles(c.indices)) << c.name;
    }
}

TEST(StripBuilder, SixteenBitIndicesAreUsedWhenGiven)
{
    const uint16_t small[] = {0, 1, 2, 2, 1, 3};
    const uint32_t ignored[] = {7, 8, 9, 9, 8, 10};
    StripBuilder builder;
    ASSERT_TRUE(builder.Init(2, small, ignored));
    StripResult result = {};
    ASSERT_TRUE(builder.Compute(result));
    const std::vector<uint32_t> strip(result.strips, result.strips + result.stripLengths[0]);
    EXPECT_EQ(strip, (std::vector<uint32_t>{3, 2, 1, 0}));
}

TEST(StripBuilder, GridsBecomeOneStripWithEveryWindingKept)
{
    for (uint32_t size : {1u, 2u, 5u, 16u})
    {
        std::vector<uint32_t> indices;
        for (uint32_t y = 0; y < size; ++y)
        {
            for (uint32_t x = 0; x < size; ++x)
            {
                const uint32_t v = y * (size + 1) + x;
                const uint32_t quad[6] = {v, v + size + 1, v + 1, v + 1, v + size + 1, v + size + 2};
                indices.insert(indices.end(), quad, quad + 6);
            }
        }
        const std::vector<uint32_t> strip = JoinedStrip(indices);
        EXPECT_EQ(StripTriangles(strip.data(), uint32_t(strip.size())), ListTriangles(indices)) << size;
    }
}

TEST(StripBuilder, RandomSubsetsOfAGridKeepEveryTriangle)
{
    std::mt19937 random(99);
    for (int round = 0; round < 50; ++round)
    {
        std::vector<uint32_t> indices;
        for (uint32_t y = 0; y < 8; ++y)
        {
            for (uint32_t x = 0; x < 8; ++x)
            {
                const uint32_t v = y * 9 + x;
                if (random() % 3 != 0)
                    indices.insert(indices.end(), {v, v + 9, v + 1});
                if (random() % 3 != 0)
                    indices.insert(indices.end(), {v + 1, v + 9, v + 10});
            }
        }
        if (indices.empty())
            continue;
        const std::vector<uint32_t> strip = JoinedStrip(indices);
        EXPECT_EQ(StripTriangles(strip.data(), uint32_t(strip.size())), ListTriangles(indices)) << round;
    }
}

TEST(StripBuilder, InconsistentWindingEndsTheStripInsteadOfFlippingATriangle)
{
    // The second triangle runs along the shared edge the same way as the first.
    const std::vector<uint32_t> indices = {0, 1, 2, 1, 2, 3};
    const std::vector<uint32_t> strip = JoinedStrip(indices);
    EXPECT_EQ(StripTriangles(strip.data(), uint32_t(strip.size())), ListTriangles(indices));
}

TEST(StripBuilder, EdgesSharedByThreeFacesAreRefused)
{
    const uint32_t indices[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    StripBuilder builder;
    EXPECT_FALSE(builder.Init(3, nullptr, indices));
    StripResult result = {};
    EXPECT_FALSE(builder.Compute(result)) << "no table";
}

TEST(RadixSorter, SortsSignedAndUnsignedKeysStably)
{
    const uint32_t keys[] = {5, uint32_t(-3), 0x80000000u, 5, 7, uint32_t(-3), 0};
    RadixSorter sorter;
    const uint32_t* ranks = sorter.Sort(keys, 7, true);
    const uint32_t signedOrder[] = {2, 1, 5, 6, 0, 3, 4};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ranks[i], signedOrder[i]) << i;

    RadixSorter plain;
    ranks = plain.Sort(keys, 7, false);
    const uint32_t unsignedOrder[] = {6, 0, 3, 4, 2, 1, 5};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ranks[i], unsignedOrder[i]) << i;
}

TEST(RadixSorter, LaterSortsStartFromTheEarlierOrder)
{
    // By second key, then first key: ties of the first key keep the order of the second.
    const uint32_t first[] = {1, 0, 1, 0};
    const uint32_t second[] = {9, 8, 7, 6};
    RadixSorter sorter;
    sorter.Sort(second, 4, false);
    const uint32_t* ranks = sorter.Sort(first, 4, false);
    const uint32_t expected[] = {3, 1, 2, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ranks[i], expected[i]) << i;

    // Keys already in order in the current rank order leave the ranks alone.
    const uint32_t inRankOrder[] = {40, 20, 30, 10};
    ranks = sorter.Sort(inRankOrder, 4, false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ranks[i], expected[i]) << i;

    // Fewer keys than the ranks were made for start over instead of reading past the keys.
    const uint32_t two[] = {3, 1};
    ranks = sorter.Sort(two, 2, false);
    EXPECT_EQ(ranks[0], 1u);
    EXPECT_EQ(ranks[1], 0u);
}

TEST(BlockList, GrowsInDoublingBlocksAndCollapsesInOrder)
{
    BlockList list;
    EXPECT_EQ(list.Collapse(), nullptr);
    for (uint32_t i = 0; i < 5000; ++i)
        ASSERT_TRUE(list.Add(i * 3));
    EXPECT_EQ(list.GetCount(), 5000u);
    const uint32_t* values = list.Collapse();
    ASSERT_NE(values, nullptr);
    for (uint32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(values[i], i * 3) << i;
    list.Reset();
    EXPECT_EQ(list.GetCount(), 0u);
}
} // namespace
