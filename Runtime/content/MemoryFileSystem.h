#pragma once
// Whole files and directories kept in memory under the root "mem:". Lookups ignore ASCII letter
// case; listings and moves keep the case a path was written with. Copies share their store until
// the first write. One recursive mutex guards the map and every record; reads and writes of open
// files go through the store's own lock.
#include <cstdint>
#include <map>

#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystemHandler.h"
#include "Runtime/content/IFile.h"
#include "Runtime/content/MemoryFileData.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"

// An open file on a store; holds one reference to it.
class MemoryFile : public IFile
{
public:
    // A null store gets a new multi-block store of 8192-byte blocks under label.
    MemoryFile(MemLabelIdentifier label, MemoryFileData* data, FilePermission mode) noexcept;
    ~MemoryFile() noexcept override;

    bool IsOpen() noexcept override { return m_Data != nullptr; }
    bool Close() noexcept override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) noexcept override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data,
                 uint64_t* bytesWritten) noexcept override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) noexcept override;
    bool Seek(int64_t offset, FileOrigin origin) noexcept override;
    uint64_t Position() noexcept override { return m_Position; }
    bool SetLength(uint64_t length) noexcept override;
    uint64_t Size() noexcept override;
    bool QueryCapability() noexcept override { return true; }

    MemoryFileData* GetData() const noexcept { return m_Data; }

private:
    MemoryFileData* m_Data;
    FilePermission m_Mode;
    [[maybe_unused]] MemLabelIdentifier m_Label; // the label the file was opened under
    uint64_t m_Position;
};

class MemoryFileSystem : public FileSystemHandler
{
public:
    static constexpr uint64_t kBlockSize = 8192;

    explicit MemoryFileSystem(const char* root) noexcept;
    ~MemoryFileSystem() noexcept override;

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
    void DetachEntry(FileEntry& entry) noexcept override {}
    const char* GetName() const noexcept override { return "Memory"; }
    bool GetParentDirectory(const char* path, core::string& parent) noexcept override;
    const char* GetLastPathNameComponent(const char* path) noexcept override;
    bool IsDirectory(FileEntry& entry) noexcept override;
    bool IsMarked(FileEntry& entry) noexcept override;
    bool IsSymLink(FileEntry&) noexcept override { return false; }
    FileTime GetLastModified(FileEntry& entry) noexcept override;
    bool IsLocked(FileEntry& entry) noexcept override;
    bool ApplyEntryFlag(FileEntry&, uint32_t) noexcept override { return false; }
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t values) noexcept override;
    bool CreateAsFile(FileEntry& entry) noexcept override;
    bool CreateAsDirectory(FileEntry& entry) noexcept override;
    bool Delete(FileEntry& entry, bool recursive) noexcept override;
    bool DeleteRecursively(FileEntry&) noexcept override { return false; }
    bool GetRealPath(FileEntry&, FileEntry&) noexcept override { return false; }
    bool Lock(FileEntry& entry, FileLockMode mode) noexcept override;
    bool CopyFile(FileEntry& from, FileEntry& to) noexcept override;
    bool Move(FileEntry& from, FileEntry& to) noexcept override;
    FileEntryQueryInfo QueryEntryInfo(FileEntry&) noexcept override { return FileEntryQueryInfo{}; }
    bool ProbeEntry(FileEntry&, bool) noexcept override { return false; }
    bool Enumerate(FileEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                   uint32_t filter) noexcept override;
    bool Touch(FileEntry& entry) noexcept override;
    bool Exists(FileEntry& entry) noexcept override;

    // The key a path is stored under: what follows the root, without leading '/' and one
    // trailing '/', ASCII letters in lower case.
    core::string GetKey(const char* path) const noexcept;

private:
    enum State : uint32_t
    {
        kStateReading = 1,
        kStateWriting = 2,
        kStateIdle = 8,
    };
    struct Record
    {
        MemoryFileData* data; // null for a directory
        FileTime lastModified;
        uint32_t state;
        uint32_t attributes;
        uint32_t sharedCopy;
        core::string displayPath; // only when it differs from the key
    };
    using Map = std::map<core::string, Record*>;

    // The path after the root, without leading '/' and one trailing '/' (case kept).
    core::string StripPath(const char* path) const noexcept;
    Record* FindRecord(const core::string& key) noexcept;
    Record* CreateRecord(const char* path, bool asDirectory) noexcept;
    void FreeRecord(Map::iterator it) noexcept;

    Map m_Entries;
    Mutex m_Mutex;
    core::string m_Root;
};

// An entry without a path whose accessor owns a memory file on the bytes (used in place; freed
// with label by the store when takeOwnership is set).
FileEntry CreateMemoryFileEntry(MemLabelIdentifier label, FilePermission mode, void* bytes, uint64_t size,
                                bool takeOwnership) noexcept;
