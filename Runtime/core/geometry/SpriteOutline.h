#pragma once
// Outlines of the opaque part of a sprite's pixels: the physics shape of a sprite and the tight mesh
// its renderer draws. The generator thresholds the alpha, grows the opaque region, traces every
// outer contour (and on request every hole) on the grid of pixel corners, fits straight runs and
// pushes each contour one unit outward, simplifies it and rounds it to whole pixels. Further calls
// hand out cleaned copies, triangulate all contours together and report their bounds.
//
// A generator serves one request on one thread; nothing is cached between requests.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/BitGrid.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"

struct OutlinePoint
{
    float x, y;
    float normalX, normalY;
    int32_t convexity; // +1: removing the point (joining its neighbours) adds area outside
    float error;       // removal costs accumulated from removed neighbours
    float cost;        // of removing this point; -1 when it may not be removed
    float offset;      // how far a convex removal moves the neighbours along their normals
};
static_assert(sizeof(OutlinePoint) == 32, "position, normal, sign, error, cost, offset");

// A contour point on the corner grid while it is traced.
struct OutlineCorner
{
    int32_t x, y;
    bool operator==(const OutlineCorner& c) const { return x == c.x && y == c.y; }
};

enum OutlineShapeType : int32_t
{
    kOutlineShapeOuter = '+',
    kOutlineShapeHole = '-',
};

class OutlineShape
{
public:
    explicit OutlineShape(MemLabelIdentifier label = kMemSprites) noexcept;
    // A traced contour: fits straight runs to it and moves every point `offset` along its normal.
    // The result is also kept as the base points every simplification starts from.
    OutlineShape(const OutlineCorner* corners, size_t count, int32_t width, int32_t height, int32_t type,
                 float area, float offset, MemLabelIdentifier label = kMemSprites) noexcept;

    // Stores the image size and recomputes the bounds, for shapes built from outlines given as points.
    void SetSize(int32_t width, int32_t height) noexcept;
    void UpdateBounds() noexcept;
    void UpdateNormal(int index) noexcept;

    // Replaces the points by a copy of the base points reduced to the share of them that detail
    // leaves (at least 5), cheapest removal first, refusing removals that would make the outline
    // cross itself; an outer contour is then clipped to its bounds. Only mode 1 exists.
    void Simplify(int mode, float detail) noexcept;
    void UpdateConvexity(int index) noexcept;
    void EvaluateConvexRemoval(int index) noexcept;
    void EvaluateReflexRemoval(int index) noexcept;
    // Index of the removable point with the smallest cost plus accumulated error, or -1.
    int FindCheapestRemoval() const noexcept;
    bool RemoveCheapest() noexcept;
    bool SegmentIntersects(const Vector2f& a, const Vector2f& b) const noexcept;
    void ClipToBounds() noexcept;

    int GetPointCount() const noexcept { return int(m_Points.size()); }
    const OutlinePoint& GetPoint(int index) const noexcept { return m_Points[size_t(index)]; }
    int32_t GetType() const noexcept { return m_Type; }
    bool IsHole() const noexcept { return m_Type == kOutlineShapeHole; }
    float GetArea() const noexcept { return m_Area; }

    dynamic_array<OutlinePoint> m_Points;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Type;
    float m_Area; // absolute, in square pixels, as traced
    float m_MinX, m_MinY, m_MaxX, m_MaxY;
    dynamic_array<OutlinePoint> m_BasePoints;
    dynamic_array<int32_t> m_Dirty;

private:
    void FitTraced() noexcept;
    void SplitRun(int start, int end, dynamic_array<int>& kept) const noexcept;
    const OutlinePoint& Wrapped(int index) const noexcept;
    OutlinePoint& Wrapped(int index) noexcept;
};

// Turns triangle corners (three per triangle) into vertices and 16-bit indices; corners within 1e-5
// of an earlier vertex in both coordinates take its index. False (both outputs emptied) when more
// than 65535 vertices would be needed.
bool WeldOutlineVertices(const dynamic_array<Vector2f>& triangles, dynamic_array<Vector2f>& vertices,
                         dynamic_array<uint16_t>& indices) noexcept;

// Drops points that lie within 1e-4 of the segment between their neighbours.
void RemoveNearCollinearPoints(dynamic_array<OutlinePoint>& points) noexcept;

class OutlineGenerator
{
public:
    explicit OutlineGenerator(MemLabelIdentifier label = kMemSprites) noexcept;
    ~OutlineGenerator() noexcept = default;
    OutlineGenerator(const OutlineGenerator&) = delete;
    OutlineGenerator& operator=(const OutlineGenerator&) = delete;

    // pixels: width x height records of red, green, blue and alpha bytes, row after row; only alpha
    // is read. A pixel is opaque when its alpha is above alphaTolerance. extrusion (at least 1) grows
    // the opaque region; detail below 0 asks for the automatic value. An image without opaque pixels,
    // or one too large for the corner grids, gives no shapes.
    void Generate(const uint8_t* pixels, int32_t width, int32_t height, uint32_t alphaTolerance,
                  bool holeDetection, uint32_t extrusion, int simplificationMode, float detail,
                  float offset) noexcept;

    // The corner grid of an image: the corners of every opaque pixel after the region has grown.
    bool BuildCornerGrid(const uint8_t* pixels, int32_t width, int32_t height, uint32_t alphaTolerance,
                         uint32_t extrusion, BitGrid& corners) const noexcept;
    // Builds the reference grid and the working grid that tracing erases, as Generate does first.
    bool BuildCornerGrids(const uint8_t* pixels, int32_t width, int32_t height, uint32_t alphaTolerance,
                          uint32_t extrusion) noexcept;
    // Traces the next contour of the working grid and erases it there. False when no set cell is
    // left; contours under 4 square pixels are skipped. Outer contours come out with positive signed
    // area (x right, y down), holes with negative.
    bool TraceNextContour(dynamic_array<OutlineCorner>& points, int32_t& type, float& area) noexcept;

    size_t GetShapeCount() const noexcept { return m_Shapes.size(); }
    const OutlineShape& GetShape(size_t index) const noexcept { return m_Shapes[index]; }
    // A copy of the shape with its near-collinear points removed.
    void GetCleanShape(size_t index, OutlineShape& out) const noexcept;
    // Triangulates all shapes together (non-zero winding); vertices closer than 1e-5 share an index.
    // With no shapes the outputs are left as they are. False (outputs emptied) when the tessellation
    // fails or needs more vertices than 16-bit indices address.
    bool Triangulate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices,
                     bool roundVertices) const noexcept;
    // The rectangle around all shapes; false without shapes.
    bool GetBounds(Rectf& bounds) const noexcept;

    // Shapes built by the caller from outlines it already has.
    void AddShape(const OutlineShape& shape) noexcept;
    void Clear() noexcept;

private:
    void EraseContour(const dynamic_array<OutlineCorner>& points) noexcept;

    MemLabelIdentifier m_Label;
    dynamic_array<OutlineShape> m_Shapes;
    BitGrid m_Reference;
    BitGrid m_Working;
};
