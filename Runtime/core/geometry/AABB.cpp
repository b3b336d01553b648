#include "Runtime/core/geometry/AABB.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Extent of a box under a linear map: each row of the absolute 3x3 part applied to the extent.
Vector3f BoundsAbsTransformedExtent(const Matrix3x3f& m, const Vector3f& e)
{
    Vector3f result;
    for (int row = 0; row < 3; ++row)
    {
        result[row] =
            std::fabs(m.Get(row, 0)) * e.x + std::fabs(m.Get(row, 1)) * e.y + std::fabs(m.Get(row, 2)) * e.z;
    }
    return result;
}

Vector3f BoundsMinPerAxis(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
Vector3f BoundsMaxPerAxis(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}
} // namespace

void MinMaxAABB::Init() noexcept
{
    const float inf = std::numeric_limits<float>::infinity();
    m_Min = Vector3f(inf, inf, inf);
    m_Max = Vector3f(-inf, -inf, -inf);
}

void MinMaxAABB::Encapsulate(const Vector3f& p) noexcept
{
    m_Min = BoundsMinPerAxis(m_Min, p);
    m_Max = BoundsMaxPerAxis(m_Max, p);
}

float CalculateSqrDistance(const Vector3f& point, const AABB& box) noexcept
{
    float sqrDistance = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = std::fabs(point[axis] - box.m_Center[axis]) - box.m_Extent[axis];
        if (d > 0.0f)
            sqrDistance += d * d;
    }
    return sqrDistance;
}

void GetAABBCorners(const AABB& box, Vector3f corners[8]) noexcept
{
    for (int i = 0; i < 8; ++i)
    {
        corners[i] =
            Vector3f((i & 1) ? box.m_Extent.x : -box.m_Extent.x, (i & 2) ? box.m_Extent.y : -box.m_Extent.y,
                     (i & 4) ? box.m_Extent.z : -box.m_Extent.z) +
            box.m_Center;
    }
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& result) noexcept
{
    const Vector3f center = m.MultiplyPoint3(box.m_Center);
    result.m_Extent = BoundsAbsTransformedExtent(Matrix3x3f(m), box.m_Extent);
    result.m_Center = center;
}

void TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                         AABB& result) noexcept
{
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    const Vector3f center = r.MultiplyVector3(box.m_Center) + position;
    result.m_Extent = BoundsAbsTransformedExtent(r, box.m_Extent);
    result.m_Center = center;
}

void InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                AABB& result) noexcept
{
    Matrix3x3f r;
    QuaternionToMatrix(Conjugate(rotation), r);
    const Vector3f center = r.MultiplyVector3(box.m_Center - position);
    result.m_Extent = BoundsAbsTransformedExtent(r, box.m_Extent);
    result.m_Center = center;
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& result) noexcept
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    result.m_Center = (bounds.m_Min + bounds.m_Max) * 0.5f;
    result.m_Extent = (bounds.m_Max - bounds.m_Min) * 0.5f;
}

void TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& result) noexcept
{
    MinMaxAABB bounds;
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f corner((i & 1) ? box.m_Max.x : box.m_Min.x, (i & 2) ? box.m_Max.y : box.m_Min.y,
                              (i & 4) ? box.m_Max.z : box.m_Min.z);
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    }
    result = bounds;
}

bool IsAABBInside(const AABB& inner, const AABB& outer) noexcept
{
    const Vector3f innerMin = inner.GetMin();
    const Vector3f innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin();
    const Vector3f outerMax = outer.GetMax();
    for (int axis = 0; axis < 3; ++axis)
    {
        if (innerMin[axis] < outerMin[axis] || innerMax[axis] > outerMax[axis])
            return false;
    }
    return true;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b) noexcept
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b) noexcept
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) <= a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b) noexcept
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (a.m_Min[axis] > b.m_Max[axis] || b.m_Min[axis] > a.m_Max[axis])
            return false;
    }
    return true;
}

bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& result) noexcept
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    result.m_Min = BoundsMaxPerAxis(a.m_Min, b.m_Min);
    result.m_Max = BoundsMinPerAxis(a.m_Max, b.m_Max);
    return true;
}
