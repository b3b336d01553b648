#include "Runtime/content/CachingManager.h"

#include <cstdlib>
#include <ctime>

#include "Classes/Vemro/DeviceInfo.h"
#include "Runtime/content/FileCopy.h"
#include "Runtime/content/FileEntry.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/StartupFileHelpers.h"
#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/hash/Hash128ToString.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/utilities/Sha1.h"

namespace
{
CachingManager* g_CachingManager = nullptr;

int64_t CacheSystemClock()
{
    return static_cast<int64_t>(std::time(nullptr));
}

std::atomic<CacheClock> g_CacheClock{&CacheSystemClock};

Mutex& DirectoryCreationMutex()
{
    static Mutex mutex;
    return mutex;
}

// The header's lines: split at line feeds, empty pieces dropped.
bool ReadCacheHeaderLines(const core::string& folder, std::vector<core::string>& lines)
{
    core::string text;
    if (!ReadStringFromFile(&text, AppendPathName(folder, core::string("__info"))))
        return false;
    lines.clear();
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i == text.size() || text[i] == '\n')
        {
            if (i > start)
                lines.push_back(core::string(text.c_str() + start, i - start));
            start = i + 1;
        }
    }
    return !lines.empty();
}

// Whole decimal numbers, 64-bit: sizes and times past 2^31 are not wrapped.
int64_t CacheHeaderNumber(const core::string& line)
{
    return std::strtoll(line.c_str(), nullptr, 10);
}

bool WriteCacheHeaderText(const core::string& folder, const core::string& text)
{
    const core::string path = AppendPathName(folder, core::string("__info"));
    if (!WriteBytesToFile(text.c_str(), text.size(), path))
        return false;
    SetFileFlags(path, 10, 10);
    return true;
}

bool IsSymbolicLink(const core::string& path)
{
    FileEntry entry(path.c_str());
    return entry.GetHandler() != nullptr && entry.GetHandler()->IsSymLink(entry);
}
} // namespace

void SetCacheClock(CacheClock clock) noexcept
{
    g_CacheClock.store(clock != nullptr ? clock : &CacheSystemClock);
}

int64_t GetCacheTime() noexcept
{
    return g_CacheClock.load()();
}

core::string GetCacheRootPath() noexcept
{
    const char* library = GetLibraryFolderPath();
    if (library == nullptr || library[0] == '\0')
        return core::string();
    return AppendPathName(core::string(library), core::string("VemroCache"));
}

core::string GetCachePath(const core::string& relativePath, bool create) noexcept
{
    const core::string root = GetCacheRootPath();
    if (relativePath.empty() && !create)
        return root;
    const core::string path = AppendPathName(root, relativePath);
    if (create && !IsDirectoryCreated(path))
    {
        MutexAutoLock lock(DirectoryCreationMutex());
        if (!IsDirectoryCreated(path) && !CreateDirectoryRecursive(path))
            return core::string();
    }
    return path;
}

bool ReadCacheHeader(const core::string& folder, int64_t* expires, int64_t* oldest) noexcept
{
    std::vector<core::string> lines;
    if (!ReadCacheHeaderLines(folder, lines))
        return false;
    if (expires != nullptr)
        *expires = CacheHeaderNumber(lines[0]);
    if (lines.size() == 1)
        return true;
    if (CacheHeaderNumber(lines[1]) < 1 || lines.size() < 3)
        return false;
    if (oldest != nullptr)
        *oldest = CacheHeaderNumber(lines[2]);
    return true;
}

bool ReadEntryInfo(const core::string& folder, int64_t* time, std::vector<core::string>* names) noexcept
{
    std::vector<core::string> lines;
    if (!ReadCacheHeaderLines(folder, lines))
        return false;
    if (CacheHeaderNumber(lines[0]) >= 0 || lines.size() < 3)
        return false;
    if (time != nullptr)
        *time = CacheHeaderNumber(lines[1]);
    if (names == nullptr)
        return true;
    const int64_t count = CacheHeaderNumber(lines[2]);
    const size_t present = lines.size() - 3;
    if (present == 0)
        return false;
    // The count comes from the file: the list never grows beyond the name lines present.
    const size_t wanted = count > 0 ? size_t(count) : 0;
    names->clear();
    for (size_t i = 0; i < wanted && i < present; ++i)
        names->push_back(lines[3 + i]);
    return count <= 0 || present >= wanted;
}

size_t WriteEntryInfo(const core::string& folder, const std::vector<core::string>& names,
                      int64_t time) noexcept
{
    core::string text = FormatString("-1\n%lld\n%d\n", static_cast<long long>(time), int(names.size()));
    for (const core::string& name : names)
    {
        text += name;
        text += "\n";
    }
    return WriteCacheHeaderText(folder, text) ? text.size() : 0;
}

size_t WriteEntryInfoNow(const core::string& folder, const std::vector<core::string>& names) noexcept
{
    return WriteEntryInfo(folder, names, GetCacheTime());
}

bool MoveCacheFolder(const core::string& source, const core::string& destination) noexcept
{
    if (IsPathCreated(destination))
    {
        ErrorString(FormatString("Unable to move cache folder '%s' to '%s': destination exists",
                                 source.c_str(), destination.c_str())
                        .c_str());
        return false;
    }
    FileEntry from(source.c_str());
    FileEntry to(destination.c_str());
    if (!MoveFileOrDirectory(from, to, 0))
    {
        ErrorString(FormatString("Unable to move cache folder '%s' to '%s': error code - %d", source.c_str(),
                                 destination.c_str(), int(from.GetError()))
                        .c_str());
        return false;
    }
    SetFileFlags(destination, 1, 0);
    return true;
}

core::string CreateCacheTempFolder() noexcept
{
    core::string temp = GetCachePath(core::string("Temp"), true);
    if (temp.empty())
    {
        ErrorString("Failed to get Caching Temp directory!");
        return core::string();
    }
    temp += "/";
    return CreateUniqueTemporaryDirectory(temp, 100);
}

void CleanCacheTempFolder() noexcept
{
    const core::string temp = AppendPathName(GetCacheRootPath(), core::string("Temp"));
    if (GetCacheRootPath().empty() || !IsDirectoryCreated(temp))
        return;
    std::set<core::string> children;
    GetFolderContentsAtPath(temp, children);
    for (const core::string& child : children)
    {
        if (IsFileCreated(AppendPathName(child, core::string("__lock"))) && IsFileOrDirectoryInUse(child))
            continue;
        DeleteFileOrDirectory(child);
    }
}

uint64_t GetDirectorySize(const core::string& folder) noexcept
{
    if (!IsDirectoryCreated(folder))
        return 0;
    std::set<core::string> children;
    GetFolderContentsAtPath(folder, children);
    uint64_t total = 0;
    for (const core::string& child : children)
    {
        // A link inside an entry may point anywhere: it is neither followed nor counted.
        if (IsSymbolicLink(child))
            continue;
        total += IsDirectoryCreated(child) ? GetDirectorySize(child) : GetFileLength(child);
    }
    return total;
}

// ---- Cache ----

Cache::Cache() noexcept
    : m_Expires(2147483647), m_BytesUsed(0), m_MaximumSize(kUnlimitedQuota),
      m_ExpirationDelay(kDefaultExpirationDelay), m_IndexReady(true)
{
    m_IndexThread.SetName("ReadCacheIndex");
}

Cache::~Cache() noexcept
{
    m_IndexReady.store(true, std::memory_order_release);
    m_IndexThread.WaitForExit(true);
}

core::string Cache::GetFolderPath(const core::string& name, bool create) const noexcept
{
    const core::string folder = GetCachePath(m_Path, create);
    if (folder.empty() || name.empty())
        return folder;
    return AppendPathName(folder, name);
}

core::string Cache::GetFolderNameForURL(const core::string& url, const Hash128& hash) noexcept
{
    core::string name = GetLastPathNameComponent(url);
    const size_t query = name.find('?');
    if (query != core::string::npos)
        name.resize(query);
    if (hash.u64[0] != 0 || hash.u64[1] != 0)
        name += Hash128ToString(hash);
    return ComputeSHA1HexString(name.c_str(), name.size());
}

void Cache::Open(const core::string& relativePath, bool readIndex) noexcept
{
    m_Path = relativePath;
    m_Expires = GetCacheTime() + int64_t(m_ExpirationDelay);
    const core::string folder = GetCachePath(m_Path, false);
    if (!ReadCacheHeader(folder, &m_Expires, nullptr) &&
        IsFileCreated(AppendPathName(folder, core::string("__info"))))
        WarningString(
            FormatString("Cache header '%s' is not valid; it is written again once the index is read.",
                         AppendPathName(folder, core::string("__info")).c_str())
                .c_str());
    if (!readIndex)
    {
        m_IndexReady.store(true, std::memory_order_release);
        return;
    }
    m_IndexReady.store(false, std::memory_order_release);
    {
        MutexAutoLock lock(m_Mutex);
        m_BytesUsed = 0;
        m_Index.clear();
    }
    m_IndexThread.Run(&Cache::ReadIndexThread, this);
}

intptr_t Cache::ReadIndexThread(void* userData) noexcept
{
    Cache& self = *static_cast<Cache*>(userData);
    std::set<core::string> children;
    const core::string folder = GetCachePath(self.m_Path, false);
    if (IsDirectoryCreated(folder))
        GetFolderContentsAtPath(folder, children);
    for (const core::string& child : children)
    {
        if (self.IsIndexReady())
            break;
        if (IsDirectoryCreated(child) && !IsSymbolicLink(child))
            self.AddEntry(child, static_cast<int64_t>(GetDirectorySize(child)));
        if (self.m_IndexThread.IsQuitSignaled())
            break;
    }
    MutexAutoLock lock(self.m_Mutex);
    self.WriteHeader(false);
    self.m_IndexReady.store(true, std::memory_order_release);
    return 0;
}

void Cache::WaitForIndex() noexcept
{
    while (!IsIndexReady())
        Thread::Sleep(0.001);
    m_IndexThread.WaitForExit(false);
}

void Cache::WriteHeader(bool refresh) noexcept
{
    const core::string folder = GetCachePath(m_Path, false);
    if (!IsDirectoryCreated(folder))
        return;
    if (refresh)
        m_Expires = GetCacheTime() + int64_t(m_ExpirationDelay);
    int64_t oldest = 0;
    {
        MutexAutoLock lock(m_Mutex);
        if (!m_Index.empty())
            oldest = m_Index.begin()->first;
    }
    WriteCacheHeaderText(folder, FormatString("%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_Expires),
                                              1, static_cast<unsigned long long>(oldest)));
}

void Cache::AddEntry(const core::string& folder, int64_t size) noexcept
{
    int64_t lastUsed = 0;
    if (!ReadEntryInfo(folder, &lastUsed, nullptr))
    {
        lastUsed = 0;
        if (IsFileCreated(AppendPathName(folder, core::string("__info"))))
            WarningString(
                FormatString("Cache entry header '%s' is not valid; the entry is used first for eviction.",
                             AppendPathName(folder, core::string("__info")).c_str())
                    .c_str());
    }
    if (lastUsed >= 1 && lastUsed < GetCacheTime() - int64_t(m_ExpirationDelay))
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    MutexAutoLock lock(m_Mutex);
    m_BytesUsed += size;
    m_Index.insert(std::make_pair(lastUsed, CacheEntry{folder, size, lastUsed}));
}

void Cache::UpdateEntryTime(const core::string& folder, int64_t time) noexcept
{
    MutexAutoLock lock(m_Mutex);
    for (Index::iterator it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.path == folder)
        {
            CacheEntry entry = it->second;
            entry.lastUsed = time;
            m_Index.erase(it);
            m_Index.insert(std::make_pair(time, entry));
            return;
        }
    }
}

void Cache::MarkInUse(const core::string& folder) noexcept
{
    MutexAutoLock lock(m_Mutex);
    m_InUse.insert(folder);
}

void Cache::ReleaseInUse(const core::string& folder) noexcept
{
    MutexAutoLock lock(m_Mutex);
    const auto mark = m_InUse.find(folder);
    if (mark != m_InUse.end())
        m_InUse.erase(mark);
}

int64_t Cache::GetBytesUsed() noexcept
{
    MutexAutoLock lock(m_Mutex);
    return m_BytesUsed;
}

std::vector<CacheEntry> Cache::GetIndex() noexcept
{
    MutexAutoLock lock(m_Mutex);
    std::vector<CacheEntry> entries;
    for (const auto& entry : m_Index)
        entries.push_back(entry.second);
    return entries;
}

bool Cache::TryEvict(Index::iterator it) noexcept
{
    const core::string& path = it->second.path;
    if (!IsDirectoryCreated(path) || m_InUse.count(path) != 0 || IsFileOrDirectoryInUse(path) ||
        !DeleteFileOrDirectory(path))
        return false;
    m_BytesUsed -= it->second.size;
    m_Index.erase(it);
    return true;
}

bool Cache::FreeSpaceWithinQuota(int64_t bytes) noexcept
{
    MutexAutoLock lock(m_Mutex);
    for (Index::iterator it = m_Index.begin(); m_MaximumSize - m_BytesUsed < bytes && it != m_Index.end();)
    {
        Index::iterator current = it++;
        TryEvict(current);
    }
    return m_MaximumSize - m_BytesUsed >= bytes;
}

uint64_t Cache::GetSpaceFree() noexcept
{
    const int64_t quota = m_MaximumSize - m_BytesUsed;
    const uint64_t q = quota > 0 ? uint64_t(quota) : 0;
    uint64_t disk = 0;
    const core::string root = GetCachePath(core::string(), true);
    if (GetFileSystem() != nullptr && !root.empty() &&
        GetFileSystem()->GetAvailableDiskSpace(root.c_str(), disk) && disk < q)
        return disk;
    return q;
}

bool Cache::MakeRoom(uint64_t bytes) noexcept
{
    MutexAutoLock lock(m_Mutex);
    uint64_t free = GetSpaceFree();
    for (Index::iterator it = m_Index.begin(); free < bytes && it != m_Index.end();)
    {
        Index::iterator current = it++;
        const int64_t size = current->second.size;
        if (TryEvict(current))
            free += uint64_t(size > 0 ? size : 0);
    }
    return free >= bytes;
}

// ---- CachingManager ----

CachingManager::CachingManager() noexcept
    : m_CurrentCache(nullptr), m_Ready(false), m_CompressionEnabled(true)
{
}

CachingManager::~CachingManager() noexcept
{
    if (m_CurrentCache != nullptr)
        VEMRO_DELETE(m_CurrentCache, kMemFile);
}

void CachingManager::SetCurrentCache(const core::string& relativePath, int64_t quota) noexcept
{
    if (m_CurrentCache != nullptr)
        VEMRO_DELETE(m_CurrentCache, kMemFile);
    m_CurrentCache = VEMRO_NEW(Cache, kMemFile)();
    if (IsDirectoryCreated(GetCachePath(relativePath, false)))
    {
        m_CurrentCache->Open(relativePath, false);
        m_CurrentCache->WriteHeader(true);
    }
    m_CurrentCache->SetMaximumSize(quota);
    m_CurrentCache->Open(relativePath, true);
}

CachingManager& GetCachingManager() noexcept
{
    if (g_CachingManager == nullptr)
    {
        g_CachingManager = VEMRO_NEW(CachingManager, kMemFile)();
        g_CachingManager->SetCurrentCache(core::string(GetDefaultCacheFolderName()), Cache::kUnlimitedQuota);
        CleanCacheTempFolder();
        g_CachingManager->m_Ready = true;
    }
    return *g_CachingManager;
}

void ReleaseCachingManager() noexcept
{
    if (g_CachingManager != nullptr)
        VEMRO_DELETE(g_CachingManager, kMemFile);
}
