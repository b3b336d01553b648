#include "Runtime/player/PlatformInformation.h"

#include <atomic>

namespace
{
const char kLanguageCodes[40][3] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
    "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
    "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",
};

std::atomic<bool> gOperatingSystemFamilyQueried{false};
} // namespace

int32_t GetRuntimePlatform() noexcept
{
    return 8;
}

int32_t GetOperatingSystemFamily() noexcept
{
    gOperatingSystemFamilyQueried.store(true, std::memory_order_relaxed);
    return 0;
}

bool IsPlatformValue3To5(int32_t platform) noexcept
{
    return platform >= 3 && platform <= 5;
}

const char* GetPlatformName() noexcept
{
    return "iPhonePlayer";
}

core::string GetSystemLanguageCode(int index) noexcept
{
    if (index < 0 || index >= int(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0])))
        return core::string();
    return core::string(kLanguageCodes[index]);
}
