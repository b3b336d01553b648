#include "Runtime/GfxDevice/metal/MetalTextures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
struct FormatRow
{
    uint32_t linear;
    uint32_t sRGB;
    int32_t convertTo; // 0: uploaded as it is
};

FormatRow FormatRowOf(int32_t format) noexcept
{
    switch (format)
    {
    case 1:
        return {1, 1, 0};
    case 2:
        return {42, 42, 13};
    case 3:
    case 5:
    case 8:
        return {70, 71, 4};
    case 4:
        return {70, 71, 0};
    case 6:
    case 20:
        return {125, 125, 0};
    case 7:
        return {40, 40, 0};
    case 9:
        return {20, 20, 0};
    case 13:
        return {42, 42, 0};
    case 14:
        return {80, 81, 0};
    case 15:
        return {25, 25, 0};
    case 16:
        return {65, 65, 0};
    case 17:
        return {115, 115, 0};
    case 18:
        return {55, 55, 0};
    case 19:
        return {105, 105, 0};
    case 21:
        return {240, 240, 0};
    case 22:
        return {93, 93, 0};
    case 30:
        return {160, 161, 0};
    case 31:
        return {164, 165, 0};
    case 32:
        return {162, 163, 0};
    case 33:
        return {166, 167, 0};
    case 41:
        return {170, 170, 0};
    case 42:
        return {172, 172, 0};
    case 43:
        return {174, 174, 0};
    case 44:
        return {176, 176, 0};
    case 45:
        return {180, 181, 0};
    case 46:
        return {182, 183, 0};
    case 47:
        return {178, 179, 0};
    case 48:
    case 54:
        return {204, 186, 0};
    case 49:
    case 55:
        return {206, 188, 0};
    case 50:
    case 56:
        return {208, 190, 0};
    case 51:
    case 57:
        return {212, 194, 0};
    case 52:
    case 58:
        return {216, 198, 0};
    case 53:
    case 59:
        return {218, 200, 0};
    case 62:
        return {30, 31, 0};
    case 63:
        return {10, 11, 0};
    default:
        return {0, 0, 0};
    }
}
} // namespace

uint64_t MetalSamplerKey::Bits() const noexcept
{
    // Bytewise order: the bytes as they lie in memory, most significant first.
    uint8_t bytes[8];
    std::memcpy(bytes, this, sizeof(bytes));
    uint64_t bits = 0;
    for (uint8_t byte : bytes)
        bits = bits << 8 | byte;
    return bits;
}

MetalTextureEntry MetalTextureTable::Find(TextureID id) const
{
    std::shared_lock<std::shared_mutex> lock(m_Mutex);
    auto it = m_Entries.find(id.m_ID);
    return it != m_Entries.end() ? it->second : MetalTextureEntry();
}

bool MetalTextureTable::Contains(TextureID id) const
{
    std::shared_lock<std::shared_mutex> lock(m_Mutex);
    return m_Entries.count(id.m_ID) != 0;
}

void MetalTextureTable::Set(TextureID id, const MetalTextureEntry& entry)
{
    std::unique_lock<std::shared_mutex> lock(m_Mutex);
    m_Entries[id.m_ID] = entry;
}

bool MetalTextureTable::SetKey(TextureID id, const MetalSamplerKey& key)
{
    std::unique_lock<std::shared_mutex> lock(m_Mutex);
    auto it = m_Entries.find(id.m_ID);
    if (it == m_Entries.end())
        return false;
    it->second.key = key;
    return true;
}

void MetalTextureTable::Remove(TextureID id)
{
    std::unique_lock<std::shared_mutex> lock(m_Mutex);
    m_Entries.erase(id.m_ID);
}

void MetalTextureTable::Clear()
{
    std::unique_lock<std::shared_mutex> lock(m_Mutex);
    m_Entries.clear();
}

size_t MetalTextureTable::Size() const
{
    std::shared_lock<std::shared_mutex> lock(m_Mutex);
    return m_Entries.size();
}

const mtl::SamplerStatePtr& MetalSamplerCache::GetSampler(mtl::Device& device, const MetalSamplerKey& key)
{
    mtl::SamplerStatePtr& slot = m_Samplers[key.Bits()];
    if (slot)
        return slot;
    mtl::SamplerDescriptor descriptor;
    const bool linear = key.filter >= 1;
    descriptor.minFilter = linear ? mtl::SamplerMinMagFilterLinear : mtl::SamplerMinMagFilterNearest;
    descriptor.magFilter = descriptor.minFilter;
    descriptor.mipFilter = key.filter >= 2 ? mtl::SamplerMipFilterLinear : mtl::SamplerMipFilterNearest;
    if (key.anisotropy != 0)
        descriptor.maxAnisotropy = std::min<uint32_t>(key.anisotropy, 16);
    // Wrap modes past clamp have no address mode of their own: they clamp.
    const uint32_t address =
        key.wrap == 0 ? mtl::SamplerAddressModeRepeat : mtl::SamplerAddressModeClampToEdge;
    descriptor.rAddressMode = descriptor.tAddressMode = descriptor.sAddressMode = address;
    char label[40];
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", int(key.filter), int(key.wrap));
    descriptor.label = label;
    slot = device.newSamplerState(descriptor);
    return slot;
}

uint32_t MetalTextureFormatToPixelFormat(int32_t textureFormat, bool sRGB, int32_t* uploadFormat) noexcept
{
    const FormatRow row = FormatRowOf(textureFormat);
    if (uploadFormat != nullptr)
        *uploadFormat = row.convertTo != 0 ? row.convertTo : textureFormat;
    return sRGB ? row.sRGB : row.linear;
}

int32_t MetalReadbackFormat(uint32_t pixelFormat) noexcept
{
    switch (pixelFormat)
    {
    case 70:
    case 71:
        return 4;
    case 115:
        return 17;
    case 125:
        return 20;
    default:
        return 14;
    }
}

int32_t MetalMinimumMipSize(int32_t uploadFormat, TextureDimension dimension) noexcept
{
    const bool cube = dimension == kTexDimCUBE || dimension == kTexDimCubeArray;
    if (cube && (uploadFormat == 32 || uploadFormat == 33))
        return 16;
    switch (uploadFormat)
    {
    case 30:
    case 31:
        return 16;
    case 32:
    case 33:
    case 60:
    case 61:
        return 8;
    case 10:
    case 11:
    case 12:
    case 24:
    case 25:
    case 26:
    case 27:
    case 34:
    case 35:
    case 36:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
        return 4;
    default:
        return 1;
    }
}

bool MetalBindTexture(const MetalTextureTable& table, MetalSamplerCache& samplers, mtl::Device& device,
                      int stage, int textureSlot, int samplerSlot, TextureID id,
                      mtl::RenderCommandEncoder* renderEncoder, mtl::ComputeCommandEncoder* computeEncoder)
{
    const MetalTextureEntry entry = table.Find(id);
    if (!entry.texture)
        return false;
    const mtl::SamplerStatePtr& sampler = samplers.GetSampler(device, entry.key);
    if (stage == kShaderFragment && renderEncoder != nullptr)
    {
        renderEncoder->setFragmentTexture(entry.texture, uint32_t(textureSlot));
        if (samplerSlot >= 0)
            renderEncoder->setFragmentSamplerState(sampler, uint32_t(samplerSlot));
    }
    else if (stage == kShaderVertex && renderEncoder != nullptr)
    {
        renderEncoder->setVertexTexture(entry.texture, uint32_t(textureSlot));
        if (samplerSlot >= 0)
            renderEncoder->setVertexSamplerState(sampler, uint32_t(samplerSlot));
    }
    else if (stage == kShaderNone && computeEncoder != nullptr)
    {
        computeEncoder->setTexture(entry.texture, uint32_t(textureSlot));
        computeEncoder->setSamplerState(sampler, uint32_t(textureSlot));
    }
    return true;
}
