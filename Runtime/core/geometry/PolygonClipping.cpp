#include "Runtime/core/geometry/PolygonClipping.h"

#include <algorithm>

#include "Runtime/core/geometry/Frustum.h"
#include "Runtime/core/geometry/Intersection.h"

bool ClipPolygonIntoBuffers(const Vector3f* polygon, int vertexCount, const Plane& plane, Vector3f* out,
                            int outCapacity, int& outCount, Vector3f* sidePoints, int sideCapacity,
                            int& sideCount) noexcept
{
    outCount = 0;
    if (vertexCount <= 2)
        return true;
    auto emit = [&](const Vector3f& p) noexcept
    {
        if (outCount >= outCapacity)
            return false;
        out[outCount++] = p;
        return true;
    };
    auto emitSide = [&](const Vector3f& p) noexcept
    {
        if (sidePoints == nullptr)
            return true;
        if (sideCount >= sideCapacity)
            return false;
        sidePoints[sideCount++] = p;
        return true;
    };

    bool previousOutside = plane.GetDistanceToPoint(polygon[0]) < 0.0f;
    for (int k = 0; k < vertexCount; ++k)
    {
        const Vector3f& a = polygon[k];
        const Vector3f& b = polygon[k + 1 < vertexCount ? k + 1 : 0];
        const bool aOutside = previousOutside;
        const bool bOutside = plane.GetDistanceToPoint(b) < 0.0f;
        previousOutside = bOutside;
        if (aOutside && bOutside)
            continue;
        if (aOutside != bOutside)
        {
            // A nearly parallel edge has no usable crossing; it is left out.
            Vector3f crossing;
            if (IntersectSegmentPlane(a, b, plane, crossing) && (!emit(crossing) || !emitSide(crossing)))
                return false;
        }
        if (!bOutside && !emit(b))
            return false;
    }
    return true;
}

bool ClipPolygonAgainstPlane(const Vector3f* polygon, int vertexCount, const Plane& plane,
                             Vector3f* outPolygon, uint8_t& outCount, Vector3f* sidePoints,
                             uint8_t& sideCount) noexcept
{
    outCount = 0;
    if (vertexCount > kMaxClipPolygonVertices)
        return false;
    int count = 0;
    int sides = sideCount;
    if (!ClipPolygonIntoBuffers(polygon, vertexCount, plane, outPolygon, kMaxClipPolygonVertices, count,
                                sidePoints, 255, sides))
        return false;
    outCount = uint8_t(count);
    sideCount = uint8_t(sides);
    return count != 0;
}

bool CalculateProjectedPolygonsRect(const Vector3f* points, const uint8_t* counts, int polygonCount,
                                    const Plane& clipPlane, const Matrix4x4f& m, MinMaxAABB& rect) noexcept
{
    if (polygonCount > kMaxProjectedPolygons)
        return false;
    Vector3f clipped[kMaxProjectedVertices];
    int clippedCount = 0;
    Vector3f scratch[kMaxClipPolygonVertices];
    Vector3f sides[255];
    int offset = 0;
    for (int i = 0; i < polygonCount; ++i)
    {
        int count = 0;
        int sideCount = 0;
        if (!ClipPolygonIntoBuffers(points + offset, counts[i], clipPlane, scratch, kMaxClipPolygonVertices,
                                    count, sides, 255, sideCount))
            return false;
        offset += counts[i];
        if (clippedCount + count > kMaxProjectedVertices)
            return false;
        std::copy(scratch, scratch + count, clipped + clippedCount);
        clippedCount += count;
    }

    for (int i = 0; i < clippedCount; ++i)
        rect.Encapsulate(ProjectPointWithDivision(m, clipped[i]));
    rect.m_Min.x = std::max(rect.m_Min.x, -1.0f);
    rect.m_Min.y = std::max(rect.m_Min.y, -1.0f);
    rect.m_Max.x = std::min(rect.m_Max.x, 1.0f);
    rect.m_Max.y = std::min(rect.m_Max.y, 1.0f);
    return true;
}
