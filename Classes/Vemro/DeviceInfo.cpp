#include "Classes/Vemro/DeviceInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Platform/ios/Bundle.h"
#include "Platform/ios/Device.h"

namespace
{
// Function-local statics: computed on first use, once, even when two threads ask together.
const char* OrNull(const std::string& text) noexcept
{
    return text.empty() ? nullptr : text.c_str();
}

std::string HomeSubfolder(const char* subfolder)
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return std::string();
    std::string path(home);
    if (path.back() != '/')
        path += '/';
    return path + subfolder;
}
} // namespace

const char* GetDocumentsFolder() noexcept
{
    static const std::string folder = HomeSubfolder("Documents");
    return OrNull(folder);
}

const char* GetCachesFolder() noexcept
{
    static const std::string folder = HomeSubfolder("Library/Caches");
    return OrNull(folder);
}

const char* GetLibraryFolderPath() noexcept
{
    static const std::string folder = HomeSubfolder("Library");
    return OrNull(folder);
}

const char* GetApplicationBundlePath() noexcept
{
    static const std::string path = host::GetMainBundlePath();
    return OrNull(path);
}

const char* GetAdvertisingIdentifier() noexcept
{
    return nullptr;
}

bool IsAdvertisingTrackingEnabled() noexcept
{
    return false;
}

const char* GetVendorIdentifier() noexcept
{
    return nullptr;
}

const char* GetDeviceName() noexcept
{
    static const std::string name = host::Device::Current().Name();
    return OrNull(name);
}

const char* GetSystemName() noexcept
{
    static const std::string name = host::Device::Current().SystemName();
    return OrNull(name);
}

const char* GetSystemVersion() noexcept
{
    static const std::string version = host::Device::Current().SystemVersion();
    return OrNull(version);
}

const char* GetDeviceModelString() noexcept
{
    static const std::string model = host::Device::Current().Model();
    return OrNull(model);
}

int GetCPUCount() noexcept
{
    static std::atomic<int> count{0};
    int known = count.load(std::memory_order_relaxed);
    if (known > 0)
        return known;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    known = online > 0 ? static_cast<int>(online) : 0;
    if (known > 0)
        count.store(known, std::memory_order_relaxed);
    return known;
}

const char* GetPreferredLanguage() noexcept
{
    static const std::string language = host::Device::Current().PreferredLanguage();
    return OrNull(language);
}
