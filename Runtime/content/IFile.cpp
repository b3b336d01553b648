#include "Runtime/content/IFile.h"

#include "Runtime/content/FileEntry.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
IFile* FileOf(FileEntry& entry) noexcept
{
    return static_cast<IFile*>(entry.GetData());
}
} // namespace

bool IFileAdapter::Open(FileEntry& entry, FilePermission, uint32_t) noexcept
{
    entry.SetData(m_File);
    return true;
}

bool IFileAdapter::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                          uint64_t* bytesRead) noexcept
{
    IFile* file = FileOf(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept
{
    IFile* file = FileOf(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool IFileAdapter::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data,
                           uint64_t* bytesWritten) noexcept
{
    IFile* file = FileOf(entry);
    return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
}

bool IFileAdapter::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) noexcept
{
    IFile* file = FileOf(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool IFileAdapter::Close(FileEntry& entry) noexcept
{
    bool closed = true;
    if (m_OwnsFile && m_File != nullptr)
    {
        closed = m_File->Close();
        VEMRO_DELETE(m_File, m_Label);
    }
    entry.SetData(nullptr);
    entry.SetAccessor(nullptr);
    const MemLabelIdentifier label = m_Label;
    IFileAdapter* self = this;
    VEMRO_DELETE(self, label);
    return closed;
}

bool IFileAdapter::Seek(FileEntry& entry, int64_t offset, FileOrigin origin) noexcept
{
    IFile* file = FileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t IFileAdapter::Position(FileEntry& entry) noexcept
{
    IFile* file = FileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

bool IFileAdapter::SetLength(FileEntry& entry, uint64_t length) noexcept
{
    IFile* file = FileOf(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t IFileAdapter::Size(FileEntry& entry) noexcept
{
    IFile* file = FileOf(entry);
    return file != nullptr ? file->Size() : 0;
}

void MakeIFileEntry(FileEntry& entry, MemLabelIdentifier label, IFile* file, bool ownsFile) noexcept
{
    entry = FileEntry();
    IFileAdapter* adapter = VEMRO_NEW(IFileAdapter, label)(label, file, ownsFile);
    entry.SetAccessor(adapter);
    adapter->Open(entry, kFilePermissionRead, 0);
}
