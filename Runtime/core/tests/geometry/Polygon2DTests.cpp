#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/core/geometry/Polygon2D.h"
#include "TestSupport/LogCapture.h"

namespace
{
const Vector2f kTriangle[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};

TEST(Polygon2D, SetPathCreatesTheFirstPathAndRefusesOthersPastTheEnd)
{
    LogCapture log;
    Polygon2D polygon(kMemPhysics2D);
    polygon.SetPath(0, kTriangle, 3);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);
    EXPECT_EQ(polygon.GetPath(0).get_memory_label(), kMemPhysics2D);
    EXPECT_EQ(log.Take(), "");

    for (int index : {1, -1, 5})
    {
        polygon.SetPath(index, kTriangle, 2);
        EXPECT_NE(log.Take().find("Failed setting path. Index is out of bounds."), std::string::npos)
            << index;
        EXPECT_EQ(polygon.GetPathCount(), 1u) << index;
        EXPECT_EQ(polygon.GetPath(0).size(), 3u) << index;
    }

    // Replacing keeps the polygon's label even when the path had another.
    polygon.SetPath(0, kTriangle + 1, 2);
    ASSERT_EQ(polygon.GetPath(0).size(), 2u);
    EXPECT_EQ(polygon.GetPath(0)[0], Vector2f(1, 0));
}

TEST(Polygon2D, PathCountGrowsWithEmptyPathsAndShrinksByDestroying)
{
    Polygon2D polygon(kMemPhysics2D);
    polygon.SetPathCount(3);
    polygon.SetPath(2, kTriangle, 3);
    EXPECT_EQ(polygon.GetTotalPointCount(), 3u);
    polygon.SetPathCount(0);
    EXPECT_EQ(polygon.GetPathCount(), 0u);
    polygon.SetPathCount(2);
    ASSERT_EQ(polygon.GetPathCount(), 2u);
    EXPECT_TRUE(polygon.GetPath(0).empty());
    EXPECT_TRUE(polygon.GetPath(1).empty());
    EXPECT_EQ(polygon.GetPath(1).get_memory_label(), kMemPhysics2D);
}

TEST(Polygon2D, CircleRunsCounterClockwiseFromTheTop)
{
    Polygon2D polygon;
    polygon.GenerateCircle(4, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    const Vector2f expected[] = {Vector2f(0, 1), Vector2f(-1, 0), Vector2f(0, -1), Vector2f(1, 0)};
    ASSERT_EQ(polygon.GetPath(0).size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(polygon.GetPath(0)[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(polygon.GetPath(0)[i].y, expected[i].y, 1e-6f) << i;
    }

    polygon.GenerateCircle(5, Vector2f(2, 3), Vector2f(10, 20));
    EXPECT_EQ(polygon.GetPath(0)[0], Vector2f(10, 23));
    EXPECT_NEAR(polygon.GetPath(0)[1].x, 10 - 2 * std::sin(6.2831855f / 5), 1e-5f);

    polygon.GenerateCircle(0, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_TRUE(polygon.GetPath(0).empty());
}

TEST(Polygon2D, UnitBoxAndNonFinitePoints)
{
    Polygon2D polygon;
    polygon.GenerateUnitBox();
    ASSERT_EQ(polygon.GetPath(0).size(), 4u);
    EXPECT_EQ(polygon.GetPath(0)[1], Vector2f(1, -1));
    EXPECT_EQ(polygon.GetPath(0)[3], Vector2f(-1, 1));

    const float inf = std::numeric_limits<float>::infinity();
    const Vector2f points[] = {Vector2f(std::numeric_limits<float>::quiet_NaN(), 3), Vector2f(2, inf),
                               Vector2f(-inf, 0), Vector2f(3e38f, -3e38f)};
    polygon.SetPath(0, points, 4);
    polygon.ZeroNonFinitePoints();
    EXPECT_EQ(polygon.GetPath(0)[0], Vector2f(0, 0));
    EXPECT_EQ(polygon.GetPath(0)[1], Vector2f(0, 0));
    EXPECT_EQ(polygon.GetPath(0)[2], Vector2f(0, 0));
    EXPECT_EQ(polygon.GetPath(0)[3], Vector2f(3e38f, -3e38f)) << "large but finite points stay";
}
} // namespace
