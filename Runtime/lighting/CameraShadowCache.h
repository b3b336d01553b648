#pragma once
// Shadow maps a camera has already rendered in its current render, by light, so that a later pass
// of the same render reuses a light's map instead of scheduling another shadow-map job. The camera
// makes the cache with itself, empties it when its render ends (the maps go back to the temporary
// texture pool) and destroys it with itself.
//
// Main thread.
#include <cstdint>
#include <map>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector4.h"

class RenderTexture;

struct CachedShadowMap
{
    RenderTexture* shadowMap;    // a temporary texture of the pool; may be null
    Matrix4x4f worldToShadow[4]; // one per cascade
    Vector4f cascadeValue;
    int32_t cascadeCount;
    Vector4f cascadeSpheres[4];
    int32_t cascadeFlags;
};

class CameraShadowCache
{
public:
    CameraShadowCache() noexcept;
    ~CameraShadowCache() noexcept;
    CameraShadowCache(const CameraShadowCache&) = delete;
    CameraShadowCache& operator=(const CameraShadowCache&) = delete;

    static CameraShadowCache* Create() noexcept;
    // Frees the entries and the cache without returning their textures; null is accepted.
    static void Destroy(CameraShadowCache* cache) noexcept;

    // Returns every map to the temporary texture pool, also those of inserts that were dropped,
    // and forgets all entries.
    void Clear() noexcept;
    const CachedShadowMap* Find(int32_t lightInstanceID) const noexcept;
    // Keeps an existing entry of the light; the new entry's map is then returned by the next Clear.
    void Insert(int32_t lightInstanceID, const CachedShadowMap& entry) noexcept;
    size_t GetEntryCount() const noexcept { return m_Entries.size(); }

private:
    std::map<int32_t, CachedShadowMap> m_Entries;
    dynamic_array<RenderTexture*> m_DroppedMaps; // maps of dropped inserts, for the next Clear
};
