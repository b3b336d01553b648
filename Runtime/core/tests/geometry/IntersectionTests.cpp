#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/core/geometry/Intersection.h"

namespace
{
// x >= 0, x <= 10, y >= 0.
const Plane kPlanes[] = {
    Plane(Vector3f(1, 0, 0), 0),   Plane(Vector3f(-1, 0, 0), 10),          Plane(Vector3f(0, 1, 0), 0),
    Plane(Vector3f(0, 0, 1), 100), Plane(Normalize(Vector3f(1, 1, 0)), 3),
};

TEST(CullingPlanes, BoxTouchingAPlaneFromBehindIsKept)
{
    // dot(n, c) + d + dot(|n|, e) = -1 + 0 + 1 = 0 for the first plane.
    EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f(-1, 5, 0), Vector3f(1, 1, 1)), kPlanes, 3));
    EXPECT_FALSE(IntersectAABBPlanes(AABB(Vector3f(-1.01f, 5, 0), Vector3f(1, 1, 1)), kPlanes, 3));
    EXPECT_FALSE(IntersectAABBPlanes(AABB(Vector3f(5, -3, 0), Vector3f(1, 1, 1)), kPlanes, 3));
    const Plane frustum[6] = {kPlanes[0], kPlanes[1], kPlanes[2],
                              kPlanes[3], kPlanes[4], Plane(Vector3f(0, 0, -1), 100)};
    EXPECT_TRUE(IntersectAABBFrustum(AABB(Vector3f(5, 5, 0), Vector3f(1, 1, 1)), frustum));
    EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(5, 5, 200), Vector3f(1, 1, 1)), frustum));
    EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f(-50, -50, 0), Vector3f(1, 1, 1)), kPlanes, 0));
}

TEST(CullingPlanes, MaskSelectsThePlanesTested)
{
    // Behind planes 0 and 2, in front of plane 1.
    const AABB box(Vector3f(-5, -5, 0), Vector3f(1, 1, 1));
    struct Case
    {
        uint32_t mask;
        bool kept;
    };
    const Case cases[] = {{0, true},  {2, true},     {1, false},
                          {4, false}, {8 | 2, true}, {0x80000000u | 2, true}};
    Plane planes[32];
    for (Plane& p : planes)
        p = Plane(Vector3f(0, 0, 1), 100);
    planes[0] = kPlanes[0];
    planes[1] = kPlanes[1];
    planes[2] = kPlanes[2];
    for (const Case& c : cases)
        EXPECT_EQ(IntersectAABBPlanesMasked(box, planes, c.mask), c.kept) << std::hex << c.mask;
}

TEST(CullingPlanes, GroupedPlanesRepeatTheLastPlaneInEmptyLanes)
{
    Vector4f grouped[8];
    ASSERT_EQ(PrepareOptimizedPlanes(kPlanes, 5, grouped), 8);
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(grouped[4][lane], kPlanes[4].normal.x) << lane;
        EXPECT_EQ(grouped[5][lane], kPlanes[4].normal.y) << lane;
        EXPECT_EQ(grouped[6][lane], kPlanes[4].normal.z) << lane;
        EXPECT_EQ(grouped[7][lane], kPlanes[4].distance) << lane;
    }
    EXPECT_EQ(grouped[0][1], kPlanes[1].normal.x);
    EXPECT_EQ(grouped[3][3], kPlanes[3].distance);
    EXPECT_EQ(PrepareOptimizedPlanes(kPlanes, 0, grouped), 0);
}

TEST(CullingPlanes, GroupedTestsAgreeWithThePlainOnes)
{
    Vector4f grouped[8];
    const int groupedCount = PrepareOptimizedPlanes(kPlanes, 5, grouped);
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> position(-5.0f, 15.0f);
    std::uniform_real_distribution<float> size(0.0f, 3.0f);
    int kept = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const AABB box(Vector3f(position(random), position(random), position(random)),
                       Vector3f(size(random), size(random), size(random)));
        const bool plain = IntersectAABBPlanes(box, kPlanes, 5);
        kept += plain ? 1 : 0;
        EXPECT_EQ(IntersectAABBOptimizedPlanes(box, grouped, groupedCount), plain) << i;

        const Sphere sphere(box.m_Center, size(random));
        bool sphereKept = true;
        for (const Plane& p : kPlanes)
            sphereKept = sphereKept && p.GetDistanceToPoint(sphere.center) >= -sphere.radius;
        EXPECT_EQ(IntersectSphereOptimizedPlanes(sphere, grouped, groupedCount), sphereKept) << i;
    }
    EXPECT_GT(kept, 100);
    EXPECT_LT(kept, 900);
}

TEST(CullingPlanes, InsideDepthIsTheShallowestPlaneBehind)
{
    const Plane planes[] = {Plane(Vector3f(1, 0, 0), -3), Plane(Vector3f(0, 1, 0), -1),
                            Plane(Vector3f(0, 0, 1), 2)};
    EXPECT_EQ(CalculateInsideDepth(Vector3f(0, 0, 0), planes, 3), 1.0f);
    EXPECT_EQ(CalculateInsideDepth(Vector3f(5, 5, 5), planes, 3), 0.0f);
    EXPECT_EQ(CalculateInsideDepth(Vector3f(0, 0, 0), planes, 0), 0.0f);
}

TEST(RayAndSegment, RayTriangleHitsIncludingTheEdges)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {"through the middle", Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, -1)), true, 2.0f},
        {"from behind", Ray(Vector3f(0.25f, 0.25f, -2), Vector3f(0, 0, 2)), true, 1.0f},
        {"on edge u = 0", Ray(Vector3f(0, 0.5f, 1), Vector3f(0, 0, -1)), true, 1.0f},
        {"on edge u + v = 1", Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)), true, 1.0f},
        {"starting on the triangle", Ray(Vector3f(0.2f, 0.2f, 0), Vector3f(0, 0, -1)), true, 0.0f},
        {"beside", Ray(Vector3f(0.75f, 0.75f, 1), Vector3f(0, 0, -1)), false, 0.0f},
        {"pointing away", Ray(Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, 1)), false, 0.0f},
        {"parallel", Ray(Vector3f(0.25f, 0.25f, 0), Vector3f(1, 0, 0)), false, 0.0f},
    };
    for (const Case& test : cases)
    {
        float t = -99.0f;
        EXPECT_EQ(IntersectRayTriangle(test.ray, a, b, c, &t), test.hit) << test.name;
        if (test.hit)
        {
            EXPECT_FLOAT_EQ(t, test.t) << test.name;
        }
    }
}

TEST(RayAndSegment, RayPlaneWritesTheDistanceEvenWhenBehind)
{
    const Plane ground(Vector3f(0, 1, 0), 0);
    float t = 0.0f;
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(0, -2, 0)), ground, t));
    EXPECT_EQ(t, 2.0f);
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(0, 1, 0)), ground, t));
    EXPECT_EQ(t, -4.0f);
    t = 7.0f;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(1, 0, 0)), ground, t));
    EXPECT_EQ(t, 7.0f) << "a parallel ray writes nothing";
}

TEST(RayAndSegment, SegmentCrossings)
{
    const Plane ground(Vector3f(0, 1, 0), -1);
    Vector3f point;
    ASSERT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(2, 4, 0), ground, point));
    EXPECT_EQ(point, Vector3f(0.5f, 1, 0));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 2, 0), Vector3f(2, 4, 0), ground, point));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(2, 1, 0), ground, point));

    // The segment runs from (0, 0) to (1, 0); the vertical line x = t crosses it at t.
    struct Case
    {
        float lineX;
        bool hit;
    };
    const Case cases[] = {
        {0.5f, true}, {1.000005f, true}, {-0.000005f, true}, {1.0001f, false}, {-0.1f, false}};
    for (const Case& c : cases)
    {
        Vector2f hit;
        EXPECT_EQ(IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(c.lineX, 5),
                                         Vector2f(c.lineX, 7), hit),
                  c.hit)
            << c.lineX;
        if (c.hit)
        {
            EXPECT_NEAR(hit.x, c.lineX, 1e-6f);
        }
    }
    Vector2f hit;
    EXPECT_FALSE(IntersectSegmentLine2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(5, 1), hit));
    EXPECT_FLOAT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)), 3.0f);
}

TEST(SphereAndTransformedBox, IdentityAgreesWithThePlainTestForEveryKind)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
    std::uniform_real_distribution<float> size(0.0f, 2.0f);
    int hits = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const AABB box(Vector3f(coordinate(random), coordinate(random), coordinate(random)),
                       Vector3f(size(random), size(random), size(random)));
        const Sphere sphere(Vector3f(coordinate(random), coordinate(random), coordinate(random)),
                            size(random));
        const bool plain = IntersectSphereAABB(sphere, box);
        hits += plain ? 1 : 0;
        for (int kind : {0, 1, 2})
            EXPECT_EQ(IntersectSphereTransformedAABB(box, Matrix4x4f::identity, kind, sphere), plain)
                << "case " << i << " kind " << kind;
    }
    EXPECT_GT(hits, 50);
    EXPECT_LT(hits, 950);
}

TEST(SphereAndTransformedBox, ScaledRotatedAndShearedBoxes)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

    // Uniform scale 2 with a quarter turn about z and a shift: the world box is [3, 7] x [-2, 2].
    Matrix4x4f uniform;
    uniform.SetTRS(Vector3f(5, 0, 0), Quaternionf(0, 0, 0.70710677f, 0.70710677f), Vector3f(2, 2, 2));
    EXPECT_TRUE(IntersectSphereTransformedAABB(unit, uniform, 1, Sphere(Vector3f(7.5f, 0, 0), 0.6f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(unit, uniform, 1, Sphere(Vector3f(7.5f, 0, 0), 0.4f)));

    // Non-uniform scale: half widths 3, 1, 1.
    Matrix4x4f stretched;
    stretched.SetScale(Vector3f(3, 1, 1));
    EXPECT_TRUE(IntersectSphereTransformedAABB(unit, stretched, 2, Sphere(Vector3f(3.5f, 0, 0), 0.6f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(unit, stretched, 2, Sphere(Vector3f(3.5f, 0, 0), 0.4f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(unit, stretched, 2, Sphere(Vector3f(0, 1.5f, 0), 0.4f)));

    // A shear x += y: the box becomes a parallelepiped leaning right; its face y = 1 is unchanged.
    Matrix4x4f sheared = Matrix4x4f::identity;
    sheared.Get(0, 1) = 1.0f;
    EXPECT_TRUE(IntersectSphereTransformedAABB(unit, sheared, 2, Sphere(Vector3f(1.9f, 0.95f, 0), 0.01f)));
    EXPECT_TRUE(IntersectSphereTransformedAABB(unit, sheared, 2, Sphere(Vector3f(0, 1.5f, 0), 0.6f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(unit, sheared, 2, Sphere(Vector3f(0, 1.5f, 0), 0.4f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(unit, sheared, 2, Sphere(Vector3f(-1.9f, 0.95f, 0), 0.1f)));
}
} // namespace
