#pragma once
// Culling and intersection tests between boxes, spheres, planes, rays, segments and triangles. Every
// module's culling runs the plane tests for every renderer and light each frame, so they take the
// box in centre and extent form: one dot product and one absolute dot product per plane. Degenerate
// inputs give defined answers (a near-parallel ray or segment misses); nothing here logs or
// allocates. Callable from any thread.
#include <cstdint>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"

// Squared distance of the centre to the box below the squared radius.
bool IntersectSphereAABB(const Sphere& sphere, const AABB& box) noexcept;

// False as soon as the box lies wholly behind one plane; a box touching a plane from behind is kept.
// A count of 0 or less accepts every box.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count) noexcept;
inline bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]) noexcept
{
    return IntersectAABBPlanes(box, planes, 6);
}
// Plane i is tested only when bit i of the mask is set; mask 0 accepts every box.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask) noexcept;

// Planes regrouped four at a time for the grouped tests: per group the x components of four normals,
// then the y components, the z components and the four distances. A partial last group repeats the
// last plane. `out` holds the grouped count (count rounded up to four) of Vector4f; returns that
// count.
int PrepareOptimizedPlanes(const Plane* planes, int count, Vector4f* out) noexcept;
bool IntersectAABBOptimizedPlanes(const AABB& box, const Vector4f* groupedPlanes, int groupedCount) noexcept;
bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const Vector4f* groupedPlanes,
                                    int groupedCount) noexcept;

// How far the point lies behind the planes it is behind: among the negative signed distances the
// one closest to zero, negated; 0 when it is behind none.
float CalculateInsideDepth(const Vector3f& point, const Plane* planes, int count) noexcept;

// Two-sided: a hit from either face. On a hit, t is the distance along the ray in multiples of its
// direction (optional).
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                          float* t = nullptr) noexcept;
// Writes t whenever the ray is not parallel to the plane; true only for t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t) noexcept;
// The point where the segment from a to b meets the plane, when it does between its ends.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane,
                           Vector3f& result) noexcept;
// The point where the segment meets the (infinite) line through linePoint and lineSecondPoint; the
// segment's ends take a tolerance of 1e-5.
bool IntersectSegmentLine2D(const Vector2f& start, const Vector2f& end, const Vector2f& linePoint,
                            const Vector2f& lineSecondPoint, Vector2f& result) noexcept;
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c) noexcept;

// Whether the sphere meets the box placed by the matrix. transformKind: bit 1 set for non-uniform
// scale or shear, otherwise non-zero for uniform scale, zero for rotation and translation only.
bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& m, int transformKind,
                                    const Sphere& sphere) noexcept;
