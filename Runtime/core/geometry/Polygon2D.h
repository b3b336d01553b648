#pragma once
// The 2D shape that polygon and composite colliders keep: a list of closed paths of points (each path
// implicitly closes from its last point to its first and may be empty). Every path uses the
// polygon's memory label. The physics code decides when to rebuild; this only builds.
//
// A polygon belongs to one thread at a time.
#include <cstddef>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Vector2.h"

class Polygon2D
{
public:
    typedef dynamic_array<Vector2f> TPath;

    explicit Polygon2D(MemLabelIdentifier label = kMemPhysics2D) noexcept : m_Paths(label), m_Label(label) {}

    size_t GetPathCount() const noexcept { return m_Paths.size(); }
    const TPath& GetPath(size_t index) const noexcept { return m_Paths[index]; }
    size_t GetTotalPointCount() const noexcept;
    MemLabelIdentifier GetMemoryLabel() const noexcept { return m_Label; }

    // New paths are empty and take the polygon's label; removed paths free what they own.
    void SetPathCount(size_t count) noexcept;
    // Replaces path `index` with a copy of the points. Index 0 of a polygon without paths makes the
    // first path; any other index past the end, or a negative one, logs an error and changes nothing.
    void SetPath(int index, const Vector2f* points, size_t count) noexcept;
    // One path of `pointCount` points on the ellipse with these radii, counter-clockwise from the top.
    void GenerateCircle(int pointCount, const Vector2f& radius, const Vector2f& center) noexcept;
    // One path with the corners (-1, -1), (1, -1), (1, 1), (-1, 1).
    void GenerateUnitBox() noexcept;
    // Points with an infinite or NaN coordinate become (0, 0); colliders run this before using points.
    void ZeroNonFinitePoints() noexcept;
    void Clear() noexcept { m_Paths.clear(); }

private:
    dynamic_array<TPath> m_Paths;
    MemLabelIdentifier m_Label;
};
