#pragma once
// Several handlers answering as one: each query walks the list from the last appended handler to
// the first, so a later handler hides the paths it knows from the earlier ones. The chain never
// touches an open file itself: the handler that opens an entry binds the entry to itself.
#include <vector>

#include "Runtime/content/FileSystemHandler.h"

class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain() noexcept = default;

    // Not owned; must outlive the chain.
    void Append(FileSystemHandler* handler) noexcept;
    const std::vector<FileSystemHandler*>& GetHandlers() const noexcept { return m_Handlers; }

    bool Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) noexcept override;
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) noexcept override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) noexcept override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) noexcept override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) noexcept override { return false; }
    bool Close(FileEntry&) noexcept override { return true; }
    bool Seek(FileEntry&, int64_t, FileOrigin) noexcept override { return false; }
    uint64_t Position(FileEntry&) noexcept override { return 0; }
    bool SetLength(FileEntry&, uint64_t) noexcept override { return false; }
    uint64_t Size(FileEntry& entry) noexcept override;

    bool HandlesPath(const char* path) noexcept override;
    core::string ToAbsolutePath(const char* path) noexcept override;
    bool IsAbsolutePath(const char* path) noexcept override;
    void AttachEntry(FileEntry& entry) noexcept override;
    void DetachEntry(FileEntry&) noexcept override {}
    const char* GetName() const noexcept override { return "Chain"; }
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
    bool DeleteRecursively(FileEntry& entry) noexcept override { return Delete(entry, true); }
    bool GetRealPath(FileEntry& entry, FileEntry& realPath) noexcept override;
    bool Lock(FileEntry& entry, FileLockMode mode) noexcept override;
    bool CopyFile(FileEntry& from, FileEntry& to) noexcept override;
    bool Move(FileEntry& from, FileEntry& to) noexcept override;
    FileEntryQueryInfo QueryEntryInfo(FileEntry& entry) noexcept override;
    bool ProbeEntry(FileEntry& entry, bool flag) noexcept override;
    bool Enumerate(FileEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                   uint32_t filter) noexcept override;
    bool Touch(FileEntry&) noexcept override { return false; }
    bool Exists(FileEntry& entry) noexcept override;

private:
    // The handler, last appended first, for which Exists answers true; null when none.
    FileSystemHandler* FindExisting(FileEntry& entry) noexcept;

    template <typename Call>
    bool AnyTrue(Call call) noexcept
    {
        for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
            if (call(**it))
                return true;
        return false;
    }

    std::vector<FileSystemHandler*> m_Handlers;
};
