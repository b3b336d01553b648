#pragma once
// Metal textures by texture ID: each ID maps to an entry holding the Metal texture and its sampling
// parameters; samplers are shared through a cache keyed by those parameters. The pixel format of
// every texture format, the smallest mip a compressed format allows, and binding to encoders.
//
// The table is read under a shared lock and changed by the thread that runs the device; the
// sampler cache is used on that thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Four zero bytes, then filter, wrap, anisotropy and flags (bit 0: the texture has mip maps).
struct MetalSamplerKey
{
    uint32_t zero = 0;
    uint8_t filter = 0;
    uint8_t wrap = 0;
    uint8_t anisotropy = 0;
    uint8_t flags = 0;

    uint64_t Bits() const noexcept;
};
static_assert(sizeof(MetalSamplerKey) == 8, "compared bytewise");

struct MetalTextureEntry
{
    mtl::TexturePtr texture;
    MetalSamplerKey key;
};

class MetalTextureTable
{
public:
    // A copy of the entry, or one without texture for an unknown ID.
    MetalTextureEntry Find(TextureID id) const;
    bool Contains(TextureID id) const;
    void Set(TextureID id, const MetalTextureEntry& entry);
    // False when the ID had no entry.
    bool SetKey(TextureID id, const MetalSamplerKey& key);
    void Remove(TextureID id);
    void Clear();
    size_t Size() const;

private:
    mutable std::shared_mutex m_Mutex;
    std::unordered_map<uint32_t, MetalTextureEntry> m_Entries;
};

class MetalSamplerCache
{
public:
    // The shared state for the key, made on first request on the device.
    const mtl::SamplerStatePtr& GetSampler(mtl::Device& device, const MetalSamplerKey& key);
    size_t Size() const noexcept { return m_Samplers.size(); }
    void Clear() noexcept { m_Samplers.clear(); }

private:
    std::map<uint64_t, mtl::SamplerStatePtr> m_Samplers;
};

// The pixel format of a texture format (sRGB: the sRGB twin where there is one); the format the
// data is converted to before upload goes to `uploadFormat`. 0 for formats Metal cannot sample.
uint32_t MetalTextureFormatToPixelFormat(int32_t textureFormat, bool sRGB, int32_t* uploadFormat) noexcept;
// The texture format a pixel format reads back as.
int32_t MetalReadbackFormat(uint32_t pixelFormat) noexcept;
// The side of the smallest mip level a texture format may have on Metal.
int32_t MetalMinimumMipSize(int32_t uploadFormat, TextureDimension dimension) noexcept;

// Binds the entry's texture and its sampler for a stage (1 vertex, 2 fragment, 0 compute: the
// sampler then goes to the texture's slot); false when the ID has no entry.
bool MetalBindTexture(const MetalTextureTable& table, MetalSamplerCache& samplers, mtl::Device& device,
                      int stage, int textureSlot, int samplerSlot, TextureID id,
                      mtl::RenderCommandEncoder* renderEncoder, mtl::ComputeCommandEncoder* computeEncoder);
