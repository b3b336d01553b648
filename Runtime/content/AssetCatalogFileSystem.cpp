#include "Runtime/content/AssetCatalogFileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/content/FileEntry.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
// An open asset: the bytes (one reference), their length and the read position.
struct AssetCatalogRecord
{
    MemoryFileData* asset;
    uint64_t length;
    uint64_t position;
};

AssetCatalogRecord* RecordOf(FileEntry& entry) noexcept
{
    return static_cast<AssetCatalogRecord*>(entry.GetData());
}

// A name that stays inside the catalogue folder: relative, with no ".." component.
bool IsContainedName(const char* name) noexcept
{
    if (name[0] == '\0' || name[0] == '/')
        return false;
    const char* component = name;
    while (true)
    {
        const char* end = std::strchr(component, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - component) : std::strlen(component);
        if (length == 2 && component[0] == '.' && component[1] == '.')
            return false;
        if (end == nullptr)
            return true;
        component = end + 1;
    }
}
} // namespace

// ---- catalogues ------------------------------------------------------------------------------

MemoryFileData* FolderAssetCatalog::LoadDataAsset(const char* name) noexcept
{
    if (!IsContainedName(name))
        return nullptr;
    const core::string path = AppendPathName(m_Folder, core::string(name));
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    SingleBlockMemoryFileData* data =
        VEMRO_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 0, true);
    char buffer[16384];
    uint64_t position = 0;
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) != 0)
        position += data->Write(position, count, buffer);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        data->Release();
        return nullptr;
    }
    return data;
}

MemoryAssetCatalog::~MemoryAssetCatalog() noexcept
{
    for (auto& asset : m_Assets)
        asset.second->Release();
}

void MemoryAssetCatalog::Register(const char* name, const void* bytes, uint64_t size) noexcept
{
    SingleBlockMemoryFileData* data =
        VEMRO_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, size, true);
    data->Write(0, size, bytes);
    MutexAutoLock lock(m_Mutex);
    MemoryFileData*& slot = m_Assets[core::string(name)];
    if (slot != nullptr)
        slot->Release();
    slot = data;
}

bool MemoryAssetCatalog::Unregister(const char* name) noexcept
{
    MutexAutoLock lock(m_Mutex);
    auto it = m_Assets.find(core::string(name));
    if (it == m_Assets.end())
        return false;
    it->second->Release();
    m_Assets.erase(it);
    return true;
}

MemoryFileData* MemoryAssetCatalog::LoadDataAsset(const char* name) noexcept
{
    MutexAutoLock lock(m_Mutex);
    auto it = m_Assets.find(core::string(name));
    if (it == m_Assets.end())
        return nullptr;
    it->second->AddRef();
    return it->second;
}

// ---- handler ---------------------------------------------------------------------------------

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* root, AssetCatalog* catalog) noexcept
    : m_Root(root != nullptr ? root : ""), m_Catalog(catalog)
{
}

const char* AssetCatalogFileSystemHandler::GetAssetName(const char* path) const noexcept
{
    size_t common = 0;
    while (common < m_Root.size() && path[common] != '\0' && path[common] == m_Root[common])
        ++common;
    const char* name = path + common;
    while (*name == '/')
        ++name;
    return name;
}

MemoryFileData* AssetCatalogFileSystemHandler::Load(const char* path) noexcept
{
    const char* name = GetAssetName(path);
    if (m_Catalog == nullptr)
    {
        PrintfConsole("Asset catalog file system is since iOS9 (path: \"%s\")", name);
        return nullptr;
    }
    return m_Catalog->LoadDataAsset(name);
}

bool AssetCatalogFileSystemHandler::NotSupported(FileEntry& entry) noexcept
{
    entry.SetError(kFileErrorNotSupported);
    return false;
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, FilePermission permission, uint32_t) noexcept
{
    if (permission != kFilePermissionRead)
        return false;
    MemoryFileData* asset = Load(entry.GetPath());
    if (asset == nullptr)
        return false;
    AssetCatalogRecord* record = VEMRO_NEW(AssetCatalogRecord, kMemFile)();
    record->asset = asset;
    record->length = asset->GetSize();
    record->position = 0;
    entry.SetHandler(this);
    entry.SetAccessor(this);
    entry.SetData(record);
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                           uint64_t* bytesRead) noexcept
{
    AssetCatalogRecord* record = RecordOf(entry);
    if (record == nullptr || record->asset == nullptr)
        return false;
    const uint64_t count = position <= record->length ? std::min(size, record->length - position) : 0;
    if (count > 0)
        record->asset->Read(position, count, buffer);
    if (bytesRead != nullptr)
        *bytesRead = count;
    record->position = position + count;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t size, void* buffer,
                                         uint64_t* bytesRead) noexcept
{
    AssetCatalogRecord* record = RecordOf(entry);
    return record != nullptr && ReadAt(entry, record->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Close(FileEntry& entry) noexcept
{
    AssetCatalogRecord* record = RecordOf(entry);
    if (record == nullptr)
        return false;
    if (record->asset != nullptr)
        record->asset->Release();
    VEMRO_DELETE(record, kMemFile);
    entry.SetError(kFileErrorNone);
    entry.SetData(nullptr);
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, FileOrigin origin) noexcept
{
    AssetCatalogRecord* record = RecordOf(entry);
    if (record == nullptr || record->asset == nullptr)
        return false;
    uint64_t target;
    if (origin == kFileOriginBegin)
        target = static_cast<uint64_t>(offset);
    else if (origin == kFileOriginCurrent)
        target = record->position + static_cast<uint64_t>(offset);
    else if (origin == kFileOriginEnd)
        target = record->length - static_cast<uint64_t>(offset);
    else
    {
        record->position = 0;
        return true;
    }
    // A target before the start wraps to a huge value and fails like one past the end.
    if (target > record->length)
        return false;
    record->position = target;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Position(FileEntry& entry) noexcept
{
    AssetCatalogRecord* record = RecordOf(entry);
    return record != nullptr ? record->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileEntry& entry) noexcept
{
    AssetCatalogRecord* record = RecordOf(entry);
    if (record != nullptr)
        return record->length;
    MemoryFileData* asset = Load(entry.GetPath());
    if (asset == nullptr)
        return 0;
    const uint64_t size = asset->GetSize();
    asset->Release();
    return size;
}

core::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path) noexcept
{
    return AppendPathName(m_Root, core::string(path));
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path) noexcept
{
    return path != nullptr && !m_Root.empty() && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

void AssetCatalogFileSystemHandler::AttachEntry(FileEntry& entry) noexcept
{
    entry.SetHandler(this);
    entry.SetAccessor(this);
}

FileTime AssetCatalogFileSystemHandler::GetLastModified(FileEntry& entry) noexcept
{
    entry.SetError(kFileErrorNotSupported);
    return FileTime{};
}

bool AssetCatalogFileSystemHandler::DeleteRecursively(FileEntry& entry) noexcept
{
    Delete(entry, true);
    return true;
}

bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry) noexcept
{
    MemoryFileData* asset = Load(entry.GetPath());
    if (asset == nullptr)
        return false;
    asset->Release();
    return true;
}
