#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/tests/geometry/GeometryTestHelpers.h"

namespace
{
TEST(Bounds, TouchingBoxesIntersectOnlyInclusively)
{
    struct Case
    {
        const char* name;
        AABB b;
        bool exclusive;
        bool inclusive;
    };
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const Case cases[] = {
        {"face to face", AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false, true},
        {"edge to edge", AABB(Vector3f(2, 2, 0), Vector3f(1, 1, 1)), false, true},
        {"overlapping", AABB(Vector3f(1.5f, 0.5f, -0.5f), Vector3f(1, 1, 1)), true, true},
        {"apart on one axis", AABB(Vector3f(0, 0, 2.5f), Vector3f(1, 1, 1)), false, false},
        {"inside", AABB(Vector3f(0.1f, 0, 0), Vector3f(0.2f, 0.2f, 0.2f)), true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(a, c.b), c.exclusive) << c.name;
        EXPECT_EQ(IntersectAABBAABB(c.b, a), c.exclusive) << c.name;
        EXPECT_EQ(IntersectAABBAABBInclusive(a, c.b), c.inclusive) << c.name;
        EXPECT_EQ(IntersectMinMaxAABB(MinMaxAABB(a), MinMaxAABB(c.b)), c.inclusive) << c.name;
    }
}

TEST(Bounds, OverlapOfTwoBoxes)
{
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    MinMaxAABB result(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    ASSERT_TRUE(IntersectionMinMaxAABB(a, MinMaxAABB(Vector3f(1, -1, 2), Vector3f(3, 1, 5)), result));
    EXPECT_EQ(result.m_Min, Vector3f(1, 0, 2));
    EXPECT_EQ(result.m_Max, Vector3f(2, 1, 2));

    MinMaxAABB untouched(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    EXPECT_FALSE(IntersectionMinMaxAABB(a, MinMaxAABB(Vector3f(3, 0, 0), Vector3f(4, 1, 1)), untouched));
    EXPECT_EQ(untouched.m_Min, Vector3f(9, 9, 9));
}

TEST(Bounds, InsideCountsEqualFacesAsInside)
{
    const AABB outer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    EXPECT_TRUE(IsAABBInside(outer, outer));
    EXPECT_TRUE(IsAABBInside(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), outer));
    EXPECT_FALSE(IsAABBInside(AABB(Vector3f(1, 1, 1.5f), Vector3f(1, 1, 1)), outer));
    EXPECT_FALSE(IsAABBInside(outer, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))));
}

TEST(Bounds, CornersAndDistances)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    EXPECT_EQ(corners[0], Vector3f(0, 0, 0));
    EXPECT_EQ(corners[1], Vector3f(2, 0, 0));
    EXPECT_EQ(corners[2], Vector3f(0, 4, 0));
    EXPECT_EQ(corners[4], Vector3f(0, 0, 6));
    EXPECT_EQ(corners[7], Vector3f(2, 4, 6));

    EXPECT_EQ(CalculateSqrDistance(Vector3f(1, 1, 1), box), 0.0f);
    EXPECT_EQ(CalculateSqrDistance(Vector3f(-3, 2, 3), box), 9.0f);
    EXPECT_EQ(CalculateSqrDistance(Vector3f(4, 6, 3), box), 4.0f + 4.0f);
}

TEST(Bounds, FastTransformsMatchTheCornerTransforms)
{
    const AABB box(Vector3f(1, -2, 0.5f), Vector3f(0.5f, 2, 1));
    Matrix4x4f matrices[3];
    matrices[0].SetIdentity();
    matrices[1].SetTRS(Vector3f(3, 4, 5), Normalize(Quaternionf(0.2f, 0.4f, -0.1f, 0.9f)), Vector3f(1, 1, 1));
    matrices[2].SetTRS(Vector3f(-1, 0, 2), Normalize(Quaternionf(-0.5f, 0.1f, 0.3f, 0.7f)),
                       Vector3f(2, 0.5f, 3));
    for (const Matrix4x4f& m : matrices)
    {
        AABB fast, slow;
        TransformAABB(box, m, fast);
        TransformAABBSlow(box, m, slow);
        EXPECT_TRUE(Near(fast.m_Center, slow.m_Center, 1e-4f));
        EXPECT_TRUE(Near(fast.m_Extent, slow.m_Extent, 1e-4f));

        MinMaxAABB minMax;
        TransformMinMaxAABB(MinMaxAABB(box), m, minMax);
        EXPECT_TRUE(Near(minMax.m_Min, slow.GetMin(), 1e-4f));
        EXPECT_TRUE(Near(minMax.m_Max, slow.GetMax(), 1e-4f));
    }
}

TEST(Bounds, PoseTransformsAreInverseOfEachOther)
{
    const AABB box(Vector3f(1, -2, 0.5f), Vector3f(0.5f, 2, 1));
    const Vector3f position(3, -1, 2);
    const Quaternionf rotation = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.8f));
    Matrix4x4f m;
    m.SetTR(position, rotation);
    AABB byPose, byMatrix;
    TransformAABBByPose(box, position, rotation, byPose);
    TransformAABB(box, m, byMatrix);
    EXPECT_TRUE(Near(byPose.m_Center, byMatrix.m_Center, 1e-5f));
    EXPECT_TRUE(Near(byPose.m_Extent, byMatrix.m_Extent, 1e-5f));

    AABB back;
    InverseTransformAABBByPose(byPose, position, rotation, back);
    EXPECT_TRUE(Near(back.m_Center, box.m_Center, 1e-5f));
    // The round trip grows the extent (each step boxes a rotated box) but never shrinks it.
    EXPECT_GE(back.m_Extent.x, box.m_Extent.x - 1e-5f);
    EXPECT_GE(back.m_Extent.y, box.m_Extent.y - 1e-5f);
}

TEST(Bounds, AccumulationStartsFromTheInvertedBox)
{
    MinMaxAABB box;
    EXPECT_FALSE(box.IsValid());
    box.Encapsulate(Vector3f(1, 2, 3));
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.m_Min, Vector3f(1, 2, 3));
    EXPECT_EQ(box.m_Max, Vector3f(1, 2, 3));
    box.Encapsulate(Vector3f(-1, 5, 0));
    EXPECT_EQ(box.m_Min, Vector3f(-1, 2, 0));
    EXPECT_EQ(box.m_Max, Vector3f(1, 5, 3));
    EXPECT_TRUE(AABB::zero.IsEmpty());
}
} // namespace
