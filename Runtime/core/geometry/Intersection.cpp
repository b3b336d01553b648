#include "Runtime/core/geometry/Intersection.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/core/math/Matrix3x3.h"

namespace
{
// dot(n, c) + d + dot(|n|, e): the signed distance of the box's corner farthest along the normal.
inline float PlaneBoxReach(const Plane& p, const AABB& box)
{
    return Dot(p.normal, box.m_Center) + p.distance + Dot(Abs(p.normal), box.m_Extent);
}

inline float SegmentCross2D(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}
} // namespace

bool IntersectSphereAABB(const Sphere& sphere, const AABB& box) noexcept
{
    return CalculateSqrDistance(sphere.center, box) < sphere.radius * sphere.radius;
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        if (PlaneBoxReach(planes[i], box) < 0.0f)
            return false;
    }
    return true;
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask) noexcept
{
    for (uint32_t i = 0; i < 32 && (uint64_t(1) << i) <= mask; ++i)
    {
        if ((mask & (1u << i)) != 0 && PlaneBoxReach(planes[i], box) < 0.0f)
            return false;
    }
    return true;
}

int PrepareOptimizedPlanes(const Plane* planes, int count, Vector4f* out) noexcept
{
    if (count <= 0)
        return 0;
    for (int group = 0; group < count; group += 4)
    {
        Vector4f* block = out + group;
        for (int lane = 0; lane < 4; ++lane)
        {
            const Plane& p = planes[std::min(group + lane, count - 1)];
            block[0][lane] = p.normal.x;
            block[1][lane] = p.normal.y;
            block[2][lane] = p.normal.z;
            block[3][lane] = p.distance;
        }
    }
    return (count + 3) & ~3;
}

#if defined(__SSE2__)
// Four lanes in one register; the additions run in the same order as the scalar form, so both give
// the same bits.
bool IntersectAABBOptimizedPlanes(const AABB& box, const Vector4f* groupedPlanes, int groupedCount) noexcept
{
    const __m128 signMask = _mm_set1_ps(-0.0f);
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y),
                 cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y),
                 ez = _mm_set1_ps(box.m_Extent.z);
    for (int group = 0; group < groupedCount; group += 4)
    {
        const float* block = &groupedPlanes[group].x;
        const __m128 nx = _mm_loadu_ps(block), ny = _mm_loadu_ps(block + 4), nz = _mm_loadu_ps(block + 8);
        const __m128 d = _mm_loadu_ps(block + 12);
        const __m128 distance =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)), _mm_mul_ps(nz, cz)), d);
        const __m128 reach = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_andnot_ps(signMask, nx), ex),
                                                   _mm_mul_ps(_mm_andnot_ps(signMask, ny), ey)),
                                        _mm_mul_ps(_mm_andnot_ps(signMask, nz), ez));
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(distance, reach), _mm_setzero_ps())) != 0)
            return false;
    }
    return true;
}

bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const Vector4f* groupedPlanes,
                                    int groupedCount) noexcept
{
    const __m128 cx = _mm_set1_ps(sphere.center.x), cy = _mm_set1_ps(sphere.center.y);
    const __m128 cz = _mm_set1_ps(sphere.center.z);
    const __m128 negativeRadius = _mm_set1_ps(-sphere.radius);
    for (int group = 0; group < groupedCount; group += 4)
    {
        const float* block = &groupedPlanes[group].x;
        const __m128 distance = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(block), cx),
                                                                 _mm_mul_ps(_mm_loadu_ps(block + 4), cy)),
                                                      _mm_mul_ps(_mm_loadu_ps(block + 8), cz)),
                                           _mm_loadu_ps(block + 12));
        if (_mm_movemask_ps(_mm_cmplt_ps(distance, negativeRadius)) != 0)
            return false;
    }
    return true;
}
#else
bool IntersectAABBOptimizedPlanes(const AABB& box, const Vector4f* groupedPlanes, int groupedCount) noexcept
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int group = 0; group < groupedCount; group += 4)
    {
        const Vector4f* block = groupedPlanes + group;
        bool outside = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            const float nx = block[0][lane];
            const float ny = block[1][lane];
            const float nz = block[2][lane];
            const float reach = (nx * c.x + ny * c.y + nz * c.z + block[3][lane]) +
                                (std::fabs(nx) * e.x + std::fabs(ny) * e.y + std::fabs(nz) * e.z);
            outside = outside || reach < 0.0f;
        }
        if (outside)
            return false;
    }
    return true;
}

bool IntersectSphereOptimizedPlanes(const Sphere& sphere, const Vector4f* groupedPlanes,
                                    int groupedCount) noexcept
{
    const Vector3f& c = sphere.center;
    for (int group = 0; group < groupedCount; group += 4)
    {
        const Vector4f* block = groupedPlanes + group;
        bool outside = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            const float distance =
                block[0][lane] * c.x + block[1][lane] * c.y + block[2][lane] * c.z + block[3][lane];
            outside = outside || distance < -sphere.radius;
        }
        if (outside)
            return false;
    }
    return true;
}

#endif

float CalculateInsideDepth(const Vector3f& point, const Plane* planes, int count) noexcept
{
    bool behind = false;
    float closest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(point);
        if (d < 0.0f && (!behind || d > closest))
        {
            closest = d;
            behind = true;
        }
    }
    return behind ? -closest : 0.0f;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                          float* t) noexcept
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-6f)
        return false;
    const Vector3f s = ray.origin - a;
    const float u = Dot(s, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float distance = Dot(e2, q) / det;
    if (distance < 0.0f)
        return false;
    if (t != nullptr)
        *t = distance;
    return true;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t) noexcept
{
    const float denominator = Dot(ray.direction, plane.normal);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / denominator;
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane,
                           Vector3f& result) noexcept
{
    const Vector3f ab = b - a;
    const float denominator = Dot(ab, plane.normal);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    const float t = (-Dot(a, plane.normal) - plane.distance) / denominator;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    result = a + ab * t;
    return true;
}

bool IntersectSegmentLine2D(const Vector2f& start, const Vector2f& end, const Vector2f& linePoint,
                            const Vector2f& lineSecondPoint, Vector2f& result) noexcept
{
    const Vector2f d1 = end - start;
    const Vector2f d2 = lineSecondPoint - linePoint;
    const float denominator = SegmentCross2D(d1, d2);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    const float t = SegmentCross2D(linePoint - start, d2) / denominator;
    if (!(t >= -1e-5f && t <= 1.0f + 1e-5f))
        return false;
    result = start + d1 * t;
    return true;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c) noexcept
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& m, int transformKind,
                                    const Sphere& sphere) noexcept
{
    const Vector3f columns[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    if ((transformKind & 2) == 0)
    {
        // Rotation, translation and at most a uniform scale: take the sphere into the box's space.
        const float s = transformKind != 0 ? 1.0f / Magnitude(columns[0]) : 1.0f;
        const Vector3f relative = sphere.center - m.GetPosition();
        const Vector3f localCenter(s * s * Dot(relative, columns[0]), s * s * Dot(relative, columns[1]),
                                   s * s * Dot(relative, columns[2]));
        const float localRadius = s * sphere.radius;
        return CalculateSqrDistance(localCenter, localBox) < localRadius * localRadius;
    }

    const Vector3f delta = sphere.center - m.MultiplyPoint3(localBox.m_Center);
    const float radiusSqr = sphere.radius * sphere.radius;
    if (SqrMagnitude(delta) < radiusSqr)
        return true;

    float lengths[3];
    Vector3f axes[3];
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = Magnitude(columns[i]);
        axes[i] = lengths[i] != 0.0f ? columns[i] / lengths[i] : columns[i];
    }
    const float skew = std::max({std::fabs(Dot(axes[0], axes[1])), std::fabs(Dot(axes[1], axes[2])),
                                 std::fabs(Dot(axes[2], axes[0]))});
    if (skew <= 1e-4f)
    {
        float outsideSqr = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            const float outside =
                std::max(0.0f, std::fabs(Dot(delta, axes[i])) - localBox.m_Extent[i] * lengths[i]);
            outsideSqr += outside * outside;
        }
        return outsideSqr < radiusSqr;
    }

    // Skewed axes: measure along the face normals, the rows of the inverse of the unit axes.
    Matrix3x3f basis;
    for (int i = 0; i < 3; ++i)
    {
        basis.Get(0, i) = axes[i].x;
        basis.Get(1, i) = axes[i].y;
        basis.Get(2, i) = axes[i].z;
    }
    basis.Invert();
    float largestOutside = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        Vector3f normal(basis.Get(i, 0), basis.Get(i, 1), basis.Get(i, 2));
        const float length = Magnitude(normal);
        normal = length > 1e-5f ? normal / length : Vector3f(0.0f, 0.0f, 0.0f);
        const float halfSize = localBox.m_Extent[i] * Dot(columns[i], normal);
        const float outside = std::max(0.0f, std::fabs(Dot(delta, normal)) - std::fabs(halfSize));
        largestOutside = std::max(largestOutside, outside);
    }
    return largestOutside < sphere.radius;
}
