#pragma once
// The download cache: downloaded bundles kept between runs under Library/VemroCache, one folder per
// entry with a small text header, an index read by a background thread, least-recently-used
// eviction under a quota, expiry of entries unused for a long time, and a temporary area where
// entries are written before they are moved into place.
//
// Threads: the index thread "ReadCacheIndex" adds entries while users work; the cache mutex guards
// the bytes used, the index and the in-use set. Folder creation under the root is serialised by one
// static mutex. The headers are read and written by whoever asks.
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Runtime/core/hash/Hash128.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/Thread.h"

struct CacheEntry
{
    core::string path;
    int64_t size;
    int64_t lastUsed;
};

class Cache
{
public:
    static constexpr int32_t kDefaultExpirationDelay = 12960000; // 150 days
    static constexpr int64_t kUnlimitedQuota = INT64_MAX;

    Cache() noexcept;
    // Ends the index read and joins its thread.
    ~Cache() noexcept;
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    void Open(const core::string& relativePath, bool readIndex) noexcept;
    void WriteHeader(bool refresh) noexcept;
    // The entry folder of a name inside this cache; the cache folder itself for an empty name.
    core::string GetFolderPath(const core::string& name, bool create) const noexcept;
    // The SHA-1 hex digest of the URL's file name (query cut) and, when not zero, the hash's hex.
    static core::string GetFolderNameForURL(const core::string& url, const Hash128& hash) noexcept;

    void AddEntry(const core::string& folder, int64_t size) noexcept;
    void UpdateEntryTime(const core::string& folder, int64_t time) noexcept;
    // Marks nest: a folder stays in use until each mark is given back, since a finished download's
    // decoder and a cache load of the same entry may hold it at once and let go in either order.
    void MarkInUse(const core::string& folder) noexcept;
    void ReleaseInUse(const core::string& folder) noexcept;
    bool FreeSpaceWithinQuota(int64_t bytes) noexcept;
    bool MakeRoom(uint64_t bytes) noexcept;
    uint64_t GetSpaceFree() noexcept;

    bool IsIndexReady() const noexcept { return m_IndexReady.load(std::memory_order_acquire); }
    // Blocks until the index read ended (for callers that must see the whole index).
    void WaitForIndex() noexcept;
    int64_t GetBytesUsed() noexcept;
    std::vector<CacheEntry> GetIndex() noexcept;
    int64_t GetExpires() const noexcept { return m_Expires; }
    void SetMaximumSize(int64_t bytes) noexcept { m_MaximumSize = bytes; }
    int32_t GetExpirationDelay() const noexcept { return m_ExpirationDelay; }
    void SetExpirationDelay(int32_t seconds) noexcept { m_ExpirationDelay = seconds; }
    const core::string& GetPath() const noexcept { return m_Path; }

private:
    typedef std::multimap<int64_t, CacheEntry> Index; // by last use; equal times keep their order
    static intptr_t ReadIndexThread(void* self) noexcept;
    bool TryEvict(Index::iterator it) noexcept;

    core::string m_Path;
    int64_t m_Expires;
    int64_t m_BytesUsed;
    int64_t m_MaximumSize;
    int32_t m_ExpirationDelay;
    Thread m_IndexThread;
    Mutex m_Mutex;
    std::atomic<bool> m_IndexReady;
    Index m_Index;
    std::multiset<core::string> m_InUse;
};

class CachingManager;
CachingManager& GetCachingManager() noexcept;

class CachingManager
{
public:
    CachingManager() noexcept;
    ~CachingManager() noexcept;
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    Cache& GetCurrentCache() noexcept { return *m_CurrentCache; }
    void SetCurrentCache(const core::string& relativePath, int64_t quota) noexcept;
    void ReleaseInUse(const core::string& folder) noexcept { m_CurrentCache->ReleaseInUse(folder); }
    bool IsReady() const noexcept { return m_Ready; }
    bool IsCompressionEnabled() const noexcept { return m_CompressionEnabled; }
    void SetCompressionEnabled(bool enabled) noexcept { m_CompressionEnabled = enabled; }

private:
    friend CachingManager& GetCachingManager() noexcept;
    Cache* m_CurrentCache;
    bool m_Ready;
    bool m_CompressionEnabled;
};

// Created and opened on first use.
CachingManager& GetCachingManager() noexcept;
// Deletes the manager (for tests that need a fresh cache); the next use makes a new one.
void ReleaseCachingManager() noexcept;

// Seconds since the epoch; tests put in a clock of their own.
typedef int64_t (*CacheClock)();
void SetCacheClock(CacheClock clock) noexcept;
int64_t GetCacheTime() noexcept;

core::string GetCacheRootPath() noexcept;
core::string GetCachePath(const core::string& relativePath, bool create) noexcept;
bool ReadCacheHeader(const core::string& folder, int64_t* expires, int64_t* oldest) noexcept;
bool ReadEntryInfo(const core::string& folder, int64_t* time, std::vector<core::string>* names) noexcept;
// The number of bytes written; 0 when the header could not be written whole.
size_t WriteEntryInfo(const core::string& folder, const std::vector<core::string>& names,
                      int64_t time) noexcept;
size_t WriteEntryInfoNow(const core::string& folder, const std::vector<core::string>& names) noexcept;
bool MoveCacheFolder(const core::string& source, const core::string& destination) noexcept;
core::string CreateCacheTempFolder() noexcept;
void CleanCacheTempFolder() noexcept;
uint64_t GetDirectorySize(const core::string& folder) noexcept;
