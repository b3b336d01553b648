#include "Runtime/content/HandlerChain.h"

#include "Runtime/content/FileEntry.h"

void HandlerChain::Append(FileSystemHandler* handler) noexcept
{
    if (handler != nullptr)
        m_Handlers.push_back(handler);
}

FileSystemHandler* HandlerChain::FindExisting(FileEntry& entry) noexcept
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        if ((*it)->Exists(entry))
            return *it;
    return nullptr;
}

bool HandlerChain::Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.Open(entry, permission, behaviour); });
}

uint64_t HandlerChain::Size(FileEntry& entry) noexcept
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr ? handler->Size(entry) : 0;
}

bool HandlerChain::HandlesPath(const char* path) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.HandlesPath(path); });
}

core::string HandlerChain::ToAbsolutePath(const char* path) noexcept
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        core::string absolute = (*it)->ToAbsolutePath(path);
        if (!(absolute == path))
            return absolute;
    }
    return core::string(path);
}

bool HandlerChain::IsAbsolutePath(const char* path) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.IsAbsolutePath(path); });
}

void HandlerChain::AttachEntry(FileEntry& entry) noexcept
{
    entry.SetHandler(this);
    entry.SetAccessor(this);
}

bool HandlerChain::GetParentDirectory(const char* path, core::string& parent) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.GetParentDirectory(path, parent); });
}

const char* HandlerChain::GetLastPathNameComponent(const char* path) noexcept
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        if (const char* component = (*it)->GetLastPathNameComponent(path))
            return component;
    return nullptr;
}

bool HandlerChain::IsDirectory(FileEntry& entry) noexcept
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsDirectory(entry);
}

bool HandlerChain::IsMarked(FileEntry& entry) noexcept
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsMarked(entry);
}

bool HandlerChain::IsSymLink(FileEntry& entry) noexcept
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsSymLink(entry);
}

FileTime HandlerChain::GetLastModified(FileEntry& entry) noexcept
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr ? handler->GetLastModified(entry) : FileTime{};
}

bool HandlerChain::IsLocked(FileEntry& entry) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.IsLocked(entry); });
}

bool HandlerChain::ApplyEntryFlag(FileEntry& entry, uint32_t value) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.ApplyEntryFlag(entry, value); });
}

bool HandlerChain::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t values) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.SetAttributes(entry, mask, values); });
}

bool HandlerChain::CreateAsFile(FileEntry& entry) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.CreateAsFile(entry); });
}

bool HandlerChain::CreateAsDirectory(FileEntry& entry) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.CreateAsDirectory(entry); });
}

bool HandlerChain::Delete(FileEntry& entry, bool recursive) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.Delete(entry, recursive); });
}

bool HandlerChain::GetRealPath(FileEntry& entry, FileEntry& realPath) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.GetRealPath(entry, realPath); });
}

bool HandlerChain::Lock(FileEntry& entry, FileLockMode mode) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.Lock(entry, mode); });
}

bool HandlerChain::CopyFile(FileEntry& from, FileEntry& to) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.CopyFile(from, to); });
}

bool HandlerChain::Move(FileEntry& from, FileEntry& to) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.Move(from, to); });
}

FileEntryQueryInfo HandlerChain::QueryEntryInfo(FileEntry& entry) noexcept
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        const FileEntryQueryInfo info = (*it)->QueryEntryInfo(entry);
        if (info.values[0] != 0 || info.values[1] != 0)
            return info;
    }
    return FileEntryQueryInfo{};
}

bool HandlerChain::ProbeEntry(FileEntry& entry, bool flag) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.ProbeEntry(entry, flag); });
}

bool HandlerChain::Enumerate(FileEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                             uint32_t filter) noexcept
{
    bool any = false;
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        any = (*it)->Enumerate(entry, out, recursive, filter) || any;
    return any;
}

bool HandlerChain::Exists(FileEntry& entry) noexcept
{
    return AnyTrue([&](FileSystemHandler& h) { return h.Exists(entry); });
}
