#pragma once
// The current device, as far as the shell asks about it: its system version (configurable, so that
// the shell's version-dependent paths can be exercised) and whether it generates orientation
// notifications.
//
// Main thread only.
#include <string>

namespace host
{

class Device
{
public:
    static Device& Current() noexcept;

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& SystemVersion() const noexcept { return m_SystemVersion; }
    // Null or empty restores the default version.
    void SetSystemVersion(const char* version);

    bool IsGeneratingDeviceOrientationNotifications() const noexcept { return m_OrientationNotifications; }
    void BeginGeneratingDeviceOrientationNotifications() noexcept { m_OrientationNotifications = true; }
    void EndGeneratingDeviceOrientationNotifications() noexcept { m_OrientationNotifications = false; }

private:
    Device();

    std::string m_SystemVersion;
    bool m_OrientationNotifications = false;
};

// The system version a device reports until it is told another.
extern const char* const kDefaultSystemVersion;

} // namespace host
