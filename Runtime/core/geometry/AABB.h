#pragma once
// Axis-aligned boxes in the two forms the engine keeps: centre and extent (what renderers, colliders
// and culling store) and min and max (what accumulation and clipping want). Pure functions of their
// arguments: callable from any thread.
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"

// Centre and half sizes; the extent of a valid box is never negative. A box with zero extent on all
// three axes stands for "no bounds".
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    bool IsEmpty() const { return m_Extent.x == 0.0f && m_Extent.y == 0.0f && m_Extent.z == 0.0f; }

    // The box other modules use to say that something has no bounds.
    static const AABB zero;
};
static_assert(sizeof(AABB) == 24, "centre and extent");
inline constexpr AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

// Min and max corners. The default box is inverted (min +infinity, max -infinity) so that the first
// Encapsulate makes it the point.
class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() noexcept { Init(); }
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init() noexcept;
    void Encapsulate(const Vector3f& p) noexcept;
    bool IsValid() const noexcept { return m_Min.x <= m_Max.x && m_Min.y <= m_Max.y && m_Min.z <= m_Max.z; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
};
static_assert(sizeof(MinMaxAABB) == 24, "min and max");

// Squared distance from a point to the box; 0 inside.
float CalculateSqrDistance(const Vector3f& point, const AABB& box) noexcept;
// Corner i takes +extent on x for bit 0 of i, on y for bit 1, on z for bit 2: 0 is the minimum
// corner, 7 the maximum.
void GetAABBCorners(const AABB& box, Vector3f corners[8]) noexcept;

// The box around the transformed box, from the centre and the absolute 3x3 part (exact for the
// box's own corners, so cheap but never tighter than needed).
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& result) noexcept;
// The same for a pose: centre = R * centre + position.
void TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                         AABB& result) noexcept;
// The box expressed in the frame of the pose.
void InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                AABB& result) noexcept;
// From the eight transformed corners.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& result) noexcept;
void TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& result) noexcept;

// True unless a face of inner lies strictly beyond the matching face of outer; equal faces are inside.
bool IsAABBInside(const AABB& inner, const AABB& outer) noexcept;
// Touching boxes do not intersect here...
bool IntersectAABBAABB(const AABB& a, const AABB& b) noexcept;
// ...but do here and in the min-max forms.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b) noexcept;
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b) noexcept;
// The overlap of two boxes; false and result untouched when they do not intersect.
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& result) noexcept;
