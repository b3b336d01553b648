#pragma once
// The device's local file system: the POSIX handler plus the marker that leaves a file out of
// device backups, kept as a user extended attribute of the file.
#include "Runtime/content/LocalFileSystemPosix.h"

// Sets (exclude) or removes the backup-exclusion attribute of the file; answers whether the
// attribute call succeeded (false where the file system keeps no user attributes). Removing an
// attribute that is not there succeeds.
bool SetExcludedFromBackup(const char* path, bool exclude) noexcept;
// Whether the file carries the backup-exclusion attribute.
bool IsExcludedFromBackup(const char* path) noexcept;

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    // Only bits 1 and 8 matter: either one in the values excludes the file from backups. A mask
    // with neither bit, or without bit 8 and values with neither bit, changes nothing.
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t values) noexcept override;

    // The application bundle is both the application's path and its folder: the executable, the
    // "Data" folder and the information dictionary all sit directly inside it.
    core::string GetApplicationPath() noexcept override;
    core::string GetApplicationFolder() noexcept override;
    // The system's Caches folder; the system makes it, so it is not created here.
    core::string GetCachesFolder() noexcept override;
    // The application's Library folder.
    core::string GetUserDataFolder() noexcept override;
};
