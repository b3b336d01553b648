#pragma once
// Points, sizes, rectangles and affine transforms in points, as the view system hands them around.
#include <cmath>

namespace host
{

struct Point
{
    double x = 0.0;
    double y = 0.0;

    bool operator==(const Point& other) const noexcept = default;
};

struct Size
{
    double width = 0.0;
    double height = 0.0;

    bool operator==(const Size& other) const noexcept = default;
};

struct Rect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator==(const Rect& other) const noexcept = default;
    Size GetSize() const noexcept { return Size{width, height}; }
    // Edges on the right and at the bottom lie outside, as for a pixel grid.
    bool Contains(const Point& point) const noexcept
    {
        return point.x >= x && point.y >= y && point.x < x + width && point.y < y + height;
    }
};

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct AffineTransform
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    bool operator==(const AffineTransform& other) const noexcept = default;

    static AffineTransform Identity() noexcept { return AffineTransform(); }
    static AffineTransform Zero() noexcept { return AffineTransform{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}; }
    // Counter-clockwise by `radians` in a y-up frame.
    static AffineTransform Rotation(double radians) noexcept
    {
        const double cosine = std::cos(radians);
        const double sine = std::sin(radians);
        return AffineTransform{cosine, sine, -sine, cosine, 0.0, 0.0};
    }
    // This transform followed by `then`.
    AffineTransform Concat(const AffineTransform& then) const noexcept
    {
        return AffineTransform{a * then.a + b * then.c,
                               a * then.b + b * then.d,
                               c * then.a + d * then.c,
                               c * then.b + d * then.d,
                               tx * then.a + ty * then.c + then.tx,
                               tx * then.b + ty * then.d + then.ty};
    }
    // A transform that cannot be inverted comes back unchanged.
    AffineTransform Inverted() const noexcept
    {
        const double determinant = a * d - b * c;
        if (determinant == 0.0)
            return *this;
        return AffineTransform{d / determinant,
                               -b / determinant,
                               -c / determinant,
                               a / determinant,
                               (c * ty - d * tx) / determinant,
                               (b * tx - a * ty) / determinant};
    }
};

} // namespace host
