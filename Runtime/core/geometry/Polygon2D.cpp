#include "Runtime/core/geometry/Polygon2D.h"

#include <cmath>

#include "Runtime/core/log/LogAssert.h"

size_t Polygon2D::GetTotalPointCount() const noexcept
{
    size_t total = 0;
    for (const TPath& path : m_Paths)
        total += path.size();
    return total;
}

void Polygon2D::SetPathCount(size_t count) noexcept
{
    m_Paths.resize_initialized(count, TPath(m_Label));
}

void Polygon2D::SetPath(int index, const Vector2f* points, size_t count) noexcept
{
    if (index == 0 && m_Paths.empty())
        SetPathCount(1);
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    TPath& path = m_Paths[size_t(index)];
    path.clear_dealloc();
    path.set_memory_label(m_Label);
    path.assign(points, points + count);
}

void Polygon2D::GenerateCircle(int pointCount, const Vector2f& radius, const Vector2f& center) noexcept
{
    Clear();
    SetPathCount(1);
    if (pointCount < 1)
        return;
    TPath& path = m_Paths[0];
    path.reserve(size_t(pointCount));
    // The angle is accumulated step by step, as the shapes colliders were made with expect.
    const float step = 6.2831855f / float(pointCount);
    float angle = 0.0f;
    for (int i = 0; i < pointCount; ++i)
    {
        path.push_back(
            Vector2f(center.x - radius.x * std::sin(angle), center.y + radius.y * std::cos(angle)));
        angle += step;
    }
}

void Polygon2D::GenerateUnitBox() noexcept
{
    Clear();
    SetPathCount(1);
    TPath& path = m_Paths[0];
    path.push_back(Vector2f(-1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, 1.0f));
    path.push_back(Vector2f(-1.0f, 1.0f));
}

void Polygon2D::ZeroNonFinitePoints() noexcept
{
    for (TPath& path : m_Paths)
    {
        for (Vector2f& p : path)
        {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                p = Vector2f(0.0f, 0.0f);
        }
    }
}
