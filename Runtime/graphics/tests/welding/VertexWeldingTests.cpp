#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/graphics/VertexWelding.h"

namespace
{
template <class T>
dynamic_array<T> Array(std::initializer_list<T> values)
{
    dynamic_array<T> array(kMemTempAlloc);
    for (const T& value : values)
        array.push_back(value);
    return array;
}
template <class T>
std::vector<T> Vec(const dynamic_array<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

BoneInfluence4 Skin(float firstWeight)
{
    return BoneInfluence4{{firstWeight, 0.5f, 0, 0}, {1, 2, 0, 0}};
}

TEST(VertexWelding, EqualPositionsMergeKeepingTheFirstOccurrence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto positions = Array<Vector3f>({Vector3f(0.0f, 1, 2), Vector3f(5, 5, 5), Vector3f(-0.0f, 1, 2),
                                      Vector3f(nan, 0, 0), Vector3f(nan, 0, 0)});
    auto indices = Array<uint16_t>({0, 1, 2, 2, 3, 4});
    dynamic_array<int32_t> remap(kMemTempAlloc);
    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    // +0 and -0 are one vertex; NaN never matches anything, itself included.
    EXPECT_EQ(Vec(remap), (std::vector<int32_t>{0, 1, 0, 2, 3}));
    EXPECT_EQ(positions.size(), 4u);
    EXPECT_EQ(Vec(indices), (std::vector<uint16_t>{0, 1, 0, 0, 2, 3}));
}

TEST(VertexWelding, SkinWeightsWithinAMillionthMerge)
{
    const struct
    {
        float difference;
        bool merged;
    } cases[] = {{0.0000005f, true}, {0.00001f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.difference);
        auto positions = Array<Vector3f>({Vector3f(1, 1, 1), Vector3f(1, 1, 1)});
        auto skin = Array<BoneInfluence4>({Skin(0.25f), Skin(0.25f + c.difference)});
        auto indices = Array<uint16_t>({0, 1, 1});
        dynamic_array<int32_t> remap(kMemTempAlloc);
        EXPECT_EQ(WeldVertices(positions, skin, indices, remap), c.merged);
        EXPECT_EQ(positions.size(), c.merged ? 1u : 2u);
        EXPECT_EQ(skin.size(), c.merged ? 1u : 2u);
        EXPECT_EQ(Vec(indices),
                  c.merged ? (std::vector<uint16_t>{0, 0, 0}) : (std::vector<uint16_t>{0, 1, 1}));
    }
}

TEST(VertexWelding, DistinctEmptyAndOutOfRangeMeshesAreLeftAlone)
{
    dynamic_array<Vector3f> none(kMemTempAlloc);
    dynamic_array<uint16_t> noIndices(kMemTempAlloc);
    dynamic_array<int32_t> remap(kMemTempAlloc);
    EXPECT_FALSE(WeldVertices(none, noIndices, remap));

    auto positions = Array<Vector3f>({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)});
    auto indices = Array<uint16_t>({2, 1, 0});
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(Vec(remap), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Vec(indices), (std::vector<uint16_t>{2, 1, 0}));

    // An index past the vertices would send the remap out of bounds: nothing changes.
    auto duplicated = Array<Vector3f>({Vector3f(0, 0, 0), Vector3f(0, 0, 0)});
    auto bad = Array<uint16_t>({0, 1, 2});
    dynamic_array<int32_t> untouched(kMemTempAlloc);
    EXPECT_FALSE(WeldVertices(duplicated, bad, untouched));
    EXPECT_EQ(duplicated.size(), 2u);
    EXPECT_EQ(Vec(bad), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_TRUE(untouched.empty());
}
} // namespace
