#pragma once
// The plain values the file system, its handlers and their callers exchange. The numbers are
// fixed: callers pass them as plain integers, so the enumerations have an int underneath and an
// unknown number stays a value a handler can refuse.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/strings/FileTime.h"

// Room for a path in an entry or a listing record, terminator included.
enum : size_t
{
    kFileEntryPathLength = 1040
};

enum FilePermission : int
{
    kFilePermissionRead = 0,
    kFilePermissionWrite = 1,     // create or truncate
    kFilePermissionReadWrite = 2, // create when missing
    kFilePermissionAppend = 3,    // create when missing; position starts at the end
};

enum FileOrigin : int
{
    kFileOriginBegin = 1,
    kFileOriginCurrent = 2,
    kFileOriginEnd = 3,
};

enum FileLockMode : int
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

enum FileError : int
{
    kFileErrorNone = 0,
    kFileErrorNotFound = 1,
    kFileErrorAccessDenied = 9,
    kFileErrorCrossHandler = 10, // different handlers, or a move across devices
    kFileErrorOther = 14,
    kFileErrorNotSupported = 15,
};

// Filter bits of an enumeration: a set bit leaves the matching records out of the listing.
enum FileEnumerationFlags : uint32_t
{
    kEnumerateKeepAll = 0,
    kEnumerateSkipHiddenFiles = 2,
    kEnumerateSkipHiddenDirectories = 4,
    kEnumerateSkipVisibleFiles = 8,
    kEnumerateSkipVisibleDirectories = 16,
    kEnumerateSkipIgnoredNames = 0x20,   // ".name", "cvs" in any case, "name~"
    kEnumerateSkipTemporaryFiles = 0x40, // non-directories ending in ".tmp" in any case
};

// One record of a directory listing.
struct FileEntryInfo
{
    char path[kFileEntryPathLength];
    FileTime lastModified;
    bool isDirectory;
    bool isSymLink;
    bool isHidden;
};

// Whether the filter leaves the record out; name is the record's last path component.
bool IsFilteredFileEntryInfo(const FileEntryInfo& info, const char* name, uint32_t filter) noexcept;

// A 16-byte answer no handler of this system fills: all of them answer zero.
struct FileEntryQueryInfo
{
    uint64_t values[2];
};
static_assert(sizeof(FileEntryQueryInfo) == 16, "the entry information slot answers 16 bytes");
