#pragma once
// The "archive:/" handler: loaded asset bundles make their files visible under it, so that the
// persistent manager opens a bundle's serialized files by path like any other file. It reads
// nothing itself: each entry it is given is bound to its archive file system, which serves the
// mounted bundles' nodes. It takes itself into the file system's handler list with the first
// mounted bundle and out again when the last one is unmounted.
//
// Threads: mounting and unmounting run on the main thread; lookups through bound entries run on
// any thread under the archive file system's own mutex.
#include "Runtime/content/ArchiveFileSystem.h"

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    explicit AssetBundleFileSystem(const char* prefix) noexcept;
    ~AssetBundleFileSystem() noexcept override;

    // The caller has set the reader's mount prefix and keeps the reader alive until it unmounts it.
    bool MountArchive(ArchiveStorageReader* reader) noexcept;
    void UnmountArchive(ArchiveStorageReader* reader) noexcept;
    bool IsRegistered() const noexcept { return m_Registered; }

    // Entries never stay bound to this handler: every file operation answers false or 0.
    bool Open(FileEntry&, FilePermission, uint32_t) noexcept override { return false; }
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) noexcept override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) noexcept override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) noexcept override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) noexcept override { return false; }
    bool Close(FileEntry&) noexcept override { return false; }
    bool Seek(FileEntry&, int64_t, FileOrigin) noexcept override { return false; }
    uint64_t Position(FileEntry&) noexcept override { return 0; }
    bool SetLength(FileEntry&, uint64_t) noexcept override { return false; }
    uint64_t Size(FileEntry&) noexcept override { return 0; }
    bool HandlesPath(const char* path) noexcept override;
    core::string ToAbsolutePath(const char* path) noexcept override;
    bool IsAbsolutePath(const char* path) noexcept override { return HandlesPath(path); }
    void AttachEntry(FileEntry& entry) noexcept override;
    void DetachEntry(FileEntry&) noexcept override {}
    const char* GetName() const noexcept override { return "ArchiveRedirect"; }
    bool GetParentDirectory(const char*, core::string&) noexcept override { return false; }
    const char* GetLastPathNameComponent(const char* path) noexcept override { return path; }
    bool IsDirectory(FileEntry&) noexcept override { return false; }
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
    bool Move(FileEntry& from, FileEntry&) noexcept override;
    FileEntryQueryInfo QueryEntryInfo(FileEntry&) noexcept override { return FileEntryQueryInfo(); }
    bool ProbeEntry(FileEntry& entry, bool) noexcept override;
    bool Enumerate(FileEntry&, dynamic_array<FileEntryInfo>&, bool, uint32_t) noexcept override
    {
        return false;
    }
    bool Touch(FileEntry&) noexcept override { return false; }
    bool Exists(FileEntry&) noexcept override { return false; }

private:
    void UnregisterWhenIdle() noexcept;

    ArchiveFileSystem* m_ArchiveFileSystem; // owned; created by the first mount, kept for the next
    core::string m_Prefix;                  // "archive:/"
    bool m_Registered;
};

// The one instance ("archive:/"), created on first use and destroyed at runtime clean-up.
AssetBundleFileSystem* GetAssetBundleFileSystem() noexcept;
