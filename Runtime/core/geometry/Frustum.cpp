#include "Runtime/core/geometry/Frustum.h"

#include <algorithm>
#include <cmath>

#include "Runtime/core/geometry/PolygonClipping.h"

namespace
{
const Vector3f kFrustumDeviceCorners[8] = {
    Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
    Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1),
};

// The working set of one clipping pass: polygons back to back with their counts.
struct SweptPolygonSet
{
    enum
    {
        kMaxPolygons = 128,
        kMaxPoints = 256,
    };
    Vector3f points[kMaxPoints];
    int counts[kMaxPolygons];
    int polygonCount = 0;
    int pointCount = 0;
};

// The ray from `origin` along `direction` through the box by the slab method, axes z, y, x. True
// with the parameter where it leaves the box when it crosses it.
bool SweptRayExit(const Vector3f& origin, const Vector3f& direction, const MinMaxAABB& box, float& exit)
{
    float enter = 0.0f;
    exit = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        if (std::fabs(direction[axis]) <= 1e-10f)
        {
            if (origin[axis] < box.m_Min[axis] || origin[axis] > box.m_Max[axis])
                return false;
            continue;
        }
        float t1 = (box.m_Min[axis] - origin[axis]) / direction[axis];
        float t2 = (box.m_Max[axis] - origin[axis]) / direction[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        exit = std::min(exit, t2);
        if (enter > exit)
            return false;
    }
    return true;
}

void SphereAroundCentroid(const Vector3f points[4], Vector3f& center, float& radius)
{
    center = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
    float largest = 0.0f;
    for (int i = 0; i < 4; ++i)
        largest = std::max(largest, SqrMagnitude(points[i] - center));
    radius = std::sqrt(largest);
}
} // namespace

Vector3f ProjectPointWithDivision(const Matrix4x4f& m, const Vector3f& p) noexcept
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return m.MultiplyPoint3(p) / w;
}

void GetFrustumCorners(const Matrix4x4f& inverseViewProjection, Vector3f corners[8]) noexcept
{
    for (int i = 0; i < 8; ++i)
        corners[i] = ProjectPointWithDivision(inverseViewProjection, kFrustumDeviceCorners[i]);
}

void GetFrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction,
                            Vector3f sliceCorners[8]) noexcept
{
    Vector3f result[8];
    for (int i = 0; i < 4; ++i)
    {
        result[i] = Lerp(corners[i], corners[i + 4], nearFraction);
        result[i + 4] = Lerp(corners[i], corners[i + 4], farFraction);
    }
    std::copy(result, result + 8, sliceCorners);
}

bool CalculateFrustumBoxSweptPoints(const Vector3f corners[8], const Vector3f& direction,
                                    const MinMaxAABB& box, dynamic_array<Vector3f>& points) noexcept
{
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    const Plane boxPlanes[6] = {
        Plane(Vector3f(0, 1, 0), -box.m_Min.y), Plane(Vector3f(0, -1, 0), box.m_Max.y),
        Plane(Vector3f(1, 0, 0), -box.m_Min.x), Plane(Vector3f(-1, 0, 0), box.m_Max.x),
        Plane(Vector3f(0, 0, 1), -box.m_Min.z), Plane(Vector3f(0, 0, -1), box.m_Max.z),
    };

    // Two fixed sets used in turn: culling runs this per cascade and light, without touching the heap.
    SweptPolygonSet sets[2];
    SweptPolygonSet* current = &sets[0];
    SweptPolygonSet* next = &sets[1];
    for (int f = 0; f < 6; ++f)
    {
        for (int k = 0; k < 4; ++k)
            current->points[4 * f + k] = corners[kFaces[f][k]];
        current->counts[f] = 4;
    }
    current->polygonCount = 6;
    current->pointCount = 24;

    Vector3f sides[255];
    for (int p = 0; p < 6; ++p)
    {
        next->polygonCount = 0;
        next->pointCount = 0;
        int sideCount = 0;
        int offset = 0;
        for (int i = 0; i < current->polygonCount; ++i)
        {
            int count = 0;
            if (!ClipPolygonIntoBuffers(current->points + offset, current->counts[i], boxPlanes[p],
                                        next->points + next->pointCount,
                                        SweptPolygonSet::kMaxPoints - next->pointCount, count, sides, 255,
                                        sideCount))
                return false;
            offset += current->counts[i];
            if (count == 0)
                continue;
            if (next->polygonCount == SweptPolygonSet::kMaxPolygons)
                return false;
            next->counts[next->polygonCount++] = count;
            next->pointCount += count;
        }
        if (next->polygonCount == 0)
            return true;
        // The points cut on this plane close the solid; the last plane's cap is never clipped again.
        if (p < 5 && sideCount > 0)
        {
            if (next->polygonCount == SweptPolygonSet::kMaxPolygons ||
                next->pointCount + sideCount > SweptPolygonSet::kMaxPoints)
                return false;
            std::copy(sides, sides + sideCount, next->points + next->pointCount);
            next->counts[next->polygonCount++] = sideCount;
            next->pointCount += sideCount;
        }
        std::swap(current, next);
    }

    points.reserve(points.size() + size_t(current->pointCount) * 2);
    const Vector3f sweep = -direction;
    for (int i = 0; i < current->pointCount; ++i)
    {
        const Vector3f& vertex = current->points[i];
        points.push_back(vertex);
        float exit;
        if (SweptRayExit(vertex, sweep, box, exit))
            points.push_back(vertex + sweep * exit);
    }
    return true;
}

void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius) noexcept
{
    Vector3f c = (corners[5] + corners[7]) * 0.5f;
    float radiusSqr = SqrMagnitude(corners[5] - c);
    if (SqrMagnitude(corners[0] - c) <= radiusSqr && SqrMagnitude(corners[3] - c) <= radiusSqr)
    {
        center = c;
        radius = std::sqrt(radiusSqr);
        return;
    }
    c = (corners[0] + corners[3]) * 0.5f;
    radiusSqr = SqrMagnitude(corners[0] - c);
    if (SqrMagnitude(corners[5] - c) <= radiusSqr && SqrMagnitude(corners[7] - c) <= radiusSqr)
    {
        center = c;
        radius = std::sqrt(radiusSqr);
        return;
    }
    const Vector3f four[4] = {corners[0], corners[3], corners[5], corners[7]};
    CalculateCircumsphere(four, center, radius);
}

bool CalculateCircumsphere(const Vector3f points[4], Vector3f& center, float& radius) noexcept
{
    Matrix4x4f a, dx, dy, dz, c;
    for (int row = 0; row < 4; ++row)
    {
        const Vector3f& p = points[row];
        const float sqr = p.x * p.x + p.y * p.y + p.z * p.z;
        const float rowA[4] = {p.x, p.y, p.z, 1.0f};
        const float rowC[4] = {sqr, p.x, p.y, p.z};
        for (int col = 0; col < 4; ++col)
        {
            a.Get(row, col) = rowA[col];
            dx.Get(row, col) = col == 0 ? sqr : rowA[col];
            dy.Get(row, col) = col == 1 ? sqr : rowA[col];
            dz.Get(row, col) = col == 2 ? sqr : rowA[col];
            c.Get(row, col) = rowC[col];
        }
    }
    const float detA = a.GetDeterminant();
    // Coplanar points have no circumsphere: the formula would divide by zero.
    if (detA == 0.0f)
    {
        SphereAroundCentroid(points, center, radius);
        return false;
    }
    const double scale = 0.5 / double(detA);
    const Vector3f result(float(double(dx.GetDeterminant()) * scale),
                          float(double(dy.GetDeterminant()) * scale),
                          float(double(dz.GetDeterminant()) * scale));
    const float radiusSqr = SqrMagnitude(result) - c.GetDeterminant() / detA;
    if (!std::isfinite(result.x) || !std::isfinite(result.y) || !std::isfinite(result.z) ||
        !std::isfinite(radiusSqr))
    {
        SphereAroundCentroid(points, center, radius);
        return false;
    }
    center = result;
    radius = std::sqrt(std::max(radiusSqr, 0.0f));
    return true;
}

void GetSpotPyramidPoints(const Matrix4x4f& m, float range, float ratio, Vector3f points[5]) noexcept
{
    const Vector3f t = m.GetPosition();
    const Vector3f x = m.GetAxisX();
    const Vector3f y = m.GetAxisY();
    const Vector3f z = m.GetAxisZ();
    const float h = range / ratio;
    const Vector3f base = t + z * range;
    points[0] = t;
    points[1] = base - x * h - y * h;
    points[2] = base + x * h - y * h;
    points[3] = base + x * h + y * h;
    points[4] = base - x * h + y * h;
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6]) noexcept
{
    // Each plane is the clip matrix's last row plus or minus one of the others.
    for (int i = 0; i < 6; ++i)
    {
        const int row = i / 2;
        const float sign = (i % 2) == 0 ? 1.0f : -1.0f;
        Vector3f normal(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1),
                        m.Get(3, 2) + sign * m.Get(row, 2));
        float distance = m.Get(3, 3) + sign * m.Get(row, 3);
        const float length = Magnitude(normal);
        if (length > 0.0f)
        {
            normal = normal * (1.0f / length);
            distance /= length;
        }
        planes[i] = Plane(normal, distance);
    }
}
