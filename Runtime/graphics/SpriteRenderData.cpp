#include "Runtime/graphics/SpriteRenderData.h"

bool PrepareSpriteDraw(const SpriteRenderData& data, uint32_t channelMask, MeshBuffers& outBuffers) noexcept
{
    return GetMeshBuffersForChannels(data.mesh, channelMask, outBuffers);
}
