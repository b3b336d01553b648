#pragma once
// The device's screen: its size in points, its scale (pixels per point) and the interface
// orientation it is shown in. As on the system from version 8 on, the bounds follow the interface
// orientation: a landscape interface swaps the width and the height of the upright screen.
//
// Main thread only.
#include <vector>

#include "Platform/ios/Geometry.h"

namespace host
{

// Posted with the screen as the object when a second screen is plugged in or pulled out.
extern const char* const kScreenDidConnectNotification;
extern const char* const kScreenDidDisconnectNotification;

class Screen
{
public:
    static Screen& Main() noexcept;
    // The screens connected now, the main one first, the others in the order they came.
    static std::vector<Screen*> Screens();
    // Plugs in another screen of that upright size in points and scale (values that are not
    // positive keep the phone's) and posts its connection.
    static Screen& Connect(double width, double height, double scale);
    // Posts the disconnection of a screen that Connect made, then destroys it; observers must let
    // go of it while the notification is delivered. The main screen cannot be pulled out.
    static void Disconnect(Screen& screen);

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // At the origin, in points, as the interface is turned now.
    Rect Bounds() const noexcept;
    // The screen held upright.
    Size NativeSize() const noexcept { return Size{m_Width, m_Height}; }
    double Scale() const noexcept { return m_Scale; }
    // The scale of the physical pixels; the same as Scale on every screen this host plays.
    double NativeScale() const noexcept { return m_Scale; }
    // The size of the upright screen and its scale. Values that are not positive are ignored.
    void SetSize(double width, double height, double scale) noexcept;

    // 1 portrait, 2 portrait upside down, 3 landscape right, 4 landscape left; others are ignored.
    int InterfaceOrientation() const noexcept { return m_InterfaceOrientation; }
    void SetInterfaceOrientation(int orientation) noexcept;

    // The screen's force-touch capability: 0 unknown, 1 unavailable, 2 available.
    int ForceTouchCapability() const noexcept { return m_ForceTouchCapability; }
    void SetForceTouchCapability(int capability) noexcept { m_ForceTouchCapability = capability; }

private:
    Screen() = default;

    // A 4.7-inch phone held upright.
    double m_Width = 375.0;
    double m_Height = 667.0;
    double m_Scale = 2.0;
    int m_InterfaceOrientation = 1;
    int m_ForceTouchCapability = 1;
};

// Whether an interface orientation turns the screen on its side.
constexpr bool IsLandscapeInterfaceOrientation(int orientation) noexcept
{
    return orientation == 3 || orientation == 4;
}

} // namespace host
