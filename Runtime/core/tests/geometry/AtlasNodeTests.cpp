#include <gtest/gtest.h>

#include "Runtime/core/geometry/AtlasNode.h"

namespace
{
TEST(AtlasNode, PaddingMayBeDroppedOnlyAtTheAtlasEdge)
{
    // A 64-wide node away from the right edge: 63 > 64 - 2 + 0.5.
    AtlasNode inner(0, 0, 64, 64, AtlasNode::kLeftEdge | AtlasNode::kTopEdge | AtlasNode::kBottomEdge);
    EXPECT_EQ(inner.Insert(63, 10, 2, 2, false), nullptr);

    // At the right edge the request fits, its horizontal padding becoming 64 - 63 = 1.
    AtlasNode edge(0, 0, 64, 64, AtlasNode::kAllEdges);
    AtlasNode* placed = edge.Insert(63, 10, 2, 2, false);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->x, 0.0f);
    EXPECT_EQ(placed->y, 0.0f);
    EXPECT_EQ(placed->width, 64.0f);
    EXPECT_EQ(placed->height, 12.0f) << "the vertical padding of 2 still applies";
    EXPECT_EQ(edge.Insert(65, 10, 0, 0, false), nullptr) << "the edge waives padding, not size";
}

TEST(AtlasNode, SplitsFollowTheLongerLeftoverAndFillTheTree)
{
    AtlasNode root(0, 0, 128, 128, AtlasNode::kAllEdges);
    const float expected[4][2] = {{0, 0}, {64, 0}, {0, 64}, {64, 64}};
    for (const auto& place : expected)
    {
        AtlasNode* leaf = root.Insert(64, 64, 0, 0, false);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->x, place[0]);
        EXPECT_EQ(leaf->y, place[1]);
        EXPECT_EQ(leaf->width, 64.0f);
        EXPECT_EQ(leaf->used, 1);
    }
    EXPECT_EQ(root.Insert(1, 1, 0, 0, false), nullptr);
    root.Reset();
    EXPECT_EQ(root.left, nullptr);
    EXPECT_EQ(root.flags, 0u);
}

TEST(AtlasNode, BlockAlignedSplitsRoundCutsUpToFour)
{
    // A 37-pixel cut becomes 40 so that every placement starts on a 4 x 4 block.
    AtlasNode root(0, 0, 128, 64, AtlasNode::kAllEdges);
    AtlasNode* first = root.Insert(37, 64, 0, 0, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(root.right, nullptr);
    EXPECT_EQ(root.right->x, 40.0f);
    EXPECT_EQ(root.right->width, 88.0f);
    EXPECT_EQ(first->width, 40.0f);
    AtlasNode* second = root.Insert(10, 10, 0, 0, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(int(second->x) % 4, 0);
    EXPECT_EQ(int(second->y) % 4, 0);
}
} // namespace
