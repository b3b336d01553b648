#include "Runtime/content/FileEntry.h"

#include <cstring>

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileSystemHandler.h"

namespace
{
void CopyPath(char* destination, const char* source) noexcept
{
    if (source == nullptr)
    {
        destination[0] = '\0';
        return;
    }
    const size_t length = strnlen(source, kFileEntryPathLength - 1);
    std::memmove(destination, source, length);
    destination[length] = '\0';
}
} // namespace

FileEntry::FileEntry() noexcept
    : m_Handler(nullptr), m_Accessor(nullptr), m_Data(nullptr), m_Error(kFileErrorNone)
{
    m_Path[0] = '\0';
}

FileEntry::FileEntry(const char* path) noexcept : FileEntry()
{
    SetPath(path);
}

FileEntry::FileEntry(const FileEntry& other) noexcept : FileEntry()
{
    *this = other;
}

FileEntry& FileEntry::operator=(const FileEntry& other) noexcept
{
    if (this == &other)
        return *this;
    Detach();
    CopyPath(m_Path, other.m_Path);
    m_Handler = other.m_Handler;
    m_Accessor = other.m_Accessor;
    m_Data = nullptr;
    m_Error = kFileErrorNone;
    if (m_Handler != nullptr)
        m_Handler->AttachEntry(*this);
    return *this;
}

FileEntry::~FileEntry() noexcept
{
    Detach();
}

void FileEntry::Detach() noexcept
{
    if (m_Handler != nullptr)
        m_Handler->DetachEntry(*this);
    m_Handler = nullptr;
    m_Accessor = nullptr;
}

void FileEntry::SetPath(const char* path) noexcept
{
    // The path may point into this entry's own buffer: copy it before the reset clears it.
    char copy[kFileEntryPathLength];
    CopyPath(copy, path);

    *this = FileEntry();
    CopyPath(m_Path, copy);
    for (char* c = m_Path; *c != '\0'; ++c)
        if (*c == '\\')
            *c = '/';

    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return;
    FileSystemHandler* handler = fileSystem->FindHandler(copy);
    if (handler != nullptr)
        handler->AttachEntry(*this);
}

void FileEntry::SetRawPath(const char* path) noexcept
{
    CopyPath(m_Path, path);
}

const char* FileEntry::GetFileName() const noexcept
{
    const char* slash = std::strrchr(m_Path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = std::strrchr(m_Path, '\\');
    if (backslash != nullptr)
        return backslash + 1;
    return m_Path;
}

bool FileEntry::Exists() noexcept
{
    return m_Handler != nullptr && m_Handler->Exists(*this);
}

bool FileEntry::IsDirectory() noexcept
{
    return m_Handler != nullptr && m_Handler->IsDirectory(*this);
}

bool FileEntry::IsExistingDirectory() noexcept
{
    return IsDirectory() && Exists();
}

bool FileEntry::CreateAsFile() noexcept
{
    return m_Handler != nullptr && m_Handler->CreateAsFile(*this);
}

bool FileEntry::CreateAsDirectory() noexcept
{
    return m_Handler != nullptr && m_Handler->CreateAsDirectory(*this);
}

bool FileEntry::Delete(bool recursive) noexcept
{
    return m_Handler != nullptr && m_Handler->Delete(*this, recursive);
}

bool FileEntry::SetAttributes(uint32_t mask, uint32_t values) noexcept
{
    return m_Handler != nullptr && m_Handler->SetAttributes(*this, mask, values);
}

bool FileEntry::IsLocked() noexcept
{
    return m_Handler != nullptr && m_Handler->IsLocked(*this);
}

uint64_t FileEntry::Size() noexcept
{
    return m_Accessor != nullptr ? m_Accessor->Size(*this) : 0;
}

bool FileEntry::Lock(FileLockMode mode, FileAccessor* accessor) noexcept
{
    if (m_Handler == nullptr || !m_Handler->Lock(*this, mode))
        return false;
    if (accessor != nullptr)
    {
        accessor->GetEntry() = *this;
        accessor->GetEntry().SetData(m_Data);
    }
    return true;
}
