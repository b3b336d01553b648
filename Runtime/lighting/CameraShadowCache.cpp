#include "Runtime/lighting/CameraShadowCache.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/RenderBufferManager.h"

CameraShadowCache::CameraShadowCache() noexcept : m_DroppedMaps(kMemShadow) {}

CameraShadowCache::~CameraShadowCache() noexcept {}

CameraShadowCache* CameraShadowCache::Create() noexcept
{
    return VEMRO_NEW(CameraShadowCache, kMemShadow)();
}

void CameraShadowCache::Destroy(CameraShadowCache* cache) noexcept
{
    DeleteWithLabel(cache, kMemShadow);
}

void CameraShadowCache::Clear() noexcept
{
    RenderBufferManager& pool = GetRenderBufferManager();
    for (auto& [light, entry] : m_Entries)
        if (entry.shadowMap != nullptr)
            pool.ReleaseTempBuffer(entry.shadowMap);
    for (RenderTexture* map : m_DroppedMaps)
        pool.ReleaseTempBuffer(map);
    m_Entries.clear();
    m_DroppedMaps.clear();
}

const CachedShadowMap* CameraShadowCache::Find(int32_t lightInstanceID) const noexcept
{
    auto found = m_Entries.find(lightInstanceID);
    return found != m_Entries.end() ? &found->second : nullptr;
}

void CameraShadowCache::Insert(int32_t lightInstanceID, const CachedShadowMap& entry) noexcept
{
    const bool inserted = m_Entries.emplace(lightInstanceID, entry).second;
    // A dropped entry's map was borrowed all the same; losing it would keep it from the pool for
    // good.
    if (!inserted && entry.shadowMap != nullptr && entry.shadowMap != m_Entries[lightInstanceID].shadowMap)
        m_DroppedMaps.push_back(entry.shadowMap);
}
