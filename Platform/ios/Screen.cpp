#include "Platform/ios/Screen.h"

#include <algorithm>
#include <memory>

#include "Platform/ios/NotificationCenter.h"

namespace host
{

const char* const kScreenDidConnectNotification = "ScreenDidConnectNotification";
const char* const kScreenDidDisconnectNotification = "ScreenDidDisconnectNotification";

namespace
{
std::vector<std::unique_ptr<Screen>>& ExternalScreens()
{
    static std::vector<std::unique_ptr<Screen>> screens;
    return screens;
}
} // namespace

Screen& Screen::Main() noexcept
{
    static Screen screen;
    return screen;
}

std::vector<Screen*> Screen::Screens()
{
    std::vector<Screen*> screens{&Main()};
    for (const std::unique_ptr<Screen>& screen : ExternalScreens())
        screens.push_back(screen.get());
    return screens;
}

Screen& Screen::Connect(double width, double height, double scale)
{
    ExternalScreens().push_back(std::unique_ptr<Screen>(new Screen()));
    Screen& screen = *ExternalScreens().back();
    screen.SetSize(width, height, scale);
    NotificationCenter::Default().Post(kScreenDidConnectNotification, &screen);
    return screen;
}

void Screen::Disconnect(Screen& screen)
{
    std::vector<std::unique_ptr<Screen>>& screens = ExternalScreens();
    const auto found =
        std::find_if(screens.begin(), screens.end(),
                     [&screen](const std::unique_ptr<Screen>& s) { return s.get() == &screen; });
    if (found == screens.end())
        return;
    NotificationCenter::Default().Post(kScreenDidDisconnectNotification, &screen);
    // Found again: an observer may have connected or pulled out screens meanwhile.
    const auto again =
        std::find_if(screens.begin(), screens.end(),
                     [&screen](const std::unique_ptr<Screen>& s) { return s.get() == &screen; });
    if (again != screens.end())
        screens.erase(again);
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
