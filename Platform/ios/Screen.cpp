#include "Platform/ios/Screen.h"

namespace host
{

Screen& Screen::Main() noexcept
{
    static Screen screen;
    return screen;
}

void Screen::SetSize(double width, double height, double scale) noexcept
{
    if (width <= 0.0 || height <= 0.0 || scale <= 0.0)
        return;
    m_Width = width;
    m_Height = height;
    m_Scale = scale;
}

} // namespace host
