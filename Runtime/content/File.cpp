#include "Runtime/content/File.h"

#include <atomic>

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileSystemHandler.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
void SleepOnThread(double seconds)
{
    Thread::Sleep(seconds);
}

std::atomic<File::SleepFunction> gRetrySleep{&SleepOnThread};
} // namespace

void File::SetRetrySleepFunction(SleepFunction sleep) noexcept
{
    gRetrySleep.store(sleep != nullptr ? sleep : &SleepOnThread);
}

File::File() noexcept : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0) {}

File::~File() noexcept
{
    Close();
}

bool File::Open(const char* path, FilePermission permission, uint32_t flags) noexcept
{
    FileSystem* fileSystem = GetFileSystem();
    const core::string resolved = fileSystem != nullptr ? fileSystem->ResolvePath(path) : core::string(path);
    Close();
    m_Position = 0;
    m_Entry = VEMRO_NEW(FileEntry, kMemResource)(resolved.c_str());
    m_Accessor = VEMRO_NEW(FileAccessor, kMemResource)();

    const int attempts = (flags & kRetryOpen) != 0 ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            gRetrySleep.load()(kRetryIntervalSeconds);
        if (m_Accessor->Open(*m_Entry, permission))
            return true;
    }
    Close();
    return false;
}

bool File::Close() noexcept
{
    bool success = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        core::string message("Closing file ");
        message += m_Entry->GetPath();
        LogMessage(message.c_str(), 0, "", __LINE__, kError, 0, 0, nullptr);
        success = false;
    }
    VEMRO_DELETE(m_Accessor, kMemResource);
    VEMRO_DELETE(m_Entry, kMemResource);
    return success;
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size) noexcept
{
    if (!IsOpen())
        return 0;
    uint64_t bytesRead = 0;
    m_Accessor->ReadAt(position, size, buffer, &bytesRead);
    m_Position = position + bytesRead;
    return bytesRead;
}

uint64_t File::Read(void* buffer, uint64_t size) noexcept
{
    return ReadAt(m_Position, buffer, size);
}

bool File::Write(const void* buffer, uint64_t size) noexcept
{
    if (!IsOpen())
        return false;
    // Written at the File's own position: a stream that was just read from may not be written
    // without positioning it first.
    uint64_t bytesWritten = 0;
    const bool written = m_Accessor->WriteAt(m_Position, size, buffer, &bytesWritten);
    m_Position += bytesWritten;
    return written && bytesWritten == size;
}

uint64_t File::GetFileLength() const noexcept
{
    return m_Entry != nullptr ? m_Entry->Size() : 0;
}

bool File::Lock(FileLockMode mode) noexcept
{
    if (!IsOpen())
        return false;
    FileEntry& open = m_Accessor->GetEntry();
    return open.GetHandler() != nullptr && open.GetHandler()->Lock(open, mode);
}
