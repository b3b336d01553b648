#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/core/geometry/SpriteOutline.h"

namespace
{
// An RGBA image written from a mask of '#' (opaque) and '.' (clear) rows.
struct AlphaImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    static AlphaImage FromRows(std::initializer_list<const char*> rows)
    {
        AlphaImage image;
        for (const char* row : rows)
        {
            image.width = int32_t(std::strlen(row));
            for (const char* c = row; *c != '\0'; ++c)
                image.pixels.insert(image.pixels.end(), {10, 20, 30, uint8_t(*c == '#' ? 255 : 0)});
            ++image.height;
        }
        return image;
    }

    // A square ring: side `size`, an opaque border `border` pixels wide.
    static AlphaImage Ring(int32_t size, int32_t border)
    {
        AlphaImage image;
        image.width = size;
        image.height = size;
        for (int32_t y = 0; y < size; ++y)
        {
            for (int32_t x = 0; x < size; ++x)
            {
                const bool opaque = x < border || y < border || x >= size - border || y >= size - border;
                image.pixels.insert(image.pixels.end(), {0, 0, 0, uint8_t(opaque ? 200 : 0)});
            }
        }
        return image;
    }
};

double SignedArea(const dynamic_array<OutlineCorner>& points)
{
    double area = 0.0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const OutlineCorner& a = points[i];
        const OutlineCorner& b = points[(i + 1) % points.size()];
        area += (double(a.x) * b.y - double(a.y) * b.x) * 0.5;
    }
    return area;
}

double SignedArea(const OutlineShape& shape)
{
    double area = 0.0;
    const int n = shape.GetPointCount();
    for (int i = 0; i < n; ++i)
    {
        const OutlinePoint& a = shape.GetPoint(i);
        const OutlinePoint& b = shape.GetPoint((i + 1) % n);
        area += (double(a.x) * b.y - double(a.y) * b.x) * 0.5;
    }
    return area;
}

TEST(SpriteOutline, TransparentImageHasNoShapes)
{
    const AlphaImage image = AlphaImage::FromRows({"....", "....", "...."});
    OutlineGenerator generator;
    generator.Generate(image.pixels.data(), image.width, image.height, 0, true, 1, 1, 0.5f, 1.0f);
    EXPECT_EQ(generator.GetShapeCount(), 0u);
    Rectf bounds(1, 2, 3, 4);
    EXPECT_FALSE(generator.GetBounds(bounds));

    // Alpha must be above the tolerance, not equal to it.
    const AlphaImage faint = AlphaImage::FromRows({"###", "###", "###"});
    generator.Generate(faint.pixels.data(), faint.width, faint.height, 255, true, 1, 1, 0.5f, 1.0f);
    EXPECT_EQ(generator.GetShapeCount(), 0u);

    generator.Generate(nullptr, 4, 4, 0, true, 1, 1, 0.5f, 1.0f);
    EXPECT_EQ(generator.GetShapeCount(), 0u);
}

TEST(SpriteOutline, SinglePixelGrowsIntoAPlusTracedOnItsCorners)
{
    const AlphaImage image = AlphaImage::FromRows({"...", ".#.", "..."});
    OutlineGenerator generator;
    ASSERT_TRUE(generator.BuildCornerGrids(image.pixels.data(), 3, 3, 0, 1));
    dynamic_array<OutlineCorner> points(kMemTempAlloc);
    int32_t type = 0;
    float area = 0.0f;
    ASSERT_TRUE(generator.TraceNextContour(points, type, area));
    EXPECT_EQ(type, kOutlineShapeOuter);
    EXPECT_EQ(area, 7.0f);
    const OutlineCorner expected[] = {{1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}, {0, 1}};
    ASSERT_EQ(points.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(points[i].x, expected[i].x) << i;
        EXPECT_EQ(points[i].y, expected[i].y) << i;
    }
    EXPECT_FALSE(generator.TraceNextContour(points, type, area)) << "the contour's region was erased";

    generator.Generate(image.pixels.data(), 3, 3, 0, true, 1, 1, 0.5f, 1.0f);
    ASSERT_EQ(generator.GetShapeCount(), 1u);
    const OutlineShape& shape = generator.GetShape(0);
    EXPECT_EQ(shape.GetArea(), 7.0f);
    EXPECT_GT(SignedArea(shape), 0.0);
    for (int i = 0; i < shape.GetPointCount(); ++i)
    {
        const OutlinePoint& p = shape.GetPoint(i);
        EXPECT_EQ(p.x, std::floor(p.x)) << "points end on whole pixels";
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 3.0f) << "outer contours are clipped to the image";
    }
}

TEST(SpriteOutline, HolesAreTracedWithTheOppositeWinding)
{
    // A 16 x 16 ring around an 8 x 8 hole (pixels 4..11); extrusion 1 leaves 6 x 6 hole pixels
    // (5..10), whose free corners form a square of side 4 one unit inside them.
    const AlphaImage ring = AlphaImage::Ring(16, 4);
    OutlineGenerator generator;
    ASSERT_TRUE(generator.BuildCornerGrids(ring.pixels.data(), 16, 16, 0, 1));
    dynamic_array<OutlineCorner> points(kMemTempAlloc);
    int32_t type = 0;
    float area = 0.0f;
    std::vector<int32_t> types;
    while (generator.TraceNextContour(points, type, area))
    {
        types.push_back(type);
        const double signedArea = SignedArea(points);
        EXPECT_EQ(std::fabs(signedArea), area);
        if (type == kOutlineShapeOuter)
            EXPECT_GT(signedArea, 0.0);
        else
        {
            EXPECT_LT(signedArea, 0.0);
            EXPECT_EQ(area, 16.0f);
            int32_t minX = 99, maxX = -1;
            for (const OutlineCorner& p : points)
            {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
            }
            EXPECT_EQ(minX, 6);
            EXPECT_EQ(maxX, 10);
        }
    }
    EXPECT_EQ(types, (std::vector<int32_t>{kOutlineShapeOuter, kOutlineShapeHole}));
}

TEST(SpriteOutline, HoleDetectionAndAutomaticDetailDecideWhichHolesStay)
{
    struct Case
    {
        const char* name;
        int32_t size;
        int32_t border;
        bool holeDetection;
        float detail;
        size_t shapes;
    };
    const Case cases[] = {
        {"detection off", 16, 4, false, 0.5f, 1},
        {"explicit detail", 16, 4, true, 0.5f, 2},
        {"automatic detail drops a small hole", 16, 4, true, -1.0f, 1},
        // A 24 x 24 ring with a 16 x 16 hole: the traced hole is 12 x 12 = 144, a quarter of 576.
        {"automatic detail keeps a quarter-sized hole", 24, 4, true, -1.0f, 2},
    };
    for (const Case& c : cases)
    {
        const AlphaImage ring = AlphaImage::Ring(c.size, c.border);
        OutlineGenerator generator;
        generator.Generate(ring.pixels.data(), c.size, c.size, 0, c.holeDetection, 1, 1, c.detail, 1.0f);
        ASSERT_EQ(generator.GetShapeCount(), c.shapes) << c.name;
        EXPECT_FALSE(generator.GetShape(0).IsHole()) << c.name;
        EXPECT_GT(SignedArea(generator.GetShape(0)), 0.0) << c.name;
        if (c.shapes == 2)
        {
            EXPECT_TRUE(generator.GetShape(1).IsHole()) << c.name;
            EXPECT_LT(SignedArea(generator.GetShape(1)), 0.0) << c.name;
        }
    }
}

TEST(SpriteOutline, TriangulationCoversExactlyTheNonZeroInterior)
{
    const AlphaImage images[] = {
        AlphaImage::Ring(16, 4),
        AlphaImage::FromRows(
            {"..........", ".###...##.", ".#####.##.", "...####...", "..#..##..#", "........##"}),
    };
    for (const AlphaImage& image : images)
    {
        OutlineGenerator generator;
        generator.Generate(image.pixels.data(), image.width, image.height, 0, true, 1, 1, 0.0f, 1.0f);
        ASSERT_GT(generator.GetShapeCount(), 0u);
        double polygonArea = 0.0;
        for (size_t i = 0; i < generator.GetShapeCount(); ++i)
            polygonArea += SignedArea(generator.GetShape(i));

        dynamic_array<Vector2f> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        ASSERT_TRUE(generator.Triangulate(vertices, indices, false));
        ASSERT_EQ(indices.size() % 3, 0u);
        ASSERT_GT(indices.size(), 0u);
        double triangleArea = 0.0;
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            const Vector2f& a = vertices[indices[t]];
            const Vector2f& b = vertices[indices[t + 1]];
            const Vector2f& c = vertices[indices[t + 2]];
            triangleArea += std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) -
                                      (double(b.y) - a.y) * (double(c.x) - a.x)) *
                            0.5;
        }
        EXPECT_NEAR(triangleArea, polygonArea, 1e-3);
        for (const Vector2f& v : vertices)
        {
            EXPECT_GE(v.x, 0.0f);
            EXPECT_LE(v.x, float(image.width));
        }

        Rectf bounds;
        ASSERT_TRUE(generator.GetBounds(bounds));
        EXPECT_GE(bounds.x, 0.0f);
        EXPECT_LE(bounds.GetXMax(), float(image.width));
        EXPECT_GT(bounds.width, 0.0f);
    }
}

OutlineShape ShapeFromPoints(std::initializer_list<Vector2f> points, int32_t type = kOutlineShapeOuter)
{
    OutlineShape shape;
    for (const Vector2f& p : points)
    {
        OutlinePoint point = {};
        point.x = p.x;
        point.y = p.y;
        shape.m_Points.push_back(point);
    }
    shape.m_Type = type;
    shape.SetSize(100, 100);
    shape.m_BasePoints = shape.m_Points;
    return shape;
}

TEST(SpriteOutline, NearbyTriangleVerticesShareOneIndex)
{
    OutlineGenerator generator;
    generator.AddShape(ShapeFromPoints({Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)}));
    generator.AddShape(
        ShapeFromPoints({Vector2f(1.000005f, 1), Vector2f(2, 1), Vector2f(2, 2), Vector2f(1, 2)}));
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    ASSERT_TRUE(generator.Triangulate(vertices, indices, true));
    EXPECT_EQ(vertices.size(), 7u) << "the two corners at (1, 1) became one vertex";
    EXPECT_EQ(indices.size(), 12u);

    OutlineGenerator empty;
    vertices.clear();
    vertices.push_back(Vector2f(5, 5));
    EXPECT_TRUE(empty.Triangulate(vertices, indices, false));
    EXPECT_EQ(vertices.size(), 1u) << "without shapes the outputs keep their contents";
}

TEST(SpriteOutline, WeldingRefusesMoreVerticesThanSixteenBitIndicesReach)
{
    // Corners of separate triangles on a grid, none within 1e-5 of another.
    auto triangleSoup = [](int vertexCount)
    {
        dynamic_array<Vector2f> corners(kMemTempAlloc);
        for (int i = 0; i < vertexCount; ++i)
            corners.push_back(Vector2f(float(i % 300), float(i / 300)));
        return corners;
    };
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    ASSERT_TRUE(WeldOutlineVertices(triangleSoup(65535), vertices, indices));
    EXPECT_EQ(vertices.size(), 65535u);
    EXPECT_EQ(indices[65534], 65534);

    EXPECT_FALSE(WeldOutlineVertices(triangleSoup(65538), vertices, indices));
    EXPECT_EQ(vertices.size(), 0u);
    EXPECT_EQ(indices.size(), 0u);

    // Sharing goes to the first vertex within reach, whichever grid cell it fell into.
    dynamic_array<Vector2f> close(kMemTempAlloc);
    for (const Vector2f& v :
         {Vector2f(0, 0), Vector2f(0.2f, 0), Vector2f(0, 0.3f), Vector2f(0.199995f, 0.000004f),
          Vector2f(-0.000009f, 0.300009f), Vector2f(0.2f, 0.00002f)})
        close.push_back(v);
    ASSERT_TRUE(WeldOutlineVertices(close, vertices, indices));
    EXPECT_EQ(vertices.size(), 4u);
    const uint16_t expected[] = {0, 1, 2, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
}

TEST(SpriteOutline, CleanShapesDropNearlyCollinearPoints)
{
    OutlineGenerator generator;
    generator.AddShape(ShapeFromPoints({Vector2f(0, 0), Vector2f(1, 0.00005f), Vector2f(2, 0), Vector2f(2, 2),
                                        Vector2f(0, 2), Vector2f(0, 1)}));
    OutlineShape clean;
    generator.GetCleanShape(0, clean);
    ASSERT_EQ(clean.GetPointCount(), 4);
    EXPECT_EQ(clean.GetPoint(0).x, 0.0f);
    EXPECT_EQ(clean.GetPoint(1).x, 2.0f);
    EXPECT_EQ(generator.GetShape(0).GetPointCount(), 6) << "the stored shape is untouched";

    // The first point itself lies between the last and the second.
    generator.Clear();
    generator.AddShape(
        ShapeFromPoints({Vector2f(1, 0), Vector2f(2, 0), Vector2f(2, 2), Vector2f(0, 2), Vector2f(0, 0)}));
    generator.GetCleanShape(0, clean);
    EXPECT_EQ(clean.GetPointCount(), 4);
}

// A regular polygon of n points, wound as a traced hole is.
OutlineShape RegularHole(int n, float radius)
{
    OutlineShape shape;
    for (int i = 0; i < n; ++i)
    {
        const float angle = -6.2831855f * float(i) / float(n);
        OutlinePoint p = {};
        p.x = 50.0f + radius * std::cos(angle);
        p.y = 50.0f + radius * std::sin(angle);
        shape.m_Points.push_back(p);
    }
    shape.m_Type = kOutlineShapeHole;
    shape.SetSize(100, 100);
    shape.m_BasePoints = shape.m_Points;
    return shape;
}

TEST(SpriteOutlineSimplification, StopsOneRemovalBelowTheTarget)
{
    struct Case
    {
        int points;
        float detail;
        int expected;
    };
    const Case cases[] = {
        {10, 0.5f, 4},  // target 5: the removal made at 5 points is the last
        {40, 0.0f, 39}, // target 40: the count before the first removal is already not above it
        {12, 1.0f, 4},  // target max(0, 5)
        {4, 0.9f, 4},   // too few points to simplify
    };
    for (const Case& c : cases)
    {
        OutlineShape shape = RegularHole(c.points, 20.0f);
        shape.Simplify(1, c.detail);
        EXPECT_EQ(shape.GetPointCount(), c.expected) << c.points << " points, detail " << c.detail;
        EXPECT_LT(SignedArea(shape), 0.0) << "the hole keeps its winding";
    }
}

TEST(SpriteOutlineSimplification, RemovalsNeverMakeTheOutlineCrossItself)
{
    // A comb: narrow teeth whose removal by joining neighbours would cut across other teeth.
    const AlphaImage comb = AlphaImage::FromRows({
        "..................",
        ".#.#.#.#.#.#.#.#..",
        ".#.#.#.#.#.#.#.#..",
        ".#.#.#.#.#.#.#.#..",
        ".###############..",
        "..................",
    });
    for (float detail : {0.3f, 0.7f, 1.0f})
    {
        OutlineGenerator generator;
        generator.Generate(comb.pixels.data(), comb.width, comb.height, 0, true, 1, 1, detail, 1.0f);
        for (size_t s = 0; s < generator.GetShapeCount(); ++s)
        {
            const OutlineShape& shape = generator.GetShape(s);
            const int n = shape.GetPointCount();
            for (int i = 0; i < n; ++i)
            {
                const OutlinePoint& a = shape.GetPoint(i);
                const OutlinePoint& b = shape.GetPoint((i + 1) % n);
                for (int j = i + 2; j < n; ++j)
                {
                    if ((j + 1) % n == i)
                        continue;
                    const OutlinePoint& c = shape.GetPoint(j);
                    const OutlinePoint& d = shape.GetPoint((j + 1) % n);
                    const double d1 =
                        (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
                    const double d2 =
                        (double(b.x) - a.x) * (double(d.y) - a.y) - (double(b.y) - a.y) * (double(d.x) - a.x);
                    const double d3 =
                        (double(d.x) - c.x) * (double(a.y) - c.y) - (double(d.y) - c.y) * (double(a.x) - c.x);
                    const double d4 =
                        (double(d.x) - c.x) * (double(b.y) - c.y) - (double(d.y) - c.y) * (double(b.x) - c.x);
                    EXPECT_FALSE(d1 * d2 < 0 && d3 * d4 < 0)
                        << "detail " << detail << " edges " << i << ", " << j;
                }
            }
        }
    }
}

TEST(SpriteOutlineSimplification, ConvexRemovalNeedsNeighbourNormalsThatMeet)
{
    // Neighbour normals: apart, perpendicular, parallel, and meeting at an angle.
    struct Case
    {
        Vector2f prevNormal;
        Vector2f nextNormal;
        bool removable;
    };
    const float s = 0.70710677f;
    const Case cases[] = {
        {Vector2f(-1, 0), Vector2f(1, 0), false},
        {Vector2f(0, -1), Vector2f(1, 0), false},
        {Vector2f(0, -1), Vector2f(0, -1), false},
        {Vector2f(-s, -s), Vector2f(s, -s), false}, // perpendicular as well
        {Vector2f(-0.6f, -0.8f), Vector2f(0.6f, -0.8f), true},
    };
    for (const Case& c : cases)
    {
        OutlineShape shape = ShapeFromPoints({Vector2f(0, 0), Vector2f(1, -1), Vector2f(2, -1.5f),
                                              Vector2f(3, -1), Vector2f(4, 0), Vector2f(2, 3)});
        OutlinePoint& prev = shape.m_Points[1];
        OutlinePoint& next = shape.m_Points[3];
        prev.normalX = c.prevNormal.x;
        prev.normalY = c.prevNormal.y;
        next.normalX = c.nextNormal.x;
        next.normalY = c.nextNormal.y;
        shape.EvaluateConvexRemoval(2);
        EXPECT_EQ(shape.GetPoint(2).cost >= 0.0f, c.removable)
            << c.prevNormal.x << ", " << c.prevNormal.y << " / " << c.nextNormal.x << ", " << c.nextNormal.y;
        if (!c.removable)
        {
            EXPECT_EQ(shape.GetPoint(2).cost, -1.0f);
        }
    }
}

TEST(SpriteOutlineSimplification, OuterContoursAreClippedToTheirBounds)
{
    // A triangle poking past the bounds set by its size.
    OutlineShape shape = ShapeFromPoints({Vector2f(-2, 1), Vector2f(5, 1), Vector2f(1, 6)});
    shape.SetSize(4, 4);
    shape.m_BasePoints = shape.m_Points;
    shape.Simplify(1, 0.0f);
    for (int i = 0; i < shape.GetPointCount(); ++i)
    {
        const OutlinePoint& p = shape.GetPoint(i);
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 4.0f);
        EXPECT_GE(p.y, 1.0f);
        EXPECT_LE(p.y, 4.0f);
        EXPECT_EQ(p.normalX, 0.0f) << "clipped points carry only their position";
    }
    EXPECT_GT(shape.GetPointCount(), 3);
}
} // namespace
