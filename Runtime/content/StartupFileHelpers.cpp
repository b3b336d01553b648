#include "Runtime/content/StartupFileHelpers.h"

#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/identifiers/GUID.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
core::string ResolveStartupPath(const core::string& path) noexcept
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->ResolvePathOf(path) : path;
}
} // namespace

bool CreateDirectoryAt(const core::string& path, bool recursive) noexcept
{
    FileEntry entry(ResolveStartupPath(path).c_str());
    if (entry.Exists())
        return entry.IsDirectory();
    if (recursive)
        return CreateDirectoryRecursive(path);
    return entry.CreateAsDirectory();
}

bool CreateDirectoryRecursive(const core::string& path) noexcept
{
    if (path.empty())
        return CreateDirectory(path);
    if (IsDirectoryCreated(path))
        return true;

    const core::string parent = DeleteLastPathNameComponent(path);
    if (IsDirectoryCreated(parent))
    {
        if (IsPathCreated(path))
            return false;
        return CreateDirectory(path);
    }
    // A relative path of one component: nothing to create it in.
    if (parent.empty())
        return true;
    if (!CreateDirectoryRecursive(parent))
        return false;
    // The parent must exist now. When it does not (a relative path whose first component was
    // not created, a link that loops), asking again would recurse without end.
    if (!IsDirectoryCreated(parent))
        return false;
    return CreateDirectoryRecursive(path);
}

bool CreateEmptyFileIfMissing(const core::string& path) noexcept
{
    FileEntry entry(ResolveStartupPath(path).c_str());
    if (entry.Exists())
        return !entry.IsDirectory();
    return entry.CreateAsFile();
}

bool DeleteIfExists(const core::string& path, bool recursive) noexcept
{
    FileEntry entry(ResolveStartupPath(path).c_str());
    if (!entry.Exists())
        return false;
    return entry.Delete(recursive);
}

core::string GetApplicationContentsPath() noexcept
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->GetApplicationFolder() : core::string();
}

core::string CreateTemporaryCacheDirectory(const core::string& base, int attempts) noexcept
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        GUID guid;
        CreateGUID(&guid);
        core::string path(base);
        path.append(GUIDToString(guid));

        FileEntry entry(ResolveStartupPath(path).c_str());
        if (entry.Exists())
        {
            const core::string message = FormatString("Temporary cache directory '%s' exists", path.c_str());
            LogMessage(message.c_str(), 0, "", __LINE__, kScriptingWarning, 0, 0, nullptr);
            continue;
        }
        if (!entry.CreateAsDirectory())
        {
            const core::string message =
                FormatString("Failed to create temporary cache directory '%s'", path.c_str());
            LogMessage(message.c_str(), 0, "", __LINE__, kScriptingWarning, 0, 0, nullptr);
            continue;
        }
        return path;
    }
    return core::string();
}
