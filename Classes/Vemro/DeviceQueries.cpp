#include "Classes/Vemro/DeviceQueries.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fontconfig/fontconfig.h>
#include <mutex>

#include "Classes/Vemro/DeviceInfo.h"
#include "Classes/Vemro/FallbackSystemFonts.h"
#include "Platform/ios/Application.h"
#include "Platform/ios/Bundle.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/PropertyList.h"
#include "Platform/ios/SystemVersion.h"
#include "Runtime/content/LocalFileSystemiPhone.h"

namespace
{
const int kUnknownLanguage = 42;

struct LanguageCode
{
    char code[3];
    int language;
};

// Compared in this order against the first two characters of the language.
const LanguageCode kLanguageCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31},
    {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14},
    {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20},
    {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27},
    {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35},
    {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};

bool StartsWith(const char* text, const char* prefix) noexcept
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The symbolic traits of a font.
constexpr uint32_t kItalicTrait = 1u << 0;
constexpr uint32_t kBoldTrait = 1u << 1;
// The backup-exclusion bits of a file-flag mask.
constexpr uint32_t kBackupBits = 1u | 8u;

std::atomic<SystemClockReader> gSystemClockReader{&clock_gettime};

// The font configuration the lookups use, loaded at the first lookup and released at exit: the
// library's shared default keeps memory that only its own shutdown gives back.
class DeviceQueriesFontConfig
{
public:
    DeviceQueriesFontConfig() : m_Config(FcInitLoadConfigAndFonts()) {}
    ~DeviceQueriesFontConfig()
    {
        if (m_Config != nullptr)
            FcConfigDestroy(m_Config);
    }
    DeviceQueriesFontConfig(const DeviceQueriesFontConfig&) = delete;
    DeviceQueriesFontConfig& operator=(const DeviceQueriesFontConfig&) = delete;

    FcConfig* Get() const noexcept { return m_Config; }

private:
    FcConfig* m_Config;
};

FcConfig* DeviceQueriesFonts()
{
    static DeviceQueriesFontConfig config;
    return config.Get();
}

// The string value of a font pattern's property, or empty.
core::string FontString(FcPattern* pattern, const char* property)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, property, 0, &value) != FcResultMatch || value == nullptr)
        return core::string();
    return core::string(reinterpret_cast<const char*>(value));
}

// Whether one of the font's family names is the family asked for, as the font system compares
// family names.
bool HasFamily(FcPattern* pattern, const char* family)
{
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (value != nullptr && FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family)) == 0)
            return true;
    return false;
}

struct InstallInformation
{
    std::once_flag once;
    int32_t mode = kInstallModeUnknown;
    std::mutex nameMutex;
    core::string installerName;
};

InstallInformation& Install()
{
    static InstallInformation information;
    return information;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[16384];
    size_t read = 0;
    // A profile is a few kilobytes; anything past 4 MiB is no profile.
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && bytes.size() < (4u << 20))
        bytes.append(buffer, read);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}
} // namespace

int SystemLanguageForTag(const char* language) noexcept
{
    if (language == nullptr)
        return kUnknownLanguage;
    if (StartsWith(language, "zh-Hans"))
        return 40;
    if (StartsWith(language, "zh-Hant") || StartsWith(language, "zh-HK") || StartsWith(language, "zh-TW"))
        return 41;
    if (language[0] == '\0' || language[1] == '\0')
        return kUnknownLanguage;
    for (const LanguageCode& entry : kLanguageCodes)
    {
        if (language[0] == entry.code[0] && language[1] == entry.code[1])
            return entry.language;
    }
    return kUnknownLanguage;
}

int GetSystemLanguage() noexcept
{
    static std::atomic<int> cached{-1};
    int language = cached.load(std::memory_order_relaxed);
    if (language == -1)
    {
        language = SystemLanguageForTag(GetPreferredLanguage());
        cached.store(language, std::memory_order_relaxed);
    }
    return language;
}

bool IsIPhone() noexcept
{
    static const bool isIPhone = []
    {
        const char* model = GetDeviceModelString();
        return model != nullptr && strncmp(model, "iPhone", 6) == 0;
    }();
    return isIPhone;
}

SystemFontInfo GetSystemFontInfo(const core::string& family, bool bold, uint32_t traits)
{
    SystemFontInfo info;
    FcConfig* const config = family.empty() ? nullptr : DeviceQueriesFonts();
    if (config == nullptr)
        return info;
    if (bold)
        traits |= kBoldTrait;
    FcPattern* wanted = FcPatternCreate();
    if (wanted == nullptr)
        return info;
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(wanted, FC_WEIGHT, (traits & kBoldTrait) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(wanted, FC_SLANT, (traits & kItalicTrait) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, wanted, &result);
    FcPatternDestroy(wanted);
    // The font system always offers something; only a font of the family asked for counts.
    if (match != nullptr && result == FcResultMatch && HasFamily(match, family.c_str()))
    {
        const core::string path = FontString(match, FC_FILE);
        // The path as it would fit a 256-byte buffer with its terminator.
        if (path.size() < 256)
            info.filePath = path;
        info.familyName = FontString(match, FC_FAMILY);
        info.fontName = FontString(match, FC_POSTSCRIPT_NAME);
        info.styleName = FontString(match, FC_STYLE);
        int weight = 0;
        int slant = 0;
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch)
            info.bold = weight >= FC_WEIGHT_BOLD;
        if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch)
            info.italic = slant != FC_SLANT_ROMAN;
    }
    if (match != nullptr)
        FcPatternDestroy(match);
    return info;
}

const char** GetFontFallbackList() noexcept
{
    return GetFallbackSystemFonts();
}

int InternetReachabilityForFlags(bool readable, uint32_t flags) noexcept
{
    if (!readable || (flags & host::kReachabilityReachable) == 0)
        return 0;
    if ((flags & host::kReachabilityConnectionRequired) != 0 && (flags & host::kReachabilityIsWWAN) == 0)
        return 0;
    if ((flags & host::kReachabilityIsWWAN) != 0)
        return 1;
    return 2;
}

int GetInternetReachability() noexcept
{
    return InternetReachabilityForFlags(true, host::Device::Current().ReachabilityFlags());
}

bool GetIdleTimerEnabled() noexcept
{
    const host::Application* application = host::Application::Shared();
    return application == nullptr || !application->IsIdleTimerDisabled();
}

void SetIdleTimerEnabled(bool enabled) noexcept
{
    if (host::Application* application = host::Application::Shared())
        application->SetIdleTimerDisabled(!enabled);
}

void Vibrate() noexcept
{
    host::PlaySystemSound(host::kSystemSoundVibrate);
}

bool IsSystemVersionAtLeast(const char* version) noexcept
{
    return host::IsSystemVersionAtLeast(host::Device::Current().SystemVersion().c_str(), version);
}

bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t values) noexcept
{
    if ((mask & kBackupBits) == 0 || ((mask & 8u) == 0 && (values & kBackupBits) == 0))
        return true;
    return SetExcludedFromBackup(path, (values & kBackupBits) != 0);
}

double GetTimeSinceBoot() noexcept
{
    // The boot clock itself, never the time of day minus the boot time: that jumps whenever the
    // time of day is set.
    timespec now{};
    if (gSystemClockReader.load(std::memory_order_acquire)(CLOCK_BOOTTIME, &now) != 0)
        return 0.0;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void SetSystemClockReader(SystemClockReader reader) noexcept
{
    gSystemClockReader.store(reader != nullptr ? reader : &clock_gettime, std::memory_order_release);
}

int32_t InstallModeForProfile(const std::string& profile)
{
    // The signature before the property list is skipped; the bytes are read as Latin-1, so any byte
    // is a character and the search cannot fail on them.
    const size_t start = profile.find("<plist");
    if (start == std::string::npos)
        return kInstallModeStore;
    const size_t end = profile.find("</plist>", start);
    if (end == std::string::npos)
        return kInstallModeStore;
    const std::string document = profile.substr(start, end - start) + "</plist>";
    const host::PropertyList list = host::PropertyList::Parse(document.data(), document.size());
    const host::PlistNode root = list.Root();
    if (root.Type() != host::PlistType::Dictionary)
        return kInstallModeStore;
    bool allDevices = false;
    if (root.Get("ProvisionsAllDevices").GetBoolean(allDevices) && allDevices)
        return kInstallModeEnterprise;
    const host::PlistNode devices = root.Get("ProvisionedDevices");
    if (!devices.IsNull() && devices.Size() > 0)
    {
        bool taskAllow = false;
        root.Get("Entitlements").Get("get-task-allow").GetBoolean(taskAllow);
        return taskAllow ? kInstallModeDeveloper : kInstallModeAdHoc;
    }
    return kInstallModeStore;
}

int32_t GetInstallMode()
{
    InstallInformation& install = Install();
    std::call_once(install.once,
                   [&install]
                   {
                       std::string profile;
                       const std::string path = host::GetMainBundlePath() + "/embedded.mobileprovision";
                       install.mode = ReadWholeFile(path, profile) ? InstallModeForProfile(profile)
                                                                   : int32_t(kInstallModeStore);
                   });
    return install.mode;
}

core::string GetInstallerName()
{
    InstallInformation& install = Install();
    const int32_t mode = GetInstallMode();
    std::lock_guard<std::mutex> lock(install.nameMutex);
    if (install.installerName.empty())
        install.installerName = mode == kInstallModeStore ? core::string("Apple Store") : core::string();
    return install.installerName;
}
