#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Runtime/core/geometry/SpriteOutline.h"

namespace
{
float SimplifyCross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

// cross(b - a, c - a): twice the signed area of the triangle a, b, c.
float SimplifyTriangleArea(float ax, float ay, float bx, float by, float cx, float cy)
{
    return SimplifyCross(bx - ax, by - ay, cx - ax, cy - ay);
}

// Distance in units in the last place, over the ordered line of floats (both signs of zero meet).
int64_t SimplifyUlpDistance(float a, float b)
{
    auto ordered = [](float f)
    {
        int32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return bits < 0 ? int64_t(INT32_MIN) - int64_t(bits) : int64_t(bits);
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// Intersection parameters along a horizontal or vertical clipping side, in double precision.
struct OutlineClipCrossing
{
    double x, y;
};

OutlineClipCrossing SimplifyClipCrossing(const OutlinePoint& inside, const OutlinePoint& outside,
                                         bool vertical, double bound)
{
    const double c = (double(outside.y) - double(inside.y)) / (double(outside.x) - double(inside.x));
    const double intercept = double(inside.y) - double(inside.x) * c;
    if (vertical)
        return OutlineClipCrossing{bound, intercept + c * bound};
    if (!std::isfinite(c))
        return OutlineClipCrossing{double(inside.x), bound};
    return OutlineClipCrossing{(bound - intercept) / c, bound};
}
} // namespace

void OutlineShape::UpdateConvexity(int index) noexcept
{
    if (GetPointCount() < 3)
        return;
    const OutlinePoint& prev = Wrapped(index - 1);
    const OutlinePoint& next = Wrapped(index + 1);
    OutlinePoint& q = Wrapped(index);
    const float c = SimplifyCross(next.x - prev.x, next.y - prev.y, q.x - prev.x, q.y - prev.y);
    const bool positive =
        c > 0.0f || (c == 0.0f && (prev.y - next.y < 0.0f || (prev.y == next.y && next.x - prev.x < 0.0f)));
    q.convexity = positive ? 1 : -1;
}

void OutlineShape::EvaluateReflexRemoval(int index) noexcept
{
    if (GetPointCount() < 3)
        return;
    const OutlinePoint& prev = Wrapped(index - 1);
    const OutlinePoint& next = Wrapped(index + 1);
    OutlinePoint& q = Wrapped(index);
    const float h = SimplifyCross(next.x - prev.x, next.y - prev.y, q.x - prev.x, q.y - prev.y);
    if (h >= 0.0f)
    {
        q.cost = h;
        q.offset = 0.0f;
    }
    else
        q.cost = -1.0f;
}

void OutlineShape::EvaluateConvexRemoval(int index) noexcept
{
    if (GetPointCount() <= 4)
        return;
    const OutlinePoint& p0 = Wrapped(index - 2);
    const OutlinePoint& p1 = Wrapped(index - 1);
    const OutlinePoint& n1 = Wrapped(index + 1);
    const OutlinePoint& n2 = Wrapped(index + 2);
    OutlinePoint& q = Wrapped(index);
    q.cost = -1.0f;
    q.offset = 0.0f;

    // Neighbours whose normals point apart, are parallel or perpendicular cannot meet over q.
    const float npx = p1.normalX, npy = p1.normalY;
    const float nnx = n1.normalX, nny = n1.normalY;
    const float d = npx * nnx + npy * nny;
    if (d < 0.0f || SimplifyUlpDistance(d, 0.0f) <= 10 || SimplifyUlpDistance(d, 1.0f) <= 10)
        return;

    // J moves p1 and n1 along their normals until the line through them passes through q.
    const float f = SimplifyCross(nnx, nny, npx, npy);
    const float g =
        npy * (p1.x - n1.x) - (p1.y - n1.y) * npx + (nnx - npx) * (q.y - p1.y) - (nny - npy) * (q.x - p1.x);
    const float h = SimplifyCross(p1.x - n1.x, p1.y - n1.y, q.x - p1.x, q.y - p1.y);
    float j;
    if (std::fabs(f) < 1e-5f)
    {
        if (std::fabs(g) <= 1e-5f)
            return;
        j = h / g;
    }
    else
    {
        const float discriminant = g * g - 4.0f * f * h;
        if (discriminant < 0.0f)
            return;
        const float root = std::sqrt(discriminant);
        const float r1 = (g + root) / (2.0f * f);
        const float r2 = (g - root) / (2.0f * f);
        j = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (!(j >= 0.0f))
        return;

    const float p1x = p1.x + j * npx, p1y = p1.y + j * npy;
    const float n1x = n1.x + j * nnx, n1y = n1.y + j * nny;
    q.cost = SimplifyTriangleArea(p0.x, p0.y, p1x, p1y, p1.x, p1.y) +
             SimplifyTriangleArea(p1x, p1y, q.x, q.y, p1.x, p1.y) +
             SimplifyTriangleArea(q.x, q.y, n1x, n1y, n1.x, n1.y) +
             SimplifyTriangleArea(n1x, n1y, n2.x, n2.y, n1.x, n1.y);
    q.offset = j;
}

int OutlineShape::FindCheapestRemoval() const noexcept
{
    int cheapest = -1;
    float best = 0.0f;
    for (int i = 0; i < GetPointCount(); ++i)
    {
        const OutlinePoint& p = m_Points[size_t(i)];
        if (p.cost < 0.0f)
            continue;
        const float total = p.cost + p.error;
        if (cheapest < 0 || total < best)
        {
            cheapest = i;
            best = total;
        }
    }
    return cheapest;
}

bool OutlineShape::SegmentIntersects(const Vector2f& a, const Vector2f& b) const noexcept
{
    const int count = GetPointCount();
    for (int k = 1; k <= count; ++k)
    {
        const OutlinePoint& dp = m_Points[size_t(k - 1)];
        const OutlinePoint& cp = m_Points[size_t(k % count)];
        const Vector2f d(dp.x, dp.y);
        const Vector2f c(cp.x, cp.y);
        if (a == d || b == c || d == b || a == c)
            continue;
        const float f = SimplifyCross(b.x - a.x, b.y - a.y, c.x - d.x, c.y - d.y);
        if (std::fabs(f) < 1e-5f)
            continue;
        const double t = double(SimplifyCross(c.x - d.x, c.y - d.y, a.x - d.x, a.y - d.y)) / double(f);
        const double s = double(SimplifyCross(b.x - a.x, b.y - a.y, a.x - d.x, a.y - d.y)) / double(f);
        if (t >= 0.0 && t <= 1.0 && s >= 0.0 && s <= 1.0)
            return true;
    }
    return false;
}

bool OutlineShape::RemoveCheapest() noexcept
{
    const int count = GetPointCount();
    if (count < 5)
        return false;
    auto wrap = [count](int i) { return ((i % count) + count) % count; };
    for (int attempt = 0; attempt < count; ++attempt)
    {
        const int c = FindCheapestRemoval();
        if (c < 0)
            return false;
        OutlinePoint& q = m_Points[size_t(c)];
        OutlinePoint& prev = Wrapped(c - 1);
        OutlinePoint& next = Wrapped(c + 1);
        const OutlinePoint& p0 = Wrapped(c - 2);
        const OutlinePoint& n2 = Wrapped(c + 2);
        if (q.convexity < 1)
        {
            const Vector2f p1Moved(prev.x + q.offset * prev.normalX, prev.y + q.offset * prev.normalY);
            const Vector2f n1Moved(next.x + q.offset * next.normalX, next.y + q.offset * next.normalY);
            if (SegmentIntersects(Vector2f(p0.x, p0.y), p1Moved) || SegmentIntersects(p1Moved, n1Moved) ||
                SegmentIntersects(n1Moved, Vector2f(n2.x, n2.y)))
            {
                q.cost = -1.0f;
                continue;
            }
            prev.x = p1Moved.x;
            prev.y = p1Moved.y;
            next.x = n1Moved.x;
            next.y = n1Moved.y;
            prev.error += q.cost;
            next.error += q.cost;
            m_Dirty.push_back(wrap(c - 2));
            m_Dirty.push_back(wrap(c - 1));
            m_Dirty.push_back(wrap(c + 1));
            m_Dirty.push_back(wrap(c + 2));
        }
        else
        {
            if (SegmentIntersects(Vector2f(prev.x, prev.y), Vector2f(next.x, next.y)))
            {
                q.cost = -1.0f;
                continue;
            }
            prev.error += q.cost;
            next.error += q.cost;
            m_Dirty.push_back(wrap(c - 1));
            m_Dirty.push_back(wrap(c + 1));
        }
        m_Points.erase(m_Points.begin() + c);
        for (int32_t& dirty : m_Dirty)
        {
            if (dirty > c)
                --dirty;
        }
        return true;
    }
    return false;
}

void OutlineShape::ClipToBounds() noexcept
{
    struct Side
    {
        bool vertical; // x = bound
        bool keepAbove;
        float bound;
    };
    const Side sides[4] = {
        {true, true, m_MinX}, {true, false, m_MaxX}, {false, true, m_MinY}, {false, false, m_MaxY}};
    dynamic_array<OutlinePoint> clipped(m_Points.get_memory_label());
    for (const Side& side : sides)
    {
        const size_t count = m_Points.size();
        clipped.clear();
        auto inside = [&side](const OutlinePoint& p)
        {
            const float v = side.vertical ? p.x : p.y;
            return side.keepAbove ? v >= side.bound : v <= side.bound;
        };
        for (size_t i = 0; i < count; ++i)
        {
            const OutlinePoint& current = m_Points[i];
            const OutlinePoint& next = m_Points[(i + 1) % count];
            const bool currentInside = inside(current);
            const bool nextInside = inside(next);
            if (currentInside && nextInside)
            {
                OutlinePoint p = {};
                p.x = next.x;
                p.y = next.y;
                clipped.push_back(p);
            }
            else if (currentInside != nextInside)
            {
                const OutlineClipCrossing crossing =
                    currentInside ? SimplifyClipCrossing(current, next, side.vertical, side.bound)
                                  : SimplifyClipCrossing(next, current, side.vertical, side.bound);
                OutlinePoint p = {};
                p.x = float(crossing.x);
                p.y = float(crossing.y);
                clipped.push_back(p);
                if (nextInside)
                {
                    OutlinePoint n = {};
                    n.x = next.x;
                    n.y = next.y;
                    clipped.push_back(n);
                }
            }
        }
        m_Points.swap(clipped);
    }
}

void OutlineShape::Simplify(int mode, float detail) noexcept
{
    (void)mode; // one simplification exists
    m_Points = m_BasePoints;
    m_Dirty.clear();
    const int count = GetPointCount();
    if (count >= 5)
    {
        // NaN detail has no share to keep: it keeps everything, like the automatic value at its limit.
        const float factor = detail < 0.0f || std::isnan(detail) ? 1.0f : 1.0f - std::min(detail, 1.0f);
        const int target = std::max(int(factor * float(count)), 5);
        for (int i = 0; i < count; ++i)
            m_Dirty.push_back(i);
        for (;;)
        {
            const int n = GetPointCount();
            for (int32_t index : m_Dirty)
            {
                UpdateNormal(index % n);
                UpdateConvexity(index % n);
            }
            for (int32_t index : m_Dirty)
            {
                if (m_Points[size_t(index % n)].convexity < 1)
                    EvaluateConvexRemoval(index % n);
                else
                    EvaluateReflexRemoval(index % n);
            }
            m_Dirty.clear();
            const bool removed = RemoveCheapest();
            if (!removed || n <= target)
                break;
        }
        m_Dirty.clear();
    }
    if (m_Type == kOutlineShapeOuter)
        ClipToBounds();
}
