#pragma once
// A small positioned-read-and-write file on top of the file system: an entry and an accessor
// while open, plus the position the File keeps itself. A File belongs to one thread at a time.
#include <cstdint>

#include "Runtime/content/FileSystemTypes.h"

class FileAccessor;
class FileEntry;

class File
{
public:
    // Bit 1 of the open flags: retry a failed open (5 attempts, 0.2 seconds apart).
    enum : uint32_t
    {
        kRetryOpen = 2
    };
    static constexpr int kOpenAttempts = 5;
    static constexpr double kRetryIntervalSeconds = 0.2; // between two attempts

    File() noexcept;
    ~File() noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Resolves the path, closes what the File held and opens the path with the permission.
    bool Open(const char* path, FilePermission permission, uint32_t flags = 0) noexcept;
    // False (and "Closing file <path>" logged) when the handler's close fails.
    bool Close() noexcept;

    // Read at the position; the File's position becomes position + bytes read.
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size) noexcept;
    // At the File's position, advancing it.
    uint64_t Read(void* buffer, uint64_t size) noexcept;
    // True when every byte was written; advances the position by what was written.
    bool Write(const void* buffer, uint64_t size) noexcept;

    uint64_t GetFileLength() const noexcept;
    uint64_t GetPosition() const noexcept { return m_Position; }
    bool IsOpen() const noexcept { return m_Entry != nullptr && m_Accessor != nullptr; }
    // The handler's advisory lock on the open file (kFileLockUnlock releases it).
    bool Lock(FileLockMode mode) noexcept;

    // How a retrying open waits between attempts; tests replace it to stay fast.
    typedef void (*SleepFunction)(double seconds);
    static void SetRetrySleepFunction(SleepFunction sleep) noexcept;

private:
    FileEntry* m_Entry;       // label Resource; null when closed
    FileAccessor* m_Accessor; // label Resource; null when closed
    uint64_t m_Position;
};
