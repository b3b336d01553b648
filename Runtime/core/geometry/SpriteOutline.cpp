#include "Runtime/core/geometry/SpriteOutline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Runtime/core/geometry/Tessellator.h"

namespace
{
// The eight neighbour directions of the tracing, numbered 0..7.
const int kOutlineDirX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
const int kOutlineDirY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

int OutlineDirectionOf(float dx, float dy)
{
    const int sx = dx > 0.0f ? 1 : (dx < 0.0f ? -1 : 0);
    const int sy = dy > 0.0f ? 1 : (dy < 0.0f ? -1 : 0);
    for (int d = 0; d < 8; ++d)
    {
        if (kOutlineDirX[d] == sx && kOutlineDirY[d] == sy)
            return d;
    }
    return -1;
}

float OutlineCross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

// Unit (x, y) / length, or zero when the length is not above 1e-5.
void OutlineNormalized(float x, float y, float& outX, float& outY)
{
    const float length = std::sqrt(x * x + y * y);
    if (length > 1e-5f)
    {
        outX = x / length;
        outY = y / length;
    }
    else
    {
        outX = 0.0f;
        outY = 0.0f;
    }
}

float OutlineDistanceToSegment(const OutlinePoint& p, const OutlinePoint& a, const OutlinePoint& b)
{
    const float abx = b.x - a.x;
    const float aby = b.y - a.y;
    const float lengthSqr = abx * abx + aby * aby;
    float t = 0.0f;
    if (lengthSqr > 0.0f)
        t = std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / lengthSqr, 0.0f, 1.0f);
    const float dx = p.x - (a.x + abx * t);
    const float dy = p.y - (a.y + aby * t);
    return std::sqrt(dx * dx + dy * dy);
}

OutlinePoint OutlinePointAt(float x, float y)
{
    OutlinePoint p = {};
    p.x = x;
    p.y = y;
    return p;
}
} // namespace

// ---- OutlineShape ----

OutlineShape::OutlineShape(MemLabelIdentifier label) noexcept
    : m_Points(label), m_Width(0), m_Height(0), m_Type(kOutlineShapeOuter), m_Area(0.0f), m_MinX(0.0f),
      m_MinY(0.0f), m_MaxX(0.0f), m_MaxY(0.0f), m_BasePoints(label), m_Dirty(label)
{
}

OutlineShape::OutlineShape(const OutlineCorner* corners, size_t count, int32_t width, int32_t height,
                           int32_t type, float area, float offset, MemLabelIdentifier label) noexcept
    : OutlineShape(label)
{
    m_Width = width;
    m_Height = height;
    m_Type = type;
    m_Area = area;
    m_Points.reserve(count);
    for (size_t i = 0; i < count; ++i)
        m_Points.push_back(OutlinePointAt(float(corners[i].x), float(corners[i].y)));

    if (m_Points.size() >= 3)
    {
        FitTraced();
        for (int i = 0; i < GetPointCount(); ++i)
            UpdateNormal(i);
        for (OutlinePoint& p : m_Points)
        {
            p.x += p.normalX * offset;
            p.y += p.normalY * offset;
        }
    }
    UpdateBounds();
    m_BasePoints = m_Points;
}

const OutlinePoint& OutlineShape::Wrapped(int index) const noexcept
{
    const int count = GetPointCount();
    return m_Points[size_t(((index % count) + count) % count)];
}

OutlinePoint& OutlineShape::Wrapped(int index) noexcept
{
    const int count = GetPointCount();
    return m_Points[size_t(((index % count) + count) % count)];
}

void OutlineShape::FitTraced() noexcept
{
    const int count = GetPointCount();
    // Corners: where a run of steps ends. A run keeps to its first direction and at most one
    // neighbouring direction, so each run is close to a straight line.
    dynamic_array<int> corners(kMemTempAlloc);
    corners.push_back(0);
    int runFirst = -1;
    int runSecond = -1;
    for (int i = 0; i < count; ++i)
    {
        const OutlinePoint& p = m_Points[size_t(i)];
        const OutlinePoint& q = m_Points[size_t((i + 1) % count)];
        const int direction = OutlineDirectionOf(q.x - p.x, q.y - p.y);
        if (direction < 0)
            continue;
        if (runFirst < 0)
        {
            runFirst = direction;
            runSecond = -1;
            continue;
        }
        const bool nextToFirst =
            direction == runFirst || direction == (runFirst + 1) % 8 || direction == (runFirst + 7) % 8;
        const bool fewDirections = direction == runFirst || runSecond < 0 || direction == runSecond;
        if (nextToFirst && fewDirections)
        {
            if (direction != runFirst)
                runSecond = direction;
            continue;
        }
        corners.push_back(i);
        runFirst = direction;
        runSecond = -1;
    }

    dynamic_array<int> kept(kMemTempAlloc);
    for (size_t k = 0; k < corners.size(); ++k)
    {
        const int start = corners[k];
        const int end = k + 1 < corners.size() ? corners[k + 1] : corners[0] + count;
        SplitRun(start, end, kept);
    }
    dynamic_array<OutlinePoint> fitted(m_Points.get_memory_label());
    fitted.reserve(kept.size());
    for (int index : kept)
        fitted.push_back(m_Points[size_t(index % count)]);
    m_Points.swap(fitted);
}

void OutlineShape::SplitRun(int start, int end, dynamic_array<int>& kept) const noexcept
{
    // Splitting at the farthest point until every piece is flat enough, keeping the ends in order;
    // the pending ends live on a stack so that long runs cannot exhaust a thread's stack.
    dynamic_array<int> ends(kMemTempAlloc);
    ends.push_back(end);
    while (!ends.empty())
    {
        const int last = ends.back();
        if (last == start || last == start + 1)
        {
            kept.push_back(last);
            start = last;
            ends.pop_back();
            continue;
        }
        const OutlinePoint& a = Wrapped(start);
        const OutlinePoint& b = Wrapped(last);
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        int farthest = -1;
        float largest = -1.0f;
        for (int j = start + 1; j <= last; ++j)
        {
            const OutlinePoint& p = Wrapped(j);
            const float distance = std::fabs(OutlineCross(dx, dy, p.x - a.x, p.y - a.y));
            if (distance > largest)
            {
                largest = distance;
                farthest = j;
            }
        }
        if (largest <= 0.5f * std::max(std::fabs(dx), std::fabs(dy)))
        {
            kept.push_back(last);
            start = last;
            ends.pop_back();
            continue;
        }
        ends.push_back(farthest);
    }
}

void OutlineShape::UpdateNormal(int index) noexcept
{
    if (GetPointCount() < 3)
        return;
    const OutlinePoint& prev = Wrapped(index - 1);
    const OutlinePoint& next = Wrapped(index + 1);
    OutlinePoint& q = Wrapped(index);
    float ax, ay, bx, by;
    OutlineNormalized(q.y - prev.y, prev.x - q.x, ax, ay);
    OutlineNormalized(next.y - q.y, q.x - next.x, bx, by);
    OutlineNormalized(ax + bx, ay + by, q.normalX, q.normalY);
}

void OutlineShape::UpdateBounds() noexcept
{
    float minX = FLT_MAX, minY = FLT_MAX;
    float maxX = FLT_MIN, maxY = FLT_MIN;
    for (const OutlinePoint& p : m_Points)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const float width = float(m_Width);
    const float height = float(m_Height);
    m_MinX = minX < 0.0f ? 0.0f : std::min(minX, width);
    m_MinY = minY < 0.0f ? 0.0f : std::min(minY, height);
    m_MaxX = maxX < 0.0f ? 0.0f : std::min(maxX, width);
    m_MaxY = maxY < 0.0f ? 0.0f : std::min(maxY, height);
}

void OutlineShape::SetSize(int32_t width, int32_t height) noexcept
{
    m_Width = width;
    m_Height = height;
    UpdateBounds();
}

void RemoveNearCollinearPoints(dynamic_array<OutlinePoint>& points) noexcept
{
    const float kTolerance = 1e-4f;
    size_t i = 0;
    while (i + 2 < points.size())
    {
        if (OutlineDistanceToSegment(points[i + 1], points[i], points[i + 2]) <= kTolerance)
            points.erase(points.begin() + i + 1);
        else
            ++i;
    }
    if (points.size() >= 3 && OutlineDistanceToSegment(points[0], points.back(), points[1]) <= kTolerance)
        points.erase(points.begin());
    if (points.size() >= 3 &&
        OutlineDistanceToSegment(points.back(), points[points.size() - 2], points[0]) <= kTolerance)
        points.pop_back();
}

// ---- OutlineGenerator ----

OutlineGenerator::OutlineGenerator(MemLabelIdentifier label) noexcept
    : m_Label(label), m_Shapes(label), m_Reference(label), m_Working(label)
{
}

void OutlineGenerator::Clear() noexcept
{
    m_Shapes.clear();
}

void OutlineGenerator::AddShape(const OutlineShape& shape) noexcept
{
    m_Shapes.push_back(shape);
}

bool OutlineGenerator::BuildCornerGrid(const uint8_t* pixels, int32_t width, int32_t height,
                                       uint32_t alphaTolerance, uint32_t extrusion,
                                       BitGrid& corners) const noexcept
{
    if (pixels == nullptr || width <= 0 || height <= 0 || width == INT32_MAX || height == INT32_MAX)
        return false;
    BitGrid opaque(kMemTempAlloc);
    if (!opaque.Resize(width, height) || !corners.Resize(width + 1, height + 1))
        return false;
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* row = pixels + size_t(y) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x)
        {
            if (row[size_t(x) * 4 + 3] > alphaTolerance)
                opaque.Set(x, y);
        }
    }
    opaque.Dilate(extrusion);
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            if (!opaque.Get(x, y))
                continue;
            corners.Set(x, y);
            corners.Set(x + 1, y + 1);
            corners.Set(x, y + 1);
            corners.Set(x + 1, y);
        }
    }
    return true;
}

bool OutlineGenerator::TraceNextContour(dynamic_array<OutlineCorner>& points, int32_t& type,
                                        float& area) noexcept
{
    const int32_t gridWidth = m_Working.GetWidth();
    // Every boundary cell is entered at most once from each side; more steps than that means the
    // walk is going round without meeting its start, and it is cut off there.
    const uint64_t maxSteps = uint64_t(gridWidth) * uint64_t(m_Working.GetHeight()) * 8 + 8;
    for (;;)
    {
        points.clear();
        const int64_t first = m_Working.FindFirstSet();
        if (first < 0)
            return false;
        const OutlineCorner start = {int32_t(first % gridWidth), int32_t(first / gridWidth)};
        type = m_Reference.Get(start.x, start.y) ? kOutlineShapeOuter : kOutlineShapeHole;

        double signedArea = 0.0;
        OutlineCorner previous = {start.x - 1, start.y};
        OutlineCorner current = start;
        for (uint64_t step = 0; step < maxSteps; ++step)
        {
            points.push_back(current);
            if (previous == current)
                break;
            int back = 0;
            while (back < 8 && (current.x + kOutlineDirX[back] != previous.x ||
                                current.y + kOutlineDirY[back] != previous.y))
                ++back;
            bool found = false;
            OutlineCorner next = current;
            for (int k = 1; k <= 8; ++k)
            {
                const int d = (back + k) % 8;
                if (m_Working.Get(current.x + kOutlineDirX[d], current.y + kOutlineDirY[d]))
                {
                    next = OutlineCorner{current.x + kOutlineDirX[d], current.y + kOutlineDirY[d]};
                    found = true;
                    break;
                }
            }
            if (!found)
                break;
            signedArea += (double(current.x) * next.y - double(current.y) * next.x) * 0.5;
            if (next == start)
                break;
            previous = current;
            current = next;
        }

        EraseContour(points);
        if (std::fabs(signedArea) < 4.0)
            continue;
        if ((type == kOutlineShapeOuter && signedArea < 0.0) ||
            (type == kOutlineShapeHole && signedArea > 0.0))
            std::reverse(points.begin(), points.end());
        area = float(std::fabs(signedArea));
        return true;
    }
}

void OutlineGenerator::EraseContour(const dynamic_array<OutlineCorner>& points) noexcept
{
    // A row-toggle fill against one reference column: every enclosed cell is toggled an odd number
    // of times, every outside cell an even number, so the cost follows the contour, not the image.
    const size_t count = points.size();
    if (count == 0)
        return;
    const int32_t reference = points[0].x;
    int32_t previousRow = points[count - 1].y;
    size_t i = 0;
    while (i < count)
    {
        OutlineCorner current = points[i];
        const int32_t row = current.y;
        size_t j = i + 1;
        bool rowChanged = false;
        for (; j < count; ++j)
        {
            const OutlineCorner& p = points[j];
            if (p.y != row)
            {
                rowChanged = true;
                break;
            }
            if ((p.x > current.x && previousRow < row) || (p.x < current.x && previousRow > row))
                current = p;
        }
        const int32_t from = std::min(current.x, reference);
        const int32_t to = std::max(current.x, reference);
        for (int32_t x = from; x < to; ++x)
            m_Working.Toggle(x, row);
        // The contour touches this row and turns back: the row must come out unchanged.
        if (rowChanged && previousRow != row && points[j].y == previousRow)
        {
            for (int32_t x = from; x < to; ++x)
                m_Working.Toggle(x, row);
        }
        previousRow = row;
        i = j;
    }
    for (const OutlineCorner& p : points)
        m_Working.Clear(p.x, p.y);
}

bool OutlineGenerator::BuildCornerGrids(const uint8_t* pixels, int32_t width, int32_t height,
                                        uint32_t alphaTolerance, uint32_t extrusion) noexcept
{
    if (BuildCornerGrid(pixels, width, height, alphaTolerance, extrusion, m_Reference) &&
        BuildCornerGrid(pixels, width, height, alphaTolerance, extrusion, m_Working))
        return true;
    m_Reference.Resize(0, 0);
    m_Working.Resize(0, 0);
    return false;
}

void OutlineGenerator::Generate(const uint8_t* pixels, int32_t width, int32_t height, uint32_t alphaTolerance,
                                bool holeDetection, uint32_t extrusion, int simplificationMode, float detail,
                                float offset) noexcept
{
    Clear();
    if (!BuildCornerGrids(pixels, width, height, alphaTolerance, extrusion))
        return;

    const float smallHole = 0.25f * float(width) * float(height);
    float netArea = 0.0f;
    dynamic_array<OutlineCorner> points(kMemTempAlloc);
    int32_t type;
    float area;
    while (TraceNextContour(points, type, area))
    {
        if (type == kOutlineShapeHole && (!holeDetection || (detail < 0.0f && area < smallHole)))
            continue;
        m_Shapes.push_back(
            OutlineShape(points.data(), points.size(), width, height, type, area, offset, m_Label));
        netArea += type == kOutlineShapeOuter ? area : -area;
    }

    if (detail < 0.0f)
    {
        // Automatic detail: larger shapes for their point count are simplified less.
        float pointBudget = 0.0f;
        for (const OutlineShape& shape : m_Shapes)
            pointBudget += shape.IsHole() ? 2.0f : float(shape.GetPointCount() - 2);
        detail =
            pointBudget > 0.0f ? std::clamp(1.0f - 0.00040690103f * netArea / pointBudget, 0.0f, 1.0f) : 0.0f;
    }

    for (OutlineShape& shape : m_Shapes)
    {
        shape.Simplify(simplificationMode, detail);
        for (OutlinePoint& p : shape.m_Points)
        {
            p.x = std::floor(p.x + 0.5f);
            p.y = std::floor(p.y + 0.5f);
        }
    }
}

void OutlineGenerator::GetCleanShape(size_t index, OutlineShape& out) const noexcept
{
    out = m_Shapes[index];
    RemoveNearCollinearPoints(out.m_Points);
}

bool WeldOutlineVertices(const dynamic_array<Vector2f>& triangles, dynamic_array<Vector2f>& vertices,
                         dynamic_array<uint16_t>& indices) noexcept
{
    vertices.clear();
    indices.clear();
    // Vertices within 1e-5 of one another share the first one's index. Candidates are found through a
    // grid of cells twice that size, so that a match always lies in a neighbouring cell.
    struct CellKey
    {
        int64_t x, y;
        bool operator==(const CellKey& k) const { return x == k.x && y == k.y; }
    };
    struct CellHash
    {
        size_t operator()(const CellKey& k) const
        {
            return std::hash<int64_t>()(k.x * 73856093 ^ k.y * 19349663);
        }
    };
    std::unordered_map<CellKey, std::vector<uint32_t>, CellHash> cells;
    auto cellOf = [](float v) { return int64_t(std::floor(double(v) * 5e4)); };
    for (const Vector2f& v : triangles)
    {
        const int64_t cx = cellOf(v.x);
        const int64_t cy = cellOf(v.y);
        uint32_t index = UINT32_MAX;
        for (int64_t dy = -1; dy <= 1; ++dy)
        {
            for (int64_t dx = -1; dx <= 1; ++dx)
            {
                const auto found = cells.find(CellKey{cx + dx, cy + dy});
                if (found == cells.end())
                    continue;
                for (uint32_t candidate : found->second)
                {
                    const Vector2f& c = vertices[candidate];
                    if (candidate < index && std::fabs(c.x - v.x) <= 1e-5f && std::fabs(c.y - v.y) <= 1e-5f)
                        index = candidate;
                }
            }
        }
        if (index == UINT32_MAX)
        {
            // Indices are 16-bit: a mesh past their reach is refused rather than wrapped.
            if (vertices.size() >= 65535)
            {
                vertices.clear();
                indices.clear();
                return false;
            }
            index = uint32_t(vertices.size());
            vertices.push_back(v);
            cells[CellKey{cx, cy}].push_back(index);
        }
        indices.push_back(uint16_t(index));
    }
    return true;
}

bool OutlineGenerator::Triangulate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices,
                                   bool roundVertices) const noexcept
{
    if (m_Shapes.empty())
        return true;
    vertices.clear();
    indices.clear();

    Tessellator tessellator(kMemTempAlloc);
    dynamic_array<Vector2f> contour(kMemTempAlloc);
    for (const OutlineShape& shape : m_Shapes)
    {
        dynamic_array<OutlinePoint> clean(shape.m_Points, kMemTempAlloc);
        RemoveNearCollinearPoints(clean);
        if (clean.empty())
            continue;
        contour.clear();
        for (const OutlinePoint& p : clean)
            contour.push_back(Vector2f(p.x, p.y));
        tessellator.AddContour(contour.data(), contour.size());
    }
    dynamic_array<Vector2f> triangles(kMemTempAlloc);
    if (!tessellator.Tessellate(triangles))
        return false;

    if (!WeldOutlineVertices(triangles, vertices, indices))
        return false;
    if (roundVertices)
    {
        for (Vector2f& v : vertices)
        {
            v.x = std::floor(v.x + 0.5f);
            v.y = std::floor(v.y + 0.5f);
        }
    }
    return true;
}

bool OutlineGenerator::GetBounds(Rectf& bounds) const noexcept
{
    if (m_Shapes.empty())
        return false;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const OutlineShape& shape : m_Shapes)
    {
        minX = std::min(minX, shape.m_MinX);
        minY = std::min(minY, shape.m_MinY);
        maxX = std::max(maxX, shape.m_MaxX);
        maxY = std::max(maxY, shape.m_MaxY);
    }
    bounds = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}
