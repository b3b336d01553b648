#include "Runtime/content/FileAccessor.h"

#include "Runtime/content/FileSystemHandler.h"

FileAccessor::FileAccessor() noexcept : m_IsOpen(false) {}

FileAccessor::~FileAccessor() noexcept
{
    if (m_IsOpen && m_Entry.GetAccessor() != nullptr)
        m_Entry.GetAccessor()->Close(m_Entry);
}

bool FileAccessor::Open(const char* path, FilePermission permission, uint32_t behaviour) noexcept
{
    return Open(FileEntry(path), permission, behaviour);
}

bool FileAccessor::Open(const FileEntry& entry, FilePermission permission, uint32_t behaviour) noexcept
{
    // Reopening must not leak the file this accessor still holds.
    if (m_IsOpen && &entry != &m_Entry)
        Close();
    if (&entry != &m_Entry)
        m_Entry = entry;
    m_Entry.SetData(nullptr);
    m_IsOpen = true;
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    if (accessor == nullptr)
        return false;
    return accessor->Open(m_Entry, permission, behaviour);
}

bool FileAccessor::Close() noexcept
{
    if (!m_IsOpen)
        return true;
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Close(m_Entry);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead) noexcept
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->ReadAt(m_Entry, position, size, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten) noexcept
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Write(m_Entry, size, data, bytesWritten);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data,
                           uint64_t* bytesWritten) noexcept
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->WriteAt(m_Entry, position, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, FileOrigin origin) noexcept
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Position() noexcept
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->Position(m_Entry) : 0;
}

bool FileAccessor::SetLength(uint64_t length) noexcept
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->SetLength(m_Entry, length);
}

uint64_t FileAccessor::Size() noexcept
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->Size(m_Entry) : 0;
}
