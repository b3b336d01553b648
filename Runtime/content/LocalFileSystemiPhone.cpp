#include "Runtime/content/LocalFileSystemiPhone.h"

#include <cerrno>
#include <sys/xattr.h>

#include "Classes/Vemro/DeviceInfo.h"
#include "Classes/Vemro/DeviceQueries.h"
#include "Runtime/content/FileEntry.h"

namespace
{
// Linux keeps attributes a user may set in the "user." namespace.
constexpr const char kBackupAttribute[] = "user.com.apple.MobileBackup";

core::string StringOrEmpty(const char* text) noexcept
{
    return text != nullptr ? core::string(text) : core::string();
}
} // namespace

bool SetExcludedFromBackup(const char* path, bool exclude) noexcept
{
    if (exclude)
    {
        const unsigned char one = 1;
        return setxattr(path, kBackupAttribute, &one, sizeof(one), 0) == 0;
    }
    return removexattr(path, kBackupAttribute) == 0 || errno == ENODATA;
}

bool IsExcludedFromBackup(const char* path) noexcept
{
    unsigned char value = 0;
    return getxattr(path, kBackupAttribute, &value, sizeof(value)) == 1 && value == 1;
}

bool LocalFileSystemiPhone::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t values) noexcept
{
    return SetFileBackupFlags(entry.GetPath(), mask, values);
}

core::string LocalFileSystemiPhone::GetApplicationPath() noexcept
{
    return StringOrEmpty(GetApplicationBundlePath());
}

core::string LocalFileSystemiPhone::GetApplicationFolder() noexcept
{
    return GetApplicationPath();
}

core::string LocalFileSystemiPhone::GetCachesFolder() noexcept
{
    return StringOrEmpty(::GetCachesFolder());
}

core::string LocalFileSystemiPhone::GetUserDataFolder() noexcept
{
    return StringOrEmpty(GetLibraryFolderPath());
}
