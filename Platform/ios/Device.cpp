#include "Platform/ios/Device.h"

#include "Platform/ios/NotificationCenter.h"

namespace host
{

const char* const kDeviceOrientationDidChangeNotification = "DeviceOrientationDidChangeNotification";

const char* const kDefaultSystemVersion = "10.3";
const char* const kDefaultSystemName = "iOS";
const char* const kDefaultDeviceModel = "iPhone8,1";
const char* const kDefaultDeviceName = "iPhone";
const char* const kDefaultPreferredLanguage = "ko-KR";

namespace
{
uint64_t s_Vibrations = 0;

std::string OrDefault(const char* value, const char* fallback)
{
    return value && *value ? value : fallback;
}
} // namespace

Device::Device()
{
    Reset();
}

Device& Device::Current() noexcept
{
    static Device device;
    return device;
}

void Device::SetSystemVersion(const char* version)
{
    m_SystemVersion = OrDefault(version, kDefaultSystemVersion);
}

void Device::SetSystemName(const char* name)
{
    m_SystemName = OrDefault(name, kDefaultSystemName);
}

void Device::SetModel(const char* model)
{
    m_Model = OrDefault(model, kDefaultDeviceModel);
}

void Device::SetName(const char* name)
{
    m_Name = OrDefault(name, kDefaultDeviceName);
}

void Device::SetPreferredLanguage(const char* language)
{
    m_PreferredLanguage = OrDefault(language, kDefaultPreferredLanguage);
}

void Device::SetOrientation(int orientation)
{
    if (orientation < kDeviceOrientationUnknown || orientation > kDeviceOrientationFaceDown ||
        orientation == m_Orientation)
        return;
    m_Orientation = orientation;
    if (m_OrientationNotifications)
        NotificationCenter::Default().Post(kDeviceOrientationDidChangeNotification, this);
}

void Device::Reset()
{
    m_SystemVersion = kDefaultSystemVersion;
    m_SystemName = kDefaultSystemName;
    m_Model = kDefaultDeviceModel;
    m_Name = kDefaultDeviceName;
    m_PreferredLanguage = kDefaultPreferredLanguage;
    m_Idiom = kUserInterfaceIdiomPhone;
    m_Orientation = kDeviceOrientationPortrait;
    m_OrientationNotifications = false;
    m_ReachabilityFlags = kReachabilityReachable;
}

void PlaySystemSound(uint32_t soundID) noexcept
{
    if (soundID == kSystemSoundVibrate)
        ++s_Vibrations;
}

uint64_t VibrationCount() noexcept
{
    return s_Vibrations;
}

} // namespace host
