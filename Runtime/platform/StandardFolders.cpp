#include "Runtime/platform/StandardFolders.h"

#include "Runtime/content/StartupFileHelpers.h"
#include "Runtime/platform/SystemInfo.h"

namespace
{
core::string ExistingFolderOrEmpty(const core::string& folder) noexcept
{
    if (folder.empty() || !CreateDirectoryRecursive(folder))
        return core::string();
    return folder;
}
} // namespace

core::string GetPersistentDataPath() noexcept
{
    return ExistingFolderOrEmpty(PlatformGetDocumentsFolder());
}

core::string GetTemporaryCachePath() noexcept
{
    return ExistingFolderOrEmpty(PlatformGetCachesFolder());
}
