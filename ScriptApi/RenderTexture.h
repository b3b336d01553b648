#pragma once
// Render textures in the least form the camera and the graphics entry points need: the twin and
// its colour and depth buffer handles. Main thread.
#include <cstdint>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Metadata.h"
#include "ScriptApi/Texture.h"

namespace VemroEngine
{

// A handle of a render texture's colour or depth buffer, filled natively; scripts only pass it on.
struct RenderBuffer
{
    int32_t m_RenderTextureInstanceID; // 4 bytes
    int32_t m_Padding;                 // 4 bytes
    intptr_t m_BufferPtr;              // 8 bytes
};
static_assert(sizeof(RenderBuffer) == 16);

class RenderTexture final : public Texture
{
    MORLAT_CLASS(RenderTexture, Texture, "VemroEngine.dll", "VemroEngine", "RenderTexture")
    MORLAT_MEMBERS(RenderTexture);
    RenderTexture() = default;

    RenderBuffer get_colorBuffer();
    RenderBuffer get_depthBuffer();
};

} // namespace VemroEngine

MORLAT_VALUE_TYPE(VemroEngine::RenderBuffer, "VemroEngine.dll", "VemroEngine", "RenderBuffer", true);
