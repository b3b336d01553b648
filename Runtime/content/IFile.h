#pragma once
// An open file that lives apart from any path (a memory or archive file), and the adapter that
// lets an entry without a path read and write one through the ordinary accessor interface.
#include <cstdint>

#include "Runtime/content/FileSystemHandler.h"
#include "Runtime/core/memory/MemLabels.h"

class IFile
{
public:
    IFile() noexcept = default;
    virtual ~IFile() noexcept = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    virtual bool IsOpen() noexcept = 0;
    virtual bool Close() noexcept = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) noexcept = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* data,
                         uint64_t* bytesWritten) noexcept = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) noexcept = 0;
    virtual bool Seek(int64_t offset, FileOrigin origin) noexcept = 0;
    virtual uint64_t Position() noexcept = 0;
    virtual bool SetLength(uint64_t length) noexcept = 0;
    virtual uint64_t Size() noexcept = 0;
    virtual bool QueryCapability() noexcept = 0;
};

// Serves exactly one open-close cycle of one file: closing frees the file (when owned) and the
// adapter itself, both with the adapter's label, and leaves the entry without accessor.
class IFileAdapter : public FileAccessorHandler
{
public:
    IFileAdapter(MemLabelIdentifier label, IFile* file, bool ownsFile) noexcept
        : m_File(file), m_Label(label), m_OwnsFile(ownsFile)
    {
    }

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

private:
    IFile* m_File;
    MemLabelIdentifier m_Label;
    bool m_OwnsFile;
};

// An entry with no path and no handler whose accessor is a new adapter of the file (allocated
// with label). The file is opened on the entry already.
void MakeIFileEntry(FileEntry& entry, MemLabelIdentifier label, IFile* file, bool ownsFile) noexcept;
