#include "Runtime/content/LocalFileSystemPosix.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/StartupFileHelpers.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
FileError MapErrno(int error) noexcept
{
    switch (error)
    {
    case 0:
        return kFileErrorNone;
    case EPERM:
    case EACCES:
        return kFileErrorAccessDenied;
    case ENOENT:
        return kFileErrorNotFound;
    case EXDEV:
        return kFileErrorCrossHandler;
    default:
        return kFileErrorOther;
    }
}

FILE* StreamOf(const FileEntry& entry) noexcept
{
    return static_cast<FILE*>(entry.GetData());
}

// Read and write: creates a missing file without ever truncating one that exists, also when
// another process creates it in between.
FILE* OpenForUpdate(const char* path) noexcept
{
    const int descriptor = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    FILE* stream = fdopen(descriptor, "r+b");
    if (stream == nullptr)
    {
        const int error = errno;
        close(descriptor);
        errno = error;
    }
    return stream;
}

enum : uint64_t
{
    kCopyBufferSize = 65536
};
} // namespace

LocalFileSystemPosix::LocalFileSystemPosix() noexcept = default;
LocalFileSystemPosix::~LocalFileSystemPosix() noexcept = default;

bool LocalFileSystemPosix::Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) noexcept
{
    FILE* stream = nullptr;
    errno = 0;
    switch (permission)
    {
    case kFilePermissionRead:
        stream = fopen(entry.GetPath(), "rb");
        break;
    case kFilePermissionWrite:
        stream = fopen(entry.GetPath(), "wb");
        break;
    case kFilePermissionReadWrite:
        stream = OpenForUpdate(entry.GetPath());
        break;
    case kFilePermissionAppend:
        stream = fopen(entry.GetPath(), "ab");
        if (stream != nullptr)
            fseeko(stream, 0, SEEK_END);
        break;
    default:
        errno = EINVAL;
        break;
    }
    if (stream != nullptr)
        errno = 0;
    entry.SetData(stream);
    entry.SetHandler(this);
    entry.SetAccessor(this);
    entry.SetError(MapErrno(errno));
    return entry.GetError() == kFileErrorNone;
}

bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                  uint64_t* bytesRead) noexcept
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    if (fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        entry.SetError(MapErrno(errno));
        if (bytesRead != nullptr)
            *bytesRead = 0;
        return false;
    }
    clearerr(stream);
    const size_t count = fread(buffer, 1, size, stream);
    if (bytesRead != nullptr)
        *bytesRead = count;
    if (ferror(stream))
    {
        entry.SetError(MapErrno(errno));
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    clearerr(stream);
    const size_t count = fread(buffer, 1, size, stream);
    if (bytesRead != nullptr)
        *bytesRead = count;
    if (ferror(stream))
    {
        entry.SetError(MapErrno(errno));
        return false;
    }
    entry.SetError(kFileErrorNone);
    return count > 0;
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data,
                                   uint64_t* bytesWritten) noexcept
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    if (fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        entry.SetError(MapErrno(errno));
        if (bytesWritten != nullptr)
            *bytesWritten = 0;
        return false;
    }
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* data,
                                 uint64_t* bytesWritten) noexcept
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    clearerr(stream);
    const size_t count = fwrite(data, 1, size, stream);
    if (bytesWritten != nullptr)
        *bytesWritten = count;
    if (ferror(stream))
    {
        entry.SetError(MapErrno(errno));
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Close(FileEntry& entry) noexcept
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return true;
    entry.SetError(kFileErrorNone);
    entry.SetData(nullptr);
    if (fclose(stream) != 0)
    {
        entry.SetError(MapErrno(errno));
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, FileOrigin origin) noexcept
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    int whence = SEEK_SET;
    if (origin == kFileOriginCurrent)
        whence = SEEK_CUR;
    else if (origin == kFileOriginEnd)
        whence = SEEK_END;
    if (fseeko(stream, static_cast<off_t>(offset), whence) != 0)
    {
        entry.SetError(MapErrno(errno));
        return false;
    }
    return true;
}

uint64_t LocalFileSystemPosix::Position(FileEntry& entry) noexcept
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return 0;
    const off_t position = ftello(stream);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::SetLength(FileEntry& entry, uint64_t length) noexcept
{
    // The length is set on the path; buffered writes of an open stream must land first.
    if (FILE* stream = StreamOf(entry))
        fflush(stream);
    if (truncate(entry.GetPath(), static_cast<off_t>(length)) != 0)
    {
        entry.SetError(MapErrno(errno));
        return false;
    }
    return true;
}

uint64_t LocalFileSystemPosix::Size(FileEntry& entry) noexcept
{
    struct stat status;
    if (stat(entry.GetPath(), &status) != 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

bool LocalFileSystemPosix::HandlesPath(const char* path) noexcept
{
    return true;
}

const core::string& LocalFileSystemPosix::GetHomeDirectory() noexcept
{
    std::call_once(m_HomeDirectoryOnce,
                   [this]() noexcept
                   {
                       const char* home = getenv("HOME");
                       if (home != nullptr)
                       {
                           m_HomeDirectory = home;
                           return;
                       }
                       struct passwd record;
                       struct passwd* found = nullptr;
                       char buffer[4096];
                       if (getpwuid_r(getuid(), &record, buffer, sizeof(buffer), &found) == 0 &&
                           found != nullptr && found->pw_dir != nullptr)
                           m_HomeDirectory = found->pw_dir;
                   });
    return m_HomeDirectory;
}

core::string LocalFileSystemPosix::ToAbsolutePath(const char* path) noexcept
{
    if (path == nullptr)
        return core::string();
    if (IsAbsolutePath(path))
        return core::string(path);
    if (path[0] == '~')
    {
        core::string result(GetHomeDirectory());
        result.append(path + 1);
        return result;
    }
    FileSystem* fileSystem = GetFileSystem();
    const char* currentDirectory = fileSystem != nullptr ? fileSystem->GetCurrentDirectoryBuffer() : "";
    return AppendPathName(core::string(currentDirectory), core::string(path));
}

bool LocalFileSystemPosix::IsAbsolutePath(const char* path) noexcept
{
    return path != nullptr && path[0] == '/';
}

void LocalFileSystemPosix::AttachEntry(FileEntry& entry) noexcept
{
    entry.SetHandler(this);
    entry.SetAccessor(this);
}

void LocalFileSystemPosix::DetachEntry(FileEntry& entry) noexcept {}

const char* LocalFileSystemPosix::GetName() const noexcept
{
    return "Local";
}

bool LocalFileSystemPosix::GetParentDirectory(const char* path, core::string& parent) noexcept
{
    core::string copy(path != nullptr ? path : "");
    for (char& c : copy)
        if (c == '\\')
            c = '/';
    size_t end = copy.size();
    while (end > 0 && copy[end - 1] == '/')
        --end;
    size_t slash = end;
    while (slash > 0 && copy[slash - 1] != '/')
        --slash;
    if (slash == 0)
        return false;
    parent = copy.substr(0, slash - 1);
    return true;
}

const char* LocalFileSystemPosix::GetLastPathNameComponent(const char* path) noexcept
{
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = std::strrchr(path, '\\');
    if (backslash != nullptr)
        return backslash + 1;
    return path;
}

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry) noexcept
{
    struct stat status;
    return stat(entry.GetPath(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::IsMarked(FileEntry& entry) noexcept
{
    return false;
}

bool LocalFileSystemPosix::IsSymLink(FileEntry& entry) noexcept
{
    struct stat status;
    return lstat(entry.GetPath(), &status) == 0 && S_ISLNK(status.st_mode);
}

FileTime LocalFileSystemPosix::GetLastModified(FileEntry& entry) noexcept
{
    struct stat status;
    if (stat(entry.GetPath(), &status) != 0)
        return FileTime::FromSeconds(0);
    return FileTime::FromSeconds(static_cast<uint64_t>(status.st_mtime));
}

bool LocalFileSystemPosix::IsLocked(FileEntry& entry) noexcept
{
    if (IsDirectory(entry) && Exists(entry))
    {
        dynamic_array<FileEntryInfo> contents(kMemDynamicArray);
        if (!Enumerate(entry, contents, false, kEnumerateKeepAll))
            return false;
        for (const FileEntryInfo& info : contents)
        {
            // A linked directory is not searched: a link back up the tree would never end.
            if (info.isDirectory && info.isSymLink)
                continue;
            FileEntry child(info.path);
            if (child.IsLocked())
                return true;
        }
        return false;
    }
    if (!Exists(entry))
        return false;

    FileEntry copy(entry);
    copy.SetHandler(this);
    copy.SetAccessor(this);
    if (!Open(copy, kFilePermissionRead, 0))
        return true;
    const int descriptor = fileno(StreamOf(copy));
    const bool lockFailed = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!lockFailed)
        flock(descriptor, LOCK_UN | LOCK_NB);
    Close(copy);
    return lockFailed;
}

bool LocalFileSystemPosix::ApplyEntryFlag(FileEntry& entry, uint32_t value) noexcept
{
    return false;
}

bool LocalFileSystemPosix::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t values) noexcept
{
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntry& entry) noexcept
{
    FILE* stream = fopen(entry.GetPath(), "w");
    if (stream == nullptr)
    {
        entry.SetError(MapErrno(errno));
        return false;
    }
    return fclose(stream) == 0;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileEntry& entry) noexcept
{
    if (mkdir(entry.GetPath(), 0755) != 0)
    {
        entry.SetError(MapErrno(errno));
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive) noexcept
{
    const bool isLink = IsSymLink(entry);
    if (IsDirectory(entry) && !isLink)
    {
        if (recursive)
        {
            dynamic_array<FileEntryInfo> contents(kMemDynamicArray);
            Enumerate(entry, contents, false, kEnumerateKeepAll);
            for (const FileEntryInfo& info : contents)
            {
                FileEntry child(info.path);
                if (child.GetHandler() != nullptr)
                    child.GetHandler()->Delete(child, true);
            }
        }
        return rmdir(entry.GetPath()) == 0;
    }
    return unlink(entry.GetPath()) == 0;
}

bool LocalFileSystemPosix::DeleteRecursively(FileEntry& entry) noexcept
{
    Delete(entry, true);
    return true;
}

bool LocalFileSystemPosix::GetRealPath(FileEntry& entry, FileEntry& realPath) noexcept
{
    // Let the C library size the buffer: a fixed one could be overrun by a long resolved path.
    char* resolved = realpath(entry.GetPath(), nullptr);
    if (resolved == nullptr)
        return false;
    realPath.SetPath(resolved);
    free(resolved);
    return true;
}

bool LocalFileSystemPosix::Lock(FileEntry& entry, FileLockMode mode) noexcept
{
    if (mode == kFileLockUnlock)
    {
        FILE* stream = StreamOf(entry);
        if (stream != nullptr && flock(fileno(stream), LOCK_UN) == 0)
            return Close(entry);
        return false;
    }
    if (StreamOf(entry) == nullptr && !Open(entry, kFilePermissionReadWrite, 1))
        return false;
    const int operation = mode == kFileLockExclusive ? LOCK_EX : LOCK_SH;
    if (flock(fileno(StreamOf(entry)), operation | LOCK_NB) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::CopyFile(FileEntry& from, FileEntry& to) noexcept
{
    FileAccessor source;
    FileAccessor destination;
    if (!source.Open(from.GetPath(), kFilePermissionRead, 0) ||
        !destination.Open(to.GetPath(), kFilePermissionWrite, 0))
        return false;

    const uint64_t size = source.Size();
    if (size == 0)
        return true;
    const uint64_t bufferSize = size < kCopyBufferSize ? size : kCopyBufferSize;
    void* buffer = VEMRO_MALLOC(kMemTempAlloc, bufferSize);
    bool success = true;
    uint64_t written = 0;
    while (written < size)
    {
        uint64_t bytesRead = 0;
        if (!source.Read(bufferSize, buffer, &bytesRead))
        {
            success = false;
            break;
        }
        uint64_t bytesWritten = 0;
        const bool wrote = destination.Write(bytesRead, buffer, &bytesWritten);
        written += bytesWritten;
        if (!wrote)
        {
            success = false;
            break;
        }
    }
    VEMRO_FREE(kMemTempAlloc, buffer);
    if (!destination.Close())
        success = false;
    return success;
}

bool LocalFileSystemPosix::Move(FileEntry& from, FileEntry& to) noexcept
{
    const core::string source = ToAbsolutePath(from.GetPath());
    const core::string destination = ToAbsolutePath(to.GetPath());
    const int result = rename(source.c_str(), destination.c_str());
    from.SetError(result == 0 ? kFileErrorNone : MapErrno(errno));
    return from.GetError() == kFileErrorNone;
}

FileEntryQueryInfo LocalFileSystemPosix::QueryEntryInfo(FileEntry& entry) noexcept
{
    return FileEntryQueryInfo{{0, 0}};
}

bool LocalFileSystemPosix::ProbeEntry(FileEntry& entry, bool flag) noexcept
{
    return !flag && Exists(entry);
}

bool LocalFileSystemPosix::Enumerate(FileEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                                     uint32_t filter) noexcept
{
    DIR* directory = opendir(entry.GetPath());
    if (directory == nullptr)
        return false;

    const char* directoryPath = entry.GetPath();
    const size_t directoryLength = std::strlen(directoryPath);
    const bool needsSlash = directoryLength == 0 || directoryPath[directoryLength - 1] != '/';
    bool success = true;
    while (struct dirent* item = readdir(directory))
    {
        const char* name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;

        // A path cut to fit the record would name another file (and a recursive delete would
        // act on it): such a name is left out.
        const size_t nameLength = std::strlen(name);
        if (directoryLength + (needsSlash ? 1 : 0) + nameLength >= kFileEntryPathLength)
            continue;

        FileEntryInfo info;
        std::memcpy(info.path, directoryPath, directoryLength);
        size_t length = directoryLength;
        if (needsSlash)
            info.path[length++] = '/';
        std::memcpy(info.path + length, name, nameLength + 1);

        struct stat status;
        if (stat(info.path, &status) == 0)
        {
            info.isDirectory = S_ISDIR(status.st_mode);
            info.lastModified = FileTime::FromSeconds(static_cast<uint64_t>(status.st_mtime));
        }
        else
        {
            info.isDirectory = false;
            info.lastModified = FileTime::FromSeconds(0);
        }
        // stat follows links; lstat tells whether the name itself is one (dangling ones too).
        struct stat linkStatus;
        info.isSymLink = lstat(info.path, &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
        info.isHidden = name[0] == '.';

        if (IsFilteredFileEntryInfo(info, name, filter))
            continue;
        out.push_back(info);

        // Linked directories are listed but never entered: a link to an ancestor would recurse
        // without end.
        if (recursive && info.isDirectory && !info.isSymLink)
        {
            FileEntry child;
            child.SetRawPath(info.path);
            if (!Enumerate(child, out, true, filter))
            {
                success = false;
                break;
            }
        }
    }
    closedir(directory);
    return success;
}

bool LocalFileSystemPosix::Touch(FileEntry& entry) noexcept
{
    return utime(entry.GetPath(), nullptr) == 0;
}

bool LocalFileSystemPosix::Exists(FileEntry& entry) noexcept
{
    return access(entry.GetPath(), F_OK) == 0;
}

core::string LocalFileSystemPosix::GetApplicationPath() noexcept
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->GetApplicationPath() : core::string();
}

core::string LocalFileSystemPosix::GetApplicationFolder() noexcept
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

core::string LocalFileSystemPosix::GetManagedFolder() noexcept
{
    return AppendPathName(GetDataFolder(), core::string("Managed"));
}

core::string LocalFileSystemPosix::GetDataFolder() noexcept
{
    return AppendPathName(GetApplicationFolder(), core::string("Data"));
}

core::string LocalFileSystemPosix::GetCachesFolder() noexcept
{
    const core::string userData = GetUserDataFolder();
    if (userData.empty())
        return userData;
    core::string caches = AppendPathName(userData, core::string("Caches"));
    CreateDirectoryRecursive(caches);
    return caches;
}

core::string LocalFileSystemPosix::GetUserDataFolder() noexcept
{
    return GetUserConfigFolder();
}

core::string LocalFileSystemPosix::GetUserConfigFolder() noexcept
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return core::string();
    core::string folder = AppendPathName(core::string(home), core::string(".config/vemro3d"));
    FileEntry entry;
    entry.SetRawPath(folder.c_str());
    if (!(IsDirectory(entry) && Exists(entry)))
    {
        PrintfConsole("Creating user config folder: %s\n", folder.c_str());
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

core::string LocalFileSystemPosix::GetLastErrorText() noexcept
{
    return core::string();
}

int32_t LocalFileSystemPosix::GetLastErrorCode() noexcept
{
    return 0;
}

bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t& bytes) noexcept
{
    struct statvfs info;
    if (statvfs(path, &info) != 0)
    {
        PrintfConsole("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    bytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
    return true;
}
