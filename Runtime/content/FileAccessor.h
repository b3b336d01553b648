#pragma once
// An open file as readers and writers use it: an entry plus whether it was opened. Destroying an
// open accessor closes the file. Belongs to one thread at a time.
#include <cstdint>

#include "Runtime/content/FileEntry.h"

class FileAccessor
{
public:
    FileAccessor() noexcept;
    virtual ~FileAccessor() noexcept;
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // Both clear the entry's data, mark the accessor open and ask the entry's accessor handler
    // to open it; false when the entry has no accessor handler or the open fails.
    bool Open(const char* path, FilePermission permission, uint32_t behaviour = 0) noexcept;
    bool Open(const FileEntry& entry, FilePermission permission, uint32_t behaviour = 0) noexcept;
    // True when not open; else the handler's close. The accessor stays marked open, so a
    // handler's Close must accept an entry that is already closed.
    bool Close() noexcept;

    // Forwarded to the entry's accessor handler; false or 0 without one.
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) noexcept;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) noexcept;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) noexcept;
    bool Seek(int64_t offset, FileOrigin origin) noexcept;
    uint64_t Position() noexcept;
    bool SetLength(uint64_t length) noexcept;
    uint64_t Size() noexcept;

    bool IsOpen() const noexcept { return m_IsOpen; }
    FileEntry& GetEntry() noexcept { return m_Entry; }
    const FileEntry& GetEntry() const noexcept { return m_Entry; }

private:
    FileEntry m_Entry;
    bool m_IsOpen;
};
