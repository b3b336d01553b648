#pragma once
// The one virtual file system every file of the engine is reached through. It maps a path to
// the handler that serves it: the most recently mounted handler that claims the path, else the
// root handler (the local file system). Mount, Unmount and path resolution run on any thread
// under one reader-writer lock; handler operations run outside it.
#include <cstdint>

#include "Runtime/content/FileAccessor.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystemHandler.h"
#include "Runtime/content/ReadWriteLock.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"

class ArchiveFileSystem;
class HandlerChain;
class LocalFileSystemHandler;
class MemoryFileSystem;

class FileSystem
{
public:
    FileSystem() noexcept;
    ~FileSystem() noexcept;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Mounts the player data archive so that its files appear under the data folder, in front of
    // the folder's own files. A missing archive is no error: the local files serve (false).
    bool InstallPlayerDataArchive(const char* dataFolder, const char* archivePath) noexcept;
    ArchiveFileSystem* GetPlayerDataArchive() noexcept { return m_PlayerDataArchive; }
    FileSystemHandler* GetRootHandler() noexcept { return m_RootHandler; }

    // The most recently mounted handler whose HandlesPath is true, else the root handler.
    FileSystemHandler* FindHandler(const char* path) noexcept;
    // False for null or a handler already mounted.
    bool Mount(FileSystemHandler* handler) noexcept;
    // Keeps the order of the others; false when the handler was not mounted.
    bool Unmount(FileSystemHandler* handler) noexcept;

    // Counted mount of the file system's own memory file system ("mem:"): the first call mounts
    // it, the matching last unmount removes it. Returns the memory file system in every case.
    MemoryFileSystem* MountMemoryFileSystem() noexcept;
    void UnmountMemoryFileSystem() noexcept;
    MemoryFileSystem* GetMemoryFileSystem() noexcept { return m_MemoryFileSystem; }

    // The path unchanged when a mounted handler calls it absolute, else the local file system's
    // absolute form (relative paths join the current directory).
    core::string ResolvePath(const char* path) noexcept;
    core::string ResolvePathOf(const core::string& path) noexcept { return ResolvePath(path.c_str()); }
    bool IsAbsolutePath(const char* path) noexcept;

    // Asks the path's handler to delete it; false without handler.
    bool Delete(const char* path, bool recursive) noexcept;
    // Binds a fresh entry for the entry's path and lets its handler append the listing.
    bool Enumerate(const FileEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                   uint32_t filter) noexcept;

    core::string GetCurrentDirectory() const noexcept;
    // Returns the previous value; the new one is cut at kFileEntryPathLength - 1 characters.
    // Set during start-up and cleared at shut-down, not while other threads resolve paths.
    core::string SetCurrentDirectory(const char* path) noexcept;
    const char* GetCurrentDirectoryBuffer() const noexcept { return m_CurrentDirectory; }

    // The application's own path (the bundle); the local file system derives its folders from
    // it. Set during start-up (and by tests, to point the folders at a folder of their own).
    core::string GetApplicationPath() const noexcept;
    void SetApplicationPath(const char* path) noexcept;

    LocalFileSystemHandler* GetLocalFileSystem() noexcept { return m_LocalFileSystem; }
    core::string GetApplicationFolder() noexcept;
    core::string GetLastErrorText() noexcept;
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) noexcept;

private:
    FileSystemHandler* m_RootHandler;
    LocalFileSystemHandler* m_LocalFileSystem;   // owned
    MemoryFileSystem* m_MemoryFileSystem;        // owned; mounted only while counted
    ArchiveFileSystem* m_PlayerDataArchive;      // owned; created by the first install
    HandlerChain* m_PlayerDataChain;             // owned; the root handler once an archive is installed
    dynamic_array<FileSystemHandler*> m_Mounted; // mount order; not owned
    ReadWriteLock m_Lock;                        // guards m_Mounted and m_RootHandler
    Mutex m_MemoryMountMutex;
    int32_t m_MemoryMountCount;
    char m_CurrentDirectory[kFileEntryPathLength];
    char m_ApplicationPath[kFileEntryPathLength];
};

// The process-wide file system (memory label File): created during runtime start-up before any
// file is read, destroyed as the last step of shut-down.
void CreateFileSystem() noexcept;
FileSystem* GetFileSystem() noexcept;
void DestroyFileSystem() noexcept;
