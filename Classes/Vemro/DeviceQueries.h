#pragma once

// Small platform queries the engine calls through plain functions: system fonts and the fallback
// list, network reachability, whether the device is an iPhone, the idle timer, vibration, the
// system language and version, the backup-exclusion flag of files, the time since boot, and the
// install mode and installer name read from the application's provisioning profile. Each falls
// back to a defined answer and none logs. The caches are filled on first use.
#include <cstdint>
#include <ctime>
#include <string>

#include "Runtime/core/strings/String.h"

// The system language as the engine's language number (English 10, Korean 23, unknown 42, ...),
// from the first preferred language.
int GetSystemLanguage() noexcept;
// The engine's language number for a preferred-language tag; 42 for none or an unknown code.
int SystemLanguageForTag(const char* language) noexcept;

// Whether the device model begins with "iPhone".
bool IsIPhone() noexcept;

// A system font of a family, as the dynamic-font code asks for it.
struct SystemFontInfo
{
    core::string fontName;
    core::string familyName;
    core::string styleName;
    core::string filePath;
    bool bold = false;
    bool italic = false;
};
// The installed font of that family that best matches the traits (bit 0 italic, bit 1 bold; bold
// adds bit 1). Four empty strings and both flags false when no font of the family is installed.
SystemFontInfo GetSystemFontInfo(const core::string& family, bool bold, uint32_t traits);
// The fallback font families, null-terminated, the first four ordered by the preferred language.
const char** GetFontFallbackList() noexcept;

// 0 not reachable, 1 through the carrier's data network, 2 through a local-area network.
int GetInternetReachability() noexcept;
// The reachability for the flags of the network path; `readable` false when they could not be read.
int InternetReachabilityForFlags(bool readable, uint32_t flags) noexcept;

// Whether the device may dim and lock its screen when nobody touches it.
bool GetIdleTimerEnabled() noexcept;
void SetIdleTimerEnabled(bool enabled) noexcept;
void Vibrate() noexcept;
// The device's system version compared numerically with the text: true unless it is lower.
bool IsSystemVersionAtLeast(const char* version) noexcept;

// Bit 0 or bit 3 of the mask asks about the backup-exclusion mark; the values' bit 0 or 3 set it,
// their absence (with bit 3 in the mask) removes it. Any other request succeeds without a change.
// Whether the mark could be changed.
bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t values) noexcept;

// Seconds since the machine started, counting the time it was suspended; never affected by
// changes of the time of day.
double GetTimeSinceBoot() noexcept;
// Replaces the kernel's clock reader (clock_gettime) behind GetTimeSinceBoot, so a test can move the
// time of day and the boot clock apart; null puts the kernel's back.
typedef int (*SystemClockReader)(clockid_t clock, timespec* now);
void SetSystemClockReader(SystemClockReader reader) noexcept;

enum InstallMode : int32_t
{
    kInstallModeUnknown = 0,
    kInstallModeStore = 1,
    kInstallModeDeveloper = 2,
    kInstallModeAdHoc = 3,
    kInstallModeEnterprise = 4,
};
// From the property list inside a provisioning profile's bytes (after its signature); the store
// for bytes that hold none.
int32_t InstallModeForProfile(const std::string& profile);
// Read once per process from the main bundle's "embedded.mobileprovision"; the store without one.
int32_t GetInstallMode();
// "Apple Store" for a store install, else empty.
core::string GetInstallerName();
