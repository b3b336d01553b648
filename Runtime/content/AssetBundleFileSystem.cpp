#include "Runtime/content/AssetBundleFileSystem.h"

#include <cstring>

#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/LocalFileSystemHandler.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
AssetBundleFileSystem* g_AssetBundleFileSystem = nullptr;

void DestroyAssetBundleFileSystem(void*)
{
    if (g_AssetBundleFileSystem != nullptr)
        VEMRO_DELETE(g_AssetBundleFileSystem, kMemFile);
}

RuntimeInitializeAndCleanup g_AssetBundleFileSystemCleanup(nullptr, &DestroyAssetBundleFileSystem);
} // namespace

AssetBundleFileSystem* GetAssetBundleFileSystem() noexcept
{
    if (g_AssetBundleFileSystem == nullptr)
        g_AssetBundleFileSystem = VEMRO_NEW(AssetBundleFileSystem, kMemFile)("archive:/");
    return g_AssetBundleFileSystem;
}

AssetBundleFileSystem::AssetBundleFileSystem(const char* prefix) noexcept
    : m_ArchiveFileSystem(nullptr), m_Prefix(prefix), m_Registered(false)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem() noexcept
{
    if (m_Registered && GetFileSystem() != nullptr)
        GetFileSystem()->Unmount(this);
    if (m_ArchiveFileSystem != nullptr)
        VEMRO_DELETE(m_ArchiveFileSystem, kMemFile);
}

bool AssetBundleFileSystem::MountArchive(ArchiveStorageReader* reader) noexcept
{
    if (!m_Registered && GetFileSystem() != nullptr)
    {
        GetFileSystem()->Mount(this);
        m_Registered = true;
    }
    if (m_ArchiveFileSystem == nullptr)
        m_ArchiveFileSystem = VEMRO_NEW(ArchiveFileSystem, kMemFile)(m_Prefix.c_str());
    const bool added = m_ArchiveFileSystem->AddArchive(reader);
    if (!added)
        UnregisterWhenIdle();
    return added;
}

void AssetBundleFileSystem::UnmountArchive(ArchiveStorageReader* reader) noexcept
{
    if (m_ArchiveFileSystem == nullptr)
        return;
    m_ArchiveFileSystem->RemoveArchive(reader);
    UnregisterWhenIdle();
}

void AssetBundleFileSystem::UnregisterWhenIdle() noexcept
{
    if (!m_Registered || m_ArchiveFileSystem == nullptr || m_ArchiveFileSystem->HasArchives())
        return;
    if (GetFileSystem() != nullptr)
        GetFileSystem()->Unmount(this);
    m_Registered = false;
}

bool AssetBundleFileSystem::HandlesPath(const char* path) noexcept
{
    return std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

core::string AssetBundleFileSystem::ToAbsolutePath(const char* path) noexcept
{
    if (HandlesPath(path))
        return core::string(path);
    return AppendPathName(m_Prefix, core::string(path));
}

void AssetBundleFileSystem::AttachEntry(FileEntry& entry) noexcept
{
    if (m_ArchiveFileSystem != nullptr)
        m_ArchiveFileSystem->AttachEntry(entry);
    else if (GetFileSystem() != nullptr)
        static_cast<FileSystemHandler*>(GetFileSystem()->GetLocalFileSystem())->AttachEntry(entry);
}

bool AssetBundleFileSystem::Move(FileEntry& from, FileEntry&) noexcept
{
    from.SetError(kFileErrorNotSupported);
    return false;
}

bool AssetBundleFileSystem::ProbeEntry(FileEntry& entry, bool) noexcept
{
    entry.SetError(kFileErrorNotSupported);
    return false;
}
