#pragma once
// Named data assets of the application's catalogue, readable (and only readable) as files under
// a root such as "res:". res:/Maps/level.bytes names the asset "Maps/level.bytes". The assets
// come from an AssetCatalog: a folder of files or an in-memory registry. Nothing is cached:
// every Open, Exists and Size of a closed entry loads the asset anew.
#include <cstdint>
#include <map>

#include "Runtime/content/FileSystemHandler.h"
#include "Runtime/content/MemoryFileData.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"

// Where named assets come from. Runs on any thread.
class AssetCatalog
{
public:
    AssetCatalog() noexcept = default;
    virtual ~AssetCatalog() noexcept = default;
    AssetCatalog(const AssetCatalog&) = delete;
    AssetCatalog& operator=(const AssetCatalog&) = delete;

    // A new reference to the asset's bytes, or null when there is no such asset.
    virtual MemoryFileData* LoadDataAsset(const char* name) noexcept = 0;
};

// Assets are the files of one folder; the name is a path relative to it. Names that climb out of
// the folder ("..") or are absolute are not assets.
class FolderAssetCatalog : public AssetCatalog
{
public:
    explicit FolderAssetCatalog(const char* folder) noexcept : m_Folder(folder) {}
    MemoryFileData* LoadDataAsset(const char* name) noexcept override;

private:
    core::string m_Folder;
};

// Assets registered by name at run time.
class MemoryAssetCatalog : public AssetCatalog
{
public:
    ~MemoryAssetCatalog() noexcept override;
    // Copies the bytes; replaces an asset of the same name.
    void Register(const char* name, const void* bytes, uint64_t size) noexcept;
    bool Unregister(const char* name) noexcept;
    MemoryFileData* LoadDataAsset(const char* name) noexcept override;

private:
    std::map<core::string, MemoryFileData*> m_Assets;
    Mutex m_Mutex;
};

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    // The catalogue is not owned; without one every load prints that the catalogue is missing.
    AssetCatalogFileSystemHandler(const char* root, AssetCatalog* catalog) noexcept;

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

    bool HandlesPath(const char* path) noexcept override { return IsAbsolutePath(path); }
    core::string ToAbsolutePath(const char* path) noexcept override;
    bool IsAbsolutePath(const char* path) noexcept override;
    void AttachEntry(FileEntry& entry) noexcept override;
    void DetachEntry(FileEntry&) noexcept override {}
    const char* GetName() const noexcept override { return "AssetCatalog"; }
    bool GetParentDirectory(const char*, core::string&) noexcept override { return false; }
    const char* GetLastPathNameComponent(const char*) noexcept override { return nullptr; }
    bool IsDirectory(FileEntry&) noexcept override { return false; }
    bool IsMarked(FileEntry& entry) noexcept override { return NotSupported(entry); }
    bool IsSymLink(FileEntry& entry) noexcept override { return NotSupported(entry); }
    FileTime GetLastModified(FileEntry& entry) noexcept override;
    bool IsLocked(FileEntry& entry) noexcept override { return NotSupported(entry); }
    bool ApplyEntryFlag(FileEntry&, uint32_t) noexcept override { return false; }
    bool SetAttributes(FileEntry&, uint32_t, uint32_t) noexcept override { return false; }
    bool CreateAsFile(FileEntry&) noexcept override { return false; }
    bool CreateAsDirectory(FileEntry&) noexcept override { return false; }
    bool Delete(FileEntry&, bool) noexcept override { return false; }
    bool DeleteRecursively(FileEntry& entry) noexcept override;
    bool GetRealPath(FileEntry& entry, FileEntry&) noexcept override { return NotSupported(entry); }
    bool Lock(FileEntry&, FileLockMode) noexcept override { return true; }
    bool CopyFile(FileEntry& from, FileEntry&) noexcept override { return NotSupported(from); }
    bool Move(FileEntry& from, FileEntry&) noexcept override { return NotSupported(from); }
    FileEntryQueryInfo QueryEntryInfo(FileEntry&) noexcept override { return FileEntryQueryInfo{}; }
    bool ProbeEntry(FileEntry& entry, bool) noexcept override { return NotSupported(entry); }
    bool Enumerate(FileEntry&, dynamic_array<FileEntryInfo>&, bool, uint32_t) noexcept override
    {
        return false;
    }
    bool Touch(FileEntry& entry) noexcept override { return NotSupported(entry); }
    bool Exists(FileEntry& entry) noexcept override;

    // The asset name of a path: what follows the characters it shares with the root, without
    // leading '/'.
    const char* GetAssetName(const char* path) const noexcept;

private:
    static bool NotSupported(FileEntry& entry) noexcept;
    MemoryFileData* Load(const char* path) noexcept;

    core::string m_Root;
    AssetCatalog* m_Catalog;
};
