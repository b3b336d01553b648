#include "Classes/Vemro/DeviceInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

#include "Platform/ios/Bundle.h"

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
    return nullptr;
}

const char* GetSystemName() noexcept
{
    return nullptr;
}

const char* GetSystemVersion() noexcept
{
    return nullptr;
}

const char* GetDeviceModelString() noexcept
{
    static const std::string model = []
    {
        utsname name;
        if (uname(&name) != 0)
            return std::string();
        return std::string(name.machine);
    }();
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

bool LanguageTagFromLocale(const char* locale, char* tag, int tagSize) noexcept
{
    if (locale == nullptr || tag == nullptr || tagSize <= 0)
        return false;
    int length = 0;
    // The language and territory end at the code set, the modifier or the next list entry.
    while (locale[length] != '\0' && locale[length] != '.' && locale[length] != '@' && locale[length] != ':')
        ++length;
    if (length == 0 || (length == 1 && locale[0] == 'C') || (length == 5 && strncmp(locale, "POSIX", 5) == 0))
        return false;
    if (length > tagSize - 1)
        length = tagSize - 1;
    for (int i = 0; i < length; ++i)
        tag[i] = locale[i] == '_' ? '-' : locale[i];
    tag[length] = '\0';
    return true;
}

const char* GetPreferredLanguage() noexcept
{
    static const std::string language = []
    {
        // The order in which the C library itself picks the message language.
        const char* const variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        for (const char* variable : variables)
        {
            const char* value = getenv(variable);
            if (value == nullptr || value[0] == '\0')
                continue;
            char tag[64];
            if (LanguageTagFromLocale(value, tag, sizeof(tag)))
                return std::string(tag);
            // A "C" locale in a stronger setting hides the weaker ones.
            return std::string();
        }
        return std::string();
    }();
    return OrNull(language);
}
