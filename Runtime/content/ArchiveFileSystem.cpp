#include "Runtime/content/ArchiveFileSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/content/FileEntry.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/memory/MemoryMacros.h"

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node) noexcept
    : m_Reader(reader), m_Node(node), m_Position(0)
{
}

ArchiveReadFile::~ArchiveReadFile() noexcept
{
    Close();
}

bool ArchiveReadFile::Close() noexcept
{
    if (m_Reader != nullptr)
    {
        m_Reader->CloseFile();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept
{
    *bytesRead = 0;
    const uint64_t nodeSize = static_cast<uint64_t>(m_Node->size);
    if (m_Reader == nullptr || position > nodeSize)
        return false;
    const uint64_t left = nodeSize - position;
    const bool ok = m_Reader->Read(static_cast<uint64_t>(m_Node->offset) + position,
                                   size < left ? size : left, buffer, bytesRead);
    if (!ok)
        *bytesRead = 0;
    m_Position = position + *bytesRead;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead) noexcept
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::Seek(int64_t offset, FileOrigin origin) noexcept
{
    const int64_t size = m_Node->size;
    int64_t target;
    switch (origin)
    {
    case kFileOriginBegin:
        target = offset;
        break;
    case kFileOriginCurrent:
        target = static_cast<int64_t>(m_Position) + offset;
        break;
    case kFileOriginEnd:
        target = size - offset;
        break;
    default:
        return false;
    }
    if (target < 0 || target >= size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

ArchiveFileSystem::ArchiveFileSystem(const char* prefix) noexcept : m_Prefix(prefix != nullptr ? prefix : "")
{
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.resize(m_Prefix.size() - 1);
}

ArchiveFileSystem::~ArchiveFileSystem() noexcept
{
    for (auto& mounted : m_MountedPaths)
        mounted.second->Release();
}

bool ArchiveFileSystem::MountArchive(const char* path, const char* mountPrefix) noexcept
{
    ArchiveStorageReader* reader = VEMRO_NEW(ArchiveStorageReader, kMemFile)();
    if (reader->Initialize(path, 0) != kArchiveReadDone)
    {
        reader->Release();
        return false;
    }
    reader->SetMountPrefix(core::string(mountPrefix != nullptr ? mountPrefix : ""));
    {
        MutexAutoLock lock(m_Mutex);
        if (!m_MountedPaths.emplace(core::string(path), reader).second)
        {
            reader->CloseFile();
            reader->Release();
            return false;
        }
        reader->SetArchivePath(DeleteLastPathNameComponent(core::string(path)));
        AddArchive(reader);
    }
    reader->CloseFile(); // balances the initialisation; a node that opens reopens the file
    return true;
}

void ArchiveFileSystem::InsertNodes(ArchiveStorageReader* reader) noexcept
{
    for (const ArchiveNode& node : reader->GetNodes())
    {
        core::string key = reader->GetMountPrefix();
        key += node.path;
        m_NodeMap[key] = NodeRef{reader, &node};
    }
}

bool ArchiveFileSystem::AddArchive(ArchiveStorageReader* reader) noexcept
{
    MutexAutoLock lock(m_Mutex);
    m_Readers.push_back(reader);
    InsertNodes(reader);
    return true;
}

bool ArchiveFileSystem::RemoveArchive(ArchiveStorageReader* reader) noexcept
{
    MutexAutoLock lock(m_Mutex);
    auto it = std::find(m_Readers.begin(), m_Readers.end(), reader);
    if (it == m_Readers.end())
        return true;
    m_Readers.erase(it);
    for (const ArchiveNode& node : reader->GetNodes())
    {
        core::string key = reader->GetMountPrefix();
        key += node.path;
        auto found = m_NodeMap.find(key);
        // Another archive may have put its own node under the same key: that one stays.
        if (found == m_NodeMap.end() || found->second.reader != reader)
            continue;
        m_NodeMap.erase(found);
        // An archive mounted earlier with the same key serves it again, the latest first.
        for (auto other = m_Readers.rbegin(); other != m_Readers.rend(); ++other)
        {
            const core::string& prefix = (*other)->GetMountPrefix();
            bool restored = false;
            for (const ArchiveNode& candidate : (*other)->GetNodes())
            {
                if (key.size() == prefix.size() + candidate.path.size() &&
                    std::strncmp(key.c_str(), prefix.c_str(), prefix.size()) == 0 &&
                    std::strcmp(key.c_str() + prefix.size(), candidate.path.c_str()) == 0)
                {
                    m_NodeMap[key] = NodeRef{*other, &candidate};
                    restored = true;
                    break;
                }
            }
            if (restored)
                break;
        }
    }
    return true;
}

bool ArchiveFileSystem::HasArchives() noexcept
{
    MutexAutoLock lock(m_Mutex);
    return !m_Readers.empty();
}

core::string ArchiveFileSystem::ToKey(const char* path) noexcept
{
    const size_t length = std::strlen(path);
    const char* rest = path;
    if (!m_Prefix.empty() && length >= m_Prefix.size() &&
        std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0)
    {
        rest = path + m_Prefix.size();
    }
    else
    {
        for (ArchiveStorageReader* reader : m_Readers)
        {
            const core::string& folder = reader->GetArchivePath();
            if (length >= folder.size() && std::strncmp(path, folder.c_str(), folder.size()) == 0)
            {
                rest = path + folder.size();
                break;
            }
        }
    }
    if (*rest == '/')
        ++rest;
    return core::string(rest);
}

const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNode(const char* path) noexcept
{
    auto it = m_NodeMap.find(ToKey(path));
    return it != m_NodeMap.end() ? &it->second : nullptr;
}

ArchiveReadFile* ArchiveFileSystem::OpenFileOf(FileEntry& entry) noexcept
{
    return static_cast<ArchiveReadFile*>(entry.GetData());
}

bool ArchiveFileSystem::Open(FileEntry& entry, FilePermission permission, uint32_t) noexcept
{
    if (permission != kFilePermissionRead)
        return false;
    MutexAutoLock lock(m_Mutex);
    const NodeRef* ref = FindNode(entry.GetPath());
    if (ref == nullptr)
        return false;
    ref->reader->AddRef();
    if (!ref->reader->OpenFile())
    {
        ref->reader->CloseFile();
        ref->reader->Release();
        return false;
    }
    ArchiveReadFile* file = VEMRO_NEW(ArchiveReadFile, kMemFile)(ref->reader, ref->node);
    entry.SetData(file);
    entry.SetHandler(this);
    entry.SetAccessor(this);
    return true;
}

bool ArchiveFileSystem::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                               uint64_t* bytesRead) noexcept
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool ArchiveFileSystem::Close(FileEntry& entry) noexcept
{
    ArchiveReadFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    VEMRO_DELETE(file, kMemFile);
    entry.SetData(nullptr);
    entry.SetError(kFileErrorNone);
    return true;
}

bool ArchiveFileSystem::Seek(FileEntry& entry, int64_t offset, FileOrigin origin) noexcept
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t ArchiveFileSystem::Position(FileEntry& entry) noexcept
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

uint64_t ArchiveFileSystem::Size(FileEntry& entry) noexcept
{
    if (ArchiveReadFile* file = OpenFileOf(entry))
        return file->Size();
    MutexAutoLock lock(m_Mutex);
    const NodeRef* ref = FindNode(entry.GetPath());
    return ref != nullptr ? static_cast<uint64_t>(ref->node->size) : 0;
}

bool ArchiveFileSystem::HandlesPath(const char* path) noexcept
{
    // A prefix claims only the paths it begins: a path that merely contains it belongs elsewhere.
    if (!m_Prefix.empty() && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0)
        return true;
    MutexAutoLock lock(m_Mutex);
    for (ArchiveStorageReader* reader : m_Readers)
    {
        const core::string& folder = reader->GetArchivePath();
        if (!folder.empty() && std::strncmp(path, folder.c_str(), folder.size()) == 0)
            return true;
    }
    return false;
}

core::string ArchiveFileSystem::ToAbsolutePath(const char* path) noexcept
{
    return AppendPathName(m_Prefix, core::string(path));
}

bool ArchiveFileSystem::IsAbsolutePath(const char* path) noexcept
{
    if (std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0)
        return true;
    MutexAutoLock lock(m_Mutex);
    for (ArchiveStorageReader* reader : m_Readers)
    {
        const core::string& folder = reader->GetArchivePath();
        if (std::strncmp(path, folder.c_str(), folder.size()) == 0)
            return true;
    }
    return false;
}

void ArchiveFileSystem::AttachEntry(FileEntry& entry) noexcept
{
    entry.SetHandler(this);
    entry.SetAccessor(this);
}

bool ArchiveFileSystem::GetParentDirectory(const char* path, core::string& parent) noexcept
{
    parent = DeleteLastPathNameComponent(core::string(path));
    MutexAutoLock lock(m_Mutex);
    return FindNode(parent.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileEntry& entry) noexcept
{
    MutexAutoLock lock(m_Mutex);
    const NodeRef* ref = FindNode(entry.GetPath());
    return ref != nullptr && (ref->node->flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::Exists(FileEntry& entry) noexcept
{
    MutexAutoLock lock(m_Mutex);
    return FindNode(entry.GetPath()) != nullptr;
}

bool ArchiveFileSystem::Move(FileEntry& from, FileEntry&) noexcept
{
    from.SetError(kFileErrorNotSupported);
    return false;
}

bool ArchiveFileSystem::Enumerate(FileEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                                  uint32_t filter) noexcept
{
    const char* path = entry.GetPath();
    const bool absolute = IsAbsolutePath(path);
    MutexAutoLock lock(m_Mutex);
    core::string folder = ToKey(path);
    if (!folder.empty() && folder.back() == '/')
        folder.resize(folder.size() - 1);
    NodeMap::const_iterator it;
    if (!folder.empty())
    {
        it = m_NodeMap.find(folder);
        if (it == m_NodeMap.end())
            return false;
        ++it;
    }
    else
    {
        if (m_NodeMap.empty())
            return false;
        it = m_NodeMap.begin();
    }
    const size_t childStart = folder.empty() ? 0 : folder.size() + 1;
    for (; it != m_NodeMap.end(); ++it)
    {
        const core::string& key = it->first;
        if (std::strncmp(key.c_str(), folder.c_str(), folder.size()) != 0)
            break;
        if (!folder.empty() && (key.size() <= folder.size() || key[folder.size()] != '/'))
            continue;
        if (!recursive && key.find('/', childStart) != core::string::npos)
            continue;
        FileEntryInfo info = {};
        core::string full = key;
        if (absolute)
        {
            full = it->second.reader->GetArchivePath();
            full += '/';
            full += key;
        }
        const size_t length = full.size() < kFileEntryPathLength - 1 ? full.size() : kFileEntryPathLength - 1;
        std::memcpy(info.path, full.c_str(), length);
        info.path[length] = '\0';
        info.isDirectory = (it->second.node->flags & kArchiveNodeDirectory) != 0;
        const size_t slash = key.rfind('/');
        const char* name = key.c_str() + (slash == core::string::npos ? 0 : slash + 1);
        if (IsFilteredFileEntryInfo(info, name, filter))
            continue;
        out.push_back(info);
    }
    return true;
}
