#include "Runtime/Mono/LazyScriptCache.h"

#include <cstring>
#include <xxhash.h>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
constexpr uint32_t kLazyCacheSeed = 0x8f37154b;
constexpr size_t kLazyCacheFirstBuckets = 32;

struct LazyCacheEntry
{
    ScriptingClass* klass = nullptr; // with hash: {null, 0} empty, {null, 1} deleted
    uint32_t hash = 0;
    core::string name{kMemScriptManager};
    CachedMethod method;

    bool IsLive() const noexcept { return klass != nullptr; }
};

// Open addressing with triangular probing over a power-of-two bucket count.
class LazyScriptCacheTable
{
public:
    explicit LazyScriptCacheTable() noexcept { Reset(kLazyCacheFirstBuckets); }

    const LazyCacheEntry* Find(ScriptingClass* klass, uint32_t hash, const char* name) const noexcept
    {
        const size_t mask = m_Buckets.size() - 1;
        size_t index = hash & mask;
        for (size_t step = 1; step <= m_Buckets.size(); ++step)
        {
            const LazyCacheEntry& entry = m_Buckets[index];
            if (entry.klass == nullptr && entry.hash == 0)
                return nullptr;
            if (entry.klass == klass && entry.hash == hash && std::strcmp(entry.name.c_str(), name) == 0)
                return &entry;
            index = (index + step) & mask;
        }
        return nullptr;
    }

    void Insert(ScriptingClass* klass, uint32_t hash, const char* name, const CachedMethod& method) noexcept
    {
        // Grow before the table would be more than half full; shrink when under a fifth in use.
        size_t buckets = m_Buckets.size();
        if ((m_Used + 1) * 2 > buckets)
            buckets *= 2;
        else if (buckets > kLazyCacheFirstBuckets && (m_Live + 1) * 5 < buckets)
            buckets /= 2;
        if (buckets != m_Buckets.size() || m_Used != m_Live)
            Rehash(buckets);
        Place(klass, hash, name, method);
    }

    void Reset(size_t buckets) noexcept
    {
        m_Buckets.clear();
        m_Buckets.resize(buckets);
        m_Used = 0;
        m_Live = 0;
    }

    size_t GetLiveCount() const noexcept { return m_Live; }

private:
    void Place(ScriptingClass* klass, uint32_t hash, const char* name, const CachedMethod& method) noexcept
    {
        const size_t mask = m_Buckets.size() - 1;
        size_t index = hash & mask;
        for (size_t step = 1; m_Buckets[index].IsLive() || m_Buckets[index].hash != 0; ++step)
            index = (index + step) & mask;
        LazyCacheEntry& entry = m_Buckets[index];
        entry.klass = klass;
        entry.hash = hash;
        entry.name = name;
        entry.method = method;
        ++m_Used;
        ++m_Live;
    }

    void Rehash(size_t buckets) noexcept
    {
        std::vector<LazyCacheEntry> old;
        old.swap(m_Buckets);
        Reset(buckets);
        for (LazyCacheEntry& entry : old)
            if (entry.IsLive())
                Place(entry.klass, entry.hash, entry.name.c_str(), entry.method);
    }

    std::vector<LazyCacheEntry> m_Buckets;
    size_t m_Used = 0; // live and deleted buckets
    size_t m_Live = 0;
};

LazyScriptCacheTable* gLazyScriptCache = nullptr;
size_t gLazyScriptCacheSearches = 0;

LazyScriptCacheTable& LazyCache() noexcept
{
    if (gLazyScriptCache == nullptr)
        gLazyScriptCache = new LazyScriptCacheTable();
    return *gLazyScriptCache;
}

void CreateLazyScriptCache(void*)
{
    LazyCache();
    GetScriptingDomainSetupCallbacks().Register(&ClearLazyScriptCache);
}

void DestroyLazyScriptCache(void*)
{
    GetScriptingDomainSetupCallbacks().Unregister(&ClearLazyScriptCache);
    delete gLazyScriptCache;
    gLazyScriptCache = nullptr;
}

RuntimeInitializeAndCleanup gLazyScriptCacheLifetime(&CreateLazyScriptCache, &DestroyLazyScriptCache);
} // namespace

uint32_t LazyScriptCacheHash(const char* name) noexcept
{
    return XXH32(name, std::strlen(name), kLazyCacheSeed);
}

CachedMethod FindMethodCached(ScriptingClass* klass, const char* name) noexcept
{
    if (klass == nullptr || name == nullptr)
        return CachedMethod();
    const uint32_t hash = LazyScriptCacheHash(name);
    LazyScriptCacheTable& table = LazyCache();
    if (const LazyCacheEntry* entry = table.Find(klass, hash, name))
        return entry->method;
    ++gLazyScriptCacheSearches;
    CachedMethod found;
    found.method.method = FindMethodInClassHierarchy(klass, name, -1, kSearchRejectStatic);
    table.Insert(klass, hash, name, found);
    return found;
}

void ClearLazyScriptCache() noexcept
{
    if (gLazyScriptCache != nullptr)
        gLazyScriptCache->Reset(kLazyCacheFirstBuckets);
}

size_t GetLazyScriptCacheEntryCount() noexcept
{
    return gLazyScriptCache != nullptr ? gLazyScriptCache->GetLiveCount() : 0;
}

size_t GetLazyScriptCacheSearchCount() noexcept
{
    return gLazyScriptCacheSearches;
}
