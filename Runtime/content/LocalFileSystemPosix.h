#pragma once
// Real files through the C library and POSIX: stdio streams (the entry's data), stat, directory
// streams, rename and flock. The handler has no lock: it runs on any thread, each entry on one
// thread at a time; its only state, the home directory, is looked up once.
#include <mutex>

#include "Runtime/content/LocalFileSystemHandler.h"

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix() noexcept;
    ~LocalFileSystemPosix() noexcept override;

    bool Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) noexcept override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                uint64_t* bytesRead) noexcept override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t* bytesWritten) noexcept override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) noexcept override;
    bool Close(FileEntry& entry) noexcept override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) noexcept override;
    uint64_t Position(FileEntry& entry) noexcept override;
    bool SetLength(FileEntry& entry, uint64_t length) noexcept override;
    uint64_t Size(FileEntry& entry) noexcept override;

    bool HandlesPath(const char* path) noexcept override;
    core::string ToAbsolutePath(const char* path) noexcept override;
    bool IsAbsolutePath(const char* path) noexcept override;
    void AttachEntry(FileEntry& entry) noexcept override;
    void DetachEntry(FileEntry& entry) noexcept override;
    const char* GetName() const noexcept override;
    bool GetParentDirectory(const char* path, core::string& parent) noexcept override;
    const char* GetLastPathNameComponent(const char* path) noexcept override;
    bool IsDirectory(FileEntry& entry) noexcept override;
    bool IsMarked(FileEntry& entry) noexcept override;
    bool IsSymLink(FileEntry& entry) noexcept override;
    FileTime GetLastModified(FileEntry& entry) noexcept override;
    bool IsLocked(FileEntry& entry) noexcept override;
    bool ApplyEntryFlag(FileEntry& entry, uint32_t value) noexcept override;
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t values) noexcept override;
    bool CreateAsFile(FileEntry& entry) noexcept override;
    bool CreateAsDirectory(FileEntry& entry) noexcept override;
    bool Delete(FileEntry& entry, bool recursive) noexcept override;
    bool DeleteRecursively(FileEntry& entry) noexcept override;
    bool GetRealPath(FileEntry& entry, FileEntry& realPath) noexcept override;
    bool Lock(FileEntry& entry, FileLockMode mode) noexcept override;
    bool CopyFile(FileEntry& from, FileEntry& to) noexcept override;
    bool Move(FileEntry& from, FileEntry& to) noexcept override;
    FileEntryQueryInfo QueryEntryInfo(FileEntry& entry) noexcept override;
    bool ProbeEntry(FileEntry& entry, bool flag) noexcept override;
    bool Enumerate(FileEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                   uint32_t filter) noexcept override;
    bool Touch(FileEntry& entry) noexcept override;
    bool Exists(FileEntry& entry) noexcept override;

    // The application path is the file system's buffer (FileSystem::SetApplicationPath).
    core::string GetApplicationPath() noexcept override;
    core::string GetApplicationFolder() noexcept override;
    core::string GetManagedFolder() noexcept override;
    core::string GetDataFolder() noexcept override;
    core::string GetCachesFolder() noexcept override;
    core::string GetUserDataFolder() noexcept override;
    core::string GetUserConfigFolder() noexcept override;
    core::string GetLastErrorText() noexcept override;
    int32_t GetLastErrorCode() noexcept override;
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) noexcept override;

private:
    const core::string& GetHomeDirectory() noexcept;

    core::string m_HomeDirectory;
    std::once_flag m_HomeDirectoryOnce;
};
