#pragma once
// Serves the nodes of any number of mounted archives under one path prefix, read-only: the player
// data archive under the data folder, and loaded asset bundles under "archive:/". Each node is read
// through its archive's reader; an open node is an ArchiveReadFile.
//
// Threads: every lookup and change of readers and nodes takes the file system's mutex; Open calls
// the reader's OpenFile while holding it (this mutex before a reader's file mutex). Reads of open
// files run on any thread without it.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/content/ArchiveStorageReader.h"
#include "Runtime/content/FileSystemHandler.h"
#include "Runtime/content/IFile.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"

// One open node: holds a reference on its reader and keeps the archive file open.
class ArchiveReadFile : public IFile
{
public:
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node) noexcept;
    ~ArchiveReadFile() noexcept override;

    bool IsOpen() noexcept override { return m_Reader != nullptr; }
    bool Close() noexcept override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) noexcept override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) noexcept override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) noexcept override { return false; }
    bool Seek(int64_t offset, FileOrigin origin) noexcept override;
    uint64_t Position() noexcept override { return m_Position; }
    bool SetLength(uint64_t) noexcept override { return false; }
    uint64_t Size() noexcept override { return static_cast<uint64_t>(m_Node->size); }
    bool QueryCapability() noexcept override { return true; }

private:
    ArchiveStorageReader* m_Reader;
    const ArchiveNode* m_Node;
    uint64_t m_Position;
};

class ArchiveFileSystem : public FileSystemHandler
{
public:
    explicit ArchiveFileSystem(const char* prefix) noexcept;
    ~ArchiveFileSystem() noexcept override;

    // Reads the archive at path and adds its nodes, each under mountPrefix (may be null) and its
    // path; false when it cannot be read or the path is mounted already.
    bool MountArchive(const char* path, const char* mountPrefix) noexcept;
    // The caller keeps the reader alive until it has removed it.
    bool AddArchive(ArchiveStorageReader* reader) noexcept;
    bool RemoveArchive(ArchiveStorageReader* reader) noexcept;
    bool HasArchives() noexcept;
    const core::string& GetPrefix() const noexcept { return m_Prefix; }

    bool Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) noexcept override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                uint64_t* bytesRead) noexcept override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept override;
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) noexcept override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) noexcept override { return false; }
    bool Close(FileEntry& entry) noexcept override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) noexcept override;
    uint64_t Position(FileEntry& entry) noexcept override;
    bool SetLength(FileEntry&, uint64_t) noexcept override { return false; }
    uint64_t Size(FileEntry& entry) noexcept override;
    bool HandlesPath(const char* path) noexcept override;
    core::string ToAbsolutePath(const char* path) noexcept override;
    bool IsAbsolutePath(const char* path) noexcept override;
    void AttachEntry(FileEntry& entry) noexcept override;
    void DetachEntry(FileEntry&) noexcept override {}
    const char* GetName() const noexcept override { return "Archive"; }
    bool GetParentDirectory(const char* path, core::string& parent) noexcept override;
    const char* GetLastPathNameComponent(const char* path) noexcept override { return path; }
    bool IsDirectory(FileEntry& entry) noexcept override;
    bool IsMarked(FileEntry&) noexcept override { return false; }
    bool IsSymLink(FileEntry&) noexcept override { return false; }
    FileTime GetLastModified(FileEntry&) noexcept override { return FileTime(); }
    bool IsLocked(FileEntry&) noexcept override { return false; }
    bool ApplyEntryFlag(FileEntry&, uint32_t) noexcept override { return false; }
    bool SetAttributes(FileEntry&, uint32_t, uint32_t) noexcept override { return false; }
    bool CreateAsFile(FileEntry&) noexcept override { return false; }
    bool CreateAsDirectory(FileEntry&) noexcept override { return false; }
    bool Delete(FileEntry&, bool) noexcept override { return false; }
    bool DeleteRecursively(FileEntry&) noexcept override { return false; }
    bool GetRealPath(FileEntry&, FileEntry&) noexcept override { return false; }
    bool Lock(FileEntry&, FileLockMode) noexcept override { return false; }
    bool CopyFile(FileEntry&, FileEntry&) noexcept override { return false; }
    bool Move(FileEntry& from, FileEntry& to) noexcept override;
    FileEntryQueryInfo QueryEntryInfo(FileEntry&) noexcept override { return FileEntryQueryInfo(); }
    bool ProbeEntry(FileEntry&, bool) noexcept override { return false; }
    bool Enumerate(FileEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                   uint32_t filter) noexcept override;
    bool Touch(FileEntry&) noexcept override { return false; }
    bool Exists(FileEntry& entry) noexcept override;

private:
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };
    typedef std::map<core::string, NodeRef> NodeMap;

    // The key of a path inside this file system (prefix or archive folder and one '/' removed).
    core::string ToKey(const char* path) noexcept;
    const NodeRef* FindNode(const char* path) noexcept;
    void InsertNodes(ArchiveStorageReader* reader) noexcept;
    static ArchiveReadFile* OpenFileOf(FileEntry& entry) noexcept;

    core::string m_Prefix;
    std::vector<ArchiveStorageReader*> m_Readers;                 // mount order
    std::map<core::string, ArchiveStorageReader*> m_MountedPaths; // one reference each
    NodeMap m_NodeMap;
    Mutex m_Mutex;
};
