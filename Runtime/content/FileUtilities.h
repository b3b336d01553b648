#pragma once
// The thin layer most modules use on the virtual file system: yes/no questions about paths,
// directory creation and deletion, whole-file reads and writes, folder listings, the current
// directory and the application's standard folders. Paths are resolved through the file system
// first (except where noted), so a handler may map them. Safe on any thread as far as the file
// system is; failures come back as false, 0 or an empty string.
#include <cstddef>
#include <cstdint>
#include <set>

#include "Runtime/core/strings/String.h"

// Path queries; false or 0 for a path no handler serves.
bool IsDirectoryCreated(const core::string& path) noexcept;
bool IsFileCreated(const core::string& path) noexcept;
// False for an empty path.
bool IsPathCreated(const core::string& path) noexcept;
bool IsAbsoluteFilePath(const core::string& path) noexcept;
uint64_t GetFileLength(const core::string& path) noexcept;
// Not resolved. A directory is in use when anything inside is; a file when it cannot be opened
// or cannot be locked exclusively.
bool IsFileOrDirectoryInUse(const core::string& path) noexcept;
// A new folder named by the prefix and a fresh random GUID's text; the empty path when none could
// be made within the attempts.
core::string CreateUniqueTemporaryDirectory(const core::string& prefix, int attempts = 100) noexcept;
// The default download cache's folder name, whether or not it exists.
inline const char* GetDefaultCacheFolderName() noexcept
{
    return "Shared";
}

// True for an existing directory, false for an existing file; else creates the directory and
// prints its failure.
bool CreateDirectory(const core::string& path) noexcept;
bool DeleteFileOrDirectory(const core::string& path) noexcept;
bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t flags) noexcept;

// True only when the whole file was read. A failed read empties the string; a failed open (or
// an unknown size) leaves it as it was.
bool ReadStringFromFile(core::string* output, const core::string& path) noexcept;
bool WriteBytesToFile(const void* data, size_t size, const core::string& path) noexcept;
// Opens the path unresolved and reads length bytes at position.
bool ReadFromFile(const core::string& path, void* buffer, uint64_t position, uint64_t length) noexcept;

// How GetFolderContentsAtPath names what it lists.
enum FolderContentsNaming
{
    kFolderContentsRelativeToCurrentDirectory = 0,
    kFolderContentsRelativeToPrefix = 1,
    kFolderContentsFullPaths = 2,
};

// Inserts the folder's entries into a sorted set; always true.
bool GetFolderContentsAtPath(const core::string& path, bool recursive, std::set<core::string>& paths,
                             int naming = kFolderContentsFullPaths,
                             const core::string& prefix = core::string()) noexcept;
bool GetFolderContentsAtPath(const core::string& path, std::set<core::string>& paths) noexcept;

// Stores the path (at most 1039 characters) as the file system's current directory.
void SetCurrentDirectory(const core::string& path) noexcept;
// Empties it again at runtime clean-up.
void ResetCurrentDirectory() noexcept;

// The application contents folder joined with "Data".
core::string GetDataFolder() noexcept;
// The relative path "Shared".
core::string GetSharedFolder() noexcept;
