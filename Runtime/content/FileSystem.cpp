#include "Runtime/content/FileSystem.h"

#include <cstring>

#include "Runtime/content/ArchiveFileSystem.h"
#include "Runtime/content/HandlerChain.h"
#include "Runtime/content/LocalFileSystemiPhone.h"
#include "Runtime/content/MemoryFileSystem.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
FileSystem* gFileSystem = nullptr;

void CopyIntoBuffer(char* buffer, const char* text) noexcept
{
    const size_t length = text != nullptr ? strnlen(text, kFileEntryPathLength - 1) : 0;
    if (length != 0)
        std::memmove(buffer, text, length);
    buffer[length] = '\0';
}
} // namespace

FileSystem::FileSystem() noexcept
    : m_PlayerDataArchive(nullptr), m_PlayerDataChain(nullptr), m_Mounted(kMemFile), m_MemoryMountCount(0)
{
    m_CurrentDirectory[0] = '\0';
    m_ApplicationPath[0] = '\0';
    LocalFileSystemiPhone* local = VEMRO_NEW(LocalFileSystemiPhone, kMemFile)();
    m_LocalFileSystem = local;
    m_RootHandler = local;
    m_MemoryFileSystem = VEMRO_NEW(MemoryFileSystem, kMemFile)("mem:/");
}

FileSystem::~FileSystem() noexcept
{
    m_RootHandler = nullptr;
    // The archive's readers hold entries bound to the chain: the chain goes after them.
    if (m_PlayerDataArchive != nullptr)
        VEMRO_DELETE(m_PlayerDataArchive, kMemFile);
    if (m_PlayerDataChain != nullptr)
        VEMRO_DELETE(m_PlayerDataChain, kMemFile);
    VEMRO_DELETE(m_MemoryFileSystem, kMemFile);
    VEMRO_DELETE(m_LocalFileSystem, kMemFile);
}

bool FileSystem::InstallPlayerDataArchive(const char* dataFolder, const char* archivePath) noexcept
{
    FileEntry entry(archivePath);
    if (entry.GetHandler() == nullptr || !entry.GetHandler()->Exists(entry))
    {
        PrintfConsole("Player data archive not found at `%s`, using local filesystem\n", archivePath);
        return false;
    }
    {
        AutoWriteLock lock(m_Lock);
        if (m_PlayerDataArchive == nullptr)
        {
            m_PlayerDataArchive = VEMRO_NEW(ArchiveFileSystem, kMemFile)(dataFolder);
            m_PlayerDataChain = VEMRO_NEW(HandlerChain, kMemFile)();
            m_PlayerDataChain->Append(m_LocalFileSystem);
            m_PlayerDataChain->Append(m_PlayerDataArchive);
            m_RootHandler = m_PlayerDataChain;
        }
    }
    if (!m_PlayerDataArchive->MountArchive(archivePath, nullptr))
    {
        PrintfConsole("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    return true;
}

FileSystemHandler* FileSystem::FindHandler(const char* path) noexcept
{
    AutoReadLock lock(m_Lock);
    for (size_t i = m_Mounted.size(); i > 0; --i)
        if (m_Mounted[i - 1]->HandlesPath(path))
            return m_Mounted[i - 1];
    return m_RootHandler;
}

bool FileSystem::Mount(FileSystemHandler* handler) noexcept
{
    if (handler == nullptr)
        return false;
    AutoWriteLock lock(m_Lock);
    for (FileSystemHandler* mounted : m_Mounted)
        if (mounted == handler)
            return false;
    m_Mounted.push_back(handler);
    return true;
}

bool FileSystem::Unmount(FileSystemHandler* handler) noexcept
{
    AutoWriteLock lock(m_Lock);
    for (size_t i = 0; i < m_Mounted.size(); ++i)
    {
        if (m_Mounted[i] == handler)
        {
            m_Mounted.erase(m_Mounted.begin() + i);
            return true;
        }
    }
    return false;
}

MemoryFileSystem* FileSystem::MountMemoryFileSystem() noexcept
{
    MutexAutoLock lock(m_MemoryMountMutex);
    if (m_MemoryMountCount++ <= 0)
        Mount(m_MemoryFileSystem);
    return m_MemoryFileSystem;
}

void FileSystem::UnmountMemoryFileSystem() noexcept
{
    MutexAutoLock lock(m_MemoryMountMutex);
    if (m_MemoryMountCount-- == 1)
        Unmount(m_MemoryFileSystem);
}

core::string FileSystem::ResolvePath(const char* path) noexcept
{
    AutoReadLock lock(m_Lock);
    for (size_t i = m_Mounted.size(); i > 0; --i)
        if (m_Mounted[i - 1]->IsAbsolutePath(path))
            return core::string(path);
    return m_LocalFileSystem->ToAbsolutePath(path);
}

bool FileSystem::IsAbsolutePath(const char* path) noexcept
{
    AutoReadLock lock(m_Lock);
    for (size_t i = m_Mounted.size(); i > 0; --i)
        if (m_Mounted[i - 1]->IsAbsolutePath(path))
            return true;
    return m_LocalFileSystem->IsAbsolutePath(path);
}

bool FileSystem::Delete(const char* path, bool recursive) noexcept
{
    FileEntry entry(path);
    return entry.GetHandler() != nullptr && entry.GetHandler()->Delete(entry, recursive);
}

bool FileSystem::Enumerate(const FileEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                           uint32_t filter) noexcept
{
    FileEntry fresh;
    fresh.SetRawPath(entry.GetPath());
    FileSystemHandler* handler = FindHandler(fresh.GetPath());
    if (handler == nullptr)
        return false;
    handler->AttachEntry(fresh);
    FileSystemHandler* bound = fresh.GetHandler();
    return bound != nullptr && bound->Enumerate(fresh, out, recursive, filter);
}

core::string FileSystem::GetCurrentDirectory() const noexcept
{
    return core::string(m_CurrentDirectory);
}

core::string FileSystem::SetCurrentDirectory(const char* path) noexcept
{
    core::string previous(m_CurrentDirectory);
    CopyIntoBuffer(m_CurrentDirectory, path);
    return previous;
}

core::string FileSystem::GetApplicationPath() const noexcept
{
    return core::string(m_ApplicationPath);
}

void FileSystem::SetApplicationPath(const char* path) noexcept
{
    CopyIntoBuffer(m_ApplicationPath, path);
}

core::string FileSystem::GetApplicationFolder() noexcept
{
    return m_LocalFileSystem->GetApplicationFolder();
}

core::string FileSystem::GetLastErrorText() noexcept
{
    return m_LocalFileSystem->GetLastErrorText();
}

bool FileSystem::GetAvailableDiskSpace(const char* path, uint64_t& bytes) noexcept
{
    return m_LocalFileSystem->GetAvailableDiskSpace(path, bytes);
}

void CreateFileSystem() noexcept
{
    if (gFileSystem == nullptr)
        gFileSystem = VEMRO_NEW(FileSystem, kMemFile)();
}

FileSystem* GetFileSystem() noexcept
{
    return gFileSystem;
}

void DestroyFileSystem() noexcept
{
    VEMRO_DELETE(gFileSystem, kMemFile);
}
