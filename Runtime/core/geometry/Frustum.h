#pragma once
// View-frustum geometry: the eight corners of a frustum and of its slices, the points that bound
// shadow casters swept along the light, bounding spheres of frustum slices, and the pyramid of a
// spot light. Corner order everywhere: 0..3 the near corners at device (x, y) = (-1, -1), (1, -1),
// (1, 1), (-1, 1) with z = -1, then 4..7 the far corners in the same order with z = 1.
// Callable from any thread.
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Plane.h"

// m applied to the point with division by w; a w of magnitude 1e-7 or less gives (0, 0, 0).
Vector3f ProjectPointWithDivision(const Matrix4x4f& m, const Vector3f& p) noexcept;

// World-space corners from the inverse of the view-projection matrix.
void GetFrustumCorners(const Matrix4x4f& inverseViewProjection, Vector3f corners[8]) noexcept;
// The slice between the fractions nearFraction and farFraction of the depth.
void GetFrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction,
                            Vector3f sliceCorners[8]) noexcept;

// Clips the frustum's faces to the box, closes the clipped solid, and appends to points every
// surviving vertex and, when a ray from it against the direction crosses the box, the point where
// it leaves the box. Nothing is appended when nothing survives. A clipped solid that would overflow
// the working buffers (128 polygons and 256 vertices per pass, 255 side points) is refused: false,
// nothing appended.
bool CalculateFrustumBoxSweptPoints(const Vector3f corners[8], const Vector3f& direction,
                                    const MinMaxAABB& box, dynamic_array<Vector3f>& points) noexcept;

// A sphere around the slice from corners 0, 3, 5 and 7.
void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius) noexcept;
// The sphere through four points. Four points in one plane have none: the result is then the sphere
// around their centroid that reaches the farthest of them, and false.
bool CalculateCircumsphere(const Vector3f points[4], Vector3f& center, float& radius) noexcept;

// The apex (the matrix's translation) and the four base corners at `range` along the z axis, with
// half width range / ratio along x and y.
void GetSpotPyramidPoints(const Matrix4x4f& m, float range, float ratio, Vector3f points[5]) noexcept;

// The six planes of the clip-space frustum of m (world to clip), normals pointing inward and
// normalised, in the order left, right, bottom, top, near, far.
void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6]) noexcept;
