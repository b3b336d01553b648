#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/core/geometry/Frustum.h"
#include "Runtime/core/geometry/PolygonClipping.h"
#include "Runtime/core/tests/geometry/GeometryTestHelpers.h"

namespace
{
// A perspective camera at the origin looking down -z, 90 degrees, square, near 1 and far 10.
void PerspectiveCorners(Vector3f corners[8])
{
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(projection, inverse));
    GetFrustumCorners(inverse, corners);
}

TEST(FrustumCorners, IdentityGivesTheDeviceCubeInOrder)
{
    Vector3f corners[8];
    GetFrustumCorners(Matrix4x4f::identity, corners);
    const Vector3f expected[8] = {Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1),
                                  Vector3f(-1, 1, -1),  Vector3f(-1, -1, 1), Vector3f(1, -1, 1),
                                  Vector3f(1, 1, 1),    Vector3f(-1, 1, 1)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;
}

TEST(FrustumCorners, PerspectiveCornersLieOnTheNearAndFarPlanes)
{
    Vector3f corners[8];
    PerspectiveCorners(corners);
    EXPECT_TRUE(Near(corners[0], Vector3f(-1, -1, -1), 1e-4f));
    EXPECT_TRUE(Near(corners[2], Vector3f(1, 1, -1), 1e-4f));
    EXPECT_TRUE(Near(corners[4], Vector3f(-10, -10, -10), 1e-3f));
    EXPECT_TRUE(Near(corners[6], Vector3f(10, 10, -10), 1e-3f));

    // A matrix whose w row is zero has no finite corners: they collapse to the origin.
    Matrix4x4f flat = Matrix4x4f::identity;
    flat.Get(3, 3) = 0.0f;
    GetFrustumCorners(flat, corners);
    EXPECT_EQ(corners[0], Vector3f(0, 0, 0));
}

TEST(FrustumCorners, SlicesInterpolateAlongTheDepth)
{
    Vector3f corners[8], slice[8];
    PerspectiveCorners(corners);
    GetFrustumSliceCorners(corners, 0.0f, 1.0f, slice);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(slice[i], corners[i]) << i;
    GetFrustumSliceCorners(corners, 0.5f, 0.75f, slice);
    EXPECT_TRUE(Near(slice[0], (corners[0] + corners[4]) * 0.5f, 1e-4f));
    EXPECT_TRUE(Near(slice[7], corners[3] * 0.25f + corners[7] * 0.75f, 1e-4f));
    // In place as well.
    GetFrustumSliceCorners(corners, 0.5f, 0.75f, corners);
    EXPECT_TRUE(Near(corners[7], slice[7], 1e-4f));
}

TEST(FrustumSpheres, BoundingSphereHoldsEverySliceCorner)
{
    Vector3f corners[8];
    PerspectiveCorners(corners);
    const float fractions[][2] = {{0.0f, 0.05f}, {0.0f, 1.0f}, {0.2f, 0.3f}, {0.9f, 1.0f}};
    for (const auto& f : fractions)
    {
        Vector3f slice[8];
        GetFrustumSliceCorners(corners, f[0], f[1], slice);
        Vector3f center;
        float radius;
        CalculateFrustumBoundingSphere(slice, center, radius);
        for (int i = 0; i < 8; ++i)
            EXPECT_LE(Magnitude(slice[i] - center), radius * 1.0001f)
                << f[0] << ".." << f[1] << " corner " << i;
    }
}

TEST(FrustumSpheres, CircumsphereTouchesAllFourPoints)
{
    const Vector3f points[4] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    Vector3f center;
    float radius;
    ASSERT_TRUE(CalculateCircumsphere(points, center, radius));
    EXPECT_TRUE(Near(center, Vector3f(0, 0, 0), 1e-6f));
    EXPECT_NEAR(radius, 1.0f, 1e-6f);

    const Vector3f shifted[4] = {Vector3f(3, 2, 1), Vector3f(1, 2, 1), Vector3f(2, 3, 1), Vector3f(2, 2, 2)};
    ASSERT_TRUE(CalculateCircumsphere(shifted, center, radius));
    for (const Vector3f& p : shifted)
        EXPECT_NEAR(Magnitude(p - center), radius, 1e-5f);
}

TEST(FrustumSpheres, CoplanarPointsGetAFiniteSphereAroundThem)
{
    const Vector3f square[4] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 2, 0)};
    Vector3f center;
    float radius;
    EXPECT_FALSE(CalculateCircumsphere(square, center, radius));
    EXPECT_TRUE(Near(center, Vector3f(1, 1, 0), 1e-6f));
    EXPECT_NEAR(radius, std::sqrt(2.0f), 1e-6f);

    // A frustum slice so thin that all four corners the bounding sphere uses lie in one plane.
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f((i == 1 || i == 2 || i == 5 || i == 6) ? 1.0f : -1.0f,
                              (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0f : -1.0f, 0.0f);
    corners[5] = Vector3f(0.1f, 0.1f, 0.0f); // pulls 5 and 7 close, so neither diameter sphere holds all
    corners[7] = Vector3f(-0.1f, 0.1f, 0.0f);
    CalculateFrustumBoundingSphere(corners, center, radius);
    EXPECT_TRUE(std::isfinite(radius));
    for (int i : {0, 3, 5, 7})
        EXPECT_LE(Magnitude(corners[i] - center), radius * 1.0001f) << i;
}

TEST(FrustumSpheres, SpotPyramidSpansTheConeAtItsRange)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    Vector3f points[5];
    GetSpotPyramidPoints(m, 10.0f, 2.0f, points);
    EXPECT_EQ(points[0], Vector3f(1, 2, 3));
    EXPECT_EQ(points[1], Vector3f(-4, -3, 13));
    EXPECT_EQ(points[2], Vector3f(6, -3, 13));
    EXPECT_EQ(points[3], Vector3f(6, 7, 13));
    EXPECT_EQ(points[4], Vector3f(-4, 7, 13));
}

TEST(PolygonClipping, KeepsDropsAndCutsPolygons)
{
    const Plane plane(Vector3f(1, 0, 0), 0); // keeps x >= 0
    const Vector3f inside[3] = {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 1, 0)};
    Vector3f out[kMaxClipPolygonVertices];
    Vector3f side[255];
    uint8_t count = 99, sideCount = 0;
    ASSERT_TRUE(ClipPolygonAgainstPlane(inside, 3, plane, out, count, side, sideCount));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(out[0], inside[1]);
    EXPECT_EQ(out[1], inside[2]);
    EXPECT_EQ(out[2], inside[0]);
    EXPECT_EQ(sideCount, 0);

    const Vector3f outside[3] = {Vector3f(-1, 0, 0), Vector3f(-2, 0, 0), Vector3f(-1, 1, 0)};
    EXPECT_FALSE(ClipPolygonAgainstPlane(outside, 3, plane, out, count, side, sideCount));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(ClipPolygonAgainstPlane(inside, 2, plane, out, count, side, sideCount));
    EXPECT_EQ(count, 0);

    // A square across the plane loses its left half; the two cut points are on the plane.
    const Vector3f square[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0),
                                Vector3f(-1, 1, 0)};
    ASSERT_TRUE(ClipPolygonAgainstPlane(square, 4, plane, out, count, side, sideCount));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(out[0], Vector3f(0, -1, 0));
    EXPECT_EQ(out[1], Vector3f(1, -1, 0));
    EXPECT_EQ(out[2], Vector3f(1, 1, 0));
    EXPECT_EQ(out[3], Vector3f(0, 1, 0));
    ASSERT_EQ(sideCount, 2);
    EXPECT_EQ(side[0].x, 0.0f);
    EXPECT_EQ(side[1].x, 0.0f);
}

TEST(PolygonClipping, InputsLargerThanTheBuffersAreRefused)
{
    const Plane plane(Vector3f(0, 0, 1), 0);
    Vector3f big[300];
    for (int i = 0; i < 300; ++i)
    {
        const float angle = float(i) * 6.2831855f / 300.0f;
        big[i] = Vector3f(std::cos(angle), std::sin(angle), 1.0f);
    }
    Vector3f out[kMaxClipPolygonVertices];
    Vector3f side[255];
    uint8_t count = 7, sideCount = 3;
    EXPECT_FALSE(ClipPolygonAgainstPlane(big, 256, plane, out, count, side, sideCount));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sideCount, 3);
    EXPECT_TRUE(ClipPolygonAgainstPlane(big, 255, plane, out, count, side, sideCount));
    EXPECT_EQ(count, 255);

    // A zigzag crossing the plane on every edge would emit more than 255 points.
    Vector3f zigzag[200];
    for (int i = 0; i < 200; ++i)
        zigzag[i] = Vector3f(float(i), float(i % 3), (i % 2) != 0 ? 1.0f : -0.01f);
    sideCount = 0;
    EXPECT_FALSE(ClipPolygonAgainstPlane(zigzag, 200, plane, out, count, side, sideCount));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sideCount, 0);

    MinMaxAABB rect;
    uint8_t counts[65];
    for (uint8_t& c : counts)
        c = 3;
    Vector3f triangles[65 * 3];
    for (int i = 0; i < 65 * 3; ++i)
        triangles[i] = Vector3f(float(i % 3), float(i % 2), -2.0f);
    EXPECT_FALSE(CalculateProjectedPolygonsRect(triangles, counts, 65, Plane(Vector3f(0, 0, -1), -1),
                                                Matrix4x4f::identity, rect));
    EXPECT_FALSE(rect.IsValid()) << "a refused call leaves the rectangle alone";
    // 43 triangles that survive whole are 129 clipped vertices, one more than the buffer.
    EXPECT_FALSE(CalculateProjectedPolygonsRect(triangles, counts, 43, Plane(Vector3f(0, 0, -1), -1),
                                                Matrix4x4f::identity, rect));
    EXPECT_TRUE(CalculateProjectedPolygonsRect(triangles, counts, 42, Plane(Vector3f(0, 0, -1), -1),
                                               Matrix4x4f::identity, rect));
}

TEST(PolygonClipping, ProjectedRectangleIsClampedToTheScreen)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    const Plane nearPlane(Vector3f(0, 0, -1), -1); // keeps z <= -1
    // A quad in front of the camera in its right half, and a quad that reaches behind the eye.
    const Vector3f points[8] = {Vector3f(0.5f, -0.5f, -2), Vector3f(1, -0.5f, -2), Vector3f(1, 0.5f, -2),
                                Vector3f(0.5f, 0.5f, -2),  Vector3f(-50, -1, 5),   Vector3f(-50, -1, -5),
                                Vector3f(-50, 1, -5),      Vector3f(-50, 1, 5)};
    const uint8_t counts[2] = {4, 4};

    MinMaxAABB rect;
    ASSERT_TRUE(CalculateProjectedPolygonsRect(points, counts, 1, nearPlane, projection, rect));
    EXPECT_NEAR(rect.m_Min.x, 0.25f, 1e-5f);
    EXPECT_NEAR(rect.m_Max.x, 0.5f, 1e-5f);
    EXPECT_NEAR(rect.m_Min.y, -0.25f, 1e-5f);

    MinMaxAABB both;
    ASSERT_TRUE(CalculateProjectedPolygonsRect(points, counts, 2, nearPlane, projection, both));
    EXPECT_EQ(both.m_Min.x, -1.0f) << "the far-left quad reaches past the screen edge";
    EXPECT_NEAR(both.m_Max.x, 0.5f, 1e-5f);
    EXPECT_GE(both.m_Min.y, -1.0f);
    EXPECT_LE(both.m_Max.y, 1.0f);
}

TEST(SweptPoints, FrustumInsideTheBoxSweepsToTheFarSide)
{
    // A unit cube as the "frustum", inside a box that reaches to z = -10; the light shines along +z.
    Vector3f corners[8];
    GetFrustumCorners(Matrix4x4f::identity, corners);
    const MinMaxAABB box(Vector3f(-5, -5, -10), Vector3f(5, 5, 5));
    dynamic_array<Vector3f> points(kMemTempAlloc);
    points.push_back(Vector3f(42, 42, 42));
    ASSERT_TRUE(CalculateFrustumBoxSweptPoints(corners, Vector3f(0, 0, 1), box, points));
    // The six faces survive whole (24 vertices); each vertex and its exit point at z = -10.
    ASSERT_EQ(points.size(), 1u + 48u);
    EXPECT_EQ(points[0], Vector3f(42, 42, 42));
    for (size_t i = 1; i < points.size(); i += 2)
    {
        EXPECT_EQ(std::fabs(points[i].x), 1.0f);
        EXPECT_EQ(points[i + 1].z, -10.0f);
        EXPECT_EQ(points[i + 1].x, points[i].x);
    }
}

TEST(SweptPoints, FrustumOutsideTheBoxAddsNothing)
{
    Vector3f corners[8];
    GetFrustumCorners(Matrix4x4f::identity, corners);
    const MinMaxAABB box(Vector3f(10, 10, 10), Vector3f(12, 12, 12));
    dynamic_array<Vector3f> points(kMemTempAlloc);
    ASSERT_TRUE(CalculateFrustumBoxSweptPoints(corners, Vector3f(0, 0, 1), box, points));
    EXPECT_EQ(points.size(), 0u);
}

TEST(SweptPoints, ClippedFrustumIsClosedOnTheCuttingPlanes)
{
    // The box cuts the cube at y = 0: the kept half has its cap on y = 0.
    Vector3f corners[8];
    GetFrustumCorners(Matrix4x4f::identity, corners);
    const MinMaxAABB box(Vector3f(-5, 0, -5), Vector3f(5, 5, 5));
    dynamic_array<Vector3f> points(kMemTempAlloc);
    ASSERT_TRUE(CalculateFrustumBoxSweptPoints(corners, Vector3f(0, -1, 0), box, points));
    ASSERT_GT(points.size(), 0u);
    int onCap = 0;
    for (const Vector3f& p : points)
    {
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 5.0f);
        onCap += p.y == 0.0f ? 1 : 0;
    }
    EXPECT_GT(onCap, 4);
}
} // namespace
