#include "Platform/ios/Screen.h"

namespace host
{

Screen& Screen::Main() noexcept
{
    static Screen screen;
    return screen;
}

Rect Screen::Bounds() const noexcept
{
    if (IsLandscapeInterfaceOrientation(m_InterfaceOrientation))
        return Rect{0.0, 0.0, m_Height, m_Width};
    return Rect{0.0, 0.0, m_Width, m_Height};
}

void Screen::SetSize(double width, double height, double scale) noexcept
{
    if (width <= 0.0 || height <= 0.0 || scale <= 0.0)
        return;
    m_Width = width;
    m_Height = height;
    m_Scale = scale;
}

void Screen::SetInterfaceOrientation(int orientation) noexcept
{
    if (orientation >= 1 && orientation <= 4)
        m_InterfaceOrientation = orientation;
}

} // namespace host
