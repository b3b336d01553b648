#pragma once
// The device's screen: its size in points and its scale (pixels per point).
//
// Main thread only.
namespace host
{

struct Rect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator==(const Rect& other) const noexcept = default;
};

class Screen
{
public:
    static Screen& Main() noexcept;

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // At the origin, in points.
    Rect Bounds() const noexcept { return Rect{0.0, 0.0, m_Width, m_Height}; }
    double Scale() const noexcept { return m_Scale; }
    // Sizes and scales that are not positive are ignored.
    void SetSize(double width, double height, double scale) noexcept;

private:
    Screen() = default;

    // A 4.7-inch phone held upright.
    double m_Width = 375.0;
    double m_Height = 667.0;
    double m_Scale = 2.0;
};

} // namespace host
