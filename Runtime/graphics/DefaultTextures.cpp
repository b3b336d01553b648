#include "Runtime/graphics/DefaultTextures.h"

#include <atomic>

namespace
{
constexpr int kDefaultTextureSlots = 8;
std::atomic<int32_t> gDefaultTextures[kDefaultTextureSlots] = {};

int DefaultTextureSlot(TextureDimension dimension)
{
    return dimension >= 0 && dimension < kDefaultTextureSlots ? int(dimension) : -1;
}
} // namespace

TextureID GetDefaultTextureForDimension(TextureDimension dimension) noexcept
{
    const int slot = DefaultTextureSlot(dimension);
    return slot < 0 ? TextureID() : TextureID(gDefaultTextures[slot].load(std::memory_order_acquire));
}

void SetDefaultTextureForDimension(TextureDimension dimension, TextureID texture) noexcept
{
    const int slot = DefaultTextureSlot(dimension);
    if (slot >= 0)
        gDefaultTextures[slot].store(texture.m_ID, std::memory_order_release);
}
