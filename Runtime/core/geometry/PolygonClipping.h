#pragma once
// Convex polygon clipping against planes (Sutherland-Hodgman), as light and shadow code use it to cut
// light volumes and frustum slices. A polygon is a run of points with its vertex count in one byte;
// several polygons lie back to back in one point array with a parallel array of counts. The clipping
// works in fixed buffers and refuses what would not fit them instead of wrapping a byte count.
// Callable from any thread.
#include <cstdint>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Plane.h"

enum
{
    kMaxClipPolygonVertices = 255, // a polygon's count is one byte
    kMaxProjectedPolygons = 64,
    kMaxProjectedVertices = 128,
};

// Clips the polygon against the plane (a vertex on the plane is inside). The output starts with the
// second input vertex or with a crossing point; every crossing point is also appended to sidePoints
// (may be null), whose count advances: those points lie on the plane and close a clipped solid.
// outPolygon has room for kMaxClipPolygonVertices points and sidePoints for 255 in all. Fewer than
// three vertices give an empty result. More than kMaxClipPolygonVertices vertices in, or a result
// that would not fit either list, is refused: count 0, side count unchanged, false. Otherwise true
// when the result has vertices.
bool ClipPolygonAgainstPlane(const Vector3f* polygon, int vertexCount, const Plane& plane,
                             Vector3f* outPolygon, uint8_t& outCount, Vector3f* sidePoints,
                             uint8_t& sideCount) noexcept;

// Merges the normalised-device box of the polygons, clipped against clipPlane (the near plane, so
// that nothing behind the eye is projected) and projected by m with division by w, into rect (start
// it inverted); x and y end clamped to [-1, 1]. A rect whose min is not below its max in x or y means
// nothing is visible. More than kMaxProjectedPolygons polygons or kMaxProjectedVertices clipped
// vertices in all are refused: false, rect unchanged.
bool CalculateProjectedPolygonsRect(const Vector3f* points, const uint8_t* counts, int polygonCount,
                                    const Plane& clipPlane, const Matrix4x4f& m, MinMaxAABB& rect) noexcept;

// The clipping step with explicit capacities, for callers with buffers of their own. False when the
// result would overflow either list (the lists then hold a partial result).
bool ClipPolygonIntoBuffers(const Vector3f* polygon, int vertexCount, const Plane& plane, Vector3f* out,
                            int outCapacity, int& outCount, Vector3f* sidePoints, int sideCapacity,
                            int& sideCount) noexcept;
