#pragma once
// The current device, as far as the shell asks about it: who it is (model, name, system, idiom,
// preferred language; each configurable, with a Korean phone as the default, so that tests and
// headless runs can play other devices), the way it is held (its device orientation, announced
// with a notification while orientation notifications are generated), the network it reaches, and
// the vibrations it was asked for.
//
// Main thread only.
#include <cstdint>
#include <string>

namespace host
{

// Posted with the device as the object when its orientation changes while notifications are
// generated.
extern const char* const kDeviceOrientationDidChangeNotification;

// The device's orientation: how it is held, not how the interface is turned.
enum DeviceOrientation : int
{
    kDeviceOrientationUnknown = 0,
    kDeviceOrientationPortrait = 1,
    kDeviceOrientationPortraitUpsideDown = 2,
    kDeviceOrientationLandscapeLeft = 3, // home button on the right
    kDeviceOrientationLandscapeRight = 4,
    kDeviceOrientationFaceUp = 5,
    kDeviceOrientationFaceDown = 6,
};

enum UserInterfaceIdiom : int
{
    kUserInterfaceIdiomPhone = 0,
    kUserInterfaceIdiomPad = 1,
};

// Reachability flags of the network, as the system's reachability query reports them.
enum : uint32_t
{
    kReachabilityReachable = 1u << 1,
    kReachabilityConnectionRequired = 1u << 2,
    kReachabilityIsWWAN = 1u << 18,
};

class Device
{
public:
    static Device& Current() noexcept;

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The setters take null or empty as "back to the default".
    const std::string& SystemVersion() const noexcept { return m_SystemVersion; }
    void SetSystemVersion(const char* version);
    const std::string& SystemName() const noexcept { return m_SystemName; }
    void SetSystemName(const char* name);
    // The kernel's machine name of the device ("iPhone8,1").
    const std::string& Model() const noexcept { return m_Model; }
    void SetModel(const char* model);
    // The name the owner gave the device.
    const std::string& Name() const noexcept { return m_Name; }
    void SetName(const char* name);
    // The first of the user's preferred languages, as a language tag ("ko-KR").
    const std::string& PreferredLanguage() const noexcept { return m_PreferredLanguage; }
    void SetPreferredLanguage(const char* language);

    int UserInterfaceIdiom() const noexcept { return m_Idiom; }
    void SetUserInterfaceIdiom(int idiom) noexcept { m_Idiom = idiom; }

    bool IsGeneratingDeviceOrientationNotifications() const noexcept { return m_OrientationNotifications; }
    void BeginGeneratingDeviceOrientationNotifications() noexcept { m_OrientationNotifications = true; }
    void EndGeneratingDeviceOrientationNotifications() noexcept { m_OrientationNotifications = false; }

    // Unknown (0) while orientation notifications are not generated, as on the system.
    int Orientation() const noexcept { return m_OrientationNotifications ? m_Orientation : 0; }
    // The person turns the device: values outside 0 to 6 are ignored. Posts the change notification
    // when notifications are generated and the orientation changed.
    void SetOrientation(int orientation);

    // The flags of the network path to the internet.
    uint32_t ReachabilityFlags() const noexcept { return m_ReachabilityFlags; }
    void SetReachabilityFlags(uint32_t flags) noexcept { m_ReachabilityFlags = flags; }

    // Restores every default (a new device for the next test).
    void Reset();

private:
    Device();

    std::string m_SystemVersion;
    std::string m_SystemName;
    std::string m_Model;
    std::string m_Name;
    std::string m_PreferredLanguage;
    int m_Idiom = kUserInterfaceIdiomPhone;
    int m_Orientation = kDeviceOrientationPortrait;
    bool m_OrientationNotifications = false;
    uint32_t m_ReachabilityFlags = kReachabilityReachable;
};

// The values a device reports until it is told others.
extern const char* const kDefaultSystemVersion;
extern const char* const kDefaultSystemName;
extern const char* const kDefaultDeviceModel;
extern const char* const kDefaultDeviceName;
extern const char* const kDefaultPreferredLanguage;

// The system sound that makes the device vibrate.
constexpr uint32_t kSystemSoundVibrate = 4095;
// Plays a system sound; this host only counts the vibrations.
void PlaySystemSound(uint32_t soundID) noexcept;
uint64_t VibrationCount() noexcept;

} // namespace host
