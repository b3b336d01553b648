#pragma once
// The handler interface of the virtual file system. A FileAccessorHandler opens, reads, writes
// and closes entries; a FileSystemHandler also serves paths: queries, changes and listings.
// Handlers live until the file system or their owner destroys them and must outlive every entry
// bound to them. Each handler guards its own state; every operation may run on any thread, with
// each entry used by one thread at a time.
#include <cstdint>

#include "Runtime/content/FileSystemTypes.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

class FileEntry;

class FileAccessorHandler
{
public:
    FileAccessorHandler() noexcept = default;
    virtual ~FileAccessorHandler() noexcept = default;
    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;

    // On success sets the entry's handler, accessor and data. The behaviour word is passed
    // through untouched.
    virtual bool Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) noexcept = 0;
    virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                        uint64_t* bytesRead) noexcept = 0;
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept = 0;
    virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data,
                         uint64_t* bytesWritten) noexcept = 0;
    virtual bool Write(FileEntry& entry, uint64_t size, const void* data,
                       uint64_t* bytesWritten) noexcept = 0;
    // Must accept an entry that is already closed.
    virtual bool Close(FileEntry& entry) noexcept = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) noexcept = 0;
    virtual uint64_t Position(FileEntry& entry) noexcept = 0;
    virtual bool SetLength(FileEntry& entry, uint64_t length) noexcept = 0;
    virtual uint64_t Size(FileEntry& entry) noexcept = 0;
};

class FileSystemHandler : public FileAccessorHandler
{
public:
    // Whether this handler serves the path (chooses among mounted handlers).
    virtual bool HandlesPath(const char* path) noexcept = 0;
    virtual core::string ToAbsolutePath(const char* path) noexcept = 0;
    virtual bool IsAbsolutePath(const char* path) noexcept = 0;
    // Binds a new entry: sets its handler and accessor (a redirecting handler may rewrite the
    // path and hand the entry on).
    virtual void AttachEntry(FileEntry& entry) noexcept = 0;
    virtual void DetachEntry(FileEntry& entry) noexcept = 0;
    virtual const char* GetName() const noexcept = 0;
    virtual bool GetParentDirectory(const char* path, core::string& parent) noexcept = 0;
    // Points into path, just after its last separator.
    virtual const char* GetLastPathNameComponent(const char* path) noexcept = 0;
    virtual bool IsDirectory(FileEntry& entry) noexcept = 0;
    virtual bool IsMarked(FileEntry& entry) noexcept = 0;
    virtual bool IsSymLink(FileEntry& entry) noexcept = 0;
    virtual FileTime GetLastModified(FileEntry& entry) noexcept = 0;
    // Whether another party holds a lock on the file, or on any file in the directory.
    virtual bool IsLocked(FileEntry& entry) noexcept = 0;
    virtual bool ApplyEntryFlag(FileEntry& entry, uint32_t value) noexcept = 0;
    // attributes := values for the bits in mask.
    virtual bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t values) noexcept = 0;
    virtual bool CreateAsFile(FileEntry& entry) noexcept = 0;
    virtual bool CreateAsDirectory(FileEntry& entry) noexcept = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) noexcept = 0;
    virtual bool DeleteRecursively(FileEntry& entry) noexcept = 0;
    // The canonical path with links resolved.
    virtual bool GetRealPath(FileEntry& entry, FileEntry& realPath) noexcept = 0;
    virtual bool Lock(FileEntry& entry, FileLockMode mode) noexcept = 0;
    // Copy and rename within this one handler.
    virtual bool CopyFile(FileEntry& from, FileEntry& to) noexcept = 0;
    virtual bool Move(FileEntry& from, FileEntry& to) noexcept = 0;
    virtual FileEntryQueryInfo QueryEntryInfo(FileEntry& entry) noexcept = 0;
    virtual bool ProbeEntry(FileEntry& entry, bool flag) noexcept = 0;
    // Appends the directory's contents to out.
    virtual bool Enumerate(FileEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                           uint32_t filter) noexcept = 0;
    // Sets the modification time to now.
    virtual bool Touch(FileEntry& entry) noexcept = 0;
    virtual bool Exists(FileEntry& entry) noexcept = 0;
    // No handler exposes a native handle: sets the entry's error to "not supported", null.
    virtual void* QueryEntryHandle(FileEntry& entry) noexcept;
};
