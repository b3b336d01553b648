#include "Runtime/content/MemoryFileSystem.h"

#include <cstring>

#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
MemoryFile* OpenFileOf(FileEntry& entry) noexcept
{
    return static_cast<MemoryFile*>(entry.GetData());
}

const char* LastComponent(const char* path) noexcept
{
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = std::strrchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path;
}

// Whether key lies inside the directory key: starts with it and continues with '/'.
bool IsInside(const core::string& key, const core::string& directory) noexcept
{
    if (directory.empty())
        return !key.empty();
    return key.size() > directory.size() && StrNICmp(key.c_str(), directory.c_str(), directory.size()) == 0 &&
           key[directory.size()] == '/';
}
} // namespace

// ---- MemoryFile ------------------------------------------------------------------------------

MemoryFile::MemoryFile(MemLabelIdentifier label, MemoryFileData* data, FilePermission mode) noexcept
    : m_Data(data), m_Mode(mode), m_Label(label), m_Position(0)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = VEMRO_NEW(MultiBlocksMemoryFileData, label)(label, MemoryFileSystem::kBlockSize);
}

MemoryFile::~MemoryFile() noexcept
{
    Close();
}

bool MemoryFile::Close() noexcept
{
    if (m_Data != nullptr)
    {
        m_Data->Release();
        m_Data = nullptr;
    }
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept
{
    if (m_Data == nullptr || m_Mode == kFilePermissionWrite || m_Mode == kFilePermissionAppend)
        return false;
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (position >= m_Data->GetSize())
        return true;
    const uint64_t count = m_Data->Read(position, size, buffer);
    m_Position = position + count;
    if (bytesRead != nullptr)
        *bytesRead = count;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead) noexcept
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) noexcept
{
    if (m_Data == nullptr || m_Mode == kFilePermissionRead)
        return false;
    const uint64_t count = m_Data->Write(position, size, data);
    m_Position = position + count;
    if (bytesWritten != nullptr)
        *bytesWritten = count;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten) noexcept
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, FileOrigin origin) noexcept
{
    if (m_Data == nullptr)
        return false;
    const uint64_t size = m_Data->GetSize();
    uint64_t target;
    if (origin == kFileOriginEnd)
        target = size - static_cast<uint64_t>(offset);
    else if (origin == kFileOriginCurrent)
        target = m_Position + static_cast<uint64_t>(offset);
    else
        target = static_cast<uint64_t>(offset);
    // A negative result wraps to a huge value and is refused like any target past the end.
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetLength(uint64_t length) noexcept
{
    if (m_Data == nullptr || m_Mode == kFilePermissionRead)
        return false;
    m_Data->SetSize(length);
    return true;
}

uint64_t MemoryFile::Size() noexcept
{
    return m_Data != nullptr ? m_Data->GetSize() : 0;
}

// ---- MemoryFileSystem ------------------------------------------------------------------------

MemoryFileSystem::MemoryFileSystem(const char* root) noexcept : m_Root(root != nullptr ? root : "")
{
    if (!m_Root.empty() && m_Root[m_Root.size() - 1] == '/')
        m_Root.resize(m_Root.size() - 1);
    MutexAutoLock lock(m_Mutex);
    CreateRecord("", true);
}

MemoryFileSystem::~MemoryFileSystem() noexcept
{
    MutexAutoLock lock(m_Mutex);
    while (!m_Entries.empty())
        FreeRecord(m_Entries.begin());
}

core::string MemoryFileSystem::StripPath(const char* path) const noexcept
{
    const char* rest = path;
    if (!m_Root.empty() && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0)
        rest = path + m_Root.size();
    while (*rest == '/')
        ++rest;
    core::string stripped(rest);
    if (!stripped.empty() && stripped[stripped.size() - 1] == '/')
        stripped.resize(stripped.size() - 1);
    return stripped;
}

core::string MemoryFileSystem::GetKey(const char* path) const noexcept
{
    return ToLower(StripPath(path));
}

MemoryFileSystem::Record* MemoryFileSystem::FindRecord(const core::string& key) noexcept
{
    Map::iterator it = m_Entries.find(key);
    return it != m_Entries.end() ? it->second : nullptr;
}

MemoryFileSystem::Record* MemoryFileSystem::CreateRecord(const char* path, bool asDirectory) noexcept
{
    const core::string stripped = StripPath(path);
    const core::string key = ToLower(stripped);
    Map::iterator it = m_Entries.find(key);
    if (it != m_Entries.end())
        return it->second;
    Record* record = VEMRO_NEW(Record, kMemFile)();
    record->data =
        asDirectory ? nullptr : VEMRO_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, kBlockSize);
    record->lastModified = FileTime{};
    record->state = kStateIdle;
    record->attributes = 0;
    record->sharedCopy = 0;
    if (stripped != key)
        record->displayPath = stripped;
    m_Entries.emplace(key, record);
    return record;
}

void MemoryFileSystem::FreeRecord(Map::iterator it) noexcept
{
    Record* record = it->second;
    if (record->data != nullptr)
        record->data->Release();
    VEMRO_DELETE(record, kMemFile);
    m_Entries.erase(it);
}

bool MemoryFileSystem::Open(FileEntry& entry, FilePermission permission, uint32_t) noexcept
{
    if (permission < kFilePermissionRead || permission > kFilePermissionAppend)
        return false;
    MemoryFile* file = nullptr;
    {
        MutexAutoLock lock(m_Mutex);
        if (permission == kFilePermissionRead)
        {
            Record* record = FindRecord(GetKey(entry.GetPath()));
            if (record != nullptr && !(record->data != nullptr && record->state == kStateWriting))
            {
                record->state = kStateReading;
                file = VEMRO_NEW(MemoryFile, kMemFile)(kMemFile, record->data, kFilePermissionRead);
            }
        }
        else
        {
            Record* record = CreateRecord(entry.GetPath(), false);
            if (record->data != nullptr && record->state != kStateWriting)
            {
                if (record->sharedCopy != 0)
                {
                    MemoryFileData* copy = record->data->Clone();
                    record->data->Release();
                    record->data = copy;
                    record->sharedCopy = 0;
                }
                record->state = kStateWriting;
                file = VEMRO_NEW(MemoryFile, kMemFile)(kMemFile, record->data, permission);
                const bool positioned = permission == kFilePermissionWrite    ? file->SetLength(0)
                                        : permission == kFilePermissionAppend ? file->Seek(0, kFileOriginEnd)
                                                                              : true;
                if (!positioned)
                    file->Close();
            }
        }
    }
    if (file == nullptr)
        return false;
    if (!file->IsOpen())
    {
        VEMRO_DELETE(file, kMemFile);
        entry.SetError(kFileErrorOther);
        return false;
    }
    entry.SetHandler(this);
    entry.SetAccessor(this);
    entry.SetData(file);
    return true;
}

bool MemoryFileSystem::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                              uint64_t* bytesRead) noexcept
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool MemoryFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) noexcept
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool MemoryFileSystem::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data,
                               uint64_t* bytesWritten) noexcept
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
}

bool MemoryFileSystem::Write(FileEntry& entry, uint64_t size, const void* data,
                             uint64_t* bytesWritten) noexcept
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool MemoryFileSystem::Close(FileEntry& entry) noexcept
{
    MemoryFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return true;
    MutexAutoLock lock(m_Mutex);
    VEMRO_DELETE(file, kMemFile);
    entry.SetData(nullptr);
    entry.SetError(kFileErrorNone);
    Record* record = FindRecord(GetKey(entry.GetPath()));
    if (record != nullptr && (record->data == nullptr || record->data->GetRefCount() == 1))
        record->state = kStateIdle;
    return true;
}

bool MemoryFileSystem::Seek(FileEntry& entry, int64_t offset, FileOrigin origin) noexcept
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(FileEntry& entry) noexcept
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

bool MemoryFileSystem::SetLength(FileEntry& entry, uint64_t length) noexcept
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t MemoryFileSystem::Size(FileEntry& entry) noexcept
{
    MemoryFile* file = OpenFileOf(entry);
    if (file != nullptr)
        return file->Size();
    MutexAutoLock lock(m_Mutex);
    Record* record = FindRecord(GetKey(entry.GetPath()));
    return record != nullptr && record->data != nullptr ? record->data->GetSize() : 0;
}

bool MemoryFileSystem::HandlesPath(const char* path) noexcept
{
    // Only by prefix: "mem:" in the middle of a local path belongs to the local file system.
    return IsAbsolutePath(path);
}

core::string MemoryFileSystem::ToAbsolutePath(const char* path) noexcept
{
    return AppendPathName(m_Root, core::string(path));
}

bool MemoryFileSystem::IsAbsolutePath(const char* path) noexcept
{
    return path != nullptr && !m_Root.empty() && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

void MemoryFileSystem::AttachEntry(FileEntry& entry) noexcept
{
    entry.SetHandler(this);
    entry.SetAccessor(this);
}

bool MemoryFileSystem::GetParentDirectory(const char* path, core::string& parent) noexcept
{
    parent = DeleteLastPathNameComponent(core::string(path));
    MutexAutoLock lock(m_Mutex);
    return FindRecord(GetKey(parent.c_str())) != nullptr;
}

const char* MemoryFileSystem::GetLastPathNameComponent(const char* path) noexcept
{
    return LastComponent(path);
}

bool MemoryFileSystem::IsDirectory(FileEntry& entry) noexcept
{
    MutexAutoLock lock(m_Mutex);
    Record* record = FindRecord(GetKey(entry.GetPath()));
    return record != nullptr && record->data == nullptr;
}

bool MemoryFileSystem::IsMarked(FileEntry& entry) noexcept
{
    MutexAutoLock lock(m_Mutex);
    Record* record = FindRecord(GetKey(entry.GetPath()));
    return record != nullptr && (record->attributes & 4u) != 0;
}

FileTime MemoryFileSystem::GetLastModified(FileEntry& entry) noexcept
{
    MutexAutoLock lock(m_Mutex);
    Record* record = FindRecord(GetKey(entry.GetPath()));
    return record != nullptr ? record->lastModified : FileTime{};
}

bool MemoryFileSystem::IsLocked(FileEntry& entry) noexcept
{
    MutexAutoLock lock(m_Mutex);
    Record* record = FindRecord(GetKey(entry.GetPath()));
    return record != nullptr && record->data != nullptr && record->state == kStateWriting;
}

bool MemoryFileSystem::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t values) noexcept
{
    MutexAutoLock lock(m_Mutex);
    Record* record = FindRecord(GetKey(entry.GetPath()));
    if (record == nullptr)
        return false;
    record->attributes = values | (record->attributes & ~mask);
    return true;
}

bool MemoryFileSystem::CreateAsFile(FileEntry& entry) noexcept
{
    MutexAutoLock lock(m_Mutex);
    if (FindRecord(GetKey(entry.GetPath())) != nullptr)
        return false;
    CreateRecord(entry.GetPath(), false);
    return true;
}

bool MemoryFileSystem::CreateAsDirectory(FileEntry& entry) noexcept
{
    MutexAutoLock lock(m_Mutex);
    if (FindRecord(GetKey(entry.GetPath())) != nullptr)
        return false;
    CreateRecord(entry.GetPath(), true);
    return true;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive) noexcept
{
    const core::string key = GetKey(entry.GetPath());
    if (key.empty())
        return false;
    MutexAutoLock lock(m_Mutex);
    Map::iterator found = m_Entries.find(key);
    if (found == m_Entries.end())
        return false;
    if (found->second->data == nullptr)
    {
        // Keys inside the directory follow it in byte order, mixed only with siblings whose name
        // merely starts with the directory's name; those are stepped over, never removed.
        Map::iterator it = std::next(found);
        while (it != m_Entries.end() && std::strncmp(it->first.c_str(), key.c_str(), key.size()) == 0)
        {
            if (!IsInside(it->first, key))
            {
                ++it;
                continue;
            }
            if (!recursive)
                return false;
            Map::iterator inside = it++;
            FreeRecord(inside);
        }
    }
    FreeRecord(found);
    return true;
}

bool MemoryFileSystem::Lock(FileEntry&, FileLockMode) noexcept
{
    MutexAutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Touch(FileEntry&) noexcept
{
    MutexAutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Exists(FileEntry& entry) noexcept
{
    MutexAutoLock lock(m_Mutex);
    return FindRecord(GetKey(entry.GetPath())) != nullptr;
}

bool MemoryFileSystem::CopyFile(FileEntry& from, FileEntry& to) noexcept
{
    MutexAutoLock lock(m_Mutex);
    Record* source = FindRecord(GetKey(from.GetPath()));
    if (source == nullptr || source->data == nullptr || source->state == kStateWriting)
        return false;
    Record* destination = CreateRecord(to.GetPath(), true);
    if (destination == source)
        return true;
    if (destination->data != nullptr && destination->state == kStateWriting)
        return false;
    source->data->AddRef();
    if (destination->data != nullptr)
        destination->data->Release();
    destination->data = source->data;
    // Both sides share the store now, so whichever is written first takes a private copy.
    destination->sharedCopy = 1;
    source->sharedCopy = 1;
    return true;
}

bool MemoryFileSystem::Move(FileEntry& from, FileEntry& to) noexcept
{
    const core::string sourceKey = GetKey(from.GetPath());
    const core::string destinationKey = GetKey(to.GetPath());
    if (sourceKey.empty())
        return false;
    // A directory moved into itself would re-key records it is still walking.
    if (destinationKey == sourceKey || IsInside(destinationKey, sourceKey))
        return false;
    MutexAutoLock lock(m_Mutex);
    Record* destination = FindRecord(destinationKey);
    if (destination != nullptr && destination->data == nullptr)
        return false;
    Record* source = FindRecord(sourceKey);
    if (source == nullptr)
        return false;
    if (destination != nullptr && (destination == source || destination->state == kStateWriting))
        return false;

    const core::string sourcePath = StripPath(from.GetPath());
    const core::string destinationPath = StripPath(to.GetPath());
    dynamic_array<core::string> moving(kMemTempAlloc);
    moving.push_back(sourcePath);
    if (source->data == nullptr)
    {
        dynamic_array<FileEntryInfo> below(kMemDynamicArray);
        FileEntry listed;
        listed.SetRawPath(sourcePath.c_str());
        Enumerate(listed, below, true, 0);
        for (const FileEntryInfo& info : below)
        {
            Record* record = FindRecord(GetKey(info.path));
            if (record != nullptr && record->data != nullptr && record->state == kStateWriting)
                return false;
            moving.push_back(core::string(info.path));
        }
    }

    for (const core::string& oldPath : moving)
    {
        const core::string rest = oldPath.substr(sourcePath.size());
        const core::string newPath = rest.empty() ? destinationPath : AppendPathName(destinationPath, rest);
        Map::iterator old = m_Entries.find(GetKey(oldPath.c_str()));
        if (old == m_Entries.end())
            continue;
        Record* target = FindRecord(GetKey(newPath.c_str()));
        if (target != nullptr)
        {
            if (target->data != nullptr)
                target->data->Release();
            target->data = nullptr;
            target->sharedCopy = 0;
        }
        else
            target = CreateRecord(newPath.c_str(), true);
        Record* moved = old->second;
        target->data = moved->data;
        target->lastModified = moved->lastModified;
        target->attributes = moved->attributes;
        target->sharedCopy = moved->sharedCopy;
        moved->data = nullptr;
        FreeRecord(old);
    }
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                                 uint32_t filter) noexcept
{
    const core::string key = GetKey(entry.GetPath());
    const bool absolute = IsAbsolutePath(entry.GetPath());
    MutexAutoLock lock(m_Mutex);
    Map::iterator found = m_Entries.find(key);
    if (found == m_Entries.end())
        return false;
    bool entered = false;
    for (Map::iterator it = std::next(found); it != m_Entries.end(); ++it)
    {
        if (!IsInside(it->first, key))
        {
            if (entered)
                break;
            continue;
        }
        entered = true;
        const size_t restStart = key.empty() ? 0 : key.size() + 1;
        if (!recursive && it->first.find('/', restStart) != core::string::npos)
            continue;
        const Record* record = it->second;
        const core::string& name = record->displayPath.empty() ? it->first : record->displayPath;
        core::string path = absolute ? m_Root + "/" + name : name;
        FileEntryInfo info;
        std::memset(&info, 0, sizeof(info));
        const size_t length = std::min(path.size(), size_t(kFileEntryPathLength - 1));
        std::memcpy(info.path, path.c_str(), length);
        info.path[length] = '\0';
        info.isDirectory = record->data == nullptr;
        info.lastModified = record->lastModified;
        if (!IsFilteredFileEntryInfo(info, LastComponent(info.path), filter))
            out.push_back(info);
    }
    return true;
}

FileEntry CreateMemoryFileEntry(MemLabelIdentifier label, FilePermission mode, void* bytes, uint64_t size,
                                bool takeOwnership) noexcept
{
    SingleBlockMemoryFileData* data =
        VEMRO_NEW(SingleBlockMemoryFileData, label)(label, bytes, size, takeOwnership);
    MemoryFile* file = VEMRO_NEW(MemoryFile, label)(label, data, mode);
    data->Release();
    FileEntry entry;
    MakeIFileEntry(entry, label, file, true);
    return entry;
}
