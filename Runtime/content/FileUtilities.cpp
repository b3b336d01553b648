#include "Runtime/content/FileUtilities.h"

#include <cstring>

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/StartupFileHelpers.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/identifiers/GUID.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
core::string Resolve(const core::string& path) noexcept
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->ResolvePathOf(path) : path;
}

// Drops the prefix and every '/' after it from a path that starts with it; else keeps the path.
core::string MakeRelative(const char* path, const core::string& prefix) noexcept
{
    if (prefix.empty() || std::strncmp(path, prefix.c_str(), prefix.size()) != 0)
        return core::string(path);
    const char* rest = path + prefix.size();
    while (*rest == '/')
        ++rest;
    return core::string(rest);
}
} // namespace

bool IsDirectoryCreated(const core::string& path) noexcept
{
    FileEntry entry(Resolve(path).c_str());
    return entry.IsExistingDirectory();
}

bool IsFileCreated(const core::string& path) noexcept
{
    FileEntry entry(Resolve(path).c_str());
    return !entry.IsDirectory() && entry.Exists();
}

bool IsPathCreated(const core::string& path) noexcept
{
    if (path.empty())
        return false;
    FileEntry entry(Resolve(path).c_str());
    return entry.Exists();
}

bool IsAbsoluteFilePath(const core::string& path) noexcept
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->IsAbsolutePath(path.c_str());
}

uint64_t GetFileLength(const core::string& path) noexcept
{
    FileEntry entry(Resolve(path).c_str());
    return entry.Size();
}

bool IsFileOrDirectoryInUse(const core::string& path) noexcept
{
    FileEntry entry(path.c_str());
    return entry.IsLocked();
}

core::string CreateUniqueTemporaryDirectory(const core::string& prefix, int attempts) noexcept
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        GUID guid;
        CreateGUID(&guid);
        core::string path = prefix;
        path += GUIDToString(guid);
        FileEntry entry(path.c_str());
        if (entry.Exists())
        {
            WarningString(FormatString("Temporary cache directory '%s' exists", path.c_str()).c_str());
            continue;
        }
        if (!entry.CreateAsDirectory())
        {
            WarningString(
                FormatString("Failed to create temporary cache directory '%s'", path.c_str()).c_str());
            return core::string();
        }
        return path;
    }
    return core::string();
}

bool CreateDirectory(const core::string& path) noexcept
{
    const core::string resolved = Resolve(path);
    FileEntry entry(resolved.c_str());
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDirectory())
        return true;
    FileSystem* fileSystem = GetFileSystem();
    const core::string errorText = fileSystem != nullptr ? fileSystem->GetLastErrorText() : core::string();
    const core::string currentDirectory =
        fileSystem != nullptr ? fileSystem->GetCurrentDirectory() : core::string();
    PrintfConsole("CreateDirectory '%s' failed: %s (current dir: %s)\n", resolved.c_str(), errorText.c_str(),
                  currentDirectory.c_str());
    return false;
}

bool DeleteFileOrDirectory(const core::string& path) noexcept
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->Delete(Resolve(path).c_str(), true);
}

bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t flags) noexcept
{
    FileEntry entry(Resolve(path).c_str());
    return entry.SetAttributes(mask, flags);
}

bool ReadStringFromFile(core::string* output, const core::string& path) noexcept
{
    FileEntry entry(Resolve(path).c_str());
    const uint64_t size = entry.Size();
    FileAccessor accessor;
    if (!accessor.Open(entry, kFilePermissionRead) || size == static_cast<uint64_t>(-1))
        return false;
    if (size == 0)
    {
        output->clear();
        accessor.Close();
        return true;
    }
    output->resize(size);
    uint64_t bytesRead = 0;
    const bool read = accessor.Read(size, output->data(), &bytesRead);
    accessor.Close();
    if (read && bytesRead == size)
        return true;
    output->clear();
    return false;
}

bool WriteBytesToFile(const void* data, size_t size, const core::string& path) noexcept
{
    FileAccessor accessor;
    if (!accessor.Open(Resolve(path).c_str(), kFilePermissionWrite))
        return false;
    uint64_t bytesWritten = 0;
    const bool written = accessor.Write(size, data, &bytesWritten);
    // A close that fails may have lost buffered bytes: the write did not succeed then.
    const bool closed = accessor.Close();
    return written && closed && bytesWritten == size;
}

bool ReadFromFile(const core::string& path, void* buffer, uint64_t position, uint64_t length) noexcept
{
    FileAccessor accessor;
    if (!accessor.Open(path.c_str(), kFilePermissionRead))
        return false;
    uint64_t bytesRead = 0;
    const bool read = accessor.ReadAt(position, length, buffer, &bytesRead);
    accessor.Close();
    return read && bytesRead == length;
}

bool GetFolderContentsAtPath(const core::string& path, bool recursive, std::set<core::string>& paths,
                             int naming, const core::string& prefix) noexcept
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return true;
    FileEntry entry(Resolve(path).c_str());
    dynamic_array<FileEntryInfo> contents(kMemDynamicArray);
    fileSystem->Enumerate(entry, contents, recursive, kEnumerateKeepAll);

    const core::string currentDirectory = fileSystem->GetCurrentDirectory();
    for (const FileEntryInfo& info : contents)
    {
        if (naming == kFolderContentsRelativeToCurrentDirectory)
            paths.insert(MakeRelative(info.path, currentDirectory));
        else if (naming == kFolderContentsRelativeToPrefix)
            paths.insert(MakeRelative(info.path, prefix));
        else
            paths.insert(core::string(info.path));
    }
    return true;
}

bool GetFolderContentsAtPath(const core::string& path, std::set<core::string>& paths) noexcept
{
    return GetFolderContentsAtPath(path, false, paths);
}

void SetCurrentDirectory(const core::string& path) noexcept
{
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->SetCurrentDirectory(path.c_str());
}

void ResetCurrentDirectory() noexcept
{
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->SetCurrentDirectory("");
}

core::string GetDataFolder() noexcept
{
    return AppendPathName(GetApplicationContentsPath(), core::string("Data"));
}

core::string GetSharedFolder() noexcept
{
    return core::string("Shared");
}
