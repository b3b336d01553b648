#pragma once
// A path bound to the handler that serves it. A plain value, copied by value and never shared:
// one thread uses an entry at a time. Whenever an entry gets a handler it calls the handler's
// AttachEntry, and before it loses it, DetachEntry. A copy takes path, handler and accessor but
// not the open file: data and error start at zero.
#include <cstdint>

#include "Runtime/content/FileSystemTypes.h"

class FileAccessor;
class FileAccessorHandler;
class FileSystemHandler;

class FileEntry
{
public:
    FileEntry() noexcept;
    // Binds the path to the handler the file system chooses for it (SetPath).
    explicit FileEntry(const char* path) noexcept;
    FileEntry(const FileEntry& other) noexcept;
    FileEntry& operator=(const FileEntry& other) noexcept;
    ~FileEntry() noexcept;

    // Drops any previous binding, stores the path (cut at kFileEntryPathLength - 1 characters,
    // '\\' turned into '/') and lets the chosen handler attach the entry.
    void SetPath(const char* path) noexcept;

    const char* GetPath() const noexcept { return m_Path; }
    // The text after the last '/', else after the last '\\', else the whole path.
    const char* GetFileName() const noexcept;

    FileSystemHandler* GetHandler() const noexcept { return m_Handler; }
    FileAccessorHandler* GetAccessor() const noexcept { return m_Accessor; }
    void* GetData() const noexcept { return m_Data; }
    FileError GetError() const noexcept { return m_Error; }

    // For handlers: binding, the open file and the last error.
    void SetHandler(FileSystemHandler* handler) noexcept { m_Handler = handler; }
    void SetAccessor(FileAccessorHandler* accessor) noexcept { m_Accessor = accessor; }
    void SetData(void* data) noexcept { m_Data = data; }
    void SetError(FileError error) noexcept { m_Error = error; }
    // Rewrites the stored path without rebinding (for redirecting handlers).
    void SetRawPath(const char* path) noexcept;

    // Forwarded to the handler; false or 0 without one.
    bool Exists() noexcept;
    bool IsDirectory() noexcept;
    bool IsExistingDirectory() noexcept;
    bool CreateAsFile() noexcept;
    bool CreateAsDirectory() noexcept;
    bool Delete(bool recursive) noexcept;
    bool SetAttributes(uint32_t mask, uint32_t values) noexcept;
    bool IsLocked() noexcept;
    // Through the accessor.
    uint64_t Size() noexcept;
    // On success with an accessor given, the accessor's entry becomes a copy of this entry that
    // shares its open file; the accessor is not marked open, so it never closes the locked file.
    bool Lock(FileLockMode mode, FileAccessor* accessor) noexcept;

private:
    void Detach() noexcept;

    char m_Path[kFileEntryPathLength];
    FileSystemHandler* m_Handler;    // owns the path; not owned; null when none was found
    FileAccessorHandler* m_Accessor; // opens, reads, writes and closes; usually m_Handler
    void* m_Data;                    // the handler's open file; null while closed
    FileError m_Error;               // the last error the handler reported
};
